//===- tests/core/massing/SetbackOracleTest.cpp - Setbacks against oracles ===//
//
// Randomised faces with a fixed seed: convex ones against shapely's
// half-plane intersection, concave ones (with holes) against CGAL's exact
// skeleton offset and shapely's mitred buffer. Results travel to one
// shapely run as JSON.
//
//===----------------------------------------------------------------------===//
#include "CgalSetbackOracle.h"
#include "SetbackFixture.h"

#include "support/PythonOracle.h"

#include "util/MeshFace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using massingtest::flatFace;
using massingtest::P2;
using massingtest::Ring2;
using massingtest::Setback;

constexpr double kPi = 3.141592653589793;

// Writes [[x,y],...] without repeating the first corner at the end, since shapely closes a ring
// itself. The digits written follow the stream's precision, so the callers set it before the first
// ring.
void writeRing(std::ostringstream& out, const Ring2& ring) {
  out << "[";
  for (size_t i = 0; i < ring.size(); ++i)
    out << (i ? "," : "") << "[" << ring[i].x << "," << ring[i].y << "]";
  out << "]";
}

/// A mesh as [[is hole, ring], ...] in its (x, y).
void writeMesh(std::ostringstream& out, const util::Mesh* mesh) {
  // A null mesh becomes [], which mesh_of reads as an empty polygon, so a missing remainder is
  // compared as area 0 instead of breaking the JSON.
  out << "[";
  if (mesh != nullptr) {
    for (size_t f = 0; f < mesh->mFaces.size(); ++f) {
      Ring2 ring;
      for (uint32_t v : mesh->mFaces[f].mVertexIndices)
        ring.emplace_back(mesh->mVertexCoords[v].x, mesh->mVertexCoords[v].y);
      // The flag tells mesh_of which rings to subtract: it unites the faces marked 0 first and
      // then cuts out those marked 1, so the order of the faces doesn't matter.
      out << (f ? "," : "") << "[" << (mesh->isListedHole(static_cast<uint32_t>(f)) ? 1 : 0) << ",";
      writeRing(out, ring);
      out << "]";
    }
  }
  out << "]";
}

/// A polygon set as rings (outlines first in each polygon, then holes).
void writeSet(std::ostringstream& out, const util::BoostPolygonUtils::PolygonSet* set) {
  out << "[";
  bool first = true;
  if (set != nullptr) {
    for (const auto& polygon : *set) {
      auto ringOf = [](const util::BoostPolygonUtils::GridRing& r) {
        Ring2 ring;
        // Leaves out the last point of the grid ring, as the other writers send open rings.
        // Comparing i + 1 with the size also keeps an empty ring from wrapping below zero.
        for (size_t i = 0; i + 1 < r.size(); ++i)
          ring.emplace_back(r[i].x * util::BoostPolygonUtils::kGridStep, r[i].y * util::BoostPolygonUtils::kGridStep);
        return ring;
      };
      out << (first ? "" : ",") << "[";
      first = false;
      // The outline has to come first: set_of takes ring 0 of each polygon as the shell and the
      // others as its holes.
      writeRing(out, ringOf(polygon.mOuter));
      for (const auto& hole : polygon.mHoles) {
        out << ",";
        writeRing(out, ringOf(hole));
      }
      out << "]";
    }
  }
  out << "]";
}

// Answers each case with one row, in input order. A convex case gives one number, the area by
// which the remainder and the half-plane cut differ; a concave case gives three: the difference to
// CGAL, the difference to the buffer, and the mesh's own area. halfplanes moves each edge along
// its left normal, so it needs a counter-clockwise ring with dists[k] belonging to the edge from
// corner k to k + 1. CGAL's rings are told apart by direction: counter-clockwise ones add area,
// clockwise ones remove it.
const char* const kOracle = R"PY(
import json, sys
from shapely.geometry import Polygon
from shapely.ops import unary_union

def set_of(polys):
    return unary_union([Polygon(p[0], p[1:]).buffer(0) for p in polys]) if polys else Polygon()

def mesh_of(faces):
    outer = unary_union([Polygon(r).buffer(0) for h, r in faces if not h]) if faces else Polygon()
    holes = [Polygon(r).buffer(0) for h, r in faces if h]
    return outer.difference(unary_union(holes)) if holes else outer

def halfplanes(ring, dists):
    region = Polygon(ring)
    big = 1e4
    n = len(ring)
    for k in range(n):
        (ax, ay), (bx, by) = ring[k], ring[(k + 1) % n]
        l = ((bx - ax) ** 2 + (by - ay) ** 2) ** 0.5
        ux, uy = (bx - ax) / l, (by - ay) / l
        nx, ny = -uy, ux
        px, py = ax + nx * dists[k], ay + ny * dists[k]
        keep = Polygon([(px - ux * big, py - uy * big), (px + ux * big, py + uy * big),
                        (px + ux * big + nx * big, py + uy * big + ny * big),
                        (px - ux * big + nx * big, py - uy * big + ny * big)])
        region = region.intersection(keep)
    return region

out = []
for case in json.load(sys.stdin):
    if case["kind"] == "convex":
        want = halfplanes(case["ring"], case["dists"])
        got = set_of(case["remainder"])
        out.append([want.symmetric_difference(got).area])
    else:
        holes = unary_union([Polygon(h) for h in case["holes"]]) if case["holes"] else Polygon()
        got = mesh_of(case["mesh"])
        cgal = unary_union([Polygon(r) for r in case["cgal"] if Polygon(r).exterior.is_ccw]).difference(
            unary_union([Polygon(r) for r in case["cgal"] if not Polygon(r).exterior.is_ccw]))
        cgal = cgal.difference(holes)
        buf = Polygon(case["ring"]).buffer(-case["d"], join_style=2, mitre_limit=1e6).difference(holes)
        out.append([got.symmetric_difference(cgal).area, got.symmetric_difference(buf).area, got.area])
print(json.dumps(out))
)PY";

// Reads just the nested list that the script prints, not JSON in general. For "[[0.5], [1, 2]]"
// the inner brackets close at depth 2 and give the rows {0.5} and {1, 2}; the last bracket closes
// at depth 1 and adds none.
std::vector<std::vector<double>> parseRows(const std::string& text) {
  std::vector<std::vector<double>> rows;
  std::vector<double> row;
  std::string number;
  int depth = 0;
  for (char c : text) {
    if (c == '[') {
      ++depth;
      row.clear();
    } else if (c == ']' || c == ',') {
      if (!number.empty())
        row.push_back(std::stod(number));
      number.clear();
      // The depth goes down only at a bracket, because a comma fails the first test and the
      // decrement is then skipped.
      if (c == ']' && depth-- == 2)
        rows.push_back(row);
    } else if (c != ' ' && c != '\n') {
      number += c;
    }
  }
  return rows;
}

/// A convex polygon: sorted angles on a circle, no gap of pi or more, no
/// corner beyond 165 degrees (the walk shoots the bisector there).
Ring2 convexPolygon(std::mt19937_64& random) {
  std::uniform_int_distribution<int> corners(3, 12);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Draws whole polygons until one passes. Each attempt uses up random numbers, so changing a
  // limit or the order of the draws changes all later cases of the seed too.
  for (;;) {
    const int n = corners(random);
    std::vector<double> angles;
    for (int i = 0; i < n; ++i)
      angles.push_back(unit(random) * 2.0 * kPi);
    std::sort(angles.begin(), angles.end());
    const double radius = 3.0 + 20.0 * unit(random);
    bool ok = true;
    Ring2 ring;
    for (int i = 0; i < n; ++i) {
      // The last gap wraps round to the first angle plus a full turn. Keeping each gap below pi
      // puts the origin strictly inside the polygon, which inradiusBound relies on; the lower
      // limit keeps edges from becoming very short.
      const double gap = (i + 1 < n ? angles[i + 1] : angles[0] + 2.0 * kPi) - angles[i];
      ok = ok && gap < kPi * 0.95 && gap > 0.05;
      ring.emplace_back(radius * std::cos(angles[i]), radius * std::sin(angles[i]));
    }
    for (int i = 0; ok && i < n; ++i) {
      const double before = angles[i] - (i > 0 ? angles[i - 1] : angles[n - 1] - 2.0 * kPi);
      const double after = (i + 1 < n ? angles[i + 1] : angles[0] + 2.0 * kPi) - angles[i];
      // On a circle the inner angle is pi less half the sum of the two neighbouring gaps: with
      // gaps of 90 degrees on both sides it is 180 - 90 = 90. The 0.01 rad keeps corners off the
      // limit itself.
      ok = kPi - (before + after) / 2.0 <= 2.8797932657906435 - 0.01; // the corner's inner angle
    }
    if (ok)
      return ring;
  }
}

// Smallest distance from the origin to an edge line, so a circle of this radius about the origin
// fits in the polygon. For a square from -5 to 5 the lower edge has u = (10, 0) and a = (-5, -5),
// giving |10 * -5| / 10 = 5.
double inradiusBound(const Ring2& ring) {
  double r = 1e300;
  for (size_t k = 0; k < ring.size(); ++k) {
    const P2 a = ring[k], b = ring[(k + 1) % ring.size()];
    const P2 u = b - a;
    const double l = std::sqrt(u.x * u.x + u.y * u.y);
    r = std::min(r, std::fabs(u.x * a.y - u.y * a.x) / l); // distance of the origin
  }
  return r;
}

// Test convex faces with one group per edge and random distances: the
// remainder is the polygon cut by every inner half-plane, and the group
// meshes with the remainder add up to the face (so they are disjoint).
TEST(SetbackOracle, ConvexRemainderIsTheHalfPlaneIntersection) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937_64 random(1180);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::ostringstream json;
  // 17 significant digits carry a double through text unchanged; the stream's default of 6 would
  // round the coordinates before they are compared.
  json.precision(17);
  json << "[";
  std::vector<double> tolerances;
  for (int c = 0; c < 500; ++c) {
    const Ring2 ring = convexPolygon(random);
    const size_t n = ring.size();
    const double r = inradiusBound(ring);
    // Each distance stays below r, which is at least 3 cos(0.475 pi), about 0.23, so the origin is
    // never cut off and the expected remainder is never empty.
    std::vector<double> distances;
    for (size_t k = 0; k < n; ++k)
      distances.push_back(0.001 + unit(random) * 0.8 * r);
    Setback s(flatFace(ring), n);
    // Group k takes edge k alone, so each group's mesh is the strip of a single edge, and the
    // selection is complete before run computes the strips.
    for (uint32_t k = 0; k < n; ++k)
      s.take(k, {k});
    s.run(distances);
    const double tolerance = massingtest::gridTolerance(massingtest::perimeter(ring));
    tolerances.push_back(tolerance);
    // The kernel's polygons live in the face frame.
    json << (c ? "," : "") << "{\"kind\":\"convex\",\"ring\":";
    // Sends the kernel's own outline instead of ring, because the remainder is compared in the
    // same frame.
    writeRing(json, s.face->mOutline);
    json << ",\"dists\":[";
    for (size_t k = 0; k < n; ++k)
      json << (k ? "," : "") << distances[k];
    json << "],\"remainder\":";
    writeSet(json, s.face->mRemainder.get());
    json << "}";

    const double remainder = s.face->remainderArea();
    std::unique_ptr<util::Mesh> remainderPolygon =
        s.face->mRemainder ? s.face->polygonSetToMesh(*s.face->mRemainder) : nullptr;
    // The sum exceeds the face if strips overlap and falls short if they leave a gap. A group
    // without a mesh counts as 0.
    double sum = remainder;
    for (uint32_t k = 0; k < n; ++k) {
      std::unique_ptr<util::Mesh> group = s.face->groupMesh(k, remainderPolygon.get());
      if (group)
        sum += group->getArea();
    }
    const double face = s.mesh->getArea();
    ASSERT_NEAR(face, sum, tolerance) << "case " << c;
  }
  json << "]";
  const std::vector<std::vector<double>> rows = parseRows(vrdtest::runPython(kOracle, json.str()));
  // Rows are matched to cases by position alone, so the counts must agree before any index is
  // used.
  ASSERT_EQ(tolerances.size(), rows.size());
  for (size_t c = 0; c < rows.size(); ++c)
    EXPECT_LE(rows[c][0], tolerances[c]) << "case " << c;
}

// Returns a counter-clockwise outline and fills holes for stars only. The ranges depend on earlier
// draws to keep the shapes simple: an L with a = 10, b = 3, d = 8, c = 4 has its concave corner at
// (4, 3), with c at least 1 from both sides.
Ring2 concavePolygon(std::mt19937_64& random, int kind, std::vector<Ring2>& holes) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto in = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
  // The caller passes the same vector for every case, so a star's holes would otherwise stay for
  // the next L.
  holes.clear();
  switch (kind) {
  case 0: { // L
    const double a = in(4, 20), b = in(1, 8), d = in(b + 2, 25), c = in(1, a - 1);
    return {{0, 0}, {a, 0}, {a, b}, {c, b}, {c, d}, {0, d}};
  }
  case 1: { // U
    // An arm is at most a third of the width, so the notch is at least as wide as an arm, and s
    // leaves it at least 1 deep.
    const double w = in(8, 25), t = in(1, w / 3), h = in(4, 20), s = in(1, h - 1);
    return {{0, 0}, {w, 0}, {w, h}, {w - t, h}, {w - t, s}, {t, s}, {t, h}, {0, h}};
  }
  case 2: { // T
    // The range of cx leaves a shoulder of at least 1 on both sides of the stem.
    const double W = in(8, 25), s = in(0.5, W / 4), h = in(2, 15), t = in(1, 8), cx = in(s + 1, W - s - 1);
    return {{cx - s, 0}, {cx + s, 0}, {cx + s, h}, {W, h}, {W, h + t}, {0, h + t}, {0, h}, {cx - s, h}};
  }
  default: { // star with up to two square holes near the middle
    const int k = 5 + static_cast<int>(unit(random) * 4);
    const double outer = in(8, 20), inner = in(3, outer * 0.6);
    Ring2 ring;
    for (int i = 0; i < 2 * k; ++i) {
      // Corners are at least pi / 8, about 0.39, apart before the shift of up to 0.1 each way, so
      // the angles keep rising and the outline can't cross itself.
      const double angle = kPi * i / k + in(-0.1, 0.1);
      const double radius = i % 2 ? inner : outer;
      ring.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    const int holeCount = static_cast<int>(unit(random) * 3);
    for (int h = 0; h < holeCount; ++h) {
      // One hole sits at the centre, two at -0.45 and 0.45 of inner. With a half side of 0.15
      // inner, two holes are 0.6 inner apart.
      const double cx = holeCount == 1 ? 0.0 : (h ? 0.45 : -0.45) * inner, e = 0.15 * inner;
      holes.push_back({{cx - e, -e}, {cx - e, e}, {cx + e, e}, {cx + e, -e}}); // clockwise
    }
    return ring;
  }
  }
}

// Test concave faces, all edges in one group at one distance below the
// first skeleton event: the remainder is CGAL's exact offset and shapely's
// mitred buffer (holes cut out), and remainderArea is the remainder mesh's
// area as shapely measures it.
TEST(SetbackOracle, ConcaveRemainderIsTheMitredOffset) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937_64 random(1181);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::ostringstream json;
  json.precision(17);
  json << "[";
  std::vector<double> tolerances;
  std::vector<double> areas;
  std::vector<Ring2> holes;
  int withHoles = 0;
  for (int c = 0; c < 300; ++c) {
    const Ring2 ring = concavePolygon(random, c % 4, holes);
    const double event = setback_oracle::firstEventTime(ring);
    ASSERT_GT(event, 0.0) << "case " << c;
    // Between 5% and 95% of the first event, so the outline neither splits nor loses an edge and a
    // plain mitred buffer is a valid second answer.
    double d = (0.05 + 0.9 * unit(random)) * event;
    // The first hole's first corner is its left one. With two holes and inner = 4 its x is -2.4,
    // so d is at most 1.4, while the farthest hole corner is about 1.53 inside the circle of the
    // inner star corners.
    if (!holes.empty())
      d = std::min(d, 0.5 * std::fabs(holes.front().front().x) + 0.2); // keep clear of the holes
    Setback s(flatFace(ring, holes));
    // Lists the outline's edges only. The holes aren't offset, which is why the script cuts them
    // out unmoved after offsetting the outline.
    std::vector<uint32_t> all;
    for (uint32_t k = 0; k < ring.size(); ++k)
      all.push_back(k);
    s.take(0, all);
    // With no distances listed, the default distance d is the one that applies to the edges.
    s.run({}, false, d);
    std::unique_ptr<util::Mesh> remainderPolygon =
        s.face->mRemainder ? s.face->polygonSetToMesh(*s.face->mRemainder) : nullptr;
    std::unique_ptr<util::Mesh> remainder = s.face->remainderMesh(remainderPolygon.get());
    tolerances.push_back(massingtest::gridTolerance(massingtest::perimeter(ring)));
    areas.push_back(s.face->remainderArea());
    withHoles += holes.empty() ? 0 : 1;
    // The kernel's meshes are still in the face frame.
    json << (c ? "," : "") << "{\"kind\":\"concave\",\"d\":" << d << ",\"ring\":";
    writeRing(json, s.face->mOutline);
    json << ",\"holes\":[";
    for (size_t h = 0; h < s.face->mHoleRings.size(); ++h) {
      json << (h ? "," : "");
      writeRing(json, s.face->mHoleRings[h]);
    }
    json << "],\"cgal\":[";
    // Offsets the kernel's outline, not ring, so that CGAL's rings lie in the frame of the
    // remainder mesh.
    const std::vector<Ring2> offsets = setback_oracle::offsetRings(s.face->mOutline, d);
    for (size_t r = 0; r < offsets.size(); ++r) {
      json << (r ? "," : "");
      writeRing(json, offsets[r]);
    }
    json << "],\"mesh\":";
    writeMesh(json, remainder.get());
    json << "}";
  }
  json << "]";
  const std::vector<std::vector<double>> rows = parseRows(vrdtest::runPython(kOracle, json.str()));
  ASSERT_EQ(tolerances.size(), rows.size());
  for (size_t c = 0; c < rows.size(); ++c) {
    EXPECT_LE(rows[c][0], tolerances[c]) << "case " << c << " (CGAL)";
    EXPECT_LE(rows[c][1], tolerances[c]) << "case " << c << " (buffer)";
    EXPECT_NEAR(rows[c][2], areas[c], tolerances[c]) << "case " << c << " (remainderArea)";
    // Without this, a case in which every result is empty would pass the three comparisons above.
    EXPECT_GT(areas[c], 0.0) << "case " << c;
  }
  // Every fourth case is a star, 75 in all, and about two thirds of them draw a hole, so around 50
  // are expected. The check fails if the generator stops covering holes.
  EXPECT_GT(withHoles, 40);
}

} // namespace
