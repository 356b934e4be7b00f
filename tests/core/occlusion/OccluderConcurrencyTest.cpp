//===- tests/core/occlusion/OccluderConcurrencyTest.cpp - Many askers -----===//
// Run under ThreadSanitizer with the other "concurrency" tests.
#include "core/occlusion/InterOccluder.h"
#include "core/occlusion/IntraOccluder.h"

#include "OccluderMeshes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using V = util::Vector3<double>;
using M = util::Matrix<double>;
using occluder_meshes::kTolerance;
using occluder_meshes::translation;

constexpr int kAskers = 8;

// Asks all seven queries of a cube at x = k against \p occluder; answers how
// many mesh queries said true.
int askAll(const Occluder& occluder, int k, uint64_t ownHandle) {
  const auto query = occluder_meshes::boxQuery(V(k, 0, 0), V(k + 1, 1, 1));
  const auto any = std::make_shared<const std::wstring>();
  const V origin;
  int hits = occluder.inside(*query, origin, kTolerance, ownHandle, any) ? 1 : 0;
  hits += occluder.overlaps(*query, true, origin, kTolerance, ownHandle, any) ? 1 : 0;
  hits += occluder.touches(*query, origin, kTolerance, ownHandle, any) ? 1 : 0;
  std::vector<double> values;
  occluder.collectContextShapes(values, ownHandle, any);
  occluder.getContextValues(values, 0, true, origin, ownHandle, any);
  (void)occluder.minimumDistance(translation(k, 0, 0), origin, ownHandle, any);
  (void)occluder.contextCount(ownHandle, any);
  return hits;
}

// Test that 8 threads asking one filled intra-shape occluder at once all get
// the answers a single thread gets.
TEST(OccluderConcurrency, EightThreadsAskOneIntraOccluder) {
  IntraOccluder occluder({0, 0, 0, 10, 1, 1});
  const util::Mesh cube = occluder_meshes::unitCubeMesh();
  for (int k = 0; k < 10; k += 2)
    occluder.addShape(k, {&cube}, translation(k, 0, 0), translation(k, 0, 0), 1.0, nullptr);
  std::vector<int> expected;
  for (int k = 0; k < 10; ++k)
    expected.push_back(askAll(occluder, k, 0));

  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kAskers; ++t)
    threads.emplace_back([&] {
      for (int round = 0; round < 20; ++round)
        for (int k = 0; k < 10; ++k)
          if (askAll(occluder, k, 0) != expected[k])
            ++mismatches;
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// Test that queries, registration with disposal and XML writing may run on
// one inter-shape occluder at once: the asked-about fixed tree is found in
// every round, and nothing races or crashes.
TEST(OccluderConcurrency, QueriesRegistrationAndXMLTogether) {
  InterOccluder occluder;
  const util::Mesh cube = occluder_meshes::unitCubeMesh();
  occluder.addShapeTree({{&cube}}, {M()}, {M()}, {1.0}, {nullptr}, V(), "fixed");

  std::atomic<bool> done{false};
  std::atomic<int> misses{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kAskers; ++t)
    threads.emplace_back([&] {
      for (int round = 0; round < 200; ++round)
        if (askAll(occluder, 0, 0) != 3)
          ++misses;
    });
  threads.emplace_back([&] {
    for (int round = 0; round < 100; ++round) {
      const util::Mesh own = occluder_meshes::unitCubeMesh();
      const uint64_t h = occluder.addShapeTree({{&own}, {&cube}}, {translation(round % 7, 2, 0), M()}, {M(), M()},
                                               {1.0, 2.0}, {nullptr, nullptr}, V(round, 0, 0), "churn");
      occluder.dispose({h});
    }
    done = true;
  });
  threads.emplace_back([&] {
    size_t written = 0;
    do {
      std::ostringstream os;
      occluder.writeXML(os);
      written += os.str().size();
    } while (!done);
    EXPECT_GT(written, 0u);
  });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(misses.load(), 0);
  EXPECT_EQ(occluder.getShapeTrees().size(), 1u);
}

} // namespace
