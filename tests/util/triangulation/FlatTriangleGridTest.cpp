//===- tests/util/triangulation/FlatTriangleGridTest.cpp - Grid against the linear scan ===//
#include "util/triangulation/FlatTriangleGrid.h"

#include "util/MeshAttributeTransfer.h"
#include "util/TriangleMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

namespace {

using util::IndexList;
using util::InterpolationWeights;
using util::TriangleMesh;
using V = util::Vector3<double>;
using Points = std::vector<V>;

struct Soup {
  Points positions;
  IndexList indices;
};

std::unique_ptr<TriangleMesh> makeMesh(const Soup& soup) {
  return std::make_unique<TriangleMesh>(std::make_unique<Points>(soup.positions), nullptr, nullptr,
                                        std::make_unique<IndexList>(soup.indices), nullptr);
}

// n x n unit squares, each split along a diagonal that alternates: shared
// edges, shared corners and many equally near edges outside.
Soup squareGrid(int n, double lift) {
  Soup s;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      s.positions.emplace_back(i, lift * std::sin(i + 2.0 * j), j);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const uint32_t a = uint32_t(j * (n + 1) + i), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
      if ((i + j) % 2 == 0)
        s.indices.insert(s.indices.end(), {a, c, d, a, d, b});
      else
        s.indices.insert(s.indices.end(), {a, c, b, b, c, d});
    }
  return s;
}

// Triangles of every size at random, overlapping, with slivers, a repeated
// corner, a zero-area triangle and a duplicate.
Soup randomSoup(std::mt19937& rng, int count) {
  std::uniform_real_distribution<double> at(-20.0, 20.0), size(-3.0, 3.0), scale(0.0, 1.0);
  Soup s;
  for (int t = 0; t < count; ++t) {
    const V a(at(rng), 0.0, at(rng));
    const double k = scale(rng) < 0.1 ? 8.0 : 1.0;
    V b = a + V(k * size(rng), 0.0, k * size(rng)), c = a + V(k * size(rng), 0.0, k * size(rng));
    if (t % 17 == 0)
      c = a + (b - a) * 0.37 + V(1e-7, 0.0, -1e-7);
    if (t % 29 == 0)
      c = b;
    const uint32_t first = uint32_t(s.positions.size());
    s.positions.insert(s.positions.end(), {a, b, c});
    s.indices.insert(s.indices.end(), {first, first + 1, first + 2});
  }
  s.indices.insert(s.indices.end(), {0, 1, 2});
  return s;
}

// A fan of long thin triangles over a circle: every triangle reaches the
// centre, so the grid must coarsen.
Soup fan(int count) {
  Soup s;
  s.positions.emplace_back(0.0, 0.0, 0.0);
  for (int k = 0; k <= count; ++k) {
    const double angle = 6.283185307179586 * k / count;
    s.positions.emplace_back(100.0 * std::cos(angle), 0.0, 100.0 * std::sin(angle));
  }
  for (int k = 1; k <= count; ++k)
    s.indices.insert(s.indices.end(), {0, uint32_t(k), uint32_t(k + 1)});
  return s;
}

// A strip far longer than wide, far from the origin.
Soup strip(int count) {
  Soup s;
  for (int k = 0; k <= count; ++k) {
    s.positions.emplace_back(1e5 + 0.5 * k, 0.0, -3e4);
    s.positions.emplace_back(1e5 + 0.5 * k + 0.25, 0.0, -3e4 + 0.01);
  }
  for (int k = 0; k < count; ++k) {
    const uint32_t a = uint32_t(2 * k);
    s.indices.insert(s.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
  return s;
}

// Points on every corner and edge midpoint, points near them, and points
// anywhere in and far around the box of the positions, at random heights.
std::vector<V> queriesFor(const Soup& s, std::mt19937& rng) {
  double x0 = INFINITY, x1 = -INFINITY, z0 = INFINITY, z1 = -INFINITY;
  for (const V& p : s.positions) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
  }
  const double wx = x1 - x0 + 1.0, wz = z1 - z0 + 1.0;
  std::uniform_real_distribution<double> ux(x0 - wx, x1 + wx), uz(z0 - wz, z1 + wz), uy(-5.0, 5.0), tiny(-1e-9, 1e-9);
  std::vector<V> q;
  for (size_t t = 0; t + 2 < s.indices.size(); t += 3)
    for (size_t c = 0; c < 3; ++c) {
      const V& a = s.positions[s.indices[t + c]];
      const V& b = s.positions[s.indices[t + (c + 1) % 3]];
      q.emplace_back(a.x, uy(rng), a.z);
      q.push_back((a + b) * 0.5);
      q.emplace_back(a.x + tiny(rng), 0.0, a.z + tiny(rng));
    }
  for (int k = 0; k < 3000; ++k)
    q.emplace_back(ux(rng), uy(rng), uz(rng));
  q.emplace_back(x0 - 1e6, 0.0, z1 + 3e5);
  q.emplace_back(0.5 * (x0 + x1), 0.0, z1 + 7.0);
  return q;
}

bool sameBits(double a, double b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void expectSameAsLinear(const TriangleMesh& mesh, const util::FlatTriangleGrid& grid, const std::vector<V>& queries,
                        const char* what) {
  const V up(0, 1, 0);
  size_t checked = 0;
  for (const V& P : queries)
    for (bool byArea : {false, true}) {
      InterpolationWeights linear, indexed;
      util::findInterpolationWeights(P, up, mesh, up, linear.mIndex[0], linear.mIndex[1], linear.mIndex[2],
                                     linear.mWeight[0], linear.mWeight[1], linear.mWeight[2], byArea);
      grid.findWeights(P, byArea, indexed);
      bool same = true;
      for (size_t c = 0; c < 3; ++c)
        same = same && linear.mIndex[c] == indexed.mIndex[c] && sameBits(linear.mWeight[c], indexed.mWeight[c]);
      EXPECT_TRUE(same) << what << " at (" << P.x << ", " << P.y << ", " << P.z << ") by area " << byArea << ": linear "
                        << linear.mIndex[0] << " " << linear.mIndex[1] << " " << linear.mIndex[2] << " w "
                        << linear.mWeight[0] << " " << linear.mWeight[1] << " " << linear.mWeight[2] << ", grid "
                        << indexed.mIndex[0] << " " << indexed.mIndex[1] << " " << indexed.mIndex[2] << " w "
                        << indexed.mWeight[0] << " " << indexed.mWeight[1] << " " << indexed.mWeight[2];
      if (!same)
        return;
      ++checked;
    }
  EXPECT_EQ(2 * queries.size(), checked);
}

// Test that the grid answers exactly what the linear scan answers (the same
// three indices and bit-identical weights, both ways of weighing outside
// points) on meshes whose ties, slivers, long triangles, heights and far
// placement are where bucketing goes wrong, and that it really buckets.
TEST(FlatTriangleGrid, AnswersLikeTheLinearScan) {
  std::mt19937 rng(20261217);
  struct Case {
    const char* what;
    std::function<Soup()> make;
    uint32_t minCells;
  };
  const Case cases[] = {
      {"one triangle",
       [] {
         return Soup{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}};
       },
       1},
      {"grid of squares", [] { return squareGrid(12, 0.0); }, 100},
      {"grid with heights", [] { return squareGrid(9, 3.0); }, 50},
      {"random soup", [&] { return randomSoup(rng, 400); }, 100},
      {"fan of thin triangles", [] { return fan(300); }, 4},
      {"long strip far out", [] { return strip(200); }, 50},
      {"all on one line",
       [] {
         return Soup{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2, 1, 2, 3}};
       },
       1},
  };
  for (const Case& c : cases) {
    const Soup soup = c.make();
    const auto mesh = makeMesh(soup);
    const util::FlatTriangleGrid grid(*mesh);
    EXPECT_GE(grid.getColumns() * grid.getRows(), c.minCells) << c.what;
    expectSameAsLinear(*mesh, grid, queriesFor(soup, rng), c.what);
  }
}

// Test that non-finite points, and a mesh with a non-finite coordinate (no
// buckets at all), still get the linear scan's answer.
TEST(FlatTriangleGrid, NonFiniteInputsFallBackToTheScan) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  const Soup grid = squareGrid(4, 0.0);
  const auto mesh = makeMesh(grid);
  const util::FlatTriangleGrid indexed(*mesh);
  expectSameAsLinear(*mesh, indexed, {{nan, 0, 1}, {1, nan, 1}, {inf, 0, 2}, {1, -inf, 1}}, "non-finite points");

  Soup broken = grid;
  broken.positions.push_back({inf, 0, 0});
  broken.indices.insert(broken.indices.end(), {0, 1, uint32_t(broken.positions.size() - 1)});
  const auto brokenMesh = makeMesh(broken);
  const util::FlatTriangleGrid none(*brokenMesh);
  EXPECT_EQ(0u, none.getColumns());
  expectSameAsLinear(*brokenMesh, none, {{0.5, 0, 0.5}, {-3, 0, 2}, {2.5, 1, 9}}, "non-finite mesh");
}

} // namespace
