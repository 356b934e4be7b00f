//===- tests/util/polygon/ConvexSplitTest.cpp - Convex split of a ring -----===//
#include "util/polygon/Polygon2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using util::MeshFace;
using util::Polygon2d;
using util::Vector2;
using Points = std::vector<Vector2<double>>;
using Pieces = std::vector<std::shared_ptr<Polygon2d>>;

const double kSplitNoLimit = std::numeric_limits<float>::max();
const Points kSplitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
const Points kSplitLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

Points splitReversed(Points points) {
  std::reverse(points.begin(), points.end());
  return points;
}

// Test that a convex ring gives one piece, a copy that keeps its own copy of
// the source face, after the pieces already in the vector.
TEST(ConvexSplit, ConvexRingIsCopiedAfterEarlierPieces) {
  MeshFace face(util::IndexList{4, 5, 6, 7});
  const Polygon2d square(kSplitSquare, face);
  const auto earlier = std::make_shared<Polygon2d>(Points{{5, 5}, {6, 5}, {6, 6}});
  Pieces pieces{earlier};
  EXPECT_TRUE(square.splitToConvexPolygons(pieces, kSplitNoLimit));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0], earlier);
  EXPECT_EQ(pieces[1]->mPoints, kSplitSquare);
  ASSERT_NE(pieces[1]->mSourceFace, nullptr);
  EXPECT_NE(pieces[1]->mSourceFace.get(), square.mSourceFace.get());
  EXPECT_EQ(pieces[1]->mSourceFace->mVertexIndices, face.mVertexIndices);
}

// Test the L-shape: the incoming extension wins the tie of equal cuts, the
// pieces come in the table's order, and a limit below the cut keeps it whole.
TEST(ConvexSplit, LShape) {
  Pieces pieces;
  EXPECT_TRUE(Polygon2d(kSplitLShape).splitToConvexPolygons(pieces, kSplitNoLimit));
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0]->mPoints, (Points{{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
  EXPECT_EQ(pieces[1]->mPoints, (Points{{1, 1}, {1, 2}, {0, 2}, {0, 1}}));
  EXPECT_EQ(pieces[0]->mSourceFace, nullptr);

  pieces.clear();
  EXPECT_TRUE(Polygon2d(kSplitLShape).splitToConvexPolygons(pieces, 0.5));
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(pieces[0]->mPoints, kSplitLShape);

  pieces.clear();
  EXPECT_TRUE(Polygon2d(kSplitLShape).splitToConvexPolygons(pieces, 1.0000001));
  EXPECT_EQ(pieces.size(), 2u) << "a limit just above the cut";
}

// Test the failures: a clockwise ring (every corner reflex, every extension
// leaving it) and rings whose extensions meet nothing.
TEST(ConvexSplit, Failures) {
  Pieces pieces;
  EXPECT_FALSE(Polygon2d(splitReversed(kSplitSquare)).splitToConvexPolygons(pieces, kSplitNoLimit));
  EXPECT_FALSE(Polygon2d(splitReversed(kSplitLShape)).splitToConvexPolygons(pieces, kSplitNoLimit));
}

// Test that slivers and clockwise pieces that need no cut are dropped.
TEST(ConvexSplit, DropsPiecesWithoutArea) {
  Pieces pieces;
  EXPECT_TRUE(Polygon2d(Points{{0, 0}, {1, 0}, {1, 1e-6}}).splitToConvexPolygons(pieces, kSplitNoLimit));
  EXPECT_TRUE(Polygon2d(splitReversed(Points{{0, 0}, {1, 0}, {0, 1}})).splitToConvexPolygons(pieces, kSplitNoLimit));
  EXPECT_TRUE(pieces.empty());
}

} // namespace
