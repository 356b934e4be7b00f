//===- tests/util/mesh/FaceMeasuresTest.cpp - Frames and corner measures --===//
#include "util/GeometryUtils.h"
#include "util/mesh/FaceFrames.h"

#include <gtest/gtest.h>

namespace {

using util::IndexList;
using util::MeshFace;
using M = util::Matrix<double>;
using V = util::Vector3<double>;

V row(const M& m, size_t i) {
  return V(m.at(i, 0), m.at(i, 1), m.at(i, 2));
}

MeshFace faceWithNormal(const IndexList& corners, const V& normal) {
  MeshFace face(corners);
  face.mNormal = normal;
  return face;
}

// Test that the square's corners are convex and its edge normals point in.
TEST(FaceMeasures, SquareCornersAndInwardNormals) {
  const std::vector<V> coords{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
  const MeshFace square = faceWithNormal({0, 1, 2, 3}, V(0, -1, 0));
  for (uint32_t i = 0; i < 4; ++i)
    EXPECT_FALSE(util::isReflexCorner(coords, square, i)) << i;
  V inward;
  EXPECT_EQ(util::computeInwardEdgeNormal(inward, coords, square, 0), V(0, 0, 1));
  EXPECT_EQ(util::computeInwardEdgeNormal(inward, coords, square, 1), V(-1, 0, 0));
  EXPECT_EQ(util::computeInwardEdgeNormal(inward, coords, square, 3), V(1, 0, 0));

  // An L shape has one reflex corner; a repeated corner counts as convex.
  const std::vector<V> l{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 2, 0}};
  const MeshFace shape = faceWithNormal({0, 1, 2, 3, 4, 5, 6}, V(0, 0, 1));
  for (uint32_t i = 0; i < 7; ++i)
    EXPECT_EQ(util::isReflexCorner(l, shape, i), i == 3) << i;
}

// Test the face frame: x along the first edge projected into the plane.
TEST(FaceMeasures, FaceFrame) {
  const std::vector<V> coords{{0, 0, 0}, {2, 0, 0.5}, {2, 2, 0}};
  M frame;
  util::computeFaceFrameOfRecord(frame, coords, faceWithNormal({0, 1, 2}, V(0, 0, 1)));
  EXPECT_EQ(row(frame, 0), V(1, 0, 0)); // the edge's z part is projected away
  EXPECT_EQ(row(frame, 1), V(0, 1, 0));
  EXPECT_EQ(row(frame, 2), V(0, 0, 1));
  // One corner: the edge is (0, 1, 0) before projection.
  util::computeFaceFrameOfRecord(frame, coords, faceWithNormal({1}, V(0, 0, 1)));
  EXPECT_EQ(row(frame, 0), V(0, 1, 0));
  // An edge along the normal projects to nothing: world y is taken.
  util::computeFaceFrameOfRecord(frame, {{0, 0, 0}, {0, 0, 3}}, faceWithNormal({0, 1}, V(0, 0, 1)));
  EXPECT_EQ(row(frame, 0), V(0, 1, 0));
}

// Test the frame at a corner: corner -1, degenerate edges skipped, all
// edges degenerate, no corners, and no projection into the plane.
TEST(FaceMeasures, FaceFrameAtCorner) {
  const std::vector<V> coords{{0, 0, 0}, {0, 0, 0}, {0, 3, 0}, {0, 3, 0}};
  const MeshFace face = faceWithNormal({0, 1, 2, 3}, V(1, 0, 0));
  M frame;
  struct Row {
    int32_t corner;
    V x;
  } rows[] = {{0, V(0, 1, 0)},   {1, V(0, 1, 0)},  {2, V(0, -1, 0)},
              {-1, V(0, -1, 0)}, {-3, V(0, 1, 0)}, {6, V(0, -1, 0)}};
  for (const Row& r : rows) {
    util::computeFaceFrameOfRecordAtCorner(frame, coords, face, r.corner);
    EXPECT_EQ(row(frame, 0), r.x) << r.corner;
    EXPECT_EQ(row(frame, 1), V(1, 0, 0).cross(r.x)) << r.corner;
    EXPECT_EQ(row(frame, 2), r.x.cross(V(1, 0, 0).cross(r.x))) << r.corner;
  }
  // x keeps its part along the normal.
  util::computeFaceFrameOfRecordAtCorner(frame, {{0, 0, 0}, {3, 0, 4}}, faceWithNormal({0, 1}, V(0, 0, 1)), 0);
  EXPECT_EQ(row(frame, 0), V(0.6, 0, 0.8));
  // Every edge degenerate: x = (0, 1, 0).
  util::computeFaceFrameOfRecordAtCorner(frame, {{1, 1, 1}}, faceWithNormal({0, 0}, V(0, 0, 1)), 0);
  EXPECT_EQ(row(frame, 0), V(0, 1, 0));
  EXPECT_EQ(row(frame, 1), V(-1, 0, 0));
  // No corners: x = (0, 0, 0), so y falls back to (0, 1, 0).
  util::computeFaceFrameOfRecordAtCorner(frame, {}, faceWithNormal({}, V(0, 0, 1)), 0);
  EXPECT_EQ(row(frame, 0), V(0, 0, 0));
  EXPECT_EQ(row(frame, 1), V(0, 1, 0));
  EXPECT_EQ(row(frame, 2), V(0, 0, 0));
}

} // namespace
