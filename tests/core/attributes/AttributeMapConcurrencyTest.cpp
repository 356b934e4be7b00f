//===- tests/core/attributes/AttributeMapConcurrencyTest.cpp - Readers ----===//
#include "core/attributes/AttributablePayload.h"
#include "core/attributes/AttributeMapImpl.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// Fills one map with 100 ints and 8 string arrays, then has 16 threads read it at once and
// compares what they got after they have ended. Each thread writes only to its own slot of a
// shared result vector, so the results need no lock. The main thread then reads the same lists
// itself and expects the very same addresses from every thread.
constexpr int kThreads = 16;
constexpr int kStringArrays = 8;

// Keeps the returned pointers, not copies of the data, because the checks compare addresses.
struct Seen {
  const wchar_t* const* keys = nullptr;
  size_t keyCount = 0;
  std::vector<const wchar_t* const*> arrays;
  const std::vector<std::wstring>* extKeys = nullptr;
  bool valuesRight = true;
};

// Test that 16 threads reading one filled map at once, building both caches concurrently, all get the same key list
// and string-array pointers and the right values.
TEST(AttributeMapImpl, ConcurrentReadersShareTheCaches) {
  vrd::AttributeMapBuilder* builder = vrd::AttributeMapBuilder::create();
  for (int i = 0; i < 100; ++i)
    ASSERT_EQ(vrd::STATUS_OK, builder->setInt((L"int" + std::to_wstring(i)).c_str(), i));
  for (int a = 0; a < kStringArrays; ++a) {
    const std::wstring first = L"first value of array " + std::to_wstring(a);
    const wchar_t* texts[] = {first.c_str(), L"b"};
    ASSERT_EQ(vrd::STATUS_OK, builder->setStringArray((L"sa" + std::to_wstring(a)).c_str(), texts, 2));
  }
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(builder->createAttributeMapAndReset());
  builder->destroy();
  const auto& payload = dynamic_cast<const vrd::AttributeMapImpl&>(*map).payload();

  std::atomic<int> ready{0};
  // Sized before the threads start, so no slot moves while a thread writes to it.
  std::vector<Seen> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index is captured by value, since the loop goes on changing its own t while the threads
    // run.
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      // Without this gate the first threads could finish before the last ones exist, and the reads
      // would not overlap.
      while (ready.load() < kThreads)
        std::this_thread::yield();
      Seen& mine = seen[t];
      const vrdx::Attributable& ext = payload;
      const auto readArrays = [&] {
        for (int a = 0; a < kStringArrays; ++a) {
          size_t count = 0;
          vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
          const wchar_t* const* array = map->getStringArray((L"sa" + std::to_wstring(a)).c_str(), &count, &stat);
          mine.arrays.push_back(array);
          // Once false, the flag stays false. The null and count tests come before array[0] is
          // read.
          mine.valuesRight = mine.valuesRight && stat == vrd::STATUS_OK && count == 2 && array != nullptr &&
                             std::wstring(array[0]) == L"first value of array " + std::to_wstring(a);
        }
      };
      const auto readKeys = [&] {
        // A quarter of the threads make the key list through the extension view.
        if (t % 4 == 3)
          mine.extKeys = &ext.getKeys();
        mine.keys = map->getKeys(&mine.keyCount);
        // Replaces the pointer that threads 3, 7, 11 and 15 stored before their getKeys call on
        // the map.
        mine.extKeys = &ext.getKeys();
      };
      // Half the threads race for the key list first, half for the arrays.
      if (t % 2 == 0) {
        readArrays();
        readKeys();
      } else {
        readKeys();
        readArrays();
      }
      for (int i = 0; i < 100; i += 7)
        mine.valuesRight = mine.valuesRight && map->getInt((L"int" + std::to_wstring(i)).c_str()) == i;
    });
  }
  // Joining orders each thread's writes before the plain reads of seen below.
  for (std::thread& thread : threads)
    thread.join();

  size_t count = 0;
  const wchar_t* const* keys = map->getKeys(&count);
  ASSERT_EQ(100u + kStringArrays, count);
  const std::vector<std::wstring>& extKeys = static_cast<const vrdx::Attributable&>(payload).getKeys();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(seen[t].valuesRight) << "thread " << t;
    EXPECT_EQ(keys, seen[t].keys) << "thread " << t;
    EXPECT_EQ(count, seen[t].keyCount) << "thread " << t;
    EXPECT_EQ(&extKeys, seen[t].extKeys) << "thread " << t;
    // An assertion, because the loop below indexes arrays up to this size.
    ASSERT_EQ(static_cast<size_t>(kStringArrays), seen[t].arrays.size()) << "thread " << t;
    for (int a = 0; a < kStringArrays; ++a)
      EXPECT_EQ(map->getStringArray((L"sa" + std::to_wstring(a)).c_str()), seen[t].arrays[a]) << "thread " << t;
  }
  // Compares addresses, not text: the C key list must point into the strings of the extension's
  // list.
  EXPECT_EQ(extKeys[0].c_str(), keys[0]);
}

} // namespace
