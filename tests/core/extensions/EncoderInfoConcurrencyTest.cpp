//===- tests/core/extensions/EncoderInfoConcurrencyTest.cpp - Shared reads ===//
#include "core/extensions/DecoderInfoImpl.h"
#include "core/extensions/DescriptionTestSupport.h"

#include "vrd/EncoderInfo.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderInfoBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Test that many threads may write the XML of one description and validate
// options against it at once, each getting the same answers.
TEST(EncoderInfoConcurrency, SharedDescriptionReads) {
  vrdx::EncoderInfoBuilder builder;
  builder.setID(L"com.example.Shared");
  builder.setExtension(L".obj");
  builder.setIcon("aWNvbg==");
  // The default of 2 differs from the 0 given by half of the threads, so a result that reached the
  // wrong thread can be told apart.
  builder.setDefaultOptions(vrdtest::makeMap([](vrd::AttributeMapBuilder& b) {
    ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"errorHandling", 2));
    ASSERT_EQ(vrd::STATUS_OK, b.setString(L"name", L"x"));
  }));
  vrdx::EncodeOptionsAnnotator(builder).option(L"name").setLabel(L"Name").setOrder(1);
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(builder.createAndReset());
  const vrd::DecoderInfoImpl decoder(vrd::CT_SRB, L"id", L"n", L"d", L".srb;", 1000.0, "aWNvbg==", false);
  // The expected texts are written before a thread starts, so they come from undisturbed reads.
  const std::string expected = vrdtest::xmlOf(*info);
  const std::string expectedDecoder = vrdtest::xmlOf(decoder);
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> given(
      vrdtest::makeMap([](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"errorHandling", 0)); }));

  // Atomic because the threads count failures at the same time; the count is checked once, after
  // they have ended.
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 12; ++t) {
    // Copies t, since the loop goes on changing it. The rest is captured by reference and stays
    // alive until the joins below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        if (vrdtest::xmlOf(*info) != expected || vrdtest::xmlOf(decoder) != expectedDecoder)
          ++mismatches;
        const vrd::AttributeMap* options = nullptr;
        const vrd::AttributeMap* states = nullptr;
        // Threads with an even number pass the given map and expect 0; the odd ones pass null and
        // expect the default 2.
        if (info->createValidatedOptionsAndStates(t % 2 == 0 ? given.get() : nullptr, &options, &states) !=
            vrd::STATUS_OK) {
          ++mismatches;
          continue;
        }
        if (options->getInt(L"errorHandling") != (t % 2 == 0 ? 0 : 2) ||
            std::wstring(states->getString(L"name")) != L"ENABLED")
          ++mismatches;
        // Each successful call hands two maps to its caller, so every round must release its own
        // pair.
        options->destroy();
        states->destroy();
      }
    });
  }
  // Joining must come before the count is read and before the shared objects leave the scope.
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(0, mismatches.load());
}

} // namespace
