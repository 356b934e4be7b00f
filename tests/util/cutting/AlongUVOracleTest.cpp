//===- tests/util/cutting/AlongUVOracleTest.cpp - uv cells against shapely ===//
//
// insertMeshAlongUV of a full-cell quad over seeded random convex uv
// polygons (triangles, quads on ellipses) on ground faces whose uv is their
// own (x, -z), so that the mapping is the identity: the area the result
// covers in every cell must equal shapely's area of the polygon clipped to
// that cell.
//
//===----------------------------------------------------------------------===//
#include "util/cutting/AlongUVInsertion.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

namespace alonguvoracle {

using P2 = util::Vector2<double>;
using V = util::Vector3<double>;
using Cell = std::pair<int64_t, int64_t>;

const char* const kClipOracle = R"PY(
import math, sys
from shapely.geometry import LineString, Point, Polygon, box
WELD = 0.004
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    if not v:
        continue
    points = list(zip(v[0::2], v[1::2]))
    ring = Polygon(points)
    x0, y0, x1, y1 = ring.bounds
    pieces = []
    for k in range(math.floor(x0), math.ceil(x1)):
        for j in range(math.floor(y0), math.ceil(y1)):
            cell = box(k, j, k + 1, j + 1)
            piece = ring.intersection(cell)
            if piece.area > 1e-12:
                pieces.append((k, j, piece))
    corners = [c for _, _, piece in pieces for c in piece.exterior.coords]
    cells = []
    for k, j, piece in pieces:
        # Welding joins border and cut vertices closer than 0.0032: where two
        # such vertices lie close, the covered area moves.
        cell = box(k, j, k + 1, j + 1)
        near = any(ring.exterior.distance(Point(c)) < WELD for c in cell.exterior.coords) or \
               any(cell.exterior.distance(Point(p)) < WELD for p in points) or \
               any(1e-9 < math.dist(a, b) < WELD for a in piece.exterior.coords for b in corners)
        cells.append('%d %d %r %d' % (k, j, piece.area, 1 if near else 0))
    print(len(cells), ' '.join(cells))
)PY";

/// A ground face over \p ring (uv space points): position (x, 0, y), uv (x, -y).
util::Mesh groundFace(const std::vector<P2>& ring) {
  util::Mesh mesh("target");
  util::MeshFace face;
  std::vector<uint32_t> uvs;
  for (const P2& p : ring) {
    face.mVertexIndices.push_back(static_cast<uint32_t>(mesh.mVertexCoords.size()));
    uvs.push_back(static_cast<uint32_t>(mesh.mUVSets[0].size()));
    mesh.mVertexCoords.emplace_back(p.x, 0.0, p.y);
    mesh.mUVSets[0].emplace_back(p.x, -p.y);
  }
  face.mIndexLayers.setLayer(0, uvs.data(), static_cast<uint32_t>(uvs.size()));
  mesh.mFaces.push_back(face);
  mesh.updateFaceNormals();
  return mesh;
}

/// The per-cell area the result's faces cover in the xz plane, each face
/// counted in the cell of its centroid.
std::map<Cell, double> coveredAreas(const util::Mesh& mesh) {
  std::map<Cell, double> out;
  for (const util::MeshFace& face : mesh.mFaces) {
    double twice = 0, cx = 0, cz = 0;
    const size_t n = face.mVertexIndices.size();
    for (size_t i = 0; i < n; ++i) {
      const V& a = mesh.mVertexCoords[face.mVertexIndices[i]];
      const V& b = mesh.mVertexCoords[face.mVertexIndices[(i + 1) % n]];
      twice += a.x * b.z - b.x * a.z;
      cx += a.x;
      cz += a.z;
    }
    const Cell cell(static_cast<int64_t>(std::floor(cx / n)), static_cast<int64_t>(std::floor(cz / n)));
    out[cell] += std::fabs(twice) / 2;
  }
  return out;
}

/// A coordinate not within 0.002 of an integer, so that snapping stays out.
double awayFromIntegers(double x) {
  const double nearest = std::nearbyint(x);
  return std::fabs(x - nearest) < 0.002 ? nearest + (x < nearest ? -0.002 : 0.002) : x;
}

// Test 400 seeded polygons: per cell, the covered area equals the clipped
// area within 1e-9 (0.005 where welding may move a cut vertex), and no
// cell outside the polygon is covered.
TEST(AlongUVOracle, CoveredAreasEqualTheClippedPolygon) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937 random(20261229);
  std::uniform_real_distribution<double> centre(-6.0, 6.0), radius(0.2, 3.5), angle(0.0, 2.0 * M_PI),
      aspect(0.3, 1.0);
  util::Mesh asset("asset", {V(0, 0, 0), V(0, 0, 1), V(1, 0, 1), V(1, 0, 0)},
                   std::vector<util::MeshFace>{util::MeshFace({0, 1, 2, 3})});
  asset.updateFaceNormals();
  std::vector<std::vector<P2>> rings;
  std::string input;
  for (int k = 0; k < 400; ++k) {
    const int corners = k % 2 == 0 ? 3 : 4;
    const double cx = centre(random), cy = centre(random), r = radius(random), a = aspect(random),
                 turn = angle(random);
    std::vector<double> angles;
    for (int i = 0; i < corners; ++i)
      angles.push_back(angle(random));
    std::sort(angles.begin(), angles.end());
    if (k % 4 == 1)
      std::reverse(angles.begin(), angles.end()); // clockwise as well
    std::vector<P2> ring;
    for (const double t : angles) {
      const double x = r * std::cos(t), y = a * r * std::sin(t);
      ring.emplace_back(awayFromIntegers(cx + x * std::cos(turn) - y * std::sin(turn)),
                        awayFromIntegers(cy + x * std::sin(turn) + y * std::cos(turn)));
    }
    std::vector<double> numbers;
    for (const P2& p : ring)
      numbers.insert(numbers.end(), {p.x, p.y});
    vrdtest::appendOracleNumbers(input, numbers);
    input += "\n";
    rings.push_back(ring);
  }
  const std::vector<double> oracle = vrdtest::parseOracleNumbers(vrdtest::runPython(kClipOracle, input));
  size_t at = 0;
  int compared = 0;
  for (size_t k = 0; k < rings.size(); ++k) {
    ASSERT_LT(at, oracle.size());
    const auto cells = static_cast<size_t>(oracle[at++]);
    std::map<Cell, double> expected;
    std::map<Cell, bool> nearWeld;
    for (size_t c = 0; c < cells; ++c, at += 4) {
      const Cell cell(static_cast<int64_t>(oracle[at]), static_cast<int64_t>(oracle[at + 1]));
      expected[cell] = oracle[at + 2];
      nearWeld[cell] = oracle[at + 3] != 0.0;
    }
    uint8_t flags = 0;
    const std::unique_ptr<util::Mesh> result = util::insertMeshAlongUV(
        asset, util::Matrix<double>(), 0, groundFace(rings[k]), util::Matrix<double>(), 1.0, false, flags, nullptr);
    const std::map<Cell, double> covered = result ? coveredAreas(*result) : std::map<Cell, double>();
    for (const auto& [cell, area] : covered) {
      const auto found = expected.find(cell);
      ASSERT_NE(found, expected.end()) << "polygon " << k << " covers cell " << cell.first << ", " << cell.second;
      // Near a weld the area may move by the weld distance times a side.
      EXPECT_NEAR(area, found->second, nearWeld[cell] ? 0.005 : 1e-9)
          << "polygon " << k << " cell " << cell.first << ", " << cell.second;
      compared += nearWeld[cell] ? 0 : 1;
    }
    for (const auto& [cell, area] : expected) {
      if (area > 1e-6 && !nearWeld[cell]) {
        EXPECT_EQ(covered.count(cell), 1u) << "polygon " << k << " misses cell " << cell.first << ", " << cell.second;
      }
    }
  }
  EXPECT_GT(compared, 2000);
}

} // namespace alonguvoracle
