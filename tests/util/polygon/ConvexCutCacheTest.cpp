//===- tests/util/polygon/ConvexCutCacheTest.cpp - Cached against plain ---===//
//
// The decomposition with the cached search must give the regions of the
// plain search bit for bit: the same regions in the same order, the same
// points, the same holes, the same source faces and the same answer.
//
//===----------------------------------------------------------------------===//
#include "util/polygon/ConvexDecomposition.h"
#include "util/polygon/TrackingStore.h"

#include "ConvexCorpus.h"
#include "OrthogonalRegionFixture.h"
#include "support/RandomSimpleRegions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace convex_cut_cache_test {

using util::MeshFace;
using util::Polygon2d;
using util::Vector2;
using namespace util::Polygon2DUtils;
using Points = std::vector<Vector2<double>>;

const double kNoCutLimit = std::numeric_limits<float>::max();

struct Rings {
  Points outer;
  std::vector<Points> holes;
};

std::shared_ptr<Polygon2dWithHoles> regionOf(const Rings& rings, TrackingStore* store) {
  auto face = [store](const Points& ring) {
    MeshFace f;
    for (const Vector2<double>& p : ring) {
      f.mVertexIndices.push_back(static_cast<uint32_t>(store->mCoordinates.size()));
      store->mCoordinates.push_back({p.x, p.y, 0.5 * p.x - p.y});
    }
    return f;
  };
  auto region = std::make_shared<Polygon2dWithHoles>();
  region->mOuter = store != nullptr ? std::make_shared<Polygon2d>(rings.outer, face(rings.outer))
                                    : std::make_shared<Polygon2d>(rings.outer);
  for (const Points& hole : rings.holes)
    region->mHoles.push_back(store != nullptr ? std::make_shared<Polygon2d>(hole, face(hole))
                                              : std::make_shared<Polygon2d>(hole));
  return region;
}

bool sameBits(const Points& a, const Points& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0);
}

/// Decomposes \p rings with both searches (and with a tracking store when
/// \p tracked) and expects equal results. Answers the region count.
size_t expectSameRegions(const Rings& rings, double maxCutLength, bool tracked) {
  RegionList results[2];
  bool answers[2];
  TrackingStore stores[2];
  const detail::CutSearch searches[2] = {detail::CutSearch::Plain, detail::CutSearch::Cached};
  for (int k = 0; k < 2; ++k) {
    TrackingStore* store = tracked ? &stores[k] : nullptr;
    const std::shared_ptr<Polygon2dWithHoles> region = regionOf(rings, store);
    answers[k] =
        detail::decomposeConvex(region, maxCutLength, results[k], store, detail::passLimitOf(*region), searches[k]);
  }
  SCOPED_TRACE(vrdtest::simpleRingWords(rings.outer));
  EXPECT_EQ(answers[0], answers[1]);
  EXPECT_EQ(results[0].size(), results[1].size());
  if (results[0].size() != results[1].size())
    return 0;
  for (size_t i = 0; i < results[0].size(); ++i) {
    const Polygon2dWithHoles& plain = *results[0][i];
    const Polygon2dWithHoles& cached = *results[1][i];
    EXPECT_TRUE(sameBits(plain.mOuter->mPoints, cached.mOuter->mPoints)) << "region " << i;
    EXPECT_EQ(plain.mHoles.size(), cached.mHoles.size()) << "region " << i;
    for (size_t h = 0; h < std::min(plain.mHoles.size(), cached.mHoles.size()); ++h)
      EXPECT_TRUE(sameBits(plain.mHoles[h]->mPoints, cached.mHoles[h]->mPoints)) << "region " << i << " hole " << h;
    EXPECT_EQ(plain.mOuter->mSourceFace != nullptr, cached.mOuter->mSourceFace != nullptr);
    if (plain.mOuter->mSourceFace && cached.mOuter->mSourceFace) {
      EXPECT_EQ(plain.mOuter->mSourceFace->mVertexIndices, cached.mOuter->mSourceFace->mVertexIndices);
    }
  }
  if (tracked) {
    EXPECT_EQ(stores[0].mCoordinates, stores[1].mCoordinates);
  }
  return results[0].size();
}

Rings fromCorpus(const vrdtest::CorpusRegion& c) {
  return {c.outer, c.holes};
}

Points starRing(std::mt19937& random, size_t n, double rmin, double rmax) {
  std::uniform_real_distribution<double> radius(rmin, rmax), jitter(-0.3, 0.3);
  const double step = 2 * std::acos(-1.0) / double(n);
  Points ring(n);
  for (size_t k = 0; k < n; ++k) {
    const double angle = step * (double(k) + jitter(random)), r = radius(random);
    ring[k] = {r * std::cos(angle), r * std::sin(angle)};
  }
  return ring;
}

/// \p n corners of a star of radius up to \p radius snapped to a grid of
/// spacing \p grid (repeats dropped), or a random walk on that grid that
/// may cross itself: rays through corners, cuts of equal length, hits just
/// beyond edges' ends when the grid is finer than the near-hit tolerance.
Points gridRing(std::mt19937& random, size_t n, double radius, double grid, bool walk) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Points ring;
  for (size_t k = 0; k < n; ++k) {
    Vector2<double> p;
    if (walk) {
      p = {radius * (2 * unit(random) - 1), radius * (2 * unit(random) - 1)};
    } else {
      const double angle = 2 * std::acos(-1.0) * (double(k) + 0.8 * unit(random)) / double(n);
      const double r = radius * (0.3 + 0.7 * unit(random));
      p = {r * std::cos(angle), r * std::sin(angle)};
    }
    p = {std::round(p.x / grid) * grid, std::round(p.y / grid) * grid};
    if (ring.empty() || !(p == ring.back()))
      ring.push_back(p);
  }
  while (ring.size() > 1 && ring.front() == ring.back())
    ring.pop_back();
  return ring;
}

/// A comb: a bar with \p teeth rectangular teeth on a unit grid, whose
/// cuts tie in length and whose rays run exactly through corners.
Points comb(int teeth, int depth) {
  const double width = 2.0 * teeth + 1;
  Points ring = {{0, 0}, {width, 0}, {width, 1}};
  for (int k = teeth; k > 0; --k) {
    const double x = 2.0 * k, top = 1.0 + depth + k % 3;
    ring.insert(ring.end(), {{x, 1}, {x, top}, {x - 1, top}, {x - 1, 1}});
  }
  ring.push_back({0, 1});
  return ring;
}

// Test the decompositions' own cases with both searches: an L-shape with
// and without a cut limit, a square, a clockwise square, a square hole, a
// region whose only cuts run between holes, and a comb whose cuts tie.
TEST(ConvexCutCache, SameRegionsOnTheDecompositionsCases) {
  const Points square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Points lShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  const struct {
    const char* name;
    Rings rings;
    double limit;
  } cases[] = {
      {"L-shape", {lShape, {}}, kNoCutLimit},
      {"L-shape, limit 0.5", {lShape, {}}, 0.5},
      {"square", {square, {}}, kNoCutLimit},
      {"clockwise square", {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {}}, kNoCutLimit},
      {"square hole", {square, {{{4, 4}, {4, 6}, {6, 6}, {6, 4}}}}, kNoCutLimit},
      {"holes that only see each other",
       {{{0, 0}, {10, 0}, {10, 1}, {0, 1}}, {{{2, 0.4}, {2, 0.6}, {3, 0.6}, {3, 0.4}}}},
       0.3},
      {"comb", {comb(12, 2), {}}, kNoCutLimit},
      {"comb, limit 1.5", {comb(12, 2), {}}, 1.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool tracked : {false, true})
      expectSameRegions(c.rings, c.limit, tracked);
  }
}

// Test both searches on random regions: the 500 regions of the decomposition
// corpus, 300 footprints of each family, 100 orthogonal regions with holes,
// 900 rings of up to 300 corners on grids of 1, 0.25 and 0.001 (some
// crossing themselves, some far from the origin) and
// stars of 100 to 1000 corners, without a limit, with limits that leave
// regions uncut, and some with a tracking store.
TEST(ConvexCutCache, SameRegionsOnRandomRegions) {
  size_t regions = 0;
  const std::vector<vrdtest::CorpusRegion> corpus = vrdtest::makeConvexCorpus();
  for (size_t i = 0; i < corpus.size(); ++i)
    regions += expectSameRegions(fromCorpus(corpus[i]), i % 3 == 0 ? 0.5 : kNoCutLimit, i % 7 == 0);
  for (vrdtest::RegionFamily family : vrdtest::kRegionFamilies) {
    std::mt19937 random(9100 + static_cast<int>(family));
    for (int i = 0; i < 300; ++i) {
      const vrdtest::SimpleRegion region = vrdtest::randomSimpleRegion(random, family);
      regions += expectSameRegions({region.outer, region.holes}, i % 4 == 0 ? 5.0 : kNoCutLimit, i % 9 == 0);
    }
  }
  std::mt19937 random(9200);
  for (int i = 0; i < 100; ++i) {
    const vrdtest::OrthogonalRegion shape = vrdtest::OrthogonalRegion::random(random);
    Rings rings{shape.rings[0], std::vector<Points>(shape.rings.begin() + 1, shape.rings.end())};
    regions += expectSameRegions(rings, kNoCutLimit, i % 5 == 0);
  }
  for (int i = 0; i < 900; ++i) {
    const double grid = i % 3 == 0 ? 1.0 : (i % 3 == 1 ? 1e-3 : 0.25);
    // Every fifth ring is large enough for the casts to walk a grid of
    // cells; every seventh lies far from the origin.
    const size_t n = i % 5 == 4 ? 100 + random() % 200 : 6 + random() % 40;
    Points ring = gridRing(random, n, (i % 5 == 4 ? 30 : 6) * grid, grid, i % 10 == 9);
    if (i % 7 == 6)
      for (Vector2<double>& p : ring)
        p = p + Vector2<double>(1e5, -3e5);
    if (ring.size() >= 3)
      regions += expectSameRegions({ring, {}}, i % 4 == 0 ? 3 * grid : kNoCutLimit, i % 11 == 0);
  }
  for (size_t n : {100, 200, 500, 1000}) {
    const Points star = starRing(random, n, 50, 100);
    regions += expectSameRegions({star, {}}, kNoCutLimit, n == 200);
    regions += expectSameRegions({star, {}}, 20.0, false);
  }
  // Rings small against the near-hit tolerance, where a grid of cells
  // would need far more cells than edges.
  for (double radius : {1e-4, 1e-7})
    regions += expectSameRegions({starRing(random, 200, 0.5 * radius, radius), {}}, kNoCutLimit, false);
  EXPECT_GT(regions, 5000u);
}

} // namespace convex_cut_cache_test
