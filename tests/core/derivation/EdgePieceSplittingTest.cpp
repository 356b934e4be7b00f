//===- tests/core/derivation/EdgePieceSplittingTest.cpp - Both ways of cutting edge pieces ===//
#include "core/derivation/EdgePieceSplitting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

/// Bit for bit, in list order.
void expectSamePieces(const std::vector<EdgePiece>& a, const std::vector<EdgePiece>& b, int round) {
  ASSERT_EQ(a.size(), b.size()) << round;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].mEdge, b[i].mEdge) << round << " piece " << i;
    EXPECT_EQ(std::memcmp(&a[i].mX0, &b[i].mX0, 4 * sizeof(double)), 0) << round << " piece " << i;
  }
}

/// The pieces a footprint's edges give when they run towards larger y, as
/// the table's steps 8 and 9 make them, with its corners as breakpoints.
void footprintPieces(std::mt19937_64& random, std::vector<EdgePiece>& pieces, std::vector<double>& breakpoints,
                     double& g, double& f) {
  std::uniform_int_distribution<int> count(3, 400);
  std::uniform_real_distribution<double> radius(1.0, 10.0), unit(0.0, 1.0);
  const int n = count(random);
  std::vector<std::pair<double, double>> corners;
  for (int k = 0; k < n; ++k) {
    // A star-shaped polygon: not convex, so many edges share each y.
    const double t = 2.0 * M_PI * (k + 0.5 * unit(random)) / n;
    const double r = radius(random);
    corners.emplace_back(r * std::cos(t), r * std::sin(t));
  }
  // A width covering most of the footprint, edges clipped to it.
  g = -8.0 + 2.0 * unit(random);
  f = 8.0 - 2.0 * unit(random);
  pieces.clear();
  breakpoints.clear();
  for (int k = 0; k < n; ++k) {
    const auto [x0, y0] = corners[k];
    const auto [x1, y1] = corners[(k + 1) % n];
    breakpoints.push_back(y0);
    if (!(y1 > y0 && y1 > g && y0 < f))
      continue;
    EdgePiece piece{uint64_t(k), x0, y0, x1, y1};
    if (piece.mY1 > f)
      cutEdgePiece(piece, f);
    if (piece.mY0 < g)
      piece = cutEdgePiece(piece, g);
    pieces.push_back(piece);
  }
  // Some crossings and repeats after the corners.
  for (int k = 0; k < 5; ++k)
    breakpoints.push_back(breakpoints[size_t(k) % breakpoints.size()]);
}

// Test on 200 random star-shaped footprints of up to 400 edges that the
// indexed cutting gives the pieces of the literal steps, in the same order.
TEST(EdgePieceSplittingTest, IndexedMatchesLiteralOnFootprints) {
  std::mt19937_64 random(1211);
  size_t cuts = 0;
  for (int round = 0; round < 200; ++round) {
    std::vector<EdgePiece> pieces;
    std::vector<double> breakpoints;
    double g, f;
    footprintPieces(random, pieces, breakpoints, g, f);
    std::vector<EdgePiece> literal = pieces, indexed = pieces;
    splitEdgePiecesLiterally(literal, breakpoints, g, f);
    splitEdgePiecesIndexed(indexed, breakpoints, g, f);
    expectSamePieces(literal, indexed, round);
    cuts += literal.size() - pieces.size();
  }
  EXPECT_GT(cuts, 100000u);
}

// Test coincidences on a coarse grid: breakpoints on piece ends, repeated
// breakpoints, pieces sharing ends, breakpoints outside or on the width.
TEST(EdgePieceSplittingTest, IndexedMatchesLiteralOnCoincidences) {
  std::mt19937_64 random(1212);
  std::uniform_int_distribution<int> grid(0, 12), count(0, 60), x(-3, 3);
  for (int round = 0; round < 500; ++round) {
    std::vector<EdgePiece> pieces;
    const int n = count(random);
    for (int k = 0; k < n; ++k) {
      int a = grid(random), b = grid(random);
      if (a == b)
        continue;
      if (a > b)
        std::swap(a, b);
      pieces.push_back({uint64_t(k), double(x(random)), double(a), double(x(random)), double(b)});
    }
    std::vector<double> breakpoints;
    for (int k = count(random); k > 0; --k)
      breakpoints.push_back(0.5 * grid(random));
    const double g = 1.0, f = 11.0;
    std::vector<EdgePiece> literal = pieces, indexed = pieces;
    splitEdgePiecesLiterally(literal, breakpoints, g, f);
    splitEdgePiecesIndexed(indexed, breakpoints, g, f);
    expectSamePieces(literal, indexed, round);
  }
}

} // namespace
