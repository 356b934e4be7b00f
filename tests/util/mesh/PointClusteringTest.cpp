//===- tests/util/mesh/PointClusteringTest.cpp - Clusters and merging -----===//
#include "util/PointClustering.h"

#include "util/RuntimeErrorST.h"
#include "util/mesh/PointOctree.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <sstream>

namespace {

using util::IndexList;
using util::PointClusters;
using V = util::Vector3<double>;

PointClusters pairwise(const std::vector<V>& p, double t, uint32_t s, uint32_t a,
                       const util::PointSelection* sel = nullptr) {
  PointClusters out;
  util::findPointClustersPairwise(p, t, s, a, sel, out);
  return out;
}

PointClusters octree(const std::vector<V>& p, double t, uint32_t s, uint32_t a,
                     const util::PointSelection* sel = nullptr) {
  PointClusters out;
  util::findPointClustersOctree(p, t, s, a, sel, out);
  return out;
}

TEST(PointClustering, OctreeDepthTable) {
  const std::pair<uint64_t, int> rows[] = {{0, 0},     {1, 1},      {1000, 5},    {5000, 6},
                                           {10000, 6}, {100000, 7}, {1000000, 8}, {3000000, 9}};
  for (const auto& row : rows)
    EXPECT_EQ(util::octreeDepthForPointCount(row.first), row.second) << row.first;
}

// Test the inclusive tolerance in every strategy.
TEST(PointClustering, ToleranceIsInclusive) {
  const double t = 0.5;
  const std::vector<V> exact{{0, 0, 0}, {0.5, 0, 0}};
  const std::vector<V> beyond{{0, 0, 0}, {0.5 * 1.0000001, 0, 0}};
  EXPECT_EQ(pairwise(exact, t, 0, 0), (PointClusters{{0, 1}}));
  EXPECT_EQ(octree(exact, t, 0, 0), (PointClusters{{0, 1}}));
  EXPECT_TRUE(pairwise(beyond, t, 0, 0).empty());
  EXPECT_TRUE(octree(beyond, t, 0, 0).empty());
  IndexList remap, survivors;
  EXPECT_EQ(util::mergeClosePointsOctree(exact, remap, survivors, t, 0), 1u);
  EXPECT_EQ(util::mergeClosePointsPairwise(beyond, remap, survivors, t, 0), 0u);
  EXPECT_EQ(util::mergeClosePointsOctree(beyond, remap, survivors, t, 0), 0u);
  // A tolerance of 0 joins equal points only.
  EXPECT_EQ(octree({{1, 2, 3}, {1, 2, 3}, {1, 2, 3.0000000000000004}}, 0, 0, 0), (PointClusters{{0, 1}}));
}

// Test the two worked examples: no chaining in clusters, chaining in the
// pairwise merge, and firstNew 3 where the strategies differ.
TEST(PointClustering, PartExamples) {
  const std::vector<V> row{{0, 0, 0}, {0.6, 0, 0}, {1.2, 0, 0}};
  EXPECT_EQ(pairwise(row, 1, 0, 0), (PointClusters{{0, 1}}));
  EXPECT_EQ(octree(row, 1, 0, 0), (PointClusters{{0, 1}}));
  IndexList remap, survivors;
  EXPECT_EQ(util::mergeClosePoints(row, remap, survivors, 1, 0), 2u);
  EXPECT_EQ(remap, (IndexList{0, 0, 0}));
  EXPECT_EQ(survivors[0], 0u);

  const std::vector<V> split{{100, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0.9, 0, 0}, {-0.9, 0, 0}};
  EXPECT_EQ(pairwise(split, 1, 3, 0), (PointClusters{{1, 3}, {2, 4}}));
  EXPECT_EQ(octree(split, 1, 3, 0), (PointClusters{{1, 3}}));

  // An unselected point is neither welded nor a target, even at distance 0.
  util::PointSelection selection(3);
  selection.set(0);
  selection.set(2);
  const std::vector<V> same{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  EXPECT_EQ(pairwise(same, 0, 0, 0, &selection), (PointClusters{{0, 2}}));
  EXPECT_EQ(octree(same, 0, 0, 0, &selection), (PointClusters{{0, 2}}));
}

// Test NaN: pairwise never joins it, the octree fails with the fixed text
// before writing the caller's lists.
TEST(PointClustering, NaNPoints) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<V> points{{nan, 0, 0}, {nan, 0, 0}, {0, 0, 0}};
  EXPECT_TRUE(pairwise(points, 1, 0, 0).empty());
  IndexList remap{7}, survivors{8};
  EXPECT_EQ(util::mergeClosePointsPairwise(points, remap, survivors, 1, 0), 0u);
  remap = {7};
  survivors = {8};
  try {
    util::mergeClosePointsOctree(points, remap, survivors, 1, 0);
    ADD_FAILURE() << "no error";
  } catch (const util::RuntimeErrorST& e) {
    EXPECT_STREQ(e.what(), "Merge failed : Vertex (nan, 0, 0) not found in octree.");
  }
  EXPECT_EQ(remap, (IndexList{7}));
  EXPECT_EQ(survivors, (IndexList{8}));
  EXPECT_THROW(octree(points, 1, 0, 0), util::RuntimeErrorST);
  const std::vector<V> infinite{{std::numeric_limits<double>::infinity(), 0, 0}, {0, 0, 0}};
  EXPECT_THROW(octree(infinite, 1, 0, 0), util::RuntimeErrorST);
}

// Test that coincident points share one leaf without a nested octree.
TEST(PointClustering, CoincidentPointsShareOneLeaf) {
  const std::vector<V> points(20000, V(3, 4, 5));
  util::PointOctree tree(6, points, 0);
  EXPECT_TRUE(tree.mSubtrees.empty());
  size_t leaves = 0;
  for (uint64_t k = 0; k < tree.mNodeCount; ++k)
    if (tree.findNode(k) && !tree.findNode(k)->mEntries.empty()) {
      ++leaves;
      EXPECT_EQ(tree.findNode(k)->mEntries.size(), 20000u);
    }
  EXPECT_EQ(leaves, 1u);
  EXPECT_EQ(tree.findNode(0)->mPointCount, 20000u);
}

// Groups of points within t/3 of centres more than 3t apart: no chains, so
// both strategies must agree exactly.
std::vector<V> groupedPoints(std::mt19937& rng, size_t groups, double t, double spread, V origin) {
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<V> centres;
  while (centres.size() < groups) {
    const V c = origin + V(unit(rng), unit(rng), unit(rng)) * spread;
    bool far = true;
    for (const V& o : centres)
      far = far && (o - c).length() > 3.5 * t;
    if (far)
      centres.push_back(c);
  }
  std::vector<V> points;
  for (const V& c : centres)
    for (size_t m = 1 + rng() % 3; m > 0; --m) {
      V d(unit(rng), unit(rng), unit(rng));
      d.normalize();
      points.push_back(c + d * (t / 3 * std::fabs(unit(rng))));
    }
  std::shuffle(points.begin(), points.end(), rng);
  return points;
}

TEST(PointClustering, StrategiesAgreeWithoutChains) {
  for (uint32_t seed = 0; seed < 30; ++seed) {
    std::mt19937 rng(seed);
    const double t = 0.01;
    const std::vector<V> points = groupedPoints(rng, 300 + rng() % 300, t, 10, V(1e3, -5, 2));
    const uint32_t n = uint32_t(points.size());
    const uint32_t a = seed % 3 == 0 ? 0 : rng() % (n / 2);
    const uint32_t s = a + (seed % 4 < 2 ? 0 : rng() % (n / 4));
    util::PointSelection selection(n);
    for (uint32_t i = 0; i < n; ++i)
      selection[i] = rng() % 5 != 0;
    // With a selection and firstNew above firstCandidate the strategies may
    // differ by design (a done lowest candidate below firstNew).
    const util::PointSelection* sel = (seed % 4 == 1 && s == a) ? &selection : nullptr;
    EXPECT_EQ(pairwise(points, t, s, a, sel), octree(points, t, s, a, sel)) << seed;
    IndexList r1, s1, r2, s2;
    EXPECT_EQ(util::mergeClosePointsPairwise(points, r1, s1, t, s), util::mergeClosePointsOctree(points, r2, s2, t, s));
    EXPECT_EQ(r1, r2) << seed;
    EXPECT_EQ(s1, s2) << seed;
  }
}

// More than 10000 points in one leaf: a nested octree answers.
TEST(PointClustering, NestedOctreesAgreeWithScipy) {
  VRD_REQUIRE_PYTHON_MODULE("scipy", "python3-scipy");
  std::mt19937 rng(99);
  const double t = 1e-5;
  std::vector<V> points = groupedPoints(rng, 6000, t, 2e-3, V(1, 1, 1));
  points.push_back(V(1000, 1000, 1000));
  points.push_back(V(-1000, -1000, -1000));
  util::PointOctree tree(5, points, 0);
  EXPECT_FALSE(tree.mSubtrees.empty());
  const PointClusters clusters = octree(points, t, 0, 0);
  EXPECT_EQ(clusters, pairwise(points, t, 0, 0));
  std::ostringstream input;
  input.imbue(std::locale::classic());
  input.precision(17);
  input << t << '\n';
  for (const V& p : points)
    input << p.x << ' ' << p.y << ' ' << p.z << '\n';
  const std::string output = vrdtest::runPython(R"PY(
import sys
import numpy as np
from scipy.spatial import cKDTree
lines = sys.stdin.read().split('\n')
t = float(lines[0])
pts = np.array([[float(x) for x in l.split()] for l in lines[1:] if l.strip()])
tree = cKDTree(pts)
seen = set()
for i in range(len(pts)):
    if i in seen:
        continue
    ball = sorted(tree.query_ball_point(pts[i], t))
    seen.update(ball)
    if len(ball) > 1:
        print(' '.join(str(j) for j in ball))
)PY",
                                                input.str());
  std::set<std::vector<uint32_t>> expected, actual;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<uint32_t> cluster;
    for (uint32_t v; words >> v;)
      cluster.push_back(v);
    expected.insert(cluster);
  }
  for (const IndexList& c : clusters)
    actual.insert(std::vector<uint32_t>(c.begin(), c.end()));
  EXPECT_EQ(actual, expected);
  EXPECT_GT(actual.size(), 1000u);
}

// A crowded leaf (points packed into one of the root cube's cells) answers
// range queries by its x order: every tolerance, with points exactly t away
// along x, equal x values and non-finite coordinates among the entries,
// finds exactly what a scan of all points finds.
TEST(PointClustering, CrowdedLeafFindsWhatAScanFinds) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const bool nonFinite : {false, true}) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> grid(0, 40);
    std::vector<V> points;
    for (int i = 0; i < 3000; ++i)
      points.emplace_back(grid(rng) * 1e-6, grid(rng) * 1e-6, grid(rng) * 1e-6);
    if (nonFinite) {
      points.emplace_back(nan, 0, 0);
      points.emplace_back(inf, 0, 0);
      points.emplace_back(-inf, 0, 0);
      points.emplace_back(0, nan, 0);
    }
    util::PointOctree tree(3, points, 0);
    bool crowded = false;
    for (uint64_t k = 0; k < tree.mNodeCount; ++k)
      crowded = crowded || (tree.findNode(k) && tree.findNode(k)->mSortedByX);
    ASSERT_TRUE(crowded);
    for (const double t : {0.0, 1e-6, 2.5e-6, 1e-3, inf}) {
      for (size_t q = 0; q < points.size(); q += 37) {
        std::vector<util::PointOctreeEntry> found;
        tree.findWithin(points[q], t, found);
        std::set<uint32_t> actual, expected;
        for (const auto& e : found)
          actual.insert(e.mIndex);
        for (size_t i = 0; i < points.size(); ++i) {
          const double dx = points[i].x - points[q].x, dy = points[i].y - points[q].y, dz = points[i].z - points[q].z;
          if (dx * dx + dy * dy + dz * dz <= t * t)
            expected.insert(uint32_t(i));
        }
        EXPECT_EQ(actual, expected) << "t " << t << " query " << q << " non-finite " << nonFinite;
        EXPECT_EQ(found.size(), actual.size());
      }
    }
  }
}

// A chain (points 0.6 apart, t = 1) collapses pairwise but not by octree:
// Test that the octree merge that takes exact copies out first agrees with
// the plain octree merge: many copies of few points (as a merged mesh of
// equal parts has), -0.0 against +0.0, points that join only through
// chains, and a point that is not finite, which still fails the merge.
TEST(PointClustering, CopiesTakenOutFirstMergeAlike) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<V> base;
  for (int i = 0; i < 300; ++i)
    base.emplace_back(unit(random), unit(random), 0.0);
  base.emplace_back(-0.0, 0.5, 0.0);
  base.emplace_back(0.0, 0.5, -0.0);
  base.emplace_back(0.5004, 0.7, 0.0);
  base.emplace_back(0.5008, 0.7, 0.0);
  std::vector<V> points;
  for (int copy = 0; copy < 20; ++copy)
    for (size_t k = 0; k < base.size(); ++k)
      points.push_back(base[(k * 7 + size_t(copy)) % base.size()]);
  for (const double t : {0.0, 5e-4, 0.05}) {
    SCOPED_TRACE(t);
    IndexList r, s, ro, so;
    const uint64_t merged = util::mergeClosePoints(points, r, s, t, 0);
    EXPECT_EQ(merged, util::mergeClosePointsOctree(points, ro, so, t, 0));
    EXPECT_EQ(r, ro);
    EXPECT_EQ(s, so);
    EXPECT_GE(merged, points.size() - base.size());
  }
  points.emplace_back(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0);
  IndexList r{7}, s{8};
  EXPECT_THROW(util::mergeClosePoints(points, r, s, 1e-3, 0), util::RuntimeErrorST);
  EXPECT_EQ(r, (IndexList{7}));
  EXPECT_EQ(s, (IndexList{8}));
}

// the strategy switches at the documented thresholds.
TEST(PointClustering, StrategyChoice) {
  auto chain = [](size_t n) {
    std::vector<V> points;
    for (size_t i = 0; i < n; ++i)
      points.emplace_back(0.6 * double(i), 0, 0);
    return points;
  };
  auto uses = [](const std::vector<V>& points, uint32_t first) {
    IndexList r, s, rp, sp;
    const uint64_t merged = util::mergeClosePoints(points, r, s, 1, first);
    const uint64_t pairwiseMerged = util::mergeClosePointsPairwise(points, rp, sp, 1, first);
    return merged == pairwiseMerged && r == rp ? "pairwise" : "octree";
  };
  EXPECT_STREQ(uses(chain(999), 0), "pairwise");
  EXPECT_STREQ(uses(chain(1000), 0), "octree");
  EXPECT_STREQ(uses(chain(99999), 99999 - 5), "pairwise");
  EXPECT_STREQ(uses(chain(100000), 100000 - 5), "octree");
}

} // namespace
