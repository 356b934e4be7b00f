//===- tests/core/attributes/BuiltinAttributesConcurrencyTest.cpp ---------===//
//
// Alone in its executable: the tables must not exist yet when the threads
// start.
//
//===----------------------------------------------------------------------===//
#include "core/attributes/BuiltinDispatch.h"

#include "core/attributes/BuiltinFakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using vrd_test::FakeMaterial;
using vrd_test::FakeShape;
using vrd_test::materialKeysOfCode;
using vrd_test::RecordingBuilder;
using vrd_test::shapeKeysOfCode;
using vrd_test::widen;
using vrdx::builtin_dispatch::BuiltinTableId;
using vrdx::builtin_dispatch::tableBuildCount;

// Answers whether every name-based read of \p material and \p shape gave the full answer.
bool readsAreComplete(const FakeMaterial& material, const FakeShape& shape, int firstCall) {
  bool complete = true;
  std::vector<std::wstring> keys;
  // Each thread starts with another operation, so that every table sees racing first uses.
  switch (firstCall) {
  case 0: material.fillBuiltinKeys(keys); break;
  case 1: shape.fillBuiltinKeys(keys); break;
  case 2: complete &= material.getBuiltinType(L"specularmap.tv") == vrd::Attributable::PT_FLOAT; break;
  case 3: complete &= shape.getBuiltinType(L"trim.vertical") == vrd::Attributable::PT_BOOL; break;
  }
  keys.clear();
  material.fillBuiltinKeys(keys);
  complete &= keys.size() == 83;
  keys.clear();
  shape.fillBuiltinKeys(keys);
  complete &= keys.size() == 115;
  // Every key of the list is found by the typed read.
  const auto allFound = [](const std::vector<std::string>& list, const auto& read) {
    bool all = true;
    for (const auto& key : list) {
      bool found = false;
      read(widen(key), found);
      all &= found;
    }
    return all;
  };
  using Key = const std::wstring&;
  complete &= allFound(materialKeysOfCode(1), [&](Key k, bool& f) { material.getBuiltinFloat(k, f); });
  complete &= allFound(materialKeysOfCode(0), [&](Key k, bool& f) { material.getBuiltinString(k, f); });
  complete &= allFound(shapeKeysOfCode(2), [&](Key k, bool& f) { shape.getBuiltinBool(k, f); });
  complete &= allFound(shapeKeysOfCode(1), [&](Key k, bool& f) { shape.getBuiltinFloat(k, f); });
  complete &= allFound(shapeKeysOfCode(0), [&](Key k, bool& f) { shape.getBuiltinString(k, f); });
  bool found = false;
  material.getBuiltinBool(L"doubleSided", found);
  return complete && found;
}

// Test that sixteen threads making the first calls at once build each table exactly once and all get full answers.
TEST(BuiltinAttributesConcurrency, FirstUseBuildsEachTableOnce) {
  for (int id = 0; id < static_cast<int>(BuiltinTableId::Count); ++id)
    ASSERT_EQ(0u, tableBuildCount(static_cast<BuiltinTableId>(id))) << "table " << id << " built before the test";

  constexpr int threadCount = 16;
  std::atomic<int> waiting{threadCount};
  std::atomic<int> completeCount{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t)
    threads.emplace_back([&, t] {
      // Fakes are made before the gate; they do not touch the tables.
      const FakeMaterial material(true);
      const FakeShape shape;
      RecordingBuilder builder;
      waiting.fetch_sub(1);
      while (waiting.load() > 0)
        std::this_thread::yield();
      bool complete = true;
      if (t % 5 == 4) {
        complete &= builder.setBuiltinFloat(L"opacity", 0.5);
        complete &= builder.setBuiltinString(L"shader", L"s");
        complete &= builder.calls.size() == 2;
      }
      complete &= readsAreComplete(material, shape, t % 5);
      complete &= builder.setBuiltinFloat(L"roughness", 0.25) && builder.setBuiltinString(L"name", L"n");
      if (complete)
        completeCount.fetch_add(1);
    });
  for (auto& thread : threads)
    thread.join();

  EXPECT_EQ(threadCount, completeCount.load());
  for (int id = 0; id < static_cast<int>(BuiltinTableId::Count); ++id)
    EXPECT_EQ(1u, tableBuildCount(static_cast<BuiltinTableId>(id))) << "table " << id;
}

} // namespace
