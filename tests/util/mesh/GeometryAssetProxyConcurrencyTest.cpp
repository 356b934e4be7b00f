//===- tests/util/mesh/GeometryAssetProxyConcurrencyTest.cpp - Shared counts //
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

using util::Mesh;
using util::MeshFace;

constexpr int kThreads = 16;

// A mesh whose destructor counts, so a proxy deleted twice or never shows.
class CountedMesh : public Mesh {
public:
  explicit CountedMesh(std::atomic<int>* deletions)
      : Mesh("counted", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {MeshFace({0, 2, 1})}), mDeletions(deletions) {}
  ~CountedMesh() override { mDeletions->fetch_add(1); }

private:
  std::atomic<int>* mDeletions;
};

// Lets the threads start together, so their count changes interleave.
void waitForStart(const std::atomic<bool>& go) {
  while (!go.load(std::memory_order_acquire))
    std::this_thread::yield();
}

// Test that concurrent reference pairs bring the count back exactly and never
// let it reach 0 while a holder remains.
TEST(GeometryAssetProxyConcurrency, ReferencePairs) {
  std::atomic<int> deletions{0};
  GeometryAssetProxyRef holder(new GeometryAssetProxy("shared", new CountedMesh(&deletions)));
  std::atomic<bool> go{false};
  std::atomic<int> zeros{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      waitForStart(go);
      for (int i = 0; i < 100000; ++i) {
        holder->addRef();
        if (holder->release() == 0)
          zeros.fetch_add(1);
      }
    });
  go.store(true, std::memory_order_release);
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(holder->mRefCount.load(), 1u);
  EXPECT_EQ(zeros.load(), 0);
  EXPECT_EQ(deletions.load(), 0);
}

// Test that threads dropping the last holders of shared proxies delete every
// proxy exactly once.
TEST(GeometryAssetProxyConcurrency, LastHolderDeletesOnce) {
  constexpr int kProxies = 256;
  std::vector<std::atomic<int>> deletions(kProxies);
  std::vector<std::vector<GeometryAssetProxyRef>> holders(kThreads);
  for (int p = 0; p < kProxies; ++p) {
    GeometryAssetProxyRef first(new GeometryAssetProxy("shared", new CountedMesh(&deletions[p])));
    for (int t = 0; t < kThreads; ++t)
      holders[t].push_back(first);
  }
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      waitForStart(go);
      // Half the threads drop from the back, so the last holder of a proxy
      // is a different thread from proxy to proxy.
      std::vector<GeometryAssetProxyRef>& mine = holders[t];
      if (t % 2 == 0)
        for (GeometryAssetProxyRef& ref : mine)
          ref.reset(nullptr);
      else
        while (!mine.empty())
          mine.pop_back();
    });
  go.store(true, std::memory_order_release);
  for (std::thread& thread : threads)
    thread.join();
  for (int p = 0; p < kProxies; ++p)
    EXPECT_EQ(deletions[p].load(), 1) << "proxy " << p;
}

// Test that threads detaching their own holders of one shared proxy, flagged
// or not, held on by a further holder or not, each end with a proxy of their
// own with count 1, and that the shared proxy is deleted exactly once.
TEST(GeometryAssetProxyConcurrency, DetachOwnHolders) {
  for (int variant = 0; variant < 4; ++variant) {
    const bool flagged = (variant & 1) != 0, keepShared = (variant & 2) != 0;
    std::atomic<int> deletions{0};
    auto* shared = new GeometryAssetProxy("shared", new CountedMesh(&deletions));
    shared->mCopyOnWrite = flagged;
    GeometryAssetProxyRef original(shared);
    std::vector<GeometryAssetProxyRef> holders(kThreads, original);
    if (!keepShared)
      original.reset(nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        waitForStart(go);
        GeometryAssetProxy::detach(holders[t]);
      });
    go.store(true, std::memory_order_release);
    for (std::thread& thread : threads)
      thread.join();
    std::set<GeometryAssetProxy*> distinct;
    for (GeometryAssetProxyRef& holder : holders) {
      EXPECT_EQ(holder->mRefCount.load(), 1u) << variant;
      distinct.insert(holder.get());
    }
    EXPECT_EQ(distinct.size(), static_cast<size_t>(kThreads)) << variant;
    // Only an unflagged proxy whose last other holder went may be kept.
    const bool kept = distinct.count(shared) != 0;
    EXPECT_TRUE(!kept || (!flagged && !keepShared)) << variant;
    if (keepShared) {
      EXPECT_EQ(shared->mRefCount.load(), 1u) << variant;
    }
    EXPECT_EQ(deletions.load(), kept || keepShared ? 0 : 1) << variant;
    holders.clear();
    original.reset(nullptr);
    EXPECT_EQ(deletions.load(), 1) << variant;
  }
}

} // namespace
