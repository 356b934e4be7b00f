//===- tests/core/splits/SplitAreaOracleTest.cpp - splitArea against shapely ===//
//
// Random comb-shaped footprints with two holes in their base, cut along
// the base or across the teeth into 20 %, 30 % and the rest. The parts'
// areas are checked here; shapely checks that their union is the input
// and that no two overlap.
//
//===----------------------------------------------------------------------===//
#include "core/splits/SplitArea.h"
#include "core/splits/SplitNode.h"

#include "core/shapes/Shape.h"
#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "SplitTestSupport.h"

#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace splittest;

namespace {

struct Comb {
  util::Mesh mesh{"comb"};
  double width = 0, height = 0, area = 0;
};

/// Teeth along x rising in +z from a base of height 2; two square holes in
/// the base. The outline runs clockwise in (x, z), so the face looks +y.
Comb randomComb(std::mt19937& random) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const int teeth = 3 + static_cast<int>(random() % 4);
  Comb comb;
  comb.width = 2.0 * teeth;
  std::vector<Vec> ccw{{0, 0, 0}, {comb.width, 0, 0}, {comb.width, 0, 2}};
  double area = 2.0 * comb.width;
  for (int t = teeth - 1; t >= 0; --t) {
    const double x0 = 2.0 * t + 0.2 + 0.5 * unit(random), x1 = 2.0 * t + 1.2 + 0.6 * unit(random);
    const double top = 3.0 + 5.0 * unit(random);
    comb.height = std::max(comb.height, top);
    ccw.insert(ccw.end(), {{x1, 0, 2}, {x1, 0, top}, {x0, 0, top}, {x0, 0, 2}});
    area += (x1 - x0) * (top - 2);
  }
  ccw.push_back({0, 0, 2});
  std::vector<Vec> coords(ccw.rbegin(), ccw.rend());
  std::vector<util::IndexList> faces(1);
  for (uint32_t i = 0; i < coords.size(); ++i)
    faces[0].push_back(i);
  util::IndexList holes{0};
  for (int h = 0; h < 2; ++h) {
    const double side = 0.3 + 0.4 * unit(random);
    const double x = (h == 0 ? 0.3 : comb.width / 2 + 0.3) + (comb.width / 2 - 1.2) * unit(random);
    const double z = 0.3 + (1.4 - side) * unit(random);
    const uint32_t first = static_cast<uint32_t>(coords.size());
    coords.insert(coords.end(), {{x, 0, z}, {x + side, 0, z}, {x + side, 0, z + side}, {x, 0, z + side}});
    faces.push_back({first, first + 1, first + 2, first + 3});
    holes.push_back(static_cast<uint32_t>(faces.size() - 1));
    area -= side * side;
  }
  holes.push_back(util::kNoIndex);
  comb.mesh = vrdtest::meshOf(coords, faces, holes);
  comb.area = area;
  return comb;
}

/// "R sign count x z ..." per face of \p mesh, holes with sign -1.
void appendRings(std::string& out, const util::Mesh& mesh) {
  for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
    const util::IndexList& corners = mesh.mFaces[f].mVertexIndices;
    out += mesh.isListedHole(f) ? "R -1 " : "R 1 ";
    out += std::to_string(corners.size()) + " ";
    for (uint32_t v : corners) {
      const Vec& p = mesh.mVertexCoords[v];
      vrdtest::appendOracleNumbers(out, std::vector<double>{p.x, p.z});
    }
    out += "\n";
  }
}

const char* const kOracle = R"(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union

def region(rings):
    outer = unary_union([Polygon(r) for s, r in rings if s > 0])
    holes = [Polygon(r) for s, r in rings if s < 0]
    return outer.difference(unary_union(holes)) if holes else outer

cases = []
for line in sys.stdin:
    t = line.split()
    if not t:
        continue
    if t[0] == 'C':
        cases.append([])
    elif t[0] == 'P':
        cases[-1].append([])
    else:
        v = [float(x) for x in t[3:]]
        cases[-1][-1].append((int(t[1]), list(zip(v[0::2], v[1::2]))))
for c in cases:
    whole = region(c[0])
    parts = [region(p) for p in c[1:]]
    union = unary_union(parts)
    overlap = 0.0
    for i in range(len(parts)):
        for j in range(i + 1, len(parts)):
            overlap = max(overlap, parts[i].intersection(parts[j]).area)
    print(whole.area, whole.symmetric_difference(union).area, overlap)
)";

// Test 100 combs (fixed seed), split along x or z into 20 %, 30 % and the
// rest: three parts of those areas within 1e-6 of the total, new vertices
// only on the two cut lines, the parts' union the input, no overlaps. A
// cut passing within 1.6e-3 of a corner may lose a collapsed sliver; at
// most a few cases may do so.
TEST(SplitAreaOracle, CombsWithHoles) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937 random(139);
  std::string input;
  std::vector<double> totals, tolerances;
  int slivers = 0;
  for (int c = 0; c < 100; ++c) {
    SCOPED_TRACE(c);
    const Comb comb = randomComb(random);
    const int axis = c % 2 == 0 ? 0 : 2;
    ASSERT_NEAR(comb.mesh.getArea(), comb.area, 1e-9);
    SplitFixture run;
    run.shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("comb", new util::Mesh(comb.mesh))));
    run.shape().mScopeSize = Vec(comb.width, 0, comb.height);
    const auto pattern = sized(std::vector<PartSpec>{fixed(0.2 * comb.area), fixed(0.3 * comb.area), floating(1)});
    std::vector<Child> children;
    splits::splitArea(run.processor(), axis, c % 4 < 2, *pattern, recorder(children));
    EXPECT_TRUE(run.messages().empty());
    ASSERT_EQ(children.size(), 3u);
    const double shares[] = {0.2, 0.3, 0.5};
    // Corners come back through two rotations: compared on a 1e-7 grid.
    const auto grid = [](const Vec& p) { return std::make_pair(std::llround(p.x * 1e7), std::llround(p.z * 1e7)); };
    std::set<std::pair<long long, long long>> old;
    for (const Vec& p : comb.mesh.mVertexCoords)
      old.insert(grid(p));
    std::set<long long> cuts;
    input += "C\nP\n";
    appendRings(input, comb.mesh);
    double areas[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3; ++i) {
      double& area = areas[i];
      input += "P\n";
      for (const util::Mesh& mesh : children[i].mPlaced) {
        area += mesh.getArea();
        appendRings(input, mesh);
        for (const Vec& p : mesh.mVertexCoords)
          if (!old.count(grid(p)))
            cuts.insert(std::llround(p[static_cast<std::size_t>(axis)] * 1e7));
      }
    }
    EXPECT_LE(cuts.size(), 2u);
    // A cut closer to a corner than the rebuilt meshes' shortest edge
    // (8e-4) leaves a sliver that the clean-up collapses: such a case may
    // lose up to that width across the footprint.
    bool sliver = false;
    for (long long cut : cuts)
      for (const Vec& p : comb.mesh.mVertexCoords) {
        const double gap = std::abs(cut * 1e-7 - p[static_cast<std::size_t>(axis)]);
        sliver = sliver || (gap > 1e-6 && gap < 1.6e-3);
      }
    slivers += sliver ? 1 : 0;
    const double tolerance = sliver ? 1.6e-3 * (axis == 0 ? comb.height : comb.width) : 1e-6 * comb.area;
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(areas[i], shares[i] * comb.area, tolerance) << i;
    totals.push_back(comb.area);
    tolerances.push_back(tolerance);
  }
  EXPECT_LE(slivers, 5);
  const std::vector<double> figures = vrdtest::parseOracleNumbers(vrdtest::runPython(kOracle, input));
  ASSERT_EQ(figures.size(), 3 * totals.size());
  for (std::size_t c = 0; c < totals.size(); ++c) {
    SCOPED_TRACE(c);
    EXPECT_NEAR(figures[3 * c], totals[c], 1e-9 * totals[c]);
    EXPECT_LT(figures[3 * c + 1], tolerances[c]);
    EXPECT_LT(figures[3 * c + 2], 1e-9);
  }
}

} // namespace
