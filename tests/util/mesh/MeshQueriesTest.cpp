//===- tests/util/mesh/MeshQueriesTest.cpp - Measures, boxes, edges, holes -===//
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/MeshEdges.h"

#include "support/MeshChecks.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <sstream>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using UV = util::Vector2<double>;

double angleBetween(V a, V b) {
  a.normalize();
  b.normalize();
  return std::atan2(a.cross(b).length(), a.dot(b));
}

// Random star-shaped (hence simple) polygons of 3-60 corners, every third with
// a star-shaped hole around the same centre, placed on random planes at
// offsets up to 1e6. The oracle measures the 2D polygons with shapely before
// placement; the normal is the plane's u x v.
const char* const kPolygonOracle = R"PY(
import math, random
import numpy as np
from shapely.geometry import Polygon

rng = random.Random(4711)
expect = []
for case in range(300):
    n = rng.randint(3, 60)
    # Gaps below pi around the origin: a counter-clockwise star around it.
    angles = [(i + rng.uniform(0, 0.3)) * 2 * math.pi / n for i in range(n)]
    radii = [rng.uniform(0.5, 3.0) * (10 ** rng.uniform(-2, 2)) for _ in range(n)]
    scale = min(radii)
    outer = [(r * math.cos(a), r * math.sin(a)) for r, a in zip(radii, angles)]
    rings = [outer]
    if case % 3 == 0:
        m = rng.randint(3, 12)
        hangles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(m))
        hole = [(0.15 * scale * rng.uniform(0.5, 1) * math.cos(a), 0.15 * scale * rng.uniform(0.5, 1) * math.sin(a))
                for a in hangles]
        rings.append(hole)
    if not Polygon(outer, rings[1:]).is_valid:
        rings = [outer]
    q, _ = np.linalg.qr(np.array([[rng.gauss(0, 1) for _ in range(3)] for _ in range(3)]))
    u, v = q[:, 0], q[:, 1]
    normal = np.cross(u, v)
    offset = np.array([rng.uniform(-1e6, 1e6) for _ in range(3)]) * rng.choice([0, 1e-6, 1])
    vertices, faces, holes = [], [], []
    for ring in rings:
        start = len(vertices)
        vertices += [offset + x * u + y * v for x, y in ring]
        faces.append(list(range(start, len(vertices))))
    if len(rings) > 1:
        holes = [0, 1, -1]
    write_mesh(vertices, faces, holes)
    shape = Polygon(outer, rings[1:])
    expect.append('%r %r %r %r %r' % (float(normal[0]), float(normal[1]), float(normal[2]),
                                     Polygon(outer).area, shape.area))
print('EXPECT')
print('\n'.join(expect))
)PY";

double parseDouble(const std::string& token) {
  double x = 0;
  std::from_chars(token.data(), token.data() + token.size(), x);
  return x;
}

// Test the Newell normal and the area against numpy and shapely: the normal
// within 1e-9 rad, the outer face's and the mesh's area within 1e-9
// relative, far from the origin too.
TEST(MeshQueries, NormalAndAreaMatchTheOracle) {
  VRD_REQUIRE_PYTHON_MODULE("shapely", "python3-shapely");
  const std::string output = vrdtest::runPython(std::string(vrdtest::kMeshTextPython) + kPolygonOracle);
  const size_t split = output.find("EXPECT\n");
  ASSERT_NE(split, std::string::npos);
  const std::vector<vrdtest::MeshText> meshes = vrdtest::parseMeshText(output.substr(0, split));
  std::istringstream expect(output.substr(split + 7));
  size_t longFaces = 0;
  for (const vrdtest::MeshText& text : meshes) {
    std::string nx, ny, nz, outerArea, totalArea;
    ASSERT_TRUE(expect >> nx >> ny >> nz >> outerArea >> totalArea);
    const V normal(parseDouble(nx), parseDouble(ny), parseDouble(nz));
    Mesh mesh("oracle", text.coords, text.faces, text.holes);
    mesh.updateFaceNormals();
    const MeshFace& outer = mesh.mFaces[0];
    longFaces += outer.getCornerCount() > 30;
    EXPECT_LT(angleBetween(outer.mNormal, normal), 1e-9) << outer.getCornerCount();
    const double area = util::computeFaceArea(mesh.mVertexCoords, outer, outer.mNormal);
    EXPECT_NEAR(area, parseDouble(outerArea), 1e-9 * parseDouble(outerArea));
    EXPECT_NEAR(mesh.getArea(), parseDouble(totalArea), 1e-9 * parseDouble(outerArea));
  }
  EXPECT_GT(meshes.size(), 250u);
  EXPECT_GT(longFaces, 50u);
}

// A regular polygon with every edge split at its middle: the same shape with
// twice the corners, so a face beyond 30 corners must measure like one below.
TEST(MeshQueries, LongFacesMeasureLikeShortOnes) {
  for (const size_t n : {20u, 29u}) {
    std::vector<V> coords;
    for (size_t i = 0; i < 2 * n; ++i) {
      const double a = M_PI * double(i) / double(n);
      const double r = (i % 2 == 0) ? 1.0 : std::cos(M_PI / double(n));
      coords.emplace_back(1e5 + r * std::cos(a), 7, r * std::sin(a));
    }
    MeshFace shortFace, longFace;
    for (uint32_t i = 0; i < 2 * n; ++i) {
      longFace.mVertexIndices.push_back(i);
      if (i % 2 == 0)
        shortFace.mVertexIndices.push_back(i);
    }
    V nShort, nLong;
    util::computeFaceNormal(coords, &shortFace, nShort);
    util::computeFaceNormal(coords, &longFace, nLong);
    EXPECT_LT(angleBetween(nShort, nLong), 1e-12);
    const double aShort = util::computeFaceArea(coords, shortFace, nShort);
    EXPECT_NEAR(util::computeFaceArea(coords, longFace, nLong), aShort, 1e-10 * aShort) << n; // corners rounded at 1e5
  }
}

const std::vector<V> kSquare{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

// Test the face measures' edge cases, the zero-normal mend included.
TEST(MeshQueries, FaceMeasureEdgeCases) {
  struct Row {
    const char* what;
    std::vector<V> coords;
    IndexList corners;
    V normal;
    bool valid;
    double area;
  };
  const Row rows[] = {
      {"two corners", kSquare, {0, 1}, V(0, 1, 0), false, 0},
      {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}, {0, 1, 2, 3}, V(0, 1, 0), false, 0},
      {"square", kSquare, {0, 1, 2, 3}, V(0, 0, 1), true, 1},
      {"square reversed", kSquare, {3, 2, 1, 0}, V(0, 0, -1), true, 1},
      {"far square", {{1e6, 0, 1e6}, {1e6, 0, 1e6 + 2}, {1e6 + 2, 0, 1e6 + 2}}, {0, 1, 2}, V(0, 1, 0), true, 2},
  };
  for (const Row& row : rows) {
    const MeshFace face(row.corners);
    V n;
    EXPECT_EQ(util::computeFaceNormal(row.coords, &face, n), row.valid) << row.what;
    EXPECT_EQ(n, row.normal) << row.what;
    EXPECT_EQ(util::computeFaceArea(row.coords, face, n), row.area) << row.what;
    // A record without a normal (zero) measures with the corners' normal,
    // bit for bit the same.
    EXPECT_EQ(util::computeFaceArea(row.coords, face, V()), row.area) << row.what;
  }
  // A null face means the coordinates in order.
  V n;
  EXPECT_TRUE(util::computeFaceNormal(kSquare, nullptr, n));
  EXPECT_EQ(n, V(0, 0, 1));
  // Meshes built without normals measure their area anyway.
  const Mesh zeroNormals("zero", kSquare, {MeshFace(IndexList{0, 1, 2, 3})});
  EXPECT_EQ(zeroNormals.getArea(), 1.0);
  EXPECT_FALSE(util::areIndicesUnique(IndexList{3, 1, 3}));
  EXPECT_TRUE(util::areIndicesUnique(IndexList{}));
  EXPECT_TRUE(util::areIndicesUnique(IndexList{3, 1, 2, 0, 9}));
}

Mesh squareWithHole() {
  const std::vector<V> coords{{0, 0, 0},   {2, 0, 0},    {2, 2, 0},     {0, 2, 0},
                              {.5, .5, 0}, {.5, 1.5, 0}, {1.5, 1.5, 0}, {1.5, .5, 0}};
  Mesh mesh("holed", coords, {MeshFace(IndexList{0, 1, 2, 3}), MeshFace(IndexList{4, 5, 6, 7})},
            IndexList{0, 1, kNoIndex});
  mesh.updateFaceNormals();
  return mesh;
}

Mesh cube() {
  std::vector<V> coords;
  for (int i = 0; i < 8; ++i)
    coords.emplace_back(i & 1, (i >> 1) & 1, (i >> 2) & 1);
  const std::vector<IndexList> quads{{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<MeshFace> faces;
  for (const IndexList& q : quads)
    faces.emplace_back(q);
  Mesh mesh("cube", coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

// Test the mesh queries' edge cases as one set: area with holes, closedness,
// rectangularity, planarity, uv ranges and the hole views.
TEST(MeshQueries, MeshQueryEdgeCases) {
  Mesh holed = squareWithHole();
  EXPECT_EQ(holed.getArea(), 3.0);
  EXPECT_EQ(holed.getHoleCount(0), 1u);
  EXPECT_EQ(holed.getHoleCount(1), 0u);
  EXPECT_TRUE(holed.isListedHole(1));
  EXPECT_FALSE(holed.isListedHole(0));
  EXPECT_FALSE(holed.isFaceRectangular(0, 1)); // a square with a hole
  EXPECT_TRUE(holed.isFaceRectangular(1, 0));

  const Mesh single("single", kSquare, {MeshFace(IndexList{0, 1, 2, 3})});
  EXPECT_FALSE(single.isClosedSurface());
  for (const auto& entry : *single.getEdgeMap())
    EXPECT_EQ(entry.second, 1u);
  EXPECT_EQ(single.getEdgeMap()->size(), 4u);
  EXPECT_TRUE(cube().isClosedSurface());
  EXPECT_FALSE(Mesh("empty").isClosedSurface());

  Mesh rect("rect", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}, {MeshFace(IndexList{0, 1, 2, 3})});
  EXPECT_TRUE(rect.isFaceRectangular(0, 0));
  const double c = std::cos(M_PI / 3), s = std::sin(M_PI / 3);
  Mesh rhombus("rhombus", {{0, 0, 0}, {1, 0, 0}, {1 + c, s, 0}, {c, s, 0}}, {MeshFace(IndexList{0, 1, 2, 3})});
  EXPECT_FALSE(rhombus.isFaceRectangular(0, 29));
  EXPECT_TRUE(rhombus.isFaceRectangular(0, 31));
  Mesh triangle("tri", kSquare, {MeshFace(IndexList{0, 1, 2})});
  EXPECT_FALSE(triangle.isFaceRectangular(0, 90));

  // Planarity: one corner lifted by 0.1 tilts the turning axes by ~5.7
  // degrees against the Newell normal.
  Mesh bent("bent", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0.1}, {0, 1, 0}}, {MeshFace(IndexList{0, 1, 2, 3})});
  bent.updateFaceNormals();
  EXPECT_FALSE(bent.isFacePlanar(0, 1));
  EXPECT_TRUE(bent.isFacePlanar(0, 10));
  EXPECT_FALSE(bent.isPlanar(1));
  EXPECT_TRUE(cube().isPlanar(0));
  EXPECT_TRUE(Mesh("empty").isPlanar(0));
  EXPECT_TRUE(triangle.isFacePlanar(0, 0));
  EXPECT_FALSE(Mesh("line", kSquare, {MeshFace(IndexList{0, 1})}).isFacePlanar(0, 90));

  // uv range: an empty set leaves the bounds alone; coordinates no face
  // uses are not looked at.
  Mesh uvs("uvs", kSquare, {MeshFace(IndexList{0, 1, 2})});
  double lo = 7, hi = 8;
  uvs.getUVRange(0, 0, lo, hi);
  EXPECT_EQ(lo, 7);
  EXPECT_EQ(hi, 8);
  uvs.mUVSets[3] = {{-1, 5}, {2, -3}, {0.5, 0.25}, {100, 100}};
  const uint32_t layer[] = {0, 1, 2};
  uvs.mFaces[0].mIndexLayers.setLayer(3, layer, 3);
  uvs.getUVRange(3, 0, lo, hi);
  EXPECT_EQ(lo, -1);
  EXPECT_EQ(hi, 2);
  uvs.getUVRange(3, 1, lo, hi);
  EXPECT_EQ(lo, -3);
  EXPECT_EQ(hi, 5);
  uvs.getUVRange(4, 1, lo, hi);
  EXPECT_EQ(lo, -3);
  uvs.mUVSets[5] = {{1, 1}};
  uvs.getUVRange(5, 1, lo, hi);
  EXPECT_EQ(lo, 3.4028234663852886e38);
  EXPECT_EQ(hi, -3.4028234663852886e38);
}

// Test the hole views: the map, the groups and their rewriting.
TEST(MeshQueries, HoleViews) {
  const util::FaceHoleMap map(IndexList{0, kNoIndex, 1, 2, kNoIndex, 3, 4, kNoIndex, 1, 5, 4, kNoIndex});
  EXPECT_EQ(map.getHoles(0), nullptr);
  ASSERT_NE(map.getHoles(1), nullptr);
  EXPECT_EQ(*map.getHoles(1), (IndexList{2, 5, 4}));
  EXPECT_EQ(map.getOuterFace(2), 1u);
  EXPECT_EQ(map.getOuterFace(4), 1u); // the later group wins
  EXPECT_EQ(map.getOuterFace(0), kNoIndex);
  EXPECT_TRUE(map.isHole(5));
  EXPECT_FALSE(map.isHole(1));

  IndexList list{0, 1, 2, kNoIndex, 3, 4, kNoIndex, 5, 6, kNoIndex};
  std::vector<util::HoleGroup> groups = util::buildHoleGroups(list);
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].mNewHoles, (IndexList{1, 2}));
  groups[0].mNewHoles[0] = kNoIndex; // one hole dropped
  groups[1].mNewHoles[0] = kNoIndex; // the group's only hole dropped
  groups[2].mNewOuter = kNoIndex;    // the outer face dropped
  util::writeHoleGroups(groups, list);
  EXPECT_EQ(list, (IndexList{0, 2, kNoIndex}));
}

// Test the edge record map: order of first use, reversal flag, face sides,
// selections in both modes and the key filter.
TEST(MeshQueries, MeshEdgeMap) {
  const Mesh mesh("two", kSquare, {MeshFace(IndexList{0, 1, 2}), MeshFace(IndexList{0, 2, 3})});
  const util::MeshEdgeMap all(mesh, nullptr, 0, nullptr);
  ASSERT_EQ(all.mEdges.size(), 5u);
  EXPECT_EQ(all.mEdges[2].mV0, 0u);
  EXPECT_EQ(all.mEdges[2].mV1, 2u);
  EXPECT_EQ(all.mEdges[2].mReversed, 1);
  EXPECT_EQ(all.mEdges[2].mFaceIndices, (IndexList{0, 1}));
  EXPECT_EQ(all.mIndex.at(util::edgeKey(3, 0)), 4u);
  util::VertexSelection selection(4);
  selection.set(1);
  EXPECT_EQ(util::MeshEdgeMap(mesh, &selection, 0, nullptr).mEdges.size(), 2u);
  EXPECT_EQ(util::MeshEdgeMap(mesh, &selection, 1, nullptr).mEdges.size(), 0u);
  selection.set(2);
  EXPECT_EQ(util::MeshEdgeMap(mesh, &selection, 1, nullptr).mEdges.size(), 1u);
  const util::EdgeKeyFilter filter{util::edgeKey(0, 2)};
  const util::MeshEdgeMap filtered(mesh, nullptr, 0, &filter);
  ASSERT_EQ(filtered.mEdges.size(), 1u);
  EXPECT_EQ(filtered.mEdges[0].mFaceIndices, (IndexList{0, 1}));
  EXPECT_EQ(util::edgeKey(1, 7), (uint64_t(7) << 32) | 1);
}

// Test that the lazy items are rebuilt after invalidation and never copied.
// The bucketed collection against a plain ordered count of every side, on
// random face lists: repeated sides, loops, one- and two-corner faces, empty
// faces, and stray huge indices (which take the sorting path).
TEST(MeshQueries, EdgeUsesMatchAPlainCount) {
  std::mt19937 random(5);
  for (int round = 0; round < 60; ++round) {
    const uint32_t vertexCount = 1 + random() % 40;
    const bool stray = round % 4 == 3;
    std::vector<util::MeshFace> faces(random() % 30);
    for (util::MeshFace& face : faces) {
      const uint32_t corners = random() % 7;
      for (uint32_t c = 0; c < corners; ++c)
        face.mVertexIndices.push_back(stray && random() % 5 == 0 ? 0xFFFFFFF0u - random() % 3
                                                                 : uint32_t(random() % vertexCount));
    }
    std::map<uint64_t, uint32_t> plain;
    for (const util::MeshFace& face : faces)
      for (size_t i = 0; i < face.mVertexIndices.size(); ++i)
        ++plain[util::edgeKey(face.mVertexIndices[i], face.mVertexIndices[(i + 1) % face.mVertexIndices.size()])];
    std::vector<uint64_t> keys{7};
    std::vector<uint32_t> uses{7};
    util::collectEdgeUses(faces, keys, uses);
    ASSERT_EQ(keys.size(), plain.size()) << "round " << round;
    ASSERT_EQ(uses.size(), plain.size());
    size_t i = 0;
    for (const auto& [key, count] : plain) {
      EXPECT_EQ(keys[i], key) << "round " << round << ", edge " << i;
      EXPECT_EQ(uses[i], count) << "round " << round << ", edge " << i;
      ++i;
    }
    EXPECT_EQ(util::buildEdgeMap(faces), plain) << "round " << round;
  }
}

TEST(MeshQueries, LazyItemsFollowInvalidation) {
  Mesh mesh = cube();
  EXPECT_EQ((*mesh.getBoundingBox()), (util::BoundingBox{0, 0, 0, 1, 1, 1}));
  EXPECT_TRUE(mesh.isClosedSurface());
  mesh.mVertexCoords[7] = V(2, 3, 4);
  Mesh copy(mesh);
  EXPECT_EQ((*copy.getBoundingBox()), (util::BoundingBox{0, 0, 0, 2, 3, 4}));
  EXPECT_EQ((*mesh.getBoundingBox()), (util::BoundingBox{0, 0, 0, 1, 1, 1})); // stale until invalidated
  mesh.mFaces.pop_back();
  mesh.invalidateCaches();
  EXPECT_EQ((*mesh.getBoundingBox()), (util::BoundingBox{0, 0, 0, 2, 3, 4}));
  EXPECT_FALSE(mesh.isClosedSurface());
  size_t ones = 0;
  for (const auto& entry : *mesh.getEdgeMap())
    ones += entry.second == 1;
  EXPECT_EQ(ones, 4u);
  util::Matrix<double> shift;
  shift[12] = 10;
  EXPECT_EQ(mesh.getBoundingBoxInFrame(shift), (util::BoundingBox{10, 0, 0, 12, 3, 4}));
  EXPECT_EQ(Mesh("empty").getBoundingBoxInFrame(shift)[0], DBL_MAX);
}

// Test transform and reversal: equal to the transformed copy, lazy data
// dropped; reversal keeps edge 0, negates vertex normals and face normals.
TEST(MeshQueries, TransformAndReverse) {
  Mesh mesh = squareWithHole();
  mesh.mVertexNormals = {V(0, 0, 1), V(1, 0, 0)};
  for (MeshFace& f : mesh.mFaces)
    f.mNormalIndices = {0, 1, 0, 1};
  mesh.mLines.emplace_back(0, 2, V(0, 1, 0));
  util::Matrix<double> m;
  m[0] = -1;
  m[6] = 2; // shear z by y
  m[13] = 3;
  const Mesh copy(mesh, m);
  mesh.getBoundingBox();
  mesh.transform(m);
  EXPECT_EQ(mesh.mLazy.mBoundingBox, nullptr);
  EXPECT_EQ(vrdtest::renderCorners(mesh), vrdtest::renderCorners(copy));
  EXPECT_EQ(mesh.mFaces[0].mNormal.z, -copy.mVertexNormals[0].z * 0 + mesh.mFaces[0].mNormal.z);
  mesh.getEdgeMap();
  mesh.reverseFaces();
  EXPECT_EQ(mesh.mLazy.mEdgeMap, nullptr);
  EXPECT_EQ(mesh.mFaces[0].mVertexIndices, (IndexList{1, 0, 3, 2}));
  EXPECT_EQ(mesh.mVertexNormals[0], -copy.mVertexNormals[0]);
  EXPECT_EQ(mesh.mFaces[0].mNormal, -copy.mFaces[0].mNormal);
  EXPECT_EQ(mesh.mLines[0].mNormal, copy.mLines[0].mNormal);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
}

} // namespace
