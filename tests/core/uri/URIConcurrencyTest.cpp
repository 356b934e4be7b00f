//===- tests/core/uri/URIConcurrencyTest.cpp - URIs made on many threads --===//
#include "core/uri/InternedString.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Test that 16 threads making and dropping URIs with shared scheme, authority
// and path (interned components) see consistent components, and that the
// intern tables are empty again once every URI is gone.
TEST(URIConcurrency, InterningFromManyThreads) {
  const size_t stringsBefore = vrdx::InternedWString::tableSize(vrdx::InternTable::Strings);
  const size_t pathsBefore = vrdx::InternedWString::tableSize(vrdx::InternTable::Paths);
  std::vector<std::thread> threads;
  std::vector<int> failures(16, 0);
  for (int t = 0; t < 16; ++t) {
    threads.emplace_back([t, &failures] {
      for (int i = 0; i < 2000; ++i) {
        std::wstring name = L"n" + std::to_wstring(i % 7);
        auto a = vrdx::URI::create(L"zip:file://host/shared/pack.zip!/dir/" + name + L".png?t=" +
                                   std::to_wstring(t % 3));
        auto b = vrdx::URI::create(L"file://host/shared/" + name + L".obj");
        const std::wstring& scheme = b->getScheme();
        const std::wstring& authority = b->getAuthority();
        if (!a->isValid() || !a->isComposite() || a->getNestedURI()->getAuthority() != L"host" ||
            a->getExtension() != L".png" || scheme != L"file" || authority != L"host" ||
            b->getPath() != L"/shared/" + name + L".obj")
          ++failures[static_cast<size_t>(t)];
        a.reset();
        // References into b stay valid while b lives, whatever a's release did.
        if (scheme != L"file" || authority != L"host")
          ++failures[static_cast<size_t>(t)];
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  for (int t = 0; t < 16; ++t)
    EXPECT_EQ(0, failures[static_cast<size_t>(t)]) << "thread " << t;
  EXPECT_EQ(stringsBefore, vrdx::InternedWString::tableSize(vrdx::InternTable::Strings));
  EXPECT_EQ(pathsBefore, vrdx::InternedWString::tableSize(vrdx::InternTable::Paths));
}

// Test that the empty URI is made once even when many threads ask first.
TEST(URIConcurrency, EmptyUriMadeOnce) {
  std::vector<const vrdx::URI*> seen(16);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([t, &seen] { seen[t] = vrdx::URI::create().get(); });
  for (auto& thread : threads)
    thread.join();
  for (const vrdx::URI* uri : seen)
    EXPECT_EQ(seen[0], uri);
}

} // namespace
