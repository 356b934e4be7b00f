//===- tests/core/massing/SetbackAreaSearchTest.cpp -----------------------===//
//
// The area search of setbackToArea on random convex faces: the remainder
// meets the target within the grid tolerance unless the maxima stop the
// growth, and the search stays within its step budget.
//
//===----------------------------------------------------------------------===//
#include "core/massing/SetbackOperation.h"

#include "SetbackFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

namespace {

using massingtest::P2;
using massingtest::Ring2;

/// A convex polygon of 3 to 10 corners on a circle, counter-clockwise.
Ring2 convexPolygon(std::mt19937_64& random) {
  std::uniform_int_distribution<int> corners(3, 10);
  std::uniform_real_distribution<double> angle(0.0, 2.0 * M_PI), radius(4.0, 30.0), centre(-50.0, 50.0);
  const int n = corners(random);
  std::vector<double> angles(static_cast<size_t>(n));
  for (double& a : angles)
    a = angle(random);
  std::sort(angles.begin(), angles.end());
  const double r = radius(random), cx = centre(random), cy = centre(random);
  Ring2 ring;
  for (double a : angles)
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  return ring;
}

double ringArea(const Ring2& ring) {
  double twice = 0.0;
  for (size_t k = 0; k < ring.size(); ++k) {
    const P2& a = ring[k];
    const P2& b = ring[(k + 1) % ring.size()];
    twice += a.x * b.y - a.y * b.x;
  }
  return 0.5 * twice;
}

TEST(SetbackAreaSearch, RandomConvexFacesReachTheTargetOrTheirMaxima) {
  std::mt19937_64 random(20261229);
  std::uniform_real_distribution<double> share(0.1, 0.9), maximum(0.5, 8.0);
  std::bernoulli_distribution capped(0.3);
  int most = 0, withinTol = 0;
  for (int k = 0; k < 300; ++k) {
    SCOPED_TRACE(k);
    const Ring2 ring = convexPolygon(random);
    const double full = ringArea(ring);
    if (full < 1.0)
      continue;
    massingtest::Setback setback(massingtest::flatFace(ring));
    std::vector<uint32_t> all(ring.size());
    std::iota(all.begin(), all.end(), 0u);
    setback.take(0, all);

    massing::SetbackParams params;
    params.mIsArea = true;
    params.mArea = share(random) * full;
    const bool withMaxima = capped(random);
    if (withMaxima)
      for (size_t e = 0; e < ring.size(); ++e)
        params.mMaxDistances.push_back(maximum(random));
    setback.face->computeDistances(params, 0.0);
    setback.face->computeStrips(false);

    std::vector<std::unique_ptr<massing::SetbackFace>> faces;
    faces.push_back(std::move(setback.face));
    const massing::AreaSearchResult result = massing::searchSetbackArea(faces, params);
    most = std::max(most, result.mEvaluations);
    EXPECT_LE(result.mEvaluations, 52);

    const double tol = 0.00034526698300124393 * std::sqrt(params.mArea);
    const double remainder = faces[0]->remainderArea();
    // Every selected edge grows by the same amount, capped by its maximum.
    bool atMaxima = withMaxima;
    for (const auto& [edge, strip] : faces[0]->mEdgeStrips) {
      const double expected =
          withMaxima ? std::min(params.mMaxDistances[edge], result.mGrowth) : result.mGrowth;
      EXPECT_NEAR(strip.mDistance, expected, 1e-12) << edge;
      atMaxima = atMaxima && std::fabs(strip.mDistance - params.mMaxDistances[edge]) < 1e-12;
    }
    // The search also stops once its bracket is narrower than the growth
    // tolerance; the area then moves by up to the perimeter times that
    // width between the bracket's ends.
    const double allowed = tol + massingtest::perimeter(ring) * 0.00034526698300124393;
    if (!atMaxima)
      EXPECT_LE(std::fabs(remainder - params.mArea), allowed) << "area " << params.mArea << " of " << full;
    else
      EXPECT_GE(remainder, params.mArea - tol);
    if (std::fabs(remainder - params.mArea) <= tol)
      ++withinTol;
  }
  RecordProperty("most_area_sums", most);
  RecordProperty("within_grid_tolerance", withinTol);
}

TEST(SetbackAreaSearch, ATargetAboveTheRemainderKeepsTheBaseDistances) {
  massingtest::Setback setback(massingtest::flatFace(massingtest::kSquare));
  setback.take(0, {0, 1, 2, 3});
  massing::SetbackParams params;
  params.mIsArea = true;
  params.mArea = 150.0;
  setback.face->computeDistances(params, 0.0);
  setback.face->computeStrips(false);
  std::vector<std::unique_ptr<massing::SetbackFace>> faces;
  faces.push_back(std::move(setback.face));
  const massing::AreaSearchResult result = massing::searchSetbackArea(faces, params);
  EXPECT_EQ(result.mEvaluations, 1);
  EXPECT_EQ(result.mGrowth, 0.0);
  EXPECT_NEAR(faces[0]->remainderArea(), 100.0, 1e-9);
}

} // namespace
