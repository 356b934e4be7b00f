//===- util/cutting/HoledFaceCutOracleTest.cpp ----------------------------===//
//
// Planar faces with 1-3 holes on random planes, cut through a hole with the
// other side kept, against shapely: each side's area equals the polygon's
// intersection with its half-plane, every listed hole lies inside its outer
// face, and no face of a side overlaps another.
//
//===----------------------------------------------------------------------===//
#include "util/cutting/DistanceCut.h"

#include "CutMeshChecks.h"
#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::Vector3;

// Cuts 200 random polygons with holes, laid on random planes in space, and has one shapely run
// work out what each side should measure. A case travels as one text line: outer ring, hole count,
// hole rings, the cut line's a, b and c, then the kept and the other side as groups of faces. The
// script pops the numbers strictly in that order, so appendRing, appendSide and the test body have
// to write them the same way. It answers six numbers a case: the two expected areas, then for each
// side the area of the union of its faces and a flag for its holes.
const char* const kShapelyHoledCuts = R"PY(
import sys
from shapely.geometry import Polygon, box
from shapely.ops import unary_union

def ring(values):
    n = int(values.pop(0))
    pts = [(values.pop(0), values.pop(0)) for _ in range(n)]
    return pts

def half_plane(a, b, c, sign):
    # a·x + b·y + c >= 0 (sign 1) or <= 0 (sign -1), clipped to a big box.
    big = 1e3
    far = [(-big, -big), (big, -big), (big, big), (-big, big)]
    pts = []
    n = len(far)
    for i in range(n):
        p, q = far[i], far[(i + 1) % n]
        dp = sign * (a * p[0] + b * p[1] + c)
        dq = sign * (a * q[0] + b * q[1] + c)
        if dp >= 0:
            pts.append(p)
        if (dp >= 0) != (dq >= 0):
            t = dp / (dp - dq)
            pts.append((p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])))
    return Polygon(pts)

def side_checks(values):
    groups = int(values.pop(0))
    polys, holes_inside = [], 1
    for _ in range(groups):
        outer = ring(values)
        nh = int(values.pop(0))
        hs = [ring(values) for _ in range(nh)]
        shell = Polygon(outer)
        for h in hs:
            if not Polygon(h).within(shell.buffer(1e-7)):
                holes_inside = 0
        polys.append(Polygon(outer, hs))
    union = unary_union(polys).area if polys else 0.0
    return union, holes_inside

out = []
for line in sys.stdin:
    values = [float(x) for x in line.split()]
    if not values:
        continue
    outer = ring(values)
    holes = [ring(values) for _ in range(int(values.pop(0)))]
    a, b, c = values.pop(0), values.pop(0), values.pop(0)
    poly = Polygon(outer, holes)
    assert poly.is_valid
    kept = poly.intersection(half_plane(a, b, c, 1)).area
    other = poly.intersection(half_plane(a, b, c, -1)).area
    ku, kh = side_checks(values)
    ou, oh = side_checks(values)
    out.append("%r %r %r %d %r %d" % (kept, other, ku, kh, ou, oh))
print("\n".join(out))
)PY";

using Ring = std::vector<std::pair<double, double>>;

// The rings and the cut line a·x + b·y + c = 0 live in the flat coordinates of the polygon's own
// plane. Only rotation and shift lead into space, through place, and back through unplace.
struct Case {
  Ring outer;
  std::vector<Ring> holes;
  double a = 0, b = 0, c = 0;
  double rotation[3][3] = {};
  Vector3<double> shift;
};

// The corner count goes first, because the script's ring() pops it to know how many coordinate
// pairs belong to the ring.
void appendRing(std::string& out, const Ring& ring) {
  out += std::to_string(ring.size()) + " ";
  for (const auto& p : ring)
    vrdtest::appendOracleNumbers(out, std::vector<double>{p.first, p.second});
}

// All random choices come from the one generator in a fixed order, so an added or moved draw
// changes this case and the ones after it.
Case makeCase(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Case c;
  // Gives 8 to 15 corners.
  const int n = 8 + static_cast<int>(unit(rng) * 8);
  for (int i = 0; i < n; ++i) {
    const double angle = 2 * M_PI * i / n;
    // Equal angle steps with radii from 9 to 11 keep the ring counterclockwise and free of
    // self-crossings, though usually not convex.
    const double r = 9.0 + 2.0 * unit(rng);
    c.outer.emplace_back(r * std::cos(angle), r * std::sin(angle));
  }
  const int holeCount = 1 + static_cast<int>(unit(rng) * 3);
  std::vector<std::pair<double, double>> centres;
  // Draws centres until enough are more than 4.5 apart. A hole reaches at most 1.8 from its
  // centre, so two holes stay at least 0.9 apart.
  while (static_cast<int>(centres.size()) < holeCount) {
    const std::pair<double, double> p(-5 + 10 * unit(rng), -5 + 10 * unit(rng));
    bool apart = true;
    for (const auto& q : centres)
      apart = apart && std::hypot(p.first - q.first, p.second - q.second) > 4.5;
    if (apart)
      centres.push_back(p);
  }
  for (const auto& centre : centres) {
    // A rotated square or triangle, clockwise (opposite to the outer ring).
    const int corners = unit(rng) < 0.5 ? 3 : 4;
    const double r = 0.8 + unit(rng), turn = unit(rng) * 2 * M_PI;
    Ring hole;
    for (int k = 0; k < corners; ++k) {
      const double angle = turn - 2 * M_PI * k / corners;
      hole.emplace_back(centre.first + r * std::cos(angle), centre.second + r * std::sin(angle));
    }
    c.holes.push_back(hole);
  }
  // A line through the centre of a hole, no corner closer than 0.01.
  const auto& centre = centres[static_cast<size_t>(unit(rng) * centres.size()) % centres.size()];
  // Draws a new angle and offset until the line is clear of the corners; the hole it aims at stays
  // the same.
  for (;;) {
    const double angle = unit(rng) * 2 * M_PI;
    // (a, b) has length one, so a·x + b·y + c is the signed distance from the line, in the units
    // of the mesh.
    c.a = std::cos(angle);
    c.b = std::sin(angle);
    // The line misses the centre by at most 0.25. The smallest hole, a triangle of radius 0.8, has
    // an inscribed circle of radius 0.4, so the line still runs through its inside.
    c.c = -(c.a * centre.first + c.b * centre.second) + (unit(rng) - 0.5) * 0.5;
    bool clear = true;
    // The corners of the holes count as well as those of the outer ring. The 0.01 is well above
    // the 0.0008 passed to the cut, and the areas are later compared far more finely than a
    // shifted corner would allow.
    const auto check = [&](const Ring& ring) {
      for (const auto& p : ring)
        clear = clear && std::fabs(c.a * p.first + c.b * p.second + c.c) > 0.01;
    };
    check(c.outer);
    for (const Ring& h : c.holes)
      check(h);
    if (clear)
      break;
  }
  std::normal_distribution<double> g(0.0, 1.0);
  // Four normal draws scaled to length one make a quaternion that favours no direction, so the
  // planes are spread evenly.
  double q[4] = {g(rng), g(rng), g(rng), g(rng)};
  const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  const double w = q[0] / len, x = q[1] / len, y = q[2] / len, z = q[3] / len;
  const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                          {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                          {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      c.rotation[i][j] = r[i][j];
  c.shift = Vector3<double>(20 * unit(rng) - 10, 20 * unit(rng) - 10, 20 * unit(rng) - 10);
  return c;
}

// Turns (u, v, 0) and then shifts it; the third column of the rotation is the plane's normal and
// plays no part.
Vector3<double> place(const Case& c, double u, double v) {
  return Vector3<double>(c.rotation[0][0] * u + c.rotation[0][1] * v, c.rotation[1][0] * u + c.rotation[1][1] * v,
                         c.rotation[2][0] * u + c.rotation[2][1] * v) +
         c.shift;
}

// Takes off the shift first, then multiplies by the transposed rotation, which is its inverse. The
// component along the normal is dropped.
std::pair<double, double> unplace(const Case& c, const Vector3<double>& p) {
  const Vector3<double> d = p - c.shift;
  return {c.rotation[0][0] * d.x + c.rotation[1][0] * d.y + c.rotation[2][0] * d.z,
          c.rotation[0][1] * d.x + c.rotation[1][1] * d.y + c.rotation[2][1] * d.z};
}

// Face 0 is the outer ring and the holes follow as faces of their own, with no vertex shared
// between rings. Two holes give the hole list {0, 1, 2, kNoIndex}.
Mesh caseMesh(const Case& c) {
  std::vector<Vector3<double>> coords;
  std::vector<IndexList> faces;
  IndexList holes{0};
  const auto addRing = [&](const Ring& ring) {
    IndexList corners;
    for (const auto& p : ring) {
      corners.push_back(static_cast<uint32_t>(coords.size()));
      coords.push_back(place(c, p.first, p.second));
    }
    faces.push_back(corners);
  };
  addRing(c.outer);
  for (const Ring& h : c.holes) {
    // Read before addRing appends the face, so the size is the index the hole is about to get.
    holes.push_back(static_cast<uint32_t>(faces.size()));
    addRing(h);
  }
  holes.push_back(kNoIndex);
  return vrdtest::meshOf(coords, faces, holes);
}

/// The side as groups for the oracle: every face not listed as a hole with
/// the holes its group lists. Also checks that no face is a hole twice.
void appendSide(std::string& out, const Case& c, const Mesh& side) {
  std::vector<std::pair<uint32_t, IndexList>> groups;
  std::set<uint32_t> holeFaces;
  std::map<uint32_t, IndexList> holesOf;
  // A group is an outer face, its holes and a closing kNoIndex. {0, 1, 2, kNoIndex, 5, 6,
  // kNoIndex} gives face 0 the holes 1 and 2, and face 5 the hole 6.
  for (size_t i = 0; i < side.mHoles.size();) {
    const uint32_t outer = side.mHoles[i++];
    while (i < side.mHoles.size() && side.mHoles[i] != kNoIndex) {
      EXPECT_TRUE(holeFaces.insert(side.mHoles[i]).second) << "face " << side.mHoles[i] << " is a hole twice";
      holesOf[outer].push_back(side.mHoles[i++]);
    }
    ++i;
  }
  const auto ringOf = [&](uint32_t f) {
    Ring ring;
    for (const uint32_t v : side.mFaces[f].mVertexIndices)
      ring.push_back(unplace(c, side.mVertexCoords[v]));
    return ring;
  };
  size_t count = 0;
  std::string body;
  for (uint32_t f = 0; f < side.mFaces.size(); ++f) {
    if (holeFaces.count(f))
      continue;
    ++count;
    appendRing(body, ringOf(f));
    // A face without a group gets an empty list here, so a hole count of 0 is written for it.
    const IndexList& holes = holesOf[f];
    body += std::to_string(holes.size()) + " ";
    for (const uint32_t h : holes)
      appendRing(body, ringOf(h));
  }
  // The number of groups is known only after the loop but has to come first for the script, hence
  // the separate body.
  out += std::to_string(count) + " " + body;
}

// Test holed faces cut through their holes against shapely.
TEST(HoledFaceCutOracleTest, SidesMatchTheHalfPlaneIntersections) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937_64 rng(111);
  std::vector<Case> cases;
  std::vector<double> netKept, netOther;
  std::string input;
  for (int i = 0; i < 200; ++i) {
    cases.push_back(makeCase(rng));
    const Case& c = cases.back();
    Mesh mesh = caseMesh(c);
    std::vector<double> distances;
    for (const Vector3<double>& p : mesh.mVertexCoords) {
      const auto uv = unplace(c, p);
      // Measured from the placed vertices, one distance for each in vertex order, so the cut sees
      // the same rounding as its coordinates.
      distances.push_back(c.a * uv.first + c.b * uv.second + c.c);
    }
    std::unique_ptr<Mesh> other;
    uint64_t keptGroups = 0;
    mesh.cutByDistances(distances, false, other, true, nullptr, util::kCutByVertices, 0.0008, true, nullptr,
                        &keptGroups);
    EXPECT_EQ(keptGroups, 0u) << "case " << i;
    // The hole the line passes through is opened on both sides: it is
    // listed on neither.
    const auto listed = [](const Mesh& side) {
      size_t holes = 0;
      // Counts entries that neither open the list nor follow a kNoIndex, which leaves out the
      // outer faces.
      for (size_t k = 0; k < side.mHoles.size(); ++k)
        holes += side.mHoles[k] != kNoIndex && k > 0 && side.mHoles[k - 1] != kNoIndex;
      return holes;
    };
    // An upper bound, since the line may open further holes too. A case has at least one hole, so
    // the subtraction can't wrap.
    EXPECT_LE(listed(mesh) + listed(*other), c.holes.size() - 1) << "case " << i;
    for (const Mesh* side : {&mesh, other.get()})
      for (const util::MeshFace& face : side->mFaces)
        EXPECT_GE(face.getCornerCount(), 3u) << "case " << i;
    netKept.push_back(cuttest::netArea(mesh));
    netOther.push_back(cuttest::netArea(*other));
    appendRing(input, c.outer);
    input += std::to_string(c.holes.size()) + " ";
    for (const Ring& h : c.holes)
      appendRing(input, h);
    vrdtest::appendOracleNumbers(input, std::vector<double>{c.a, c.b, c.c});
    appendSide(input, c, mesh);
    appendSide(input, c, *other);
    input += "\n";
  }
  const std::vector<double> answers = vrdtest::parseOracleNumbers(vrdtest::runPython(kShapelyHoledCuts, input));
  // Stops here on a wrong count, as the loop below indexes six answers for each case.
  ASSERT_EQ(answers.size(), 6 * cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    const double* a = &answers[6 * i];
    const double total = a[0] + a[1];
    // The tolerance scales with the whole polygon, so a thin side isn't held to a fraction of its
    // own small area.
    EXPECT_NEAR(netKept[i], a[0], 1e-9 * total) << "case " << i << ": kept area";
    EXPECT_NEAR(netOther[i], a[1], 1e-9 * total) << "case " << i << ": other area";
    // A union counts shared ground once: two faces of area 10 that overlap by 1 sum to 20 but
    // unite to 19.
    EXPECT_NEAR(a[2], netKept[i], 1e-9 * total) << "case " << i << ": kept faces overlap";
    EXPECT_NEAR(a[4], netOther[i], 1e-9 * total) << "case " << i << ": other faces overlap";
    EXPECT_EQ(a[3], 1.0) << "case " << i << ": a kept hole outside its outer face";
    EXPECT_EQ(a[5], 1.0) << "case " << i << ": an other hole outside its outer face";
  }
}

} // namespace
