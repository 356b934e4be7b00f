//===- util/cutting/ClosedCutterCutTest.cpp -------------------------------===//
//
// Mesh::cutByMesh: the square cut by a box, random holed polygons on random
// planes minus random prisms measured against shapely's difference, the
// hole structure left behind, and the outcomes of whole meshes.
//
//===----------------------------------------------------------------------===//
#include "ClosedShapeFixtures.h"
#include "CutMeshChecks.h"
#include "CutTestSupport.h"
#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "util/FaceHoleMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using cuttest::Point2;
using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::Vector3;

constexpr double kPi = 3.14159265358979323846;

/// The prism over \p outline (counter-clockwise) from z = \p lo to \p hi,
/// outward faces.
Mesh prismOver(const std::vector<Point2>& outline, double lo, double hi) {
  std::vector<Vector3<double>> coords;
  const uint32_t n = static_cast<uint32_t>(outline.size());
  for (const double z : {lo, hi})
    for (const Point2& p : outline)
      coords.emplace_back(p.first, p.second, z);
  std::vector<IndexList> faces;
  IndexList bottom, top;
  for (uint32_t i = 0; i < n; ++i) {
    bottom.push_back(n - 1 - i);
    top.push_back(n + i);
    const uint32_t j = (i + 1) % n;
    faces.push_back({i, j, j + n, i + n});
  }
  faces.push_back(bottom);
  faces.push_back(top);
  return vrdtest::meshOf(coords, faces);
}

Mesh boxCutter(double x0, double x1, double y0, double y1, double z0, double z1) {
  return prismOver({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, z0, z1);
}

/// One outer face (counter-clockwise) and its holes (clockwise), in z = 0.
Mesh holedFace(const std::vector<Point2>& outer, const std::vector<std::vector<Point2>>& holes) {
  std::vector<Vector3<double>> coords;
  std::vector<IndexList> faces(1);
  for (const Point2& p : outer) {
    faces[0].push_back(static_cast<uint32_t>(coords.size()));
    coords.emplace_back(p.first, p.second, 0.0);
  }
  IndexList holeList{0};
  for (const std::vector<Point2>& hole : holes) {
    IndexList face;
    for (auto it = hole.rbegin(); it != hole.rend(); ++it) {
      face.push_back(static_cast<uint32_t>(coords.size()));
      coords.emplace_back(it->first, it->second, 0.0);
    }
    holeList.push_back(static_cast<uint32_t>(faces.size()));
    faces.push_back(face);
  }
  holeList.push_back(kNoIndex);
  return vrdtest::meshOf(coords, faces, holes.empty() ? IndexList() : holeList);
}

std::vector<Point2> regularPolygon(double cx, double cy, double r, int n, double phase) {
  std::vector<Point2> out;
  for (int i = 0; i < n; ++i)
    out.emplace_back(cx + r * std::cos(phase + 2 * kPi * i / n), cy + r * std::sin(phase + 2 * kPi * i / n));
  return out;
}

int cutByCutter(Mesh& mesh, const Mesh& cutter) {
  return mesh.cutByMesh(cutter, Vector3<double>(0, 0, 1), -30.0, 30.0, 0.0008);
}

/// Every hole inside its outer face, no face listed twice.
::testing::AssertionResult validHoleList(const Mesh& mesh) {
  std::set<uint32_t> seen;
  const std::vector<util::HoleGroup> groups = util::buildHoleGroups(mesh.mHoles);
  for (const util::HoleGroup& group : groups) {
    if (!seen.insert(group.mOuter).second)
      return ::testing::AssertionFailure() << "face " << group.mOuter << " listed twice";
    for (const uint32_t h : group.mHoles) {
      if (!seen.insert(h).second)
        return ::testing::AssertionFailure() << "face " << h << " listed twice";
      if (h >= mesh.mFaces.size() || group.mOuter >= mesh.mFaces.size() ||
          !Mesh::isFaceInside(mesh.mVertexCoords, mesh.mFaces, h, group.mOuter))
        return ::testing::AssertionFailure() << "hole " << h << " not inside " << group.mOuter;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(ClosedCutterCut, TheSquareKeepsItsLeftHalfWithBothNewCorners) {
  Mesh square = cuttest::planarFace({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  EXPECT_EQ(cutByCutter(square, boxCutter(0.5, 2, -1, 2, -1, 1)), 2);
  ASSERT_EQ(square.mFaces.size(), 1u);
  std::vector<Point2> outline = cuttest::outlineOf(square, square.mFaces[0]);
  // The same cyclic order from whichever corner the face starts.
  while (!(outline.front().first == 0 && outline.front().second == 0))
    std::rotate(outline.begin(), outline.begin() + 1, outline.end());
  EXPECT_TRUE(cuttest::sameOutline(outline, {{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}}));
  EXPECT_EQ(square.mVertexCoords.size(), 4u);
  EXPECT_NEAR(square.mFaces[0].mNormal.z, 1.0, 1e-12);
}

TEST(ClosedCutterCut, AVertexWhereACutterEdgePassesStays) {
  // The cutter's outline bends by 1 degree at (2, 2), inside the square:
  // below the 2 degrees of the collinear removal, yet a cutter edge passes
  // there, so the corner stays and the area is exact.
  const double dx = 3.0 * std::tan(kPi / 180.0);
  const std::vector<Point2> outline{{-1, -1}, {2, -1}, {2, 2}, {2 + dx, 5}, {-1, 5}};
  Mesh square = cuttest::planarFace({{0, 0}, {4, 0}, {4, 4}, {0, 4}});
  EXPECT_EQ(cutByCutter(square, prismOver(outline, -1, 1)), 2);
  ASSERT_EQ(square.mFaces.size(), 1u);
  bool kept = false;
  for (const uint32_t v : square.mFaces[0].mVertexIndices)
    kept = kept || (square.mVertexCoords[v] - Vector3<double>(2, 2, 0)).length() < 1e-12;
  EXPECT_TRUE(kept);
  const double topX = 2 + dx * 2.0 / 3.0;
  EXPECT_NEAR(cuttest::netArea(square), 16.0 - 8.0 - 0.5 * (topX - 2.0) * 2.0, 1e-12);
}

TEST(ClosedCutterCut, OutcomesOfWholeMeshes) {
  Mesh none("none");
  EXPECT_EQ(cutByCutter(none, boxCutter(0, 1, 0, 1, 0, 1)), 1);
  Mesh pointsOnly("points");
  pointsOnly.mVertexCoords = {Vector3<double>(0, 0, 0), Vector3<double>(1, 0, 0)};
  EXPECT_EQ(cutByCutter(pointsOnly, boxCutter(0, 1, 0, 1, 0, 1)), 1);
  EXPECT_TRUE(pointsOnly.mVertexCoords.empty()) << "the unused vertices go";

  // Untouched: 0, nothing rebuilt.
  Mesh far = cuttest::planarFace({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  const Mesh farBefore = far;
  EXPECT_EQ(cutByCutter(far, boxCutter(5, 6, 5, 6, -1, 1)), 0);
  EXPECT_EQ(vrdtest::cornersOf(far), vrdtest::cornersOf(farBefore));
  EXPECT_EQ(far.mVertexCoords, farBefore.mVertexCoords);

  // One face 0, the other 1: a change, and the clean-up drops the removed
  // face and its vertices.
  Mesh two = vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}},
                             {{0, 1, 2, 3}, {4, 5, 6, 7}});
  EXPECT_EQ(cutByCutter(two, boxCutter(4, 7, -1, 2, -1, 1)), 2);
  ASSERT_EQ(two.mFaces.size(), 1u);
  EXPECT_EQ(two.mVertexCoords.size(), 4u);
  EXPECT_NEAR(cuttest::netArea(two), 1.0, 1e-12);
  // Every face removed: 1.
  EXPECT_EQ(cutByCutter(two, boxCutter(-1, 2, -1, 2, -1, 1)), 1);
  EXPECT_TRUE(two.mFaces.empty());
  EXPECT_TRUE(two.mVertexCoords.empty());
}

TEST(ClosedCutterCut, AGridLosesTheBoxAndItsCutVerticesWeldOnce) {
  Mesh grid = vrdtest::quadGridMesh(20);
  EXPECT_EQ(cutByCutter(grid, boxCutter(0.3037, 0.7013, 0.2511, 0.6577, -1, 1)), 2);
  EXPECT_NEAR(cuttest::netArea(grid), 1.0 - (0.7013 - 0.3037) * (0.6577 - 0.2511), 1e-12);
  // Neighbouring faces share the vertices their cut made.
  for (size_t a = 0; a < grid.mVertexCoords.size(); ++a)
    for (size_t b = a + 1; b < grid.mVertexCoords.size(); ++b)
      ASSERT_GT((grid.mVertexCoords[a] - grid.mVertexCoords[b]).length(), 0.0008) << a << " " << b;
  for (const util::MeshFace& face : grid.mFaces)
    for (const uint32_t v : face.mVertexIndices) {
      const Vector3<double>& p = grid.mVertexCoords[v];
      EXPECT_FALSE(p.x > 0.3037 + 1e-12 && p.x < 0.7013 - 1e-12 && p.y > 0.2511 + 1e-12 && p.y < 0.6577 - 1e-12);
    }
}

TEST(ClosedCutterCut, PiecesKeepTheirFacesMaterial) {
  const util::Material first = vrdtest::tintedMaterial(0.25), second = vrdtest::tintedMaterial(0.75);
  const auto twoFaces = [&] {
    Mesh mesh =
        vrdtest::meshOf({{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}},
                        {{0, 1, 2, 3}, {4, 5, 6, 7}});
    mesh.setMaterials({first, second}, IndexList{0, 1});
    return mesh;
  };
  const auto expectFaceMaterials = [&](const Mesh& mesh) {
    for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
      const bool left = mesh.mVertexCoords[mesh.mFaces[f].mVertexIndices[0]].x < 4;
      EXPECT_TRUE(mesh.findFaceGroup(f).getValues() == (left ? first : second).getValues()) << f;
    }
  };
  // Face 0 falls into two pieces, the second appended after face 1: it
  // keeps face 0's material, not the last run's.
  Mesh mesh = twoFaces();
  EXPECT_EQ(cutByCutter(mesh, boxCutter(1, 2, -1, 2, -1, 1)), 2);
  ASSERT_EQ(mesh.mFaces.size(), 3u);
  expectFaceMaterials(mesh);
  // A strip through both faces: each falls into two pieces, the appended
  // ones in face order.
  Mesh strip = twoFaces();
  EXPECT_EQ(cutByCutter(strip, boxCutter(-1, 7, 0.4, 0.6, -1, 1)), 2);
  ASSERT_EQ(strip.mFaces.size(), 4u);
  expectFaceMaterials(strip);
}

TEST(ClosedCutterCut, HolesFollowTheirFaces) {
  const std::vector<Point2> outer{{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const std::vector<Point2> hole{{1, 1}, {2, 1}, {2, 2}, {1, 2}};

  // A holed face beside the cut keeps its hole in the rebuilt list.
  Mesh mesh = holedFace(outer, {hole});
  const uint32_t base = static_cast<uint32_t>(mesh.mVertexCoords.size());
  for (const Vector3<double>& p :
       {Vector3<double>(10, 0, 0), Vector3<double>(12, 0, 0), Vector3<double>(12, 1, 0), Vector3<double>(10, 1, 0)})
    mesh.mVertexCoords.push_back(p);
  mesh.mFaces.emplace_back(IndexList{base, base + 1, base + 2, base + 3});
  mesh.updateFaceNormals();
  EXPECT_EQ(cutByCutter(mesh, boxCutter(11, 13, -1, 2, -1, 1)), 2);
  EXPECT_EQ(mesh.mHoles, (IndexList{0, 1, kNoIndex}));
  EXPECT_NEAR(cuttest::netArea(mesh), 16 - 1 + 1, 1e-12);
  EXPECT_TRUE(validHoleList(mesh));

  // A cut through the hole: the hole goes, its face keeps the rest.
  Mesh through = holedFace(outer, {hole});
  EXPECT_EQ(cutByCutter(through, boxCutter(1.5, 5, 1.5, 5, -1, 1)), 2);
  EXPECT_NEAR(cuttest::netArea(through), 16 - 1 - (2.5 * 2.5 - 0.25), 1e-9);
  EXPECT_TRUE(validHoleList(through));

  // A holed face wholly inside the cutter leaves nothing, its holes
  // neither. The holes answer 0 beside their emptied face: a change.
  Mesh inside = holedFace(outer, {hole, {{3, 3}, {3.5, 3}, {3.5, 3.5}, {3, 3.5}}});
  EXPECT_EQ(cutByCutter(inside, boxCutter(-1, 5, -1, 5, -1, 1)), 2);
  EXPECT_TRUE(inside.mFaces.empty());
  EXPECT_TRUE(inside.mHoles.empty());

  // A hole the cutter never reaches goes with its emptied face too, not
  // left behind as a face of its own (here it lies beside its face).
  Mesh stray = holedFace(outer, {{{10, 1}, {11, 1}, {11, 2}, {10, 2}}});
  EXPECT_EQ(cutByCutter(stray, boxCutter(-1, 5, -1, 5, -1, 1)), 2);
  EXPECT_TRUE(stray.mFaces.empty());

  // The cutter wholly inside the hole: what is left of the hole would have
  // a hole itself, so the face stays as it was.
  Mesh ring = holedFace(outer, {hole});
  const Mesh ringBefore = ring;
  EXPECT_EQ(cutByCutter(ring, boxCutter(1.25, 1.75, 1.25, 1.75, -1, 1)), 0);
  EXPECT_EQ(vrdtest::cornersOf(ring), vrdtest::cornersOf(ringBefore));
  EXPECT_EQ(ring.mHoles, ringBefore.mHoles);
}

const char* const kShapelyDifference = R"(
import itertools, math, sys
from shapely.geometry import Polygon
def edges(r):
    return [(r[k], r[(k + 1) % len(r)]) for k in range(len(r))]
def crossing(a, b):
    (x1, y1), (x2, y2) = a
    (x3, y3), (x4, y4) = b
    d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
    if abs(d) < 1e-14:
        return None
    t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / d
    return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))
# The cut welds split points closer than 0.0008: a case whose lines meet
# that close to each other or to a corner is decided by the tolerance.
def well_conditioned(outer, holes, cutter):
    lines = edges(outer) + edges(cutter) + [e for h in holes for e in edges(h)]
    points = list(outer) + list(cutter) + [p for h in holes for p in h]
    for a, b in itertools.combinations(lines, 2):
        p = crossing(a, b)
        if p is not None and math.hypot(p[0], p[1]) < 8:
            points.append(p)
    points.sort()
    for k, p in enumerate(points):
        for q in points[k + 1:]:
            if q[0] - p[0] >= 0.002:
                break
            d = math.hypot(p[0] - q[0], p[1] - q[1])
            if 1e-9 < d < 0.002:
                return 0
    return 1
def ring(v, i):
    n = int(v[i]); i += 1
    pts = [(v[i + 2 * k], v[i + 2 * k + 1]) for k in range(n)]
    return pts, i + 2 * n
for line in sys.stdin:
    v = [float(t) for t in line.split()]
    outer, i = ring(v, 0)
    count = int(v[i]); i += 1
    holes = []
    for _ in range(count):
        hole, i = ring(v, i)
        holes.append(hole)
    cutter, i = ring(v, i)
    face = Polygon(outer, holes)
    print(repr(face.area), repr(face.difference(Polygon(cutter)).area), int(face.is_valid),
          well_conditioned(outer, holes, cutter))
)";

/// Moves mesh and cutter by one rigid motion.
void moveBoth(Mesh& mesh, Mesh& cutter, std::mt19937_64& rng) {
  Mesh joined = mesh;
  const size_t n = mesh.mVertexCoords.size();
  joined.mVertexCoords.insert(joined.mVertexCoords.end(), cutter.mVertexCoords.begin(), cutter.mVertexCoords.end());
  cuttest::moveRigidly(joined, rng);
  std::copy(joined.mVertexCoords.begin(), joined.mVertexCoords.begin() + n, mesh.mVertexCoords.begin());
  std::copy(joined.mVertexCoords.begin() + n, joined.mVertexCoords.end(), cutter.mVertexCoords.begin());
  mesh.updateFaceNormals();
  cutter.updateFaceNormals();
}

TEST(ClosedCutterCut, RandomHoledPolygonsLoseShapelysDifference) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937_64 rng(0x0807c07);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  struct Case {
    std::vector<Point2> mOuter;
    std::vector<std::vector<Point2>> mHoles;
    std::vector<Point2> mCutter;
  };
  std::vector<Case> cases;
  std::ostringstream input;
  for (int i = 0; i < 120; ++i) {
    Case c;
    const int corners = 6 + static_cast<int>(rng() % 5);
    for (int k = 0; k < corners; ++k) {
      const double a = 2 * kPi * (k + 0.8 * unit(rng)) / corners;
      const double r = 3.0 + 2.0 * unit(rng);
      c.mOuter.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    const int holes = static_cast<int>(rng() % 3);
    for (int h = 0; h < holes; ++h)
      c.mHoles.push_back(regularPolygon(h == 0 ? -1.2 : 1.2, 0.4 * unit(rng), 0.3 + 0.3 * unit(rng),
                                        3 + static_cast<int>(rng() % 4), unit(rng)));
    const double cx = -4 + 8 * unit(rng), cy = -4 + 8 * unit(rng);
    if (i % 10 == 0) {
      // Every tenth cutter covers the whole face.
      c.mCutter = {{-6, -6}, {6, -6}, {6, 6}, {-6, 6}};
    } else if (rng() % 2 == 0) {
      const double w = 0.5 + 4 * unit(rng), h = 0.5 + 4 * unit(rng), phase = unit(rng);
      for (const Point2& corner : std::vector<Point2>{{-w, -h}, {w, -h}, {w, h}, {-w, h}})
        c.mCutter.emplace_back(cx + corner.first * std::cos(phase) - corner.second * std::sin(phase),
                               cy + corner.first * std::sin(phase) + corner.second * std::cos(phase));
    } else {
      c.mCutter = regularPolygon(cx, cy, 0.5 + 3 * unit(rng), 3 + static_cast<int>(rng() % 5), unit(rng));
    }
    cuttest::appendOracleRing(input, c.mOuter);
    input << c.mHoles.size() << ' ';
    for (const std::vector<Point2>& hole : c.mHoles)
      cuttest::appendOracleRing(input, hole);
    cuttest::appendOracleRing(input, c.mCutter);
    input << '\n';
    cases.push_back(c);
  }
  std::istringstream answers(vrdtest::runPython(kShapelyDifference, input.str()));
  int outcomes[3] = {0, 0, 0};
  size_t used = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    double area = 0.0, expected = 0.0;
    int valid = 0, wellConditioned = 0;
    answers >> area >> expected >> valid >> wellConditioned;
    ASSERT_TRUE(answers) << i;
    ASSERT_EQ(valid, 1) << "case " << i << " is no valid polygon";
    if (!wellConditioned)
      continue;
    ++used;
    Mesh mesh = holedFace(cases[i].mOuter, cases[i].mHoles);
    Mesh cutter = prismOver(cases[i].mCutter, -1.0, 1.0);
    moveBoth(mesh, cutter, rng);
    const Vector3<double> normal = mesh.mFaces[0].mNormal;
    const int result = mesh.cutByMesh(cutter, normal, -30.0, 30.0, 0.0008);
    const std::string where = "case " + std::to_string(i);
    ASSERT_GE(result, 0) << where;
    ASSERT_LE(result, 2) << where;
    ++outcomes[result];
    EXPECT_NEAR(cuttest::netArea(mesh), expected, 1e-9 * area) << where << " result " << result;
    EXPECT_TRUE(validHoleList(mesh)) << where;
    // A hole answers 0 beside its emptied face: a holed face cut away
    // entirely makes a change of the mesh.
    if (result == 0) {
      EXPECT_NEAR(expected, area, 1e-9 * area) << where;
    } else if (result == 1) {
      EXPECT_TRUE(cases[i].mHoles.empty()) << where;
      EXPECT_NEAR(expected, 0.0, 1e-9 * area) << where;
    } else {
      EXPECT_LT(expected, area) << where;
    }
  }
  EXPECT_GT(used, cases.size() * 3 / 4);
  EXPECT_GT(outcomes[0], 0);
  EXPECT_GT(outcomes[1], 0);
  EXPECT_GT(outcomes[2], 0);
}

} // namespace
