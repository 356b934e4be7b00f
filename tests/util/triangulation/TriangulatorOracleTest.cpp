//===- tests/util/triangulation/TriangulatorOracleTest.cpp ----------------===//
//
// Random polygons with holes, placed on random planes far from the origin;
// the oracles work on the same polygons in 2D: shapely for area, containment
// and overlap, CGAL's constrained triangulation for the triangle count.
//
//===----------------------------------------------------------------------===//
#include "util/Triangulator.h"

#include "CgalTriangulationOracle.h"
#include "TriangulationFixtures.h"
#include "support/PythonOracle.h"
#include "support/RandomSimpleRegions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <random>
#include <sstream>

namespace {

using util::Mesh;
using util::Triangulator;
using util::Vector3;
using vrdtest::Ring2d;

struct Case {
  std::vector<Ring2d> rings; // outline, then holes (all counter-clockwise)
  bool plain = true;         // no repeated points, collinear runs or touching
};

Ring2d starRing(std::mt19937& random, size_t n, double cx, double cy, double rMin, double rMax) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<double> angles;
  for (size_t i = 0; i < n; ++i)
    angles.push_back(2 * M_PI * (double(i) + 0.1 + 0.8 * unit(random)) / double(n));
  Ring2d ring;
  for (double a : angles) {
    const double r = rMin + (rMax - rMin) * unit(random);
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

Ring2d circleRing(size_t n, double cx, double cy, double r) {
  Ring2d ring;
  for (size_t i = 0; i < n; ++i)
    ring.push_back({cx + r * std::cos(2 * M_PI * i / n), cy + r * std::sin(2 * M_PI * i / n)});
  return ring;
}

std::vector<Case> randomCases(size_t count) {
  std::mt19937 random(2026);
  std::vector<Case> cases;
  const std::array<double, 2> slots[5] = {{0, 0}, {2.6, 2.6}, {-2.6, 2.6}, {-2.6, -2.6}, {2.6, -2.6}};
  for (size_t i = 0; i < count; ++i) {
    Case c;
    const int kind = static_cast<int>(i % 5);
    c.rings.push_back(kind == 4 ? circleRing(200, 0, 0, 8) : starRing(random, 9 + random() % 30, 0, 0, 6, 10));
    const size_t holes = random() % 6;
    for (size_t h = 0; h < holes; ++h)
      c.rings.push_back(kind == 3 ? circleRing(200, slots[h][0], slots[h][1], 1.0)
                                  : starRing(random, 3 + random() % 6, slots[h][0], slots[h][1], 0.4, 1.1));
    if (kind == 1) { // a collinear run and a repeated point on the outline
      Ring2d& outline = c.rings[0];
      const auto a = outline[0], b = outline[1];
      outline.insert(outline.begin() + 1, {{a[0] + (b[0] - a[0]) / 3, a[1] + (b[1] - a[1]) / 3},
                                           {a[0] + 2 * (b[0] - a[0]) / 3, a[1] + 2 * (b[1] - a[1]) / 3}});
      outline.insert(outline.begin() + 4, outline[4]);
      c.plain = false;
    }
    if (kind == 2) { // a hole touching the outline at one of its corners
      Ring2d outline{{-10, -10}, {10, -10}, {10, 0}, {10, 10}, {-10, 10}};
      c.rings = {outline, Ring2d{{10, 0}, {8, 1}, {8, -1}}};
      c.plain = false;
    }
    cases.push_back(c);
  }
  return cases;
}

/// A random plane: origin up to 1e5 away, orthonormal axes e1, e2.
struct Plane {
  Vector3<double> origin, e1, e2;
  Vector3<double> place(const std::array<double, 2>& p) const { return origin + e1 * p[0] + e2 * p[1]; }
  std::array<double, 2> back(const Vector3<double>& p) const { return {(p - origin).dot(e1), (p - origin).dot(e2)}; }
};

Plane randomPlane(std::mt19937& random) {
  std::uniform_real_distribution<double> coordinate(-1e5, 1e5), unit(-1, 1);
  Vector3<double> n(unit(random), unit(random), unit(random));
  n.normalize();
  Vector3<double> helper = std::fabs(n.x) < 0.9 ? Vector3<double>(1, 0, 0) : Vector3<double>(0, 1, 0);
  Vector3<double> e1 = helper.cross(n);
  e1.normalize();
  return {{coordinate(random), coordinate(random), coordinate(random)}, e1, n.cross(e1)};
}

Mesh placedMesh(const Case& c, const Plane& plane) {
  std::vector<vrdtest::Points> holes;
  vrdtest::Points outline;
  for (const auto& p : c.rings[0])
    outline.push_back(plane.place(p));
  for (size_t h = 1; h < c.rings.size(); ++h) {
    holes.emplace_back();
    for (const auto& p : c.rings[h])
      holes.back().push_back(plane.place(p));
  }
  return vrdtest::faceWithHoles(outline, holes);
}

void appendNumber(std::string& out, double x) {
  char buffer[32];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), x).ptr);
}

const char* const kShapelyOracle = R"PY(
import sys
from shapely.geometry import Polygon, Point
from shapely.prepared import prep
lines = sys.stdin.read().split('\n')
i = 0
out = []
while i < len(lines) and lines[i]:
    nrings, ntri = map(int, lines[i].split()); i += 1
    rings = []
    for _ in range(nrings):
        v = list(map(float, lines[i].split())); i += 1
        rings.append(list(zip(v[0::2], v[1::2])))
    tris = []
    for _ in range(ntri):
        v = list(map(float, lines[i].split())); i += 1
        tris.append([(v[0], v[1]), (v[2], v[3]), (v[4], v[5])])
    poly = Polygon(rings[0], rings[1:])
    inner = prep(poly.buffer(1e-7))
    outside = sum(1 for t in tris if not inner.contains(Point((t[0][0]+t[1][0]+t[2][0])/3, (t[0][1]+t[1][1]+t[2][1])/3)))
    overlap = 0.0
    if len(tris) <= 40:
        ps = [Polygon(t) for t in tris]
        boxes = [(min(x for x, _ in t), min(y for _, y in t), max(x for x, _ in t), max(y for _, y in t))
                 for t in tris]
        for a in range(len(ps)):
            for b in range(a + 1, len(ps)):
                p, q = boxes[a], boxes[b]
                if p[0] <= q[2] and q[0] <= p[2] and p[1] <= q[3] and q[1] <= p[3]:
                    overlap = max(overlap, ps[a].intersection(ps[b]).area)
    out.append('%r %d %r' % (poly.area, outside, overlap))
print('\n'.join(out))
)PY";

/// Both modes' triangles of each case, placed on a random plane, as input
/// for the shapely oracle, with their summed areas and counts (mesh mode,
/// then index mode, per case).
struct OracleRun {
  std::string input;
  std::vector<double> areas;
  std::vector<size_t> triangleCounts;
};

OracleRun triangulateForOracle(const std::vector<Case>& cases, std::mt19937& random, Triangulator& triangulator) {
  OracleRun run;
  std::string& input = run.input;
  for (const Case& c : cases) {
    const Plane plane = randomPlane(random);
    const Mesh mesh = placedMesh(c, plane);
    const std::unique_ptr<Mesh> meshMode = triangulator.triangulateMesh(mesh, nullptr, false);
    const std::unique_ptr<util::TriangleMesh> indexMode =
        triangulator.triangulateToTriangleMesh(mesh, std::make_unique<vrdtest::Points>(mesh.mVertexCoords), 0);
    // Input vertices go back to the oracle with their exact 2D coordinates
    // (the mesh stores holes reversed); only new ones are projected back.
    std::vector<std::array<double, 2>> ringPoints(c.rings[0].begin(), c.rings[0].end());
    for (size_t h = 1; h < c.rings.size(); ++h)
      ringPoints.insert(ringPoints.end(), c.rings[h].rbegin(), c.rings[h].rend());
    std::map<std::array<double, 3>, std::array<double, 2>> exact;
    for (size_t v = 0; v < ringPoints.size(); ++v)
      exact[{mesh.mVertexCoords[v].x, mesh.mVertexCoords[v].y, mesh.mVertexCoords[v].z}] = ringPoints[v];
    struct Triangle {
      std::array<Vector3<double>, 3> corners;
    };
    std::vector<Triangle> sets[2];
    for (const util::MeshFace& f : meshMode->mFaces) {
      const util::IndexList& v = f.mVertexIndices;
      sets[0].push_back(
          {{meshMode->mVertexCoords[v[0]], meshMode->mVertexCoords[v[1]], meshMode->mVertexCoords[v[2]]}});
    }
    const auto& p = *indexMode->mPositions;
    const util::IndexList& indices = *indexMode->mIndices;
    for (size_t t = 0; t < indices.size(); t += 3)
      sets[1].push_back({{p[indices[t]], p[indices[t + 1]], p[indices[t + 2]]}});
    for (const auto& triangles : sets) {
      double area = 0.0;
      input += std::to_string(c.rings.size()) + " " + std::to_string(triangles.size()) + "\n";
      for (const Ring2d& ring : c.rings) {
        for (const auto& q : ring) {
          appendNumber(input, q[0]);
          input += ' ';
          appendNumber(input, q[1]);
          input += ' ';
        }
        input += '\n';
      }
      for (const Triangle& t : triangles) {
        area += vrdtest::triangleArea(t.corners[0], t.corners[1], t.corners[2]);
        for (int k = 0; k < 3; ++k) {
          const Vector3<double>& corner = t.corners[k];
          const auto found = exact.find({corner.x, corner.y, corner.z});
          const auto q = found != exact.end() ? found->second : plane.back(corner);
          appendNumber(input, q[0]);
          input += ' ';
          appendNumber(input, q[1]);
          input += ' ';
        }
        input += '\n';
      }
      run.areas.push_back(area);
      run.triangleCounts.push_back(triangles.size());
    }
  }
  return run;
}

/// Equal area (less what mesh mode's clean-up drops, under 1e-6 a
/// triangle), every triangle's centroid inside, no overlaps.
void expectLikeShapely(const OracleRun& run) {
  std::istringstream answers(vrdtest::runPython(kShapelyOracle, run.input));
  for (size_t i = 0; i < run.areas.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i / 2) + (i % 2 == 0 ? " mesh mode" : " index mode"));
    double area = 0, overlap = 0;
    int outside = 0;
    ASSERT_TRUE(answers >> area >> outside >> overlap);
    // Mesh mode's clean-up drops triangles below 1e-6 that index mode keeps.
    const size_t dropped = i % 2 == 0 ? run.triangleCounts[i + 1] - run.triangleCounts[i] : 0;
    EXPECT_NEAR(run.areas[i], area, 1e-9 * area + 1e-6 * double(dropped));
    EXPECT_EQ(outside, 0);
    EXPECT_LE(overlap, 1e-12);
  }
}

// Test mesh and index mode on random polygons with holes against shapely:
// equal area (less what mesh mode's clean-up drops, under 1e-6 a triangle),
// every triangle's centroid inside, no overlaps, and no tessellation error
// for valid input.
TEST(TriangulatorOracle, AreaContainmentAndOverlapLikeShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  const std::vector<Case> cases = randomCases(100);
  std::mt19937 random(7);
  Triangulator triangulator;
  vrdtest::StandardErrorCapture capture;
  expectLikeShapely(triangulateForOracle(cases, random, triangulator));
  EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
}

Ring2d plainRing(const vrdtest::SimpleRing& ring, bool reversed) {
  Ring2d out;
  for (const util::Vector2<double>& p : ring)
    out.push_back({p.x, p.y});
  if (reversed)
    std::reverse(out.begin(), out.end());
  return out;
}

// Test both modes against shapely on simple footprints: 300 of each family
// (convex, star-shaped, with holes, near-collinear runs, repeated points)
// and 20 star-shaped ones of 300 to 700 corners with every point repeated
// in place, whose merges of repeated positions alone exceed the room for
// crossing vertices.
TEST(TriangulatorOracle, SimpleFootprintsWithRepeatedPositionsLikeShapely) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::vector<Case> cases;
  for (vrdtest::RegionFamily family : vrdtest::kRegionFamilies) {
    std::mt19937 random(8100 + static_cast<int>(family));
    for (int i = 0; i < 300; ++i) {
      const vrdtest::SimpleRegion region = vrdtest::randomSimpleRegion(random, family);
      Case c;
      c.rings.push_back(plainRing(region.outer, false));
      for (const vrdtest::SimpleRing& hole : region.holes)
        c.rings.push_back(plainRing(hole, true));
      c.plain = false;
      cases.push_back(c);
    }
  }
  std::mt19937 random(8200);
  for (int i = 0; i < 20; ++i) {
    Case c;
    c.rings.emplace_back();
    for (const auto& p : starRing(random, 300 + 20 * i, 0, 0, 6, 10)) {
      c.rings[0].push_back(p);
      c.rings[0].push_back(p);
    }
    c.plain = false;
    cases.push_back(c);
  }
  Triangulator triangulator;
  vrdtest::StandardErrorCapture capture;
  expectLikeShapely(triangulateForOracle(cases, random, triangulator));
  EXPECT_TRUE(capture.lines().empty()) << capture.lines()[0];
}

// Test the triangle count of plain polygons (no repeated points, collinear
// runs or crossings) in index mode: n + 2h - 2, as CGAL's constrained
// triangulation gives, with the same area.
TEST(TriangulatorOracle, TriangleCountLikeCgal) {
  const std::vector<Case> cases = randomCases(100);
  std::mt19937 random(11);
  Triangulator triangulator;
  size_t checked = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    if (!c.plain)
      continue;
    SCOPED_TRACE(i);
    const Mesh mesh = placedMesh(c, randomPlane(random));
    const std::unique_ptr<util::TriangleMesh> result =
        triangulator.triangulateToTriangleMesh(mesh, std::make_unique<vrdtest::Points>(mesh.mVertexCoords), 0);
    size_t n = 0;
    for (const Ring2d& ring : c.rings)
      n += ring.size();
    const size_t h = c.rings.size() - 1;
    const vrdtest::CgalTriangulation cgal = vrdtest::cgalTriangulatePolygon(c.rings);
    EXPECT_EQ(result->mIndices->size() / 3, n + 2 * h - 2);
    EXPECT_EQ(result->mIndices->size() / 3, cgal.mTriangles);
    double area = 0.0;
    const auto& p = *result->mPositions;
    for (size_t t = 0; t < result->mIndices->size(); t += 3)
      area += vrdtest::triangleArea(p[(*result->mIndices)[t]], p[(*result->mIndices)[t + 1]],
                                    p[(*result->mIndices)[t + 2]]);
    EXPECT_NEAR(area, cgal.mArea, 1e-9 * cgal.mArea);
    ++checked;
  }
  EXPECT_GE(checked, 50u);
}

} // namespace
