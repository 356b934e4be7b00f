//===- tests/util/polygon/ConvexSplitPassLimitTest.cpp - The pass limit ----===//
//
// A saw blade on a base: each valley is the only reflex corner of its tooth,
// and its two cuts are equally long, so the earliest valley is cut first and
// each pass removes exactly one tooth. Teeth number passes.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/Polygon2d.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

namespace {

using util::Polygon2d;
using util::Vector2;
using Points = std::vector<Vector2<double>>;
using Pieces = std::vector<std::shared_ptr<Polygon2d>>;

const double kNoLimit = std::numeric_limits<float>::max();

/// Base [-1, 2·valleys] × [0, 1], peaks at y = 2 on even x, valleys at y = 1
/// on odd x, listed from the right.
Polygon2d sawBlade(int valleys) {
  Points ring = {{-1, 0}, {2.0 * valleys, 0}, {2.0 * valleys, 2}};
  for (int v = valleys - 1; v >= 0; --v) {
    ring.push_back({2.0 * v + 1, 1});
    ring.push_back({2.0 * v, 2});
  }
  ring.push_back({-1, 2});
  return Polygon2d(ring);
}

// Test that a blade of a few valleys loses one tooth per pass, right to
// left; each pass outputs the pieces the one before cut off, the last one the
// rest before the last tooth.
TEST(ConvexSplitPassLimit, OneToothPerPass) {
  Pieces pieces;
  ASSERT_TRUE(sawBlade(3).splitToConvexPolygons(pieces, kNoLimit));
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0]->mPoints, (Points{{4, 0}, {6, 0}, {6, 2}}));
  EXPECT_EQ(pieces[1]->mPoints, (Points{{2, 0}, {4, 0}, {5, 1}, {4, 2}}));
  EXPECT_EQ(pieces[2]->mPoints, (Points{{-1, 0}, {0, 0}, {1, 1}, {0, 2}, {-1, 2}}));
  EXPECT_EQ(pieces[3]->mPoints, (Points{{0, 0}, {2, 0}, {3, 1}, {2, 2}}));
}

// Test the limit: 499 valleys end in pass 499 with no cut; with 500 pass 500
// finds no cut but is the last; with 501 pass 500 still cuts.
TEST(ConvexSplitPassLimit, ThrowsAfterPass500) {
  Pieces pieces;
  EXPECT_TRUE(sawBlade(499).splitToConvexPolygons(pieces, kNoLimit));
  EXPECT_EQ(pieces.size(), 500u);
  for (int valleys : {500, 501}) {
    pieces.clear();
    try {
      sawBlade(valleys).splitToConvexPolygons(pieces, kNoLimit);
      ADD_FAILURE() << valleys << ": no exception";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "splitToConvexPolygons() failed.") << valleys;
    }
  }
}

} // namespace
