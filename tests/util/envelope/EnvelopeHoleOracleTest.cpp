//===- util/envelope/EnvelopeHoleOracleTest.cpp - Holed envelopes against oracles ===//
//
// Random footprints with square, rectangular and L-shaped holes, vertical,
// 45-degree and per-edge slopes, planar and not, along the normal and
// oblique. Every envelope must be closed, outward and tagged; with one
// angle on a planar footprint its volume is CGAL's clipped skeleton roof
// less the roof over the holes, which shapely cuts out of the skeleton
// faces.
//
//===----------------------------------------------------------------------===//
#include "util/envelope/Envelope.h"

#include "CgalRoofVolumeOracle.h"
#include "support/PythonOracle.h"
#include "util/envelope/EnvelopeFixtures.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <sstream>

namespace {

using namespace vrdtest::envelope;
using Ring = std::vector<std::pair<double, double>>;
using util::Vector3;

/// Per case: "case H slope", then "face n x y t ..." per skeleton face and
/// "hole n x y ..." per hole, then "end". Answers one line per case: the
/// integral of min(H, slope * t) over the faces within the holes.
constexpr char kHoleRoofIntegrals[] = R"(
import sys
import numpy
from shapely.geometry import Polygon

def integral(region, a, b, c):
    total = 0.0
    for g in getattr(region, 'geoms', [region]):
        if g.geom_type == 'Polygon' and not g.is_empty:
            total += g.area * (a * g.centroid.x + b * g.centroid.y + c)
        elif g.geom_type in ('MultiPolygon', 'GeometryCollection'):
            total += integral(g, a, b, c)
    return total

def half_plane(alpha, beta, gamma, limit, below, bounds):
    x0, y0, x1, y1 = bounds
    ring = [(x0 - 1, y0 - 1), (x1 + 1, y0 - 1), (x1 + 1, y1 + 1), (x0 - 1, y1 + 1)]
    side = lambda p: (alpha * p[0] + beta * p[1] + gamma - limit) * (1 if below else -1)
    out = []
    for i in range(4):
        p, q = ring[i], ring[(i + 1) % 4]
        sp, sq = side(p), side(q)
        if sp <= 0:
            out.append(p)
        if (sp < 0) != (sq < 0) and sp != sq:
            s = sp / (sp - sq)
            out.append((p[0] + s * (q[0] - p[0]), p[1] + s * (q[1] - p[1])))
    return Polygon(out) if len(out) >= 3 else None

def solve(height, slope, faces, holes):
    limit = height / slope
    total = 0.0
    for corners in faces:
        xyz = numpy.array(corners)
        design = numpy.c_[xyz[:, 0], xyz[:, 1], numpy.ones(len(xyz))]
        alpha, beta, gamma = numpy.linalg.lstsq(design, xyz[:, 2], rcond=None)[0]
        face = Polygon(xyz[:, :2]).buffer(0)
        for hole in holes:
            part = face.intersection(hole)
            if part.is_empty or part.area == 0.0:
                continue
            below = half_plane(alpha, beta, gamma, limit, True, part.bounds)
            above = half_plane(alpha, beta, gamma, limit, False, part.bounds)
            if below is not None:
                total += slope * integral(part.intersection(below), alpha, beta, gamma)
            if above is not None:
                total += height * part.intersection(above).area
    return total

faces, holes = [], []
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    if words[0] == 'case':
        height, slope = float(words[1]), float(words[2])
        faces, holes = [], []
    elif words[0] == 'face':
        values = [float(w) for w in words[2:]]
        faces.append([values[i:i + 3] for i in range(0, len(values), 3)])
    elif words[0] == 'hole':
        values = [float(w) for w in words[2:]]
        holes.append(Polygon([values[i:i + 2] for i in range(0, len(values), 2)]))
    elif words[0] == 'end':
        print(repr(solve(height, slope, faces, holes)))
)";

// Writes the shortest text that reads back as the same double, whatever the locale. to_chars adds
// no terminator, hence the end pointer; the longest such text has 24 characters and fits the
// buffer.
std::string number(double v) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  return std::string(buffer, end);
}

// One footprint with its holes, all rings counter-clockwise, as makeFootprintWithHoles reverses
// the holes itself. mAngles has one entry per outer edge; hole edges have none.
struct HoleCase {
  Ring mOuter;
  std::vector<Ring> mHoles;
  std::vector<double> mAngles;
  double mMaxHeight = 0.0;
  bool mPlanar = true;
  bool mAlongNormal = true;
  /// One angle for every edge (the roof oracle applies).
  bool mOneAngle = false;
};

// The index picks the kind of case and the random draws only its sizes, so all combinations recur
// every 72 cases, apart from the direction exception for multiples of five. Case 45, for example,
// has an L-shaped outer ring, a rectangular hole, 45-degree slopes and a planar lot, and runs
// along the normal only because 45 is a multiple of five.
std::vector<HoleCase> makeCases(size_t count) {
  std::mt19937 random(1007);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const auto size = [&](double lo, double hi) { return lo + (hi - lo) * unit(random); };
  std::vector<HoleCase> cases;
  for (size_t c = 0; c < count; ++c) {
    HoleCase k;
    // With w and h at least 10, the upper bounds w - 2 and h - 2 never fall below 8, so the ranges
    // starting at 6 are never empty. The values a and b are drawn for rectangles too, though only
    // the L shape uses them as corners.
    const double w = size(10, 20), h = size(10, 20), a = size(6, w - 2), b = size(6, h - 2);
    // The hole stays inside [1, a - 1] x [1, b - 1], which both shapes hold.
    if (c % 2 == 0)
      k.mOuter = rectangle(w, h);
    else
      k.mOuter = {{0, 0}, {w, 0}, {w, b}, {a, b}, {a, h}, {0, h}};
    // With a = 6 the width hw is at most 3, and then x0 lies between 1 and 2, so the hole ends at
    // 5 = a - 1 at the latest.
    const double hw = size(1.5, a - 3), hh = size(1.5, b - 3);
    const double x0 = size(1, a - 1 - hw), y0 = size(1, b - 1 - hh);
    switch ((c / 2) % 3) {
    case 0: {
      // The smaller extent keeps the square within the space reserved for hw by hh.
      const double s = std::min(hw, hh);
      k.mHoles.push_back(box2d(x0, y0, x0 + s, y0 + s));
      break;
    }
    case 1: k.mHoles.push_back(box2d(x0, y0, x0 + hw, y0 + hh)); break;
    default: {
      // The inner corner sits at 30 to 70 percent of both extents, so neither arm of the L becomes
      // a sliver.
      const double cx = x0 + hw * size(0.3, 0.7), cy = y0 + hh * size(0.3, 0.7);
      k.mHoles.push_back({{x0, y0}, {x0 + hw, y0}, {x0 + hw, cy}, {cx, cy}, {cx, y0 + hh}, {x0, y0 + hh}});
    }
    }
    const size_t n = k.mOuter.size();
    switch ((c / 6) % 3) {
    case 0: k.mAngles.assign(n, 90.0); break;
    case 1: k.mAngles.assign(n, 45.0); break;
    default:
      // Edges 0 and 3 are vertical, in a four-cornered as in a six-cornered ring; the others each
      // get their own angle.
      for (size_t e = 0; e < n; ++e)
        k.mAngles.push_back(e % 3 == 0 ? 90.0 : size(30, 80));
    }
    // Must agree with the switch above: only its default branch mixes angles.
    k.mOneAngle = (c / 6) % 3 != 2;
    k.mMaxHeight = size(2, 12);
    k.mPlanar = (c / 18) % 2 == 0;
    // Multiples of five stay along the normal even in the oblique half of the cycle.
    k.mAlongNormal = (c / 36) % 2 == 0 || c % 5 == 0;
    cases.push_back(std::move(k));
  }
  return cases;
}

/// The lot of a case: planar in y = 0, or tilted with bumps at the outer
/// corners (the hole on the tilted plane).
util::Mesh makeLot(const HoleCase& k, size_t c) {
  util::Mesh lot = makeFootprintWithHoles(k.mOuter, k.mHoles);
  if (!k.mPlanar) {
    // Seeding by case index makes each lot's bumps independent of the other cases.
    std::mt19937 random(static_cast<uint32_t>(c));
    std::uniform_real_distribution<double> bump(0.0, 0.3);
    for (size_t v = 0; v < lot.mVertexCoords.size(); ++v) {
      Vector3<double>& p = lot.mVertexCoords[v];
      // Outer corners come first in the mesh, so the index test tells them from hole corners. An
      // outer corner at x = 10, z = -20 is lifted to 0.4 + 0.6 = 1.0 plus its bump.
      p.y = 0.04 * p.x - 0.03 * p.z + (v < k.mOuter.size() ? bump(random) : 0.0);
    }
    // The heights have changed, so the normals computed for the flat lot no longer hold.
    lot.updateFaceNormals();
  }
  return lot;
}

// Every case gets the structural checks; those with a planar lot, one angle and the normal
// direction are also queued for the volume check, which runs after the loop with one Python call.
TEST(EnvelopeHoleOracle, HoledEnvelopesAreClosedTaggedAndMatchTheRoofOracle) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  const std::vector<HoleCase> cases = makeCases(200);
  std::ostringstream input;
  std::vector<size_t> compared;
  std::vector<double> volumes, roofs;
  size_t walled = 0;
  for (size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    const HoleCase& k = cases[c];
    const util::Mesh lot = makeLot(k, c);
    Vector3<double> direction = k.mAlongNormal ? Vector3<double>(0, 1, 0) : Vector3<double>(0.25, 1, 0.15);
    direction.normalize();
    // Zero bases put all edges into a single height group, so every slope starts at the footprint,
    // as in the oracle's min(H, slope * t).
    const std::vector<double> bases(k.mOuter.size(), 0.0);
    const EnvelopeRun run = runEnvelope(lot, k.mMaxHeight, bases, k.mAngles, direction);
    ASSERT_TRUE(run.mResult);
    const util::Mesh& result = *run.mResult;
    EXPECT_TRUE(run.mWarnings.empty()) << std::string(run.mWarnings.begin(), run.mWarnings.end());
    EXPECT_EQ(result.mName, "EnvelopeWithInnerFaces");
    EXPECT_TRUE(isClosedAndConsistent(result));
    EXPECT_GT(signedVolume(result), 0.0);
    bool ok = false;
    const std::map<int, int> tags = countAutoTags(result, ok);
    EXPECT_TRUE(ok);
    const auto inner = tags.find(23);
    // Each hole edge needs at least one inner wall, four for a box and six for an L. More are
    // accepted, since a wall may be split.
    EXPECT_TRUE(inner != tags.end() && inner->second >= static_cast<int>(k.mHoles[0].size()));
    walled += inner != tags.end();
    // Skips only the volume comparison; the checks above have already run.
    if (!(k.mPlanar && k.mAlongNormal && k.mOneAngle))
      continue;
    // At 90 degrees the tangent of the rounded angle is huge but finite, so the script's limit H /
    // slope is almost zero and the roof is flat at H nearly everywhere.
    const double slope = std::tan(k.mAngles[0] * 0.017453292519943295);
    input << "case " << number(k.mMaxHeight) << ' ' << number(slope) << '\n';
    for (const auto& face : envelope_oracle::skeletonFaces(k.mOuter)) {
      input << "face " << face.size();
      for (const auto& p : face)
        input << ' ' << number(p[0]) << ' ' << number(p[1]) << ' ' << number(p[2]);
      input << '\n';
    }
    // Holes are written in the ring's own plane coordinates, the same as the skeleton faces,
    // without the sign change of the mesh's z.
    for (const Ring& hole : k.mHoles) {
      input << "hole " << hole.size();
      for (const auto& [x, y] : hole)
        input << ' ' << number(x) << ' ' << number(y);
      input << '\n';
    }
    input << "end\n";
    // The three vectors grow together, one entry per "end" line, so entry i matches the script's
    // answer line i.
    compared.push_back(c);
    volumes.push_back(signedVolume(result));
    roofs.push_back(envelope_oracle::clippedRoofVolume(k.mOuter, k.mAngles[0], k.mMaxHeight));
  }
  EXPECT_EQ(walled, cases.size());
  // Keeps the comparison from passing on few or no cases; the selection above picks 43 of the 200.
  ASSERT_GT(compared.size(), 30u);
  std::istringstream answers(vrdtest::runPython(kHoleRoofIntegrals, input.str()));
  // The script prints decimal points, so the stream must not follow a global locale with another
  // separator.
  answers.imbue(std::locale::classic());
  for (size_t i = 0; i < compared.size(); ++i) {
    SCOPED_TRACE(compared[i]);
    double overHoles = 0.0;
    // Stops at a missing or unreadable answer instead of comparing with a stale value.
    ASSERT_TRUE(answers >> overHoles);
    // The roof volume ignores the holes, so the part above them is taken off. For a vertical 10 by
    // 12 lot of height 5 with a 2 by 2 hole that is 600 - 20 = 580, with a tolerance of 0.58.
    const double expected = roofs[i] - overHoles;
    EXPECT_NEAR(volumes[i], expected, 1e-3 * expected);
  }
}

} // namespace
