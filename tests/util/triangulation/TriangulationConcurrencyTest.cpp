//===- tests/util/triangulation/TriangulationConcurrencyTest.cpp ----------===//
#include "util/TriangleMesh.h"
#include "util/Triangulator.h"

#include "TriangulationFixtures.h"

#include "support/RunTogether.h"

#include <gtest/gtest.h>

namespace {

// Test that 16 threads asking one triangle mesh for its box get the one box
// computed once, with the right bounds; and that triangulators on several
// threads (one each) work side by side.
TEST(TriangulationConcurrency, BoxComputedOnceAndOneTriangulatorPerThread) {
  constexpr size_t kThreads = 16;
  const util::Mesh ring = vrdtest::faceWithHoles(vrdtest::square(-2, -3, 4, 4), {vrdtest::square(1, 1, 3, 3)});
  for (int round = 0; round < 20; ++round) {
    util::Triangulator triangulator;
    const std::unique_ptr<util::TriangleMesh> shared =
        triangulator.triangulateToTriangleMesh(ring, std::make_unique<vrdtest::Points>(ring.mVertexCoords), 0);
    std::vector<const util::BoundingBox*> boxes(kThreads);
    std::vector<size_t> indexCounts(kThreads);
    vrdtest::runTogether(kThreads, [&](size_t t) {
      util::Triangulator own;
      boxes[t] = shared->getBoundingBox();
      indexCounts[t] = own.triangulateMesh(ring, nullptr, false)->mFaces.size();
    });
    for (size_t t = 0; t < kThreads; ++t) {
      EXPECT_EQ(boxes[t], boxes[0]);
      EXPECT_EQ(indexCounts[t], 8u);
    }
    EXPECT_EQ(*boxes[0], (util::BoundingBox{-2, -3, 0, 4, 4, 0}));
  }
}

} // namespace
