//===- tests/core/shapes/UnitCubeRaceTest.cpp - The shared unit cube ------===//
#include "core/shapes/Shape.h"

#include "core/assets/BuiltinAssets.h"

#include "support/RunTogether.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Test that records and direct requests made at once on 8 threads, the very
// first ones of the process among them, all share one unit-cube proxy and
// count it right.
TEST(UnitCube, OneProxyForAllThreads) {
  constexpr size_t kThreads = 8;
  constexpr size_t kPerThread = 200;
  std::vector<std::vector<std::unique_ptr<Shape>>> made(kThreads);
  std::vector<GeometryAssetProxyRef> asked(kThreads);
  vrdtest::runTogether(kThreads, [&](size_t t) {
    // Half the threads ask for the cube itself first, half make a record.
    if (t % 2 == 0)
      asked[t] = vrdx::BuiltinAssets::createUnitCube();
    for (size_t i = 0; i < kPerThread; ++i)
      made[t].push_back(std::make_unique<Shape>());
    if (t % 2 == 1)
      asked[t] = vrdx::BuiltinAssets::createUnitCube();
  });
  GeometryAssetProxy* cube = made[0][0]->mGeometry.get();
  ASSERT_NE(nullptr, cube);
  for (const GeometryAssetProxyRef& ref : asked)
    EXPECT_EQ(cube, ref.get());
  for (const auto& shapes : made)
    for (const auto& shape : shapes)
      EXPECT_EQ(cube, shape->mGeometry.get());
  const uint32_t held = cube->mRefCount;
  vrdtest::runTogether(kThreads, [&](size_t t) { made[t].clear(); });
  EXPECT_EQ(held - kThreads * kPerThread, cube->mRefCount);
}

} // namespace
