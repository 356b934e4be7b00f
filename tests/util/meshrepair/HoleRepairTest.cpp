//===- tests/util/meshrepair/HoleRepairTest.cpp - Hole lists that fit -----===//
#include "util/meshrepair/HoleRepair.h"

#include "util/meshrepair/FaceProjection.h"

#include "util/FaceMeasures.h"
#include "util/Mesh.h"

#include "support/MeshChecks.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <random>
#include <set>
#include <sstream>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
constexpr uint32_t E = kNoIndex;

struct Counts {
  uint64_t illegal = 0, removed = 0, inverted = 0;
  bool operator==(const Counts& o) const {
    return illegal == o.illegal && removed == o.removed && inverted == o.inverted;
  }
};

std::ostream& operator<<(std::ostream& os, const Counts& c) {
  return os << "(" << c.illegal << ", " << c.removed << ", " << c.inverted << ")";
}

// Runs fixHoles with normalising on, forcing a path when asked (1 all
// pairs, 2 octree), and answers the counters; \p trace receives the paths.
Counts fix(Mesh& mesh, int force = 0, util::HoleRepairTrace* trace = nullptr, bool normalise = true) {
  util::HoleRepairTrace local;
  util::HoleRepairTrace& t = trace != nullptr ? *trace : local;
  t.mForce = force;
  util::setHoleRepairTrace(&t);
  Counts c;
  mesh.fixHoles(c.illegal, c.removed, c.inverted, false, normalise);
  util::setHoleRepairTrace(nullptr);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
  return c;
}

// Appends an axis-aligned square (in the plane z = 0 unless \p vertical,
// then in x = 0 with (y, z) coordinates) and answers its face index; the
// normal follows the corner order.
uint32_t addSquare(Mesh& mesh, double x0, double y0, double x1, double y1, bool clockwise = false,
                   bool vertical = false) {
  const uint32_t first = uint32_t(mesh.mVertexCoords.size());
  const double xs[] = {x0, x1, x1, x0}, ys[] = {y0, y0, y1, y1};
  for (int i = 0; i < 4; ++i)
    mesh.mVertexCoords.push_back(vertical ? V(0, xs[i], ys[i]) : V(xs[i], ys[i], 0));
  MeshFace face(clockwise ? IndexList{first, first + 3, first + 2, first + 1}
                          : IndexList{first, first + 1, first + 2, first + 3});
  util::computeFaceNormal(mesh.mVertexCoords, &face, face.mNormal);
  mesh.mFaces.push_back(face);
  return uint32_t(mesh.mFaces.size() - 1);
}

// Test the worked cases of the repair, one mesh per row.
TEST(HoleRepair, WorkedCases) {
  struct Row {
    const char* what;
    std::function<void(Mesh&)> build;
    Counts counts;
    size_t faces;
    IndexList holes;
  };
  const Row rows[] = {
      {"empty hole list", [](Mesh& m) { addSquare(m, 0, 0, 4, 4); }, {0, 0, 0}, 1, {}},
      {"out-of-range hole among 5 faces",
       [](Mesh& m) {
         addSquare(m, 0, 0, 10, 10);
         addSquare(m, 1, 1, 2, 2, true);
         for (int i = 0; i < 3; ++i)
           addSquare(m, 20 + 2 * i, 0, 21 + 2 * i, 1);
         m.mHoles = {0, 1, 9, E};
       },
       {1, 0, 0},
       5,
       {0, 1, E}},
      {"hole facing like its outer face is inverted",
       [](Mesh& m) {
         addSquare(m, 0, 0, 4, 4);
         addSquare(m, 1, 1, 2, 2);
         m.mHoles = {0, 1, E};
       },
       {0, 0, 1},
       2,
       {0, 1, E}},
      {"corner outside: removed and compacted",
       [](Mesh& m) {
         addSquare(m, 0, 0, 4, 4);
         addSquare(m, 1, 1, 5, 2, true);
         m.mHoles = {0, 1, E};
       },
       {0, 1, 0},
       1,
       {}},
      {"corner 5e-4 from the outer corner: touching",
       [](Mesh& m) {
         addSquare(m, 0, 0, 4, 4);
         addSquare(m, 5e-4, 1, 2, 2, true);
         m.mVertexCoords[4] = V(3e-4, 4e-4, 0); // inside, 5e-4 from (0, 0)
         m.mHoles = {0, 1, E};
       },
       {0, 1, 0},
       1,
       {}},
      {"two overlapping holes: the later goes",
       [](Mesh& m) {
         addSquare(m, 0, 0, 10, 10);
         addSquare(m, 1, 1, 4, 4, true);
         addSquare(m, 3, 3, 6, 6, true);
         m.mHoles = {0, 1, 2, E};
       },
       {0, 1, 0},
       2,
       {0, 1, E}},
      {"vertical face seen along x",
       [](Mesh& m) {
         addSquare(m, 0, 0, 4, 4, false, true);
         addSquare(m, 1, 1, 2, 2, false, true);
         m.mHoles = {0, 1, E};
       },
       {0, 0, 1},
       2,
       {0, 1, E}},
      {"outer face without corners loses its holes",
       [](Mesh& m) {
         m.mFaces.push_back(MeshFace());
         addSquare(m, 1, 1, 2, 2, true);
         addSquare(m, 3, 1, 4, 2, true);
         m.mHoles = {0, 1, 2, E};
       },
       {0, 2, 0},
       0,
       {}},
  };
  for (const Row& row : rows) {
    Mesh mesh("m");
    row.build(mesh);
    const Counts counts = fix(mesh);
    EXPECT_EQ(counts, row.counts) << row.what;
    EXPECT_EQ(mesh.mFaces.size(), row.faces) << row.what;
    EXPECT_EQ(mesh.mHoles, row.holes) << row.what;
    // A second repair changes nothing.
    const std::string before = vrdtest::renderCorners(mesh);
    EXPECT_EQ(fix(mesh), Counts()) << row.what;
    EXPECT_EQ(vrdtest::renderCorners(mesh), before) << row.what;
  }
}

// A regular polygon of n corners around (cx, cy) at z = 0, radius r, its
// normal from the corner order.
uint32_t addRegular(Mesh& mesh, uint32_t n, double cx, double cy, double r, bool clockwise) {
  MeshFace face;
  for (uint32_t i = 0; i < n; ++i) {
    const double a = (clockwise ? -1.0 : 1.0) * 2.0 * M_PI * i / n;
    face.mVertexIndices.push_back(uint32_t(mesh.mVertexCoords.size()));
    mesh.mVertexCoords.push_back(V(cx + r * std::cos(a), cy + r * std::sin(a), 0));
  }
  util::computeFaceNormal(mesh.mVertexCoords, &face, face.mNormal);
  mesh.mFaces.push_back(face);
  return uint32_t(mesh.mFaces.size() - 1);
}

// Test the path choice: an outer face of 101 corners with one hole in a
// mesh of more than 100 vertices takes the octree path and ends like the
// all-pairs path; more than 20 holes do too; an outer face without corners,
// or a hole on another axis, keeps the all-pairs path.
TEST(HoleRepair, PathChoice) {
  struct Row {
    const char* what;
    std::function<void(Mesh&)> build;
    uint64_t octreeGroups;
  };
  const Row rows[] = {
      {"101 corners, 1 hole",
       [](Mesh& m) {
         addRegular(m, 101, 0, 0, 10, false);
         addRegular(m, 4, 1, 1, 1, false);
         m.mHoles = {0, 1, E};
       },
       1},
      {"100 corners, 1 hole", // 104 vertices: large, but neither many holes nor corners
       [](Mesh& m) {
         addRegular(m, 100, 0, 0, 10, false);
         addRegular(m, 4, 1, 1, 1, false);
         m.mHoles = {0, 1, E};
       },
       0},
      {"21 holes",
       [](Mesh& m) {
         addRegular(m, 8, 0, 0, 20, false);
         m.mHoles = {0};
         for (int i = 0; i < 21; ++i) {
           m.mHoles.push_back(addRegular(m, 3, -10 + i, (i % 3) * 3.0, 0.4, i % 2 == 0));
         }
         m.mHoles.push_back(E);
       },
       1},
      {"21 holes, one of them vertical",
       [](Mesh& m) {
         addRegular(m, 8, 0, 0, 20, false);
         m.mHoles = {0};
         for (int i = 0; i < 21; ++i)
           m.mHoles.push_back(addRegular(m, 3, -10 + i, 0, 0.4, false));
         m.mFaces.back().mNormal = V(1, 0, 0);
         m.mHoles.push_back(E);
       },
       0},
      {"outer face without corners, 21 holes",
       [](Mesh& m) {
         m.mFaces.push_back(MeshFace());
         m.mHoles = {0};
         for (int i = 0; i < 21; ++i)
           m.mHoles.push_back(addRegular(m, 3, -10 + i, 0, 0.4, false));
         m.mHoles.push_back(E);
       },
       0},
  };
  for (const Row& row : rows) {
    Mesh chosen("m");
    row.build(chosen);
    Mesh simple(chosen);
    util::HoleRepairTrace trace;
    const Counts counts = fix(chosen, 0, &trace);
    EXPECT_EQ(trace.mOctreeGroups, row.octreeGroups) << row.what;
    EXPECT_EQ(trace.mOctreeGroups + trace.mSimpleGroups, 1u) << row.what;
    EXPECT_EQ(fix(simple, 1), counts) << row.what;
    EXPECT_EQ(vrdtest::renderCorners(chosen), vrdtest::renderCorners(simple)) << row.what;
  }
}

// Test the clean-up helper: holes outside, crossing or containing a corner
// of their outer face are emptied, nothing is counted or compacted; an outer
// face without corners loses every hole.
TEST(HoleRepair, RemoveHolesOutsideBoundary) {
  Mesh mesh("m");
  addSquare(mesh, 0, 0, 10, 10);         // 0
  addSquare(mesh, 1, 1, 2, 2, true);     // 1 inside: kept
  addSquare(mesh, 9, 9, 12, 12, true);   // 2 crossing: emptied
  addSquare(mesh, 20, 20, 21, 21, true); // 3 outside: emptied
  addSquare(mesh, -1, -1, 11, 11, true); // 4 around the outer face: emptied
  mesh.mFaces.push_back(MeshFace());     // 5 outer without corners
  addSquare(mesh, 3, 3, 4, 4, true);     // 6 its hole: emptied
  mesh.mFaces.push_back(MeshFace());     // 7 a hole without corners: left
  mesh.mHoles = {0, 1, 2, 3, 4, 7, E, 5, 6, E};
  const IndexList holesBefore = mesh.mHoles;
  util::removeHolesOutsideBoundary(mesh.mFaces, mesh.mVertexCoords, mesh.mHoles);
  std::vector<bool> empty;
  for (const MeshFace& f : mesh.mFaces)
    empty.push_back(f.mVertexIndices.empty());
  EXPECT_EQ(empty, (std::vector<bool>{false, false, true, true, true, true, true, true}));
  EXPECT_EQ(mesh.mHoles, holesBefore);
  EXPECT_EQ(mesh.mFaces.size(), 8u);
}

// Test the padded projected box: padding once per call, also without
// corners.
TEST(HoleRepair, AddPointsProjected) {
  const std::vector<V> coords{{1, 2, 3}, {4, -5, 6}};
  util::BoundingBox box{1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  util::BBox::addPointsProjected(box, coords, MeshFace(IndexList{0, 1}), 1);
  EXPECT_EQ(box, (util::BoundingBox{1 - 8e-4, -8e-4, 3 - 8e-4, 4 + 8e-4, 8e-4, 6 + 8e-4}));
  util::BBox::addPointsProjected(box, coords, MeshFace(), 1);
  EXPECT_EQ(box[1], -8e-4 - 8e-4);
}

std::string number(double x) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof(buffer), x).ptr);
}

// One random case: a star-shaped outer polygon of 8-150 corners and 0-60
// small holes (inside, outside, crossing, overlapping, touching the outline
// at 5e-4, either orientation), rotated onto a random plane. Every face
// carries its own tag set, so survivors can be told apart after compaction.
Mesh randomCase(std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Mesh mesh("random");
  const uint32_t n = 8 + rng() % 143;
  std::vector<double> radius(n);
  for (double& r : radius)
    r = 6.0 + 3.0 * unit(rng);
  auto outerPoint = [&](double angle) {
    const double t = angle / (2 * M_PI) * n;
    const uint32_t i = uint32_t(t) % n;
    const double f = t - std::floor(t);
    const double r = radius[i] * (1 - f) + radius[(i + 1) % n] * f;
    return std::make_pair(r * std::cos(angle), r * std::sin(angle));
  };
  std::vector<std::vector<std::pair<double, double>>> rings(1);
  for (uint32_t i = 0; i < n; ++i)
    rings[0].push_back(outerPoint(2 * M_PI * i / n));
  const uint32_t holes = rng() % 61;
  for (uint32_t h = 0; h < holes; ++h) {
    std::vector<std::pair<double, double>> ring;
    const int kind = int(rng() % 6);
    const double angle = 2 * M_PI * unit(rng);
    const auto edge = outerPoint(angle);
    const double edgeR = std::hypot(edge.first, edge.second);
    double dist = kind == 0   ? edgeR * (1.1 + unit(rng)) // outside
                  : kind == 1 ? edgeR                     // crossing
                              : edgeR * unit(rng) * 0.9;  // inside
    const double size = 0.2 + 0.8 * unit(rng);
    const uint32_t corners = 3 + rng() % 6;
    for (uint32_t k = 0; k < corners; ++k) {
      const double a = 2 * M_PI * (k + 0.3 * unit(rng)) / corners;
      ring.emplace_back(dist * std::cos(angle) + size * std::cos(a), dist * std::sin(angle) + size * std::sin(a));
    }
    if (kind == 5) { // a corner 5e-4 inside the outline, the rest well inside
      const double t = 0.3 + 0.4 * unit(rng);
      const uint32_t i = rng() % n;
      const auto a = rings[0][i], b = rings[0][(i + 1) % n];
      double px = a.first + t * (b.first - a.first), py = a.second + t * (b.second - a.second);
      double nx = -(b.second - a.second), ny = b.first - a.first; // inward for a counter-clockwise outline
      const double len = std::hypot(nx, ny);
      px += nx / len * 5e-4;
      py += ny / len * 5e-4;
      ring = {{px, py},
              {px + 0.6 * nx / len - 0.3 * ny / len, py + 0.6 * ny / len + 0.3 * nx / len},
              {px + 0.6 * nx / len + 0.3 * ny / len, py + 0.6 * ny / len - 0.3 * nx / len}};
    }
    if (rng() % 2)
      std::reverse(ring.begin(), ring.end());
    rings.push_back(ring);
  }
  // A random rotation and offset.
  util::Matrix<double> rotation;
  util::rotationMatrixXYZ(rotation, 360 * unit(rng), 360 * unit(rng), 360 * unit(rng));
  const V offset(100 * unit(rng), -50 * unit(rng), 20 * unit(rng));
  for (size_t r = 0; r < rings.size(); ++r) {
    MeshFace face;
    for (const auto& p : rings[r]) {
      V q;
      rotation.transformPoint(q, V(p.first, p.second, 0));
      face.mVertexIndices.push_back(uint32_t(mesh.mVertexCoords.size()));
      mesh.mVertexCoords.push_back(q + offset);
    }
    util::computeFaceNormal(mesh.mVertexCoords, &face, face.mNormal);
    face.mTagSet = mesh.mTagSets.findOrAdd(util::TagSet{util::Tag{0, uint32_t(r)}});
    mesh.mFaces.push_back(face);
  }
  mesh.mHoles.push_back(0);
  for (uint32_t h = 1; h < rings.size(); ++h)
    mesh.mHoles.push_back(h);
  mesh.mHoles.push_back(E);
  if (rings.size() == 1)
    mesh.mHoles.clear();
  return mesh;
}

// The ids (tag element 1) of the faces left.
std::set<uint32_t> survivors(const Mesh& mesh) {
  std::set<uint32_t> left;
  for (const MeshFace& f : mesh.mFaces)
    left.insert(mesh.mTagSets[f.mTagSet][0][1]);
  return left;
}

// Test the repair against a python model of the all-pairs rules written with
// shapely, on random outer faces with many holes; the octree path forced on
// gives the same faces and counters as the all-pairs path forced on, and
// every kept hole faces against its outer face.
TEST(HoleRepair, AgreesWithShapelyModel) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  std::mt19937 rng(1217044);
  std::vector<Mesh> cases;
  std::string input;
  for (int c = 0; c < 80; ++c) {
    cases.push_back(randomCase(rng));
    const Mesh& m = cases.back();
    const int axis = util::dominantAxis(m.mFaces[0].mNormal);
    input += "case " + std::to_string(m.mFaces.size()) + "\n";
    for (const MeshFace& f : m.mFaces) {
      // Projected ring, then the 3D points, then the normal's sign against
      // the outer face's.
      for (uint32_t v : f.mVertexIndices) {
        const util::Vector2<double> p = util::projectAlongAxis(m.mVertexCoords[v], axis);
        input += number(p.x) + " " + number(p.y) + " ";
      }
      input += "\n";
      for (uint32_t v : f.mVertexIndices)
        input += number(m.mVertexCoords[v].x) + " " + number(m.mVertexCoords[v].y) + " " +
                 number(m.mVertexCoords[v].z) + " ";
      input += "\n" + std::to_string(f.mNormal.dot(m.mFaces[0].mNormal) > 0 ? 1 : 0) + "\n";
    }
  }
  const std::string script = R"(
import sys
import numpy as np
from shapely.geometry import Polygon
from shapely import vectorized
lines = sys.stdin.read().split('\n')
i = 0
def rows(line, k):
    return np.array(list(map(float, line.split()))).reshape(-1, k)
def segments(p):
    return p, np.roll(p, -1, axis=0)
def edges_cross(a, b):  # an edge of a crosses an edge of b strictly inside both
    p0, p1 = segments(a); q0, q1 = segments(b)
    d1 = (p1 - p0)[:, None, :]; d2 = (q1 - q0)[None, :, :]
    w = q0[None, :, :] - p0[:, None, :]
    den = d1[..., 0] * d2[..., 1] - d1[..., 1] * d2[..., 0]
    with np.errstate(divide='ignore', invalid='ignore'):
        t = (w[..., 0] * d2[..., 1] - w[..., 1] * d2[..., 0]) / den
        u = (w[..., 0] * d1[..., 1] - w[..., 1] * d1[..., 0]) / den
    return bool(np.any((den != 0) & (t > 0) & (t < 1) & (u > 0) & (u < 1)))
def contained(a, poly):
    return vectorized.contains(poly, a[:, 0], a[:, 1])
def near(a3, b3):
    d = ((a3[:, None, :] - b3[None, :, :]) ** 2).sum(axis=2)
    return bool(np.any(d < 6.4e-7))
out = []
while i < len(lines) and lines[i].startswith('case'):
    n = int(lines[i].split()[1]); i += 1
    faces = []
    for k in range(n):
        faces.append((rows(lines[i], 2), rows(lines[i + 1], 3), lines[i + 2] == '1')); i += 3
    polys = [Polygon(f[0]) for f in faces]
    o2, o3, _ = faces[0]
    kept, inverted = [], []
    for h in range(1, n):
        h2, h3, same = faces[h]
        remove = (near(o3, h3) or contained(o2, polys[h]).any() or edges_cross(o2, h2)
                  or not contained(h2, polys[0]).all())
        for e in kept:
            if remove:
                break
            e2 = faces[e][0]
            remove = contained(h2, polys[e]).any() or contained(e2, polys[h]).any() or edges_cross(e2, h2)
        if not remove:
            kept.append(h)
            if same:
                inverted.append(h)
    out.append(' '.join(map(str, kept)) + ' | ' + ' '.join(map(str, inverted)))
print('\n'.join(out))
)";
  std::istringstream expected(vrdtest::runPython(script, input));
  uint64_t totalKept = 0, totalRemoved = 0, octreeGroups = 0;
  for (size_t c = 0; c < cases.size(); ++c) {
    std::string line;
    std::getline(expected, line);
    const size_t bar = line.find('|');
    std::istringstream keptText(line.substr(0, bar)), invertedText(line.substr(bar + 1));
    std::set<uint32_t> kept{0}, inverted;
    for (uint32_t id; keptText >> id;)
      kept.insert(id);
    for (uint32_t id; invertedText >> id;)
      inverted.insert(id);

    Mesh simple(cases[c]), octree(cases[c]), chosen(cases[c]);
    const Counts simpleCounts = fix(simple, 1);
    util::HoleRepairTrace trace;
    const Counts octreeCounts = fix(octree, 2, &trace);
    octreeGroups += trace.mOctreeGroups;
    fix(chosen);
    EXPECT_EQ(survivors(simple), kept) << c;
    EXPECT_EQ(simpleCounts.inverted, inverted.size()) << c;
    EXPECT_EQ(simpleCounts.removed, cases[c].mFaces.size() - kept.size()) << c;
    EXPECT_EQ(octreeCounts, simpleCounts) << c;
    EXPECT_EQ(vrdtest::renderCorners(octree), vrdtest::renderCorners(simple)) << c;
    EXPECT_EQ(vrdtest::renderCorners(chosen), vrdtest::renderCorners(simple)) << c;
    for (size_t f = 1; f < simple.mFaces.size(); ++f)
      EXPECT_LT(simple.mFaces[f].mNormal.dot(simple.mFaces[0].mNormal), 0.0) << c;
    totalKept += kept.size() - 1;
    totalRemoved += simpleCounts.removed;
  }
  EXPECT_GT(octreeGroups, 60u);
  EXPECT_GT(totalKept, 300u);
  EXPECT_GT(totalRemoved, 300u);
}

} // namespace
