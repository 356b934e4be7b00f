//===- tests/util/mesh/PointMarkerMeshConcurrencyTest.cpp - First callers -===//
#include "util/mesh/PointMarkerMesh.h"

#include "support/RunTogether.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Test that 16 threads asking for the marker at once, before anyone has
// built it, all get the same complete mesh (it runs first in its process:
// each test is a process of its own).
TEST(PointMarkerMeshConcurrency, FirstCallersShareOneMesh) {
  constexpr size_t kThreads = 16;
  std::vector<const util::Mesh*> seen(kThreads);
  std::vector<size_t> faces(kThreads);
  vrdtest::runTogether(kThreads, [&](size_t t) {
    const std::shared_ptr<const util::Mesh>& marker = util::getPointMarkerMesh();
    seen[t] = marker.get();
    faces[t] = marker->mFaces.size() + marker->mVertexCoords.size();
  });
  ASSERT_NE(seen[0], nullptr);
  for (size_t t = 0; t < kThreads; ++t) {
    EXPECT_EQ(seen[t], seen[0]) << t;
    EXPECT_EQ(faces[t], 32u + 26u) << t;
  }
}

} // namespace
