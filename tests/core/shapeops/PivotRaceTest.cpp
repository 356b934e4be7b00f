//===- tests/core/shapeops/PivotRaceTest.cpp - First setPivot calls at once ===//
//
// The corner cube is made by the first setPivot of the process; this
// program makes no other call before the threads start, so under TSan the
// one-time construction is raced for real.
//
//===----------------------------------------------------------------------===//
#include "support/MeshFixtures.h"
#include "support/ShapeOpsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Vec = util::Vector3<double>;

// Test that sixteen threads making the first setPivot at once each get the
// corner the table gives.
TEST(PivotRace, FirstCallsShareOneCube) {
  constexpr int kThreads = 16;
  std::vector<std::unique_ptr<vrdtest::ShapeOpsFixture>> fixtures;
  for (int k = 0; k < kThreads; ++k) {
    fixtures.push_back(std::make_unique<vrdtest::ShapeOpsFixture>());
    Shape& shape = fixtures.back()->shape();
    shape.setGeometryProxy(GeometryAssetProxyRef(
        new GeometryAssetProxy("box", new util::Mesh(vrdtest::boxMesh(Vec(0, 0, 0), Vec(1, 1, 1))))));
    shape.mScopeSize = Vec(2, 3, 4);
  }
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&, k] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0)
        std::this_thread::yield();
      fixtures[k]->call("setPivot", "AxisMapSelector,float", vrdtest::EnumArgument{0}, double(k % 8));
    });
  for (std::thread& thread : threads)
    thread.join();
  const Vec corners[8] = {Vec(0, 0, 0), Vec(2, 0, 0), Vec(2, 0, 4), Vec(0, 0, 4),
                          Vec(0, 3, 0), Vec(2, 3, 0), Vec(2, 3, 4), Vec(0, 3, 4)};
  for (int k = 0; k < kThreads; ++k)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(corners[k % 8][i], fixtures[k]->shape().mPivotPosition[i], 1e-12) << k;
}

} // namespace
