//===- tests/util/skeleton/RoofFacesTest.cpp - Roof clean-up steps --------===//
#include "util/skeleton/RoofFaces.h"
#include "util/skeleton/SkeletonRoof.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::MeshFace;
using util::Vector3;
using Coords = std::vector<Vector3<double>>;

// A roof face seen from above after its eaves moved out: the edge A-B runs
// down through the eave C-D, and B-C is the small reversed edge between
// them. E-A crosses the eave D-C's line on the right in the same way.
const Vector3<double> A(0, 10, 0), B(-5, -1, 0), C(-6, 0, 0), D(6, 0, 0), E(5, -1, 0);
// Where A-B and E-A cross the line of C-D.
const Vector3<double> kLeftCrossing(-50.0 / 11.0, 0, 0), kRightCrossing(50.0 / 11.0, 0, 0);

Vector3<double> swapYZ(const Vector3<double>& p) {
  return {p.x, p.z, p.y};
}

struct NotchCase {
  std::string mName;
  std::vector<Vector3<double>> mCorners;
  bool mAppended;
  std::vector<Vector3<double>> mExpected; ///< the face's corners afterwards
};

void expectNear(const Vector3<double>& a, const Vector3<double>& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-12) << what;
  EXPECT_NEAR(a.y, b.y, 1e-12) << what;
  EXPECT_NEAR(a.z, b.z, 1e-12) << what;
}

// Test that the notch cut replaces the two corners of a reversed edge
// between crossing edges by their crossing, walking from the highest corner
// (the corner at i0 + 2 = 0 and the corner removed before i0 included), and
// that faces without crossings, and triangles, stay as they are; and that
// axis 2 gives the mirrored answer of axis 1.
TEST(RemoveCrossingNotches, CutsReversedEdgesOnly) {
  const std::vector<NotchCase> cases = {
      {"notch ahead of the highest corner", {A, B, C, D}, true, {A, kLeftCrossing, D}},
      {"walk wraps: corner 0 moves, corner i1 goes", {C, D, A, B}, true, {kLeftCrossing, D, A}},
      {"two notches, the second before i0", {D, E, A, B, C}, true, {kRightCrossing, A, kLeftCrossing}},
      {"two notches in order", {A, B, C, D, E}, true, {A, kLeftCrossing, kRightCrossing}},
      {"convex trapezoid",
       {{0, 0, 0}, {4, 0, 0}, {3, 1, 0}, {1, 1, 0}},
       false,
       {{0, 0, 0}, {4, 0, 0}, {3, 1, 0}, {1, 1, 0}}},
      {"triangle with crossing lines", {A, B, C}, false, {A, B, C}},
  };
  for (const NotchCase& c : cases) {
    for (const int axis : {1, 2}) {
      const std::string what = c.mName + " axis " + std::to_string(axis);
      Coords coords;
      IndexList corners;
      for (const auto& p : c.mCorners) {
        corners.push_back(static_cast<uint32_t>(coords.size()));
        coords.push_back(axis == 1 ? p : swapYZ(p));
      }
      const size_t before = coords.size();
      std::vector<MeshFace> faces{MeshFace(corners)};
      EXPECT_EQ(cgal::removeCrossingNotches(coords, faces, axis), c.mAppended) << what;
      EXPECT_EQ(coords.size() > before, c.mAppended) << what;
      ASSERT_EQ(faces[0].mVertexIndices.size(), c.mExpected.size()) << what;
      for (size_t i = 0; i < c.mExpected.size(); ++i) {
        const auto& expected = axis == 1 ? c.mExpected[i] : swapYZ(c.mExpected[i]);
        expectNear(coords[faces[0].mVertexIndices[i]], expected, what + " corner " + std::to_string(i));
      }
    }
  }
}

// Test that the walk starts at the first of the equally high corners: the
// face's crossings interact, so starting at corner 3 or 4 (as high as
// corner 1) would cut other corners.
TEST(RemoveCrossingNotches, StartsAtTheFirstHighestCorner) {
  Coords coords{{4, -4, 0}, {-4, 2, 0}, {-3, -6, 0}, {6, 2, 0}, {2, 2, 0}};
  std::vector<MeshFace> faces{MeshFace(IndexList{0, 1, 2, 3, 4})};
  ASSERT_TRUE(cgal::removeCrossingNotches(coords, faces, 1));
  ASSERT_EQ(faces[0].mVertexIndices.size(), 3u);
  // From corner 3 the face would end as (4, -4), (1.42..., -2.07...),
  // (2.91..., -0.74...).
  expectNear(coords[faces[0].mVertexIndices[0]], {84.0 / 59.0, -122.0 / 59.0, 0}, "corner 0");
  expectNear(coords[faces[0].mVertexIndices[1]], {-4, 2, 0}, "corner 1");
  expectNear(coords[faces[0].mVertexIndices[2]], {-3, -6, 0}, "corner 2");
}

// Test that removed faces drop out of the gable wall indices and later ones
// move down by the number removed below them.
TEST(RemapFaceIndices, DropsAndLowers) {
  EXPECT_EQ(cgal::remapFaceIndices({1, 4, 6}, {2, 4}), (std::vector<uint64_t>{1, 4}));
  EXPECT_EQ(cgal::remapFaceIndices({0, 3, 9}, {}), (std::vector<uint64_t>{0, 3, 9}));
  EXPECT_EQ(cgal::remapFaceIndices({0, 1, 2}, {0, 1, 2}), (std::vector<uint64_t>{}));
  EXPECT_EQ(cgal::remapFaceIndices({5}, {0, 1, 7}), (std::vector<uint64_t>{3}));
}

// Test that the slide moves the target along its line by the distance
// measured along the direction, and refuses degenerate lines and
// directions across the line.
TEST(SlideAlongLine, AdvancesAlongTheDirection) {
  Vector3<double> target(2, 1, 0);
  ASSERT_TRUE(cgal::slideAlongLine({0, 0, 0}, target, {1, 0, 0}, 0.5));
  expectNear(target, {2.5, 1.25, 0}, "slid");

  Vector3<double> same(1, 1, 1);
  EXPECT_FALSE(cgal::slideAlongLine({1, 1, 1}, same, {1, 0, 0}, 1.0));
  Vector3<double> tiny(1e-26, 0, 0);
  EXPECT_FALSE(cgal::slideAlongLine({0, 0, 0}, tiny, {1, 0, 0}, 1.0));
  EXPECT_EQ(tiny, Vector3<double>(1e-26, 0, 0));
  Vector3<double> across(0, 3, 0);
  EXPECT_FALSE(cgal::slideAlongLine({0, 0, 0}, across, {1, 0, 0}, 1.0));
  EXPECT_EQ(across, Vector3<double>(0, 3, 0));
  Vector3<double> nearlyAcross(1e-26, 1, 0);
  EXPECT_FALSE(cgal::slideAlongLine({0, 0, 0}, nearlyAcross, {1, 0, 0}, 1.0));
}

// Test that a pair joining two earlier groups folds the later group into
// the first, and that pairs of new ids open groups in order.
TEST(MergeIntoGroups, JoinsEarlierGroups) {
  cgal::IdGroups groups;
  cgal::mergeIntoGroups(1, 2, groups);
  cgal::mergeIntoGroups(5, 6, groups);
  cgal::mergeIntoGroups(8, 9, groups);
  cgal::mergeIntoGroups(3, 2, groups);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0], (std::set<int>{1, 2, 3}));
  cgal::mergeIntoGroups(6, 3, groups);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0], (std::set<int>{1, 2, 3, 5, 6}));
  EXPECT_EQ(groups[1], (std::set<int>{8, 9}));
}

// Test that only a square is lengthened, by 1e-8 along p1 -> p2.
TEST(BreakSquareSymmetry, LengthensSquaresOnly) {
  cgal::Ring square = {{1, 0}, {3, 0}, {3, 2}, {1, 2}};
  ASSERT_TRUE(cgal::breakSquareSymmetry(square));
  EXPECT_EQ(square[0], (util::Vector2<double>{1, 0}));
  EXPECT_EQ(square[1], (util::Vector2<double>{3, 0}));
  EXPECT_EQ(square[2], (util::Vector2<double>{3, 2 + 1e-8}));
  EXPECT_EQ(square[3], (util::Vector2<double>{1, 2 + 1e-8}));

  const std::vector<cgal::Ring> others = {
      {{0, 0}, {2, 0}, {2, 2 + 2e-8}, {0, 2 + 2e-8}}, // sides differ by 2e-8
      {{0, 0}, {2, 0}, {3, 2}, {1, 2}},               // rhombus-like parallelogram
      {{0, 0}, {2, 0}, {2, 2}},                       // three corners
      {{0, 0}, {0, 0}, {0, 0}, {0, 0}},               // no sides
  };
  for (cgal::Ring ring : others) {
    const cgal::Ring before = ring;
    EXPECT_FALSE(cgal::breakSquareSymmetry(ring));
    EXPECT_EQ(ring, before);
  }
}

} // namespace
