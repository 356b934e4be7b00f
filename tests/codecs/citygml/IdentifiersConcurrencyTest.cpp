//===- tests/codecs/citygml/IdentifiersConcurrencyTest.cpp - Ids across threads ===//
#include "codecs/citygml/Identifiers.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

// The length is tested first, so the fixed positions read afterwards exist. Position 14 holds the
// version digit and 19 the variant.
bool isValidId(const std::wstring& id) {
  if (id.size() != 36 || !(id[0] >= L'a' && id[0] <= L'f') || id[14] != L'4')
    return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const wchar_t c = id[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // Rejects both a missing hyphen at a group boundary and a stray one elsewhere.
    if (dash != (c == L'-'))
      return false;
    if (!dash && !((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f')))
      return false;
  }
  return std::wstring(L"89ab").find(id[19]) != std::wstring::npos;
}

// Test that threads drawing at once all get valid, different identifiers.
TEST(GenerateIdConcurrency, ThreadsGetDifferentIdentifiers) {
  constexpr int THREADS = 16;
  constexpr int PER_THREAD = 10000;
  // Sized before the threads start and never resized, so each thread can fill its own list without
  // a lock.
  std::vector<std::vector<std::wstring>> ids(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&ids, t] {
      ids[t].reserve(PER_THREAD);
      for (int i = 0; i < PER_THREAD; ++i)
        ids[t].push_back(gml::generateId());
    });
  // All threads must finish before their lists are read.
  for (std::thread& thread : threads)
    thread.join();
  std::unordered_set<std::wstring> seen;
  for (const auto& list : ids)
    for (const std::wstring& id : list) {
      EXPECT_TRUE(isValidId(id));
      EXPECT_TRUE(seen.insert(id).second);
    }
  // 16 threads times 10000 draws make 160000; a single duplicate would leave the set smaller.
  EXPECT_EQ(size_t(THREADS * PER_THREAD), seen.size());
}

} // namespace
