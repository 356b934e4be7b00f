//===- tests/util/meshrepair/FaceProjectionTest.cpp - Faces as rings ------===//
#include "util/meshrepair/FaceProjection.h"

#include "util/Mesh.h"

#include <gtest/gtest.h>

namespace {

using util::IndexList;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using P = util::Vector2<double>;

// Test the dropped axis and the projected points, ties included: a tie
// between z and another axis is not z, one between y and x is x.
TEST(FaceProjection, AxesAndTies) {
  const std::vector<V> coords{{1, 2, 3}, {4, 5, 6}};
  struct Row {
    V normal;
    int axis;
    P first;
  };
  const Row rows[] = {
      {{0, 0, 1}, 2, {1, 2}}, {{0, 0, -1}, 2, {1, 2}},      {{0, 1, 0}, 1, {1, 3}},
      {{1, 0, 0}, 0, {3, 2}}, {{0.5, 0.5, 0.5}, 0, {3, 2}}, {{0, -1, 1}, 1, {1, 3}},
      {{1, 0, 1}, 0, {3, 2}}, {{1, 1, 0}, 0, {3, 2}},       {{0.1, -0.2, 0.15}, 1, {1, 3}},
  };
  for (const Row& row : rows) {
    MeshFace face(IndexList{0, 1});
    face.mNormal = row.normal;
    int axis = -1;
    const util::Polygon2d ring = util::projectFaceToDominantPlane(coords, face, axis);
    EXPECT_EQ(axis, row.axis) << row.normal.x << " " << row.normal.y << " " << row.normal.z;
    ASSERT_EQ(ring.mPoints.size(), 2u);
    EXPECT_EQ(ring.mPoints[0], row.first);
    EXPECT_EQ(ring.mSourceFace, nullptr);
  }
}

// Test the containment tests: a vertical face (normal (1, 0, 0)) holds a
// hole seen along x; corners on the left or bottom side are outside, on the
// right or top side inside; a face without corners is never inside or
// outside, and nothing lies inside it.
TEST(FaceProjection, InsideAndOutside) {
  const std::vector<V> coords{{0, 0, 0}, {0, 0, 4}, {0, 4, 4}, {0, 4, 0}, // vertical square, x = 0
                              {7, 1, 1}, {7, 2, 1}, {7, 1, 2},            // inside, seen along x
                              {0, 1, 0}, {0, 4, 2}, {0, 1, 4}};           // on the left, top, right sides
  std::vector<MeshFace> faces{MeshFace(IndexList{0, 1, 2, 3}), MeshFace(IndexList{4, 5, 6}), MeshFace(IndexList{7}),
                              MeshFace(IndexList{8}),          MeshFace(IndexList{9}),       MeshFace()};
  for (MeshFace& f : faces)
    f.mNormal = V(1, 0, 0);
  // The square projects to (z, y) from (0, 0) to (4, 4).
  EXPECT_TRUE(Mesh::isFaceInside(coords, faces, 1, 0));
  EXPECT_FALSE(Mesh::isFaceOutside(coords, faces, 1, 0));
  EXPECT_TRUE(Mesh::isFaceOutside(coords, faces, 2, 0)); // z = 0: the left side
  EXPECT_TRUE(Mesh::isFaceInside(coords, faces, 3, 0));  // y = 4: the top side
  EXPECT_TRUE(Mesh::isFaceInside(coords, faces, 4, 0));  // z = 4: the right side
  EXPECT_TRUE(Mesh::isFaceOutside(coords, faces, 0, 1));
  EXPECT_FALSE(Mesh::isFaceInside(coords, faces, 5, 0));
  EXPECT_FALSE(Mesh::isFaceOutside(coords, faces, 5, 0));
  EXPECT_TRUE(Mesh::isFaceOutside(coords, faces, 1, 5));
  EXPECT_TRUE(util::isPointInFace(coords, faces[0], V(-3, 2, 2)));
  EXPECT_FALSE(util::isPointInFace(coords, faces[0], V(0, 2, 5)));
}

} // namespace
