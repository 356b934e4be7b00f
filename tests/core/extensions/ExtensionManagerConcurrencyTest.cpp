//===- tests/core/extensions/ExtensionManagerConcurrencyTest.cpp - Locking ===//
#include "core/extensions/FakeFactories.h"

#include "core/extensions/ExtensionManagerImpl.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using vrdtest::FakeDecoder;
using vrdtest::FakeFactory;
using vrdx::Extension;

// Test that threads creating decoders and listing ids while others register factories see a consistent map.
TEST(ExtensionManagerImplConcurrency, CreateListAndAddAtOnce) {
  vrdx::ExtensionManagerImpl manager;
  auto* base = new FakeFactory(L"base.decoder", Extension::ET_DECODER, vrd::CT_STRING);
  // Set before the factory is registered and before any thread starts, so no thread can see it
  // change.
  base->makeExtension = [] { return new FakeDecoder(vrd::CT_STRING); };
  manager.addFactory(base);

  // The remainder of t by 3 picks the role, so 12 threads give four adders, four creators and four
  // listers, with 800 calls per role.
  constexpr int threadCount = 12;
  constexpr int rounds = 200;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < threadCount; ++t) {
    // t is copied because the loop changes it while threads run; the rest is captured by reference
    // and outlives the joins below.
    threads.emplace_back([&, t] {
      const std::shared_ptr<vrdx::URI> uri = vrdx::URI::create(L"file:/data/x.txt");
      for (int i = 0; i < rounds; ++i) {
        if (t % 3 == 0) {
          // Thread and round make each id unique, such as "added.3.7", so the map keeps growing.
          // Being stream adaptors, these must never appear in the decoder list.
          manager.addFactory(new FakeFactory(L"added." + std::to_wstring(t) + L"." + std::to_wstring(i),
                                             Extension::ET_STREAM_ADAPTOR));
        } else if (t % 3 == 1) {
          if (!manager.createDecoder(vrd::CT_STRING, uri))
            ++failures;
        } else {
          std::vector<std::wstring> ids;
          manager.listDecoderIds(ids);
          if (ids != std::vector<std::wstring>{L"base.decoder"})
            ++failures;
        }
      }
    });
  }
  // Joining first makes the count final.
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(0, failures.load());
}

} // namespace
