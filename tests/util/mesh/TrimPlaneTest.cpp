//===- tests/util/mesh/TrimPlaneTest.cpp - Trim plane classification ------===//
#include "util/TrimPlane.h"

#include <gtest/gtest.h>

namespace {

using V = util::Vector3<double>;

util::TrimPlane makePlane(const V& start, const V& end) {
  return util::TrimPlane("trim", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                         util::MeshFace(util::IndexList{0, 1, 2, 3}), start, end);
}

// Test the slope classes of the edge, and that classify never clears a flag.
TEST(TrimPlane, Classify) {
  struct Row {
    V difference;
    bool horizontal, vertical;
  } rows[] = {
      {{1, 0, 0}, true, false},    {{0, 2, 0}, false, true},
      {{1, 1, 0}, false, true}, // 45 degrees from the vertical
      {{2, 1, 0}, true, false}, // about 63.4 degrees
      {{0, 0, 0}, true, false},    {{0, 9e-9, 5}, true, false},
      {{1e-8, 3, 0}, false, true}, {{0, -1, 1.19}, false, true},
      {{0, -1, 1.2}, true, false}, // 49.96 and 50.19 degrees
  };
  for (const Row& row : rows) {
    util::TrimPlane plane = makePlane(V(5, 5, 5) + row.difference, V(5, 5, 5));
    EXPECT_EQ(plane.mHorizontal, 0);
    plane.classify();
    EXPECT_EQ(plane.mHorizontal != 0, row.horizontal) << row.difference.x << " " << row.difference.y;
    EXPECT_EQ(plane.mVertical != 0, row.vertical) << row.difference.x << " " << row.difference.y;

    plane.mHorizontal = 1;
    plane.mVertical = 1;
    plane.classify();
    EXPECT_EQ(plane.mHorizontal, 1);
    EXPECT_EQ(plane.mVertical, 1);
  }
}

// Test that the plain copy takes all three flags and the mesh.
TEST(TrimPlane, CopyKeepsFlags) {
  util::TrimPlane plane = makePlane(V(0, 0, 0), V(1, 0, 0));
  plane.mVertical = 1;
  plane.mCrossing = 1;
  const util::TrimPlane copy(plane);
  EXPECT_EQ(copy.mVertical, 1);
  EXPECT_EQ(copy.mCrossing, 1);
  EXPECT_EQ(copy.mHorizontal, 0);
  EXPECT_EQ(copy.mEdgeEnd, V(1, 0, 0));
  EXPECT_EQ(copy.mFaces.size(), 1u);
  EXPECT_EQ(copy.mUVSets.size(), 10u);
}

} // namespace
