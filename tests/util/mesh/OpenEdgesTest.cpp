//===- tests/util/mesh/OpenEdgesTest.cpp - Edges used by one face only ----===//
#include "util/mesh/OpenEdges.h"

#include "support/MeshFixtures.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

namespace {

// Test faceHasOpenEdge on a box (no open side), the box without its top
// (the four faces around the opening) and on a face without corners.
TEST(OpenEdges, FaceHasOpenEdge) {
  util::Mesh box = vrdtest::boxMesh({0, 0, 0}, {1, 1, 1});
  const util::EdgeUseMap closed = util::buildEdgeMap(box.mFaces);
  for (const util::MeshFace& face : box.mFaces)
    EXPECT_FALSE(util::faceHasOpenEdge(closed, face));
  box.mFaces.erase(box.mFaces.begin() + 1); // +z
  const util::EdgeUseMap open = util::buildEdgeMap(box.mFaces);
  // -z, -y, +y, -x, +x: all but the bottom touch the opening.
  const std::vector<bool> expected{false, true, true, true, true};
  for (size_t f = 0; f < box.mFaces.size(); ++f)
    EXPECT_EQ(util::faceHasOpenEdge(open, box.mFaces[f]), expected[f]) << "face " << f;
  EXPECT_FALSE(util::faceHasOpenEdge(open, util::MeshFace()));
}

// Test markBoundaryVertices: the bit set is cleared first and both ends of
// every edge used once are set (the top ring of the open box).
TEST(OpenEdges, MarkBoundaryVertices) {
  util::Mesh box = vrdtest::boxMesh({0, 0, 0}, {1, 1, 1});
  box.mFaces.erase(box.mFaces.begin() + 1);
  util::VertexSelection boundary(8);
  boundary.set(0);
  util::markBoundaryVertices(util::buildEdgeMap(box.mFaces), boundary);
  for (uint32_t v = 0; v < 8; ++v)
    EXPECT_EQ(boundary.test(v), v >= 4) << "vertex " << v;
  util::markBoundaryVertices(util::buildEdgeMap(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1}).mFaces), boundary);
  EXPECT_TRUE(boundary.none());
}

} // namespace
