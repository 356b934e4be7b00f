//===- tests/core/materials/MaterialStringFormConcurrencyTest.cpp - Shared string forms ===//
#include "core/materials/MaterialAttributeTable.h"
#include "core/materials/MaterialStringForm.h"
#include "core/entrypoints/RuntimeTestSupport.h"
#include "util/Material.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Test that threads writing the string form of shared materials all see the
// same texts (run under TSan).
TEST(MaterialStringFormConcurrency, SharedMaterials) {
  // Builds the full string forms of four materials on one thread, then has 16 threads rebuild them
  // from the same objects and count every difference from those texts.
  vrdtest::ScopedRuntime runtime;
  ASSERT_EQ(vrd::STATUS_OK, runtime.status());
  const util::Shader& shader = util::Shader::getDefaultShader();
  // The four start as copies of one value; the setters below change 1 to 3, so index 0 keeps no
  // writes of its own.
  std::vector<util::Material> materials(4, util::Material(shader));
  vrd::getMaterialFloatSetters().at(L"material.color.r")(materials[1], 0.5);
  vrd::getMaterialStringSetters().at(L"material.shader")(materials[2], L"S2");
  vrd::getMaterialFloatSetters().at(L"material.bumpmap.tu")(materials[3], 0.25);

  std::vector<std::vector<std::wstring>> expected;
  for (const util::Material& material : materials) {
    std::vector<vrd::SharedText> out;
    vrd::materialToSRLStrings(material, false, out);
    std::vector<std::wstring> texts;
    for (const auto& text : out)
      texts.push_back(*text);
    expected.push_back(texts);
  }

  // One plain counter per thread, read only after the joins, so it needs no atomics.
  std::vector<int> mismatches(16, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        // Odd passes compare the full form, even ones only run the set-only form beside it. Thread
        // 0 compares materials 1 and 3, thread 1 compares 2 and 0, so together they check all
        // four.
        const size_t m = (t + i) % materials.size();
        std::vector<vrd::SharedText> out;
        vrd::materialToSRLStrings(materials[m], (i % 2) == 0, out);
        if ((i % 2) == 1 && out.size() != expected[m].size())
          ++mismatches[t];
        // Bounded by both sizes, so a length mismatch, already counted above, can't index past
        // either list.
        for (size_t k = 0; (i % 2) == 1 && k < out.size() && k < expected[m].size(); ++k)
          if (*out[k] != expected[m][k])
            ++mismatches[t];
      }
    });
  for (auto& thread : threads)
    thread.join();
  for (int t = 0; t < 16; ++t)
    EXPECT_EQ(0, mismatches[t]) << t;
}

} // namespace
