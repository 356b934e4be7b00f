//===- tests/util/mesh/PrimitiveMeshesTest.cpp - Built-in primitives ------===//
#include "util/mesh/PrimitiveMeshes.h"

#include "util/FaceMeasures.h"
#include "util/MeshEdges.h"

#include "support/MeshChecks.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using V = util::Vector3<double>;

// The signed volume enclosed by the faces (fan triangles), holes included
// as the faces they are.
double volumeOf(const Mesh& mesh) {
  // Each fan triangle and the origin span a tetrahedron, and the scalar triple product is six
  // times its signed volume, hence the division at the end. On a closed surface the parts outside
  // the solid cancel, so the place of the origin does not matter; on an open one the result would
  // depend on it.
  double sum = 0;
  for (const util::MeshFace& face : mesh.mFaces) {
    const IndexList& c = face.mVertexIndices;
    // Writing k + 1 < size instead of k < size - 1 keeps an empty face from wrapping the unsigned
    // count. A quad gives the triangles (0, 1, 2) and (0, 2, 3).
    for (size_t k = 1; k + 1 < c.size(); ++k) {
      const V& a = mesh.mVertexCoords[c[0]];
      const V& b = mesh.mVertexCoords[c[k]];
      const V& d = mesh.mVertexCoords[c[k + 1]];
      sum += a.dot(b.cross(d));
    }
  }
  return sum / 6;
}

// The mean of the corners, not the area centroid. For a planar face it still lies in the face's
// plane, which is all the sign tests on normals need. The face must have at least one corner.
V centroidOf(const Mesh& mesh, uint32_t f) {
  V sum(0, 0, 0);
  for (uint32_t v : mesh.mFaces[f].mVertexIndices)
    sum += mesh.mVertexCoords[v];
  return sum * (1.0 / mesh.mFaces[f].getCornerCount());
}

// One row of the count table. The mesh is made by a callback so that it is built inside the loop,
// and uvs counts the entries of uv set 0 only.
struct Counts {
  const char* what;
  std::function<std::unique_ptr<Mesh>()> make;
  size_t vertices, uvs, faces;
};

// Test the vertex, uv and face counts, minimum counts included.
TEST(PrimitiveMeshes, Counts) {
  using util::ConeMesh;
  using util::CylinderMesh;
  using util::DiskMesh;
  using util::SphereMesh;
  // With n segments a cylinder has 2n vertices and n + 2 faces. Its uvs are n for a cap plus 2(n +
  // 1) for the side, whose seam is stored twice: 16 + 34 = 50. An odd n adds n more for the bottom
  // cap, so 3 gives 3 + 3 + 8 = 14, the same as 4 gives with 4 + 10. A sphere of 16 by 16 has 15
  // rings of 16 vertices and two poles, 242. Counts below the minimum act as the minimum: sphere 2
  // 1 gives the 5 vertices and 6 faces of 3 by 2.
  const Counts rows[] = {
      {"quad", [] { return std::make_unique<util::QuadMesh>("q"); }, 4, 4, 1},
      {"disk 0", [] { return std::make_unique<DiskMesh>("d", 0); }, 3, 3, 1},
      {"disk 2", [] { return std::make_unique<DiskMesh>("d", 2); }, 3, 3, 1},
      {"cylinder 1", [] { return std::make_unique<CylinderMesh>("c", 1); }, 6, 14, 5},
      {"cylinder 3", [] { return std::make_unique<CylinderMesh>("c", 3); }, 6, 14, 5},
      {"cylinder 4", [] { return std::make_unique<CylinderMesh>("c", 4); }, 8, 14, 6},
      {"cylinder 16", [] { return std::make_unique<CylinderMesh>("c", 16); }, 32, 50, 18},
      {"cone 0", [] { return std::make_unique<ConeMesh>("k", 0); }, 4, 8, 4},
      {"cone 16", [] { return std::make_unique<ConeMesh>("k", 16); }, 17, 34, 17},
      {"sphere 2 1", [] { return std::make_unique<SphereMesh>("s", std::make_pair(2, 1)); }, 5, 10, 6},
      {"sphere 16 16", [] { return std::make_unique<SphereMesh>("s", std::make_pair(16, 16)); }, 242, 287, 256},
      {"donut", [] { return std::make_unique<util::DonutMesh>(); }, 16, 0, 12},
      {"basic cube", [] { return std::make_unique<util::BasicCubeMesh>(); }, 8, 0, 6},
  };
  for (const Counts& row : rows) {
    const std::unique_ptr<Mesh> mesh = row.make();
    EXPECT_EQ(mesh->mVertexCoords.size(), row.vertices) << row.what;
    EXPECT_EQ(mesh->mUVSets[0].size(), row.uvs) << row.what;
    EXPECT_EQ(mesh->mFaces.size(), row.faces) << row.what;
    EXPECT_EQ(mesh->mUVSets.size(), 10u) << row.what;
    EXPECT_TRUE(vrdtest::checkMeshInvariants(*mesh)) << row.what;
  }
  const util::DonutMesh donut;
  // Each group is an outer face, its hole face and a closing kNoIndex: face 6 is the hole of face
  // 0, face 7 the hole of face 1.
  EXPECT_EQ(donut.mHoles, (IndexList{0, 6, kNoIndex, 1, 7, kNoIndex}));
  EXPECT_EQ(util::BasicCubeMesh().mName, "basicCubeMesh");
}

// Test the uv rotation of the even cylinder's bottom cap, the odd one's own
// entries, and the sphere's face swap.
TEST(PrimitiveMeshes, CapsAndSwappedFaces) {
  const util::CylinderMesh four("c", 4), three("c", 3);
  // The even cylinder's bottom cap reuses the top cap's entries 0-3, starting one step back: 3, 0,
  // 1, 2.
  for (uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(four.mFaces[1].mIndexLayers.at(0, k), (k + 3) % 4);
  // The odd cylinder's bottom cap has entries of its own right after the top cap's three: 3, 4, 5.
  for (uint32_t k = 0; k < 3; ++k)
    EXPECT_EQ(three.mFaces[1].mIndexLayers.at(0, k), 3 + k);
  // Vertex 0 is the bottom pole, so {2, 1, 0} is a pole triangle. In the 16 by 16 sphere it sits
  // at index 112 and a quad comes first; the small sphere has nothing but pole triangles, and
  // there it stays at index 0.
  const util::SphereMesh sphere("s", {16, 16});
  EXPECT_EQ(sphere.mFaces[0].getCornerCount(), 4u);
  EXPECT_EQ(sphere.mFaces[112].mVertexIndices, (IndexList{2, 1, 0}));
  const util::SphereMesh small("s", {2, 1});
  EXPECT_EQ(small.mFaces[0].mVertexIndices, (IndexList{2, 1, 0}));
}

// Test that every face faces outward: away from the centre of the convex
// solids, away from the box for the donut's outside, towards the shaft's
// axis for its walls, and its holes opposite their outer faces.
TEST(PrimitiveMeshes, FacesFaceOutward) {
  // Each solid is paired with a point inside it. A convex solid lies wholly behind each of its
  // face planes, so any inner point gives a positive dot product with an outward normal; the exact
  // centre is not needed.
  std::vector<std::pair<std::unique_ptr<Mesh>, V>> convex;
  convex.emplace_back(std::make_unique<util::CylinderMesh>("c", 7), V(0, 0.5, 0));
  convex.emplace_back(std::make_unique<util::CylinderMesh>("c", 16), V(0, 0.5, 0));
  convex.emplace_back(std::make_unique<util::ConeMesh>("k", 9), V(0, 0.3, 0));
  convex.emplace_back(std::make_unique<util::SphereMesh>("s", std::make_pair(16, 16)), V(0, 0.5, 0));
  convex.emplace_back(std::make_unique<util::SphereMesh>("s", std::make_pair(5, 2)), V(0, 0.5, 0));
  for (const auto& entry : convex) {
    const Mesh& mesh = *entry.first;
    for (uint32_t f = 0; f < mesh.mFaces.size(); ++f)
      EXPECT_GT(mesh.mFaces[f].mNormal.dot(centroidOf(mesh, f) - entry.second), 0) << mesh.mName << " face " << f;
  }
  // The list needs one element type, so both shapes are copied into plain Mesh objects. A flat
  // shape has no inside to measure from, so its normal is compared with +y directly.
  for (const Mesh& flat : {Mesh(util::QuadMesh("q")), Mesh(util::DiskMesh("d", 5))})
    EXPECT_EQ(flat.mFaces[0].mNormal, V(0, 1, 0));
  const util::DonutMesh donut;
  for (uint32_t f = 0; f < 6; ++f)
    EXPECT_GT(donut.mFaces[f].mNormal.dot(centroidOf(donut, f) - V(0.5, 0.5, 0.5)), 0) << f;
  // The reference point is on the shaft's axis at the wall's own height, so only the horizontal
  // direction counts. Outward from the solid means into the shaft, hence the negative sign.
  for (uint32_t f = 8; f < 12; ++f) {
    const V c = centroidOf(donut, f);
    EXPECT_LT(donut.mFaces[f].mNormal.dot(c - V(0.5, c.y, 0.5)), 0) << f;
  }
  EXPECT_EQ(donut.mFaces[6].mNormal, -donut.mFaces[0].mNormal);
  EXPECT_EQ(donut.mFaces[7].mNormal, -donut.mFaces[1].mNormal);
}

// Test volumes against the convex hull of the vertices (scipy), closedness
// and the Euler characteristic of the round solids; donut and cube by value.
TEST(PrimitiveMeshes, VolumesAndClosedness) {
  VRD_REQUIRE_PYTHON_MODULE("scipy", "python3-scipy");
  std::vector<std::unique_ptr<Mesh>> meshes;
  for (uint64_t n : {3, 4, 7, 16, 64, 1000}) {
    meshes.push_back(std::make_unique<util::CylinderMesh>("cylinder", n));
    meshes.push_back(std::make_unique<util::ConeMesh>("cone", n));
  }
  for (const auto& sr : {std::make_pair(3, 2), std::make_pair(16, 16), std::make_pair(7, 5), std::make_pair(40, 3)})
    meshes.push_back(std::make_unique<util::SphereMesh>("sphere", sr));
  std::ostringstream input;
  // The classic locale keeps the decimal point a point and adds no digit grouping, and 17
  // significant digits bring each double back unchanged when Python parses it.
  input.imbue(std::locale::classic());
  input.precision(17);
  // Each mesh is sent as its vertex count followed by that many points. The script prints one
  // volume per mesh in the same order, and the loop below relies on that order to pair them up.
  for (const auto& mesh : meshes) {
    input << mesh->mVertexCoords.size() << '\n';
    for (const V& p : mesh->mVertexCoords)
      input << p.x << ' ' << p.y << ' ' << p.z << '\n';
  }
  const std::string output = vrdtest::runPython(R"PY(
import sys
import numpy as np
from scipy.spatial import ConvexHull
words = sys.stdin.read().split()
i = 0
while i < len(words):
    n = int(words[i]); i += 1
    pts = np.array([float(w) for w in words[i:i + 3 * n]]).reshape(n, 3); i += 3 * n
    print(repr(ConvexHull(pts).volume))
)PY",
                                                input.str());
  std::istringstream volumes(output);
  volumes.imbue(std::locale::classic());
  for (const auto& mesh : meshes) {
    double expected = 0;
    ASSERT_TRUE(volumes >> expected);
    // The hull volume matches only if the vertices are in convex position, the faces are flat and
    // all of them are wound outward; one reversed face already changes the signed sum.
    EXPECT_NEAR(volumeOf(*mesh), expected, 1e-12 * expected) << mesh->mName << " " << mesh->mVertexCoords.size();
    EXPECT_TRUE(mesh->isClosedSurface()) << mesh->mName;
    // V - E + F is 2 for a closed surface without handles, for example 8 - 12 + 6 for the cylinder
    // with 4 segments. The counts are made signed first because V - E is negative here and would
    // wrap as size_t.
    const int64_t euler =
        int64_t(mesh->mVertexCoords.size()) - int64_t(mesh->getEdgeMap()->size()) + int64_t(mesh->mFaces.size());
    EXPECT_EQ(euler, 2) << mesh->mName << " " << mesh->mVertexCoords.size();
  }
  const util::DonutMesh donut;
  // Faces 6 and 7 are wound against faces 0 and 1, so their triangles take the shaft's openings
  // back out of the sum without volumeOf having to read mHoles.
  EXPECT_DOUBLE_EQ(volumeOf(donut), 0.75);
  EXPECT_TRUE(donut.isClosedSurface());
  util::BasicCubeMesh cube;
  // This cube starts with zero normals and gets real ones only from updateFaceNormals. The volume
  // below does not depend on that call, since volumeOf reads corners alone.
  EXPECT_EQ(cube.mFaces[0].mNormal, V(0, 0, 0));
  cube.updateFaceNormals();
  EXPECT_EQ(cube.mFaces[0].mNormal, V(0, -1, 0));
  EXPECT_DOUBLE_EQ(volumeOf(cube), 1.0);
  EXPECT_TRUE(cube.isClosedSurface());
}

// Test that coordinates come from repeated addition: a python
// re-implementation adding the same way matches bit for bit (k·s would
// differ for 1000 segments).
TEST(PrimitiveMeshes, RepeatedAdditionMatchesBitForBit) {
  // The segment counts are repeated in the script as n, S and R, so a change here needs the same
  // change there.
  const util::CylinderMesh cylinder("c", 1000);
  const util::SphereMesh sphere("s", {16, 16});
  // The output order is fixed: cylinder points, sphere points, cylinder uvs, then one count. The
  // reads below share a single stream and must follow that order.
  const std::string output = vrdtest::runPython(R"PY(
import math
n = 1000
s = 6.283185307179586 / n
out = []
a = -s / 2
for k in range(n):
    out.append((0.5 * math.sin(a), 1.0, 0.5 * math.cos(a))); a += s
b = s / 2
for k in range(n):
    out.append((-0.5 * math.sin(b), 0.0, 0.5 * math.cos(b))); b += s
uv = []
a = -s / 2
for k in range(n):
    uv.append((0.5 + 0.5 * math.sin(a), 0.5 - 0.5 * math.cos(a))); a += s
u = 0.0
for k in range(n):
    uv.append((u, 0.0)); uv.append((u, 1.0)); u += 1.0 / n
S = R = 16
c = 6.283185307179586 / S
e = 3.141592653589793 / R
sp = [(0.0, 0.0, 0.0)]
p = e - 1.5707963267948966
for r in range(1, R):
    t = -c / 2
    for k in range(S):
        sp.append((0.5 * math.cos(p) * math.sin(t), 0.5 * math.sin(p) + 0.5, 0.5 * math.cos(p) * math.cos(t))); t += c
    p += e
sp.append((0.0, 1.0, 0.0))
for q in out + sp:
    print(' '.join(v.hex() for v in q))
for q in uv:
    print(' '.join(v.hex() for v in q))
steps = [k * s for k in range(n)]
acc = []
a = 0.0
for k in range(n):
    acc.append(a); a += s
print(sum(1 for x, y in zip(steps, acc) if x != y))
)PY",
                                                "");
  std::istringstream lines(output);
  // The text of %a shows every bit of a finite value and the sign of zero, so -0.0 and 0.0 compare
  // as different, which == on doubles would miss.
  auto hexOf = [](double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%a", x);
    std::string text = buffer;
    return text;
  };
  auto pythonHex = [](std::string word) {
    // Python writes 0x1.8p-1 as 0x1.8000000000000p-1; compare as values.
    return std::strtod(word.c_str(), nullptr);
  };
  // Each call reads on from where the last one stopped in the shared stream. A failed ASSERT
  // leaves only this lambda, not the test.
  auto expectPoints = [&](const std::vector<V>& points, const char* what) {
    for (size_t i = 0; i < points.size(); ++i) {
      std::string x, y, z;
      ASSERT_TRUE(lines >> x >> y >> z) << what;
      EXPECT_EQ(hexOf(points[i].x), hexOf(pythonHex(x))) << what << " " << i;
      EXPECT_EQ(hexOf(points[i].y), hexOf(pythonHex(y))) << what << " " << i;
      EXPECT_EQ(hexOf(points[i].z), hexOf(pythonHex(z))) << what << " " << i;
    }
  };
  expectPoints(cylinder.mVertexCoords, "cylinder");
  expectPoints(sphere.mVertexCoords, "sphere");
  // 1000 cap entries and 2 for each of the 1000 side steps. The script does not produce the pair
  // that closes the seam, so the cylinder's last two entries are not compared.
  for (size_t i = 0; i < 3000; ++i) {
    std::string u, v;
    ASSERT_TRUE(lines >> u >> v);
    EXPECT_EQ(hexOf(cylinder.mUVSets[0][i].x), hexOf(pythonHex(u))) << i;
    EXPECT_EQ(hexOf(cylinder.mUVSets[0][i].y), hexOf(pythonHex(v))) << i;
  }
  int differing = 0;
  // The script's last number counts the k where k * s differs from the running sum. It must be
  // above 0, or the comparison could not tell the two ways of computing apart.
  ASSERT_TRUE(lines >> differing);
  EXPECT_GT(differing, 0);
}

// Test the planar uv mapping, the placement of the basic cube and the
// round solids' vertex normals.
TEST(PrimitiveMeshes, UVsBoxAndNormals) {
  for (const Mesh& flat : {Mesh(util::QuadMesh("q")), Mesh(util::DiskMesh("d", 9))})
    for (size_t v = 0; v < flat.mVertexCoords.size(); ++v) {
      // Vertex v and uv v belong together. The mapping looks down on the xz plane with z flipped:
      // x = -0.5, z = 0.5 becomes (0, 0).
      EXPECT_EQ(flat.mUVSets[0][v].x, flat.mVertexCoords[v].x + 0.5) << v;
      EXPECT_EQ(flat.mUVSets[0][v].y, 0.5 - flat.mVertexCoords[v].z) << v;
    }
  util::BasicCubeMesh cube;
  // The box is asked for once before the cube is moved, so a box kept from the old position would
  // show up in the comparison below.
  cube.getBoundingBox();
  cube.setBox(V(1, 2, 3), V(2, 2, 2));
  EXPECT_EQ(*cube.getBoundingBox(), (util::BoundingBox{1, 2, 3, 3, 4, 5}));
  // Placing the cube leaves its normals at zero.
  EXPECT_EQ(cube.mFaces[3].mNormal, V(0, 0, 0));

  std::vector<std::unique_ptr<Mesh>> round;
  round.push_back(std::make_unique<util::CylinderMesh>("c", 8));
  round.push_back(std::make_unique<util::ConeMesh>("k", 8));
  round.push_back(std::make_unique<util::SphereMesh>("s", std::make_pair(8, 6)));
  for (const auto& mesh : round) {
    // The normals are stripped from a copy and computed again, which must give exactly what the
    // constructor stored. The check for non-empty normals keeps two empty lists from passing as
    // equal.
    Mesh again(*mesh);
    again.removeNormals();
    again.computeVertexNormals(66);
    EXPECT_FALSE(mesh->mVertexNormals.empty());
    EXPECT_EQ(mesh->mVertexNormals, again.mVertexNormals) << mesh->mName;
    for (size_t f = 0; f < mesh->mFaces.size(); ++f)
      EXPECT_EQ(mesh->mFaces[f].mNormalIndices, again.mFaces[f].mNormalIndices) << mesh->mName;
  }
}

// Reads the process's peak resident size from the Linux status file, which gives it in kB: "VmHWM:
// 20480 kB" yields 20. The result is 0 when the file or the line is absent.
double peakResidentMiB() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0)
      return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0;
}

// Test that counts whose indices would not fit 32 bits throw before
// anything is allocated.
TEST(PrimitiveMeshes, HugeCountsThrowAtOnce) {
  // Writing 5 here makes Linux reset the peak to the current resident size. Otherwise an earlier,
  // higher peak in the same process could hide an allocation made below. Where the file cannot be
  // opened the step is skipped.
  if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", f);
    std::fclose(f);
  }
  const double before = peakResidentMiB();
  // Returns the message of a std::length_error, or "nothing" if the call succeeds. Any other
  // exception, such as std::bad_alloc, passes through and fails the test.
  auto thrown = [](const std::function<void()>& make) -> std::string {
    try {
      make();
    } catch (const std::length_error& e) {
      return e.what();
    }
    return "nothing";
  };
  EXPECT_EQ(thrown([] { util::SphereMesh("s", {uint64_t(1) << 32, 2}); }), "primitive mesh too large");
  EXPECT_EQ(thrown([] { util::SphereMesh("s", {3, uint64_t(1) << 32}); }), "primitive mesh too large");
  // Each count fits 32 bits, but the product, 4.9e9, is above 2^32.
  EXPECT_EQ(thrown([] { util::SphereMesh("s", {70000, 70000}); }), "primitive mesh too large");
  // The segment count itself fits 32 bits, but two rings of 2^31 vertices make 2^32.
  EXPECT_EQ(thrown([] { util::CylinderMesh("c", uint64_t(1) << 31); }), "primitive mesh too large");
  // Adding 1 to this count wraps to 0 in 64 bits, so a limit test made after such a sum would let
  // it through.
  EXPECT_EQ(thrown([] { util::ConeMesh("k", std::numeric_limits<uint64_t>::max()); }), "primitive mesh too large");
  EXPECT_EQ(thrown([] { util::DiskMesh("d", uint64_t(1) << 32); }), "primitive mesh too large");
  EXPECT_LT(peakResidentMiB() - before, 64.0);
}

TEST(PrimitiveMeshes, UnitCubeTablesAndDonutName) {
  // Equal addresses show that the callers share one table and do not get copies.
  EXPECT_EQ(&util::getUnitCubePositions(), &util::getUnitCubePositions());
  ASSERT_EQ(util::getUnitCubePositions().size(), 8u);
  const std::vector<util::MeshFace>& zero = util::getUnitCubeFaces();
  const std::vector<util::MeshFace>& outward = util::getUnitCubeFacesWithNormals();
  ASSERT_EQ(zero.size(), 6u);
  ASSERT_EQ(outward.size(), 6u);
  // The outward table must equal what updateFaceNormals derives from the same corners, and the
  // zero table must stay untouched by that call.
  Mesh cube("c", util::getUnitCubePositions(), zero);
  cube.updateFaceNormals();
  for (size_t f = 0; f < 6; ++f) {
    EXPECT_EQ(zero[f].mNormal, V(0, 0, 0));
    EXPECT_EQ(outward[f].mVertexIndices, zero[f].mVertexIndices);
    EXPECT_EQ(outward[f].mNormal, cube.mFaces[f].mNormal) << f;
  }
  // The first name set stays and the second call has no effect. The name lives outside any one
  // mesh, so donuts built later in this process carry it too.
  util::setDonutMeshName("builtin:donut");
  util::setDonutMeshName("builtin:other");
  EXPECT_EQ(util::DonutMesh().mName, "builtin:donut");
}

// The unit cube as the built-in cube meshes spell it out: corners, then per
// face its corners (counter-clockwise from outside) and outward normal.
const V kCubeCorners[8] = {V(0, 0, 0), V(1, 0, 0), V(1, 0, 1), V(0, 0, 1),
                           V(0, 1, 0), V(1, 1, 0), V(1, 1, 1), V(0, 1, 1)};
// The order of the rows is part of the check, as face f of a mesh is compared with row f. For row
// 0 the edges (1, 0, 0) and (0, 0, 1) have the cross product (0, -1, 0), its normal.
const struct {
  IndexList corners;
  V normal;
} kCubeFaces[6] = {{{0, 1, 2, 3}, V(0, -1, 0)}, {{7, 6, 5, 4}, V(0, 1, 0)},  {{3, 2, 6, 7}, V(0, 0, 1)},
                   {{2, 1, 5, 6}, V(1, 0, 0)},  {{1, 0, 4, 5}, V(0, 0, -1)}, {{0, 3, 7, 4}, V(-1, 0, 0)}};

// Checks the face records against the table: corners, the given normals,
// no normal indices, flag 0, no tags; with uvs, layer 0 alone holding 0-3.
void expectCubeFaces(const Mesh& mesh, bool outwardNormals, bool uvs) {
  // Stops before the loop would index faces that do not exist. It returns from this helper only,
  // so the calling test goes on.
  ASSERT_EQ(mesh.mFaces.size(), 6u) << mesh.mName;
  for (size_t f = 0; f < 6; ++f) {
    const util::MeshFace& face = mesh.mFaces[f];
    EXPECT_EQ(face.mVertexIndices, kCubeFaces[f].corners) << mesh.mName << " face " << f;
    EXPECT_EQ(face.mNormal, outwardNormals ? kCubeFaces[f].normal : V(0, 0, 0)) << mesh.mName << " face " << f;
    EXPECT_TRUE(face.mNormalIndices.empty());
    EXPECT_EQ(face.mNormalsPerEdge, 0);
    EXPECT_EQ(face.mTagSet, kNoIndex);
    // Each bit of the mask stands for one index layer, so 1 means layer 0 alone and 0 means no
    // layer.
    EXPECT_EQ(face.mIndexLayers.mMask, uvs ? 1u : 0u);
    if (uvs) {
      EXPECT_EQ(face.mIndexLayers.mValues, (IndexList{0, 1, 2, 3})) << face.mIndexLayers.mCount;
    }
  }
  EXPECT_TRUE(mesh.mHoles.empty());
  EXPECT_TRUE(mesh.mVertexNormals.empty());
}

// Test the textured cube: the table's corners and outward normals (each the
// Newell normal of its corners), the whole texture once per side, the unit
// box.
TEST(CubeMeshes, TexturedCube) {
  const util::CubeMesh cube("c");
  EXPECT_EQ(cube.mName, "c");
  EXPECT_EQ(cube.mVertexCoords, std::vector<V>(std::begin(kCubeCorners), std::end(kCubeCorners)));
  expectCubeFaces(cube, true, true);
  for (const util::MeshFace& face : cube.mFaces) {
    V newell;
    // The normal is worked out from the corners into a separate variable, so this also catches a
    // stored normal that disagrees with the winding.
    util::computeFaceNormal(cube.mVertexCoords, &face, newell);
    EXPECT_EQ(face.mNormal, newell);
  }
  ASSERT_EQ(cube.mUVSets.size(), Mesh::kUVSetCount);
  // Four entries serve all six faces, because every face indexes them as 0-3.
  EXPECT_EQ(cube.mUVSets[0], (std::vector<util::Vector2<double>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
  for (size_t s = 1; s < Mesh::kUVSetCount; ++s)
    EXPECT_TRUE(cube.mUVSets[s].empty()) << s;
  EXPECT_EQ(*cube.getBoundingBox(), (util::BoundingBox{0, 0, 0, 1, 1, 1}));
  EXPECT_EQ(cube.mMaterial, Mesh("default").mMaterial);
}

// Test the plain cube of the encoders' caches: the same corners with zero
// normals and no uvs.
TEST(CubeMeshes, BasicCube) {
  const util::BasicCubeMesh cube;
  EXPECT_EQ(cube.mName, "basicCubeMesh");
  EXPECT_EQ(cube.mVertexCoords, std::vector<V>(std::begin(kCubeCorners), std::end(kCubeCorners)));
  expectCubeFaces(cube, false, false);
  for (const auto& set : cube.mUVSets)
    EXPECT_TRUE(set.empty());
}

// Test the placed cube without uvs: scaled and moved corners, the table's
// normals and corner order also when mirrored, and the scope decorations
// centred on the unit cube, one just outside and one just inside.
TEST(CubeMeshes, PlacedCube) {
  const util::CubeMeshNoTex placed("c", V(1, 2, 3), V(2, 2, 2));
  EXPECT_EQ(placed.mName, "c");
  EXPECT_EQ(*placed.getBoundingBox(), (util::BoundingBox{1, 2, 3, 3, 4, 5}));
  expectCubeFaces(placed, true, false);
  EXPECT_TRUE(placed.mUVSets[0].empty());

  // The normals come from the table and are not derived from the moved corners: face 3 now lies at
  // x = -1 and is still expected to hold (1, 0, 0).
  const util::CubeMeshNoTex mirrored("m", V(0, 0, 0), V(-1, 1, 1));
  for (size_t v = 0; v < 8; ++v)
    EXPECT_EQ(mirrored.mVertexCoords[v], V(-kCubeCorners[v].x, kCubeCorners[v].y, kCubeCorners[v].z)) << v;
  expectCubeFaces(mirrored, true, false);

  // Position plus size gives the far corner: -0.00005 + 1.0001 = 1.00005 and 0.00005 + 0.9999 =
  // 0.99995. Both boxes therefore keep the centre 0.5, up to rounding.
  const util::CubeMeshNoTex outer("outerscopemesh", V(-0.00005, -0.00005, -0.00005), V(1.0001, 1.0001, 1.0001));
  const util::CubeMeshNoTex inner("innerscopemesh", V(0.00005, 0.00005, 0.00005), V(0.9999, 0.9999, 0.9999));
  const util::BoundingBox outerBox = *outer.getBoundingBox(), innerBox = *inner.getBoundingBox();
  // Entries 0-2 of a box are its minimum and 3-5 its maximum, so a and a + 3 belong to the same
  // axis.
  for (int a = 0; a < 3; ++a) {
    EXPECT_NEAR((outerBox[a] + outerBox[a + 3]) / 2, 0.5, 1e-15) << a;
    EXPECT_NEAR((innerBox[a] + innerBox[a + 3]) / 2, 0.5, 1e-15) << a;
    EXPECT_LT(outerBox[a], 0.0);
    EXPECT_GT(outerBox[a + 3], 1.0);
    EXPECT_GT(innerBox[a], 0.0);
    EXPECT_LT(innerBox[a + 3], 1.0);
  }
}

} // namespace
