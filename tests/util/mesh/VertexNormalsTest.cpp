//===- tests/util/mesh/VertexNormalsTest.cpp - Normals and orientation ----===//
#include "util/FaceHoleMap.h"
#include "util/Mesh.h"
#include "util/mesh/PrimitiveMeshes.h"
#include "util/mesh/SharedEdgeSearch.h"

#include "CgalVolumeOracle.h"
#include "support/MeshChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <random>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;

// The unit cube with outward faces and 8 shared vertices.
Mesh unitCube() {
  const std::vector<V> coords{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
  const IndexList faces[] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {3, 2, 6, 7}, {2, 1, 5, 6}, {1, 0, 4, 5}, {0, 3, 7, 4}};
  std::vector<MeshFace> records;
  for (const IndexList& f : faces)
    records.emplace_back(f);
  Mesh mesh("cube", coords, records);
  mesh.updateFaceNormals();
  return mesh;
}

// A box with a square shaft: outer faces 0 and 1 each hold one hole face.
Mesh shaftBox() {
  Mesh mesh = unitCube();
  for (double y : {0.0, 1.0})
    for (const auto& xz : {std::pair<double, double>{0.25, 0.25}, {0.75, 0.25}, {0.75, 0.75}, {0.25, 0.75}})
      mesh.mVertexCoords.emplace_back(xz.first, y, xz.second);
  const IndexList faces[] = {{9, 8, 11, 10},  {14, 15, 12, 13}, {10, 11, 15, 14},
                             {9, 10, 14, 13}, {8, 9, 13, 12},   {11, 8, 12, 15}};
  for (const IndexList& f : faces)
    mesh.mFaces.emplace_back(f);
  mesh.mHoles = {0, 6, kNoIndex, 1, 7, kNoIndex};
  mesh.updateFaceNormals();
  mesh.invalidateCaches();
  return mesh;
}

V cornerNormal(const Mesh& mesh, uint32_t face, uint32_t corner) {
  return mesh.mVertexNormals[mesh.mFaces[face].mNormalIndices[corner]];
}

void expectNear(const V& a, const V& b, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, 1e-12) << what;
  EXPECT_NEAR(a.y, b.y, 1e-12) << what;
  EXPECT_NEAR(a.z, b.z, 1e-12) << what;
}

// Test the crease angles on the cube: 180 averages per vertex, 30 keeps one
// normal per face direction after the merge.
TEST(VertexNormals, CubeAtSmoothAndCreaseAngles) {
  Mesh smooth = unitCube();
  smooth.computeVertexNormals(180);
  ASSERT_EQ(smooth.mVertexNormals.size(), 8u);
  for (uint32_t v = 0; v < 8; ++v) {
    const V p = smooth.mVertexCoords[v];
    const double k = 1 / std::sqrt(3.0);
    expectNear(smooth.mVertexNormals[v], V((2 * p.x - 1) * k, (2 * p.y - 1) * k, (2 * p.z - 1) * k),
               "vertex " + std::to_string(v));
  }
  for (const MeshFace& face : smooth.mFaces)
    EXPECT_EQ(face.mNormalIndices, face.mVertexIndices);

  Mesh creased = unitCube();
  creased.computeVertexNormals(30);
  EXPECT_EQ(creased.mVertexNormals.size(), 6u);
  size_t indices = 0;
  for (uint32_t f = 0; f < 6; ++f)
    for (uint32_t c = 0; c < 4; ++c, ++indices)
      EXPECT_EQ(cornerNormal(creased, f, c), creased.mFaces[f].mNormal) << f;
  EXPECT_EQ(indices, 24u);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(creased));
}

// Test that a neighbour counts only when the angle between the faces is
// below the crease angle by the cosine margin: two faces folded by 60
// degrees at their common edge.
TEST(VertexNormals, NeighboursCountBelowTheCreaseAngleOnly) {
  const double fold = 60 * util::kDegreesToRadians;
  const std::vector<V> coords{{0, 0, 0},
                              {1, 0, 0},
                              {1, 0, -1},
                              {0, 0, -1},
                              {0, std::sin(fold), std::cos(fold)},
                              {1, std::sin(fold), std::cos(fold)}};
  const struct {
    double angle;
    size_t normals;
  } rows[] = {{60, 2}, {59, 2}, {61, 3}, {120, 3}, {180, 6}};
  for (const auto& row : rows) {
    Mesh mesh("fold", coords, {MeshFace(IndexList{0, 1, 2, 3}), MeshFace(IndexList{1, 0, 4, 5})});
    mesh.updateFaceNormals();
    ASSERT_NEAR(mesh.mFaces[0].mNormal.dot(mesh.mFaces[1].mNormal), 0.5, 1e-12);
    mesh.computeVertexNormals(row.angle);
    EXPECT_EQ(mesh.mVertexNormals.size(), row.normals) << row.angle;
    if (row.angle < 61) {
      EXPECT_EQ(cornerNormal(mesh, 0, 0), mesh.mFaces[0].mNormal) << row.angle;
    }
  }
}

// Test the cases that drop, keep or default normals, and the hole corners.
TEST(VertexNormals, EdgeCases) {
  for (double angle : {0.0, -5.0}) {
    Mesh mesh = unitCube();
    mesh.computeVertexNormals(180);
    mesh.computeVertexNormals(angle);
    EXPECT_TRUE(mesh.mVertexNormals.empty()) << angle;
    for (const MeshFace& face : mesh.mFaces)
      EXPECT_TRUE(face.mNormalIndices.empty()) << angle;
  }
  { // no faces: nothing changes, whatever the angle
    Mesh lines("l", {V(), V(1, 0, 0)}, {MeshFace(0, 1, V(0, 1, 0))}, {}, vrdtest::tintedMaterial(1));
    lines.mVertexNormals = {V(1, 0, 0)};
    lines.mLines[0].mNormalIndices = {0, 0};
    for (double angle : {-1.0, 30.0, 180.0})
      lines.computeVertexNormals(angle);
    EXPECT_EQ(lines.mVertexNormals.size(), 1u);
    EXPECT_EQ(lines.mLines[0].mNormalIndices.size(), 2u);
  }
  { // a vertex of no face gets (0, 1, 0) at 180
    Mesh mesh = unitCube();
    mesh.addVertex(V(5, 5, 5));
    mesh.computeVertexNormals(180);
    EXPECT_EQ(mesh.mVertexNormals[8], V(0, 1, 0));
  }
  for (double angle : {1.0, 30.0, 89.0, 179.0, 180.0}) {
    // The hole faces of the shaft box wind against their outer faces; their
    // corners take the outer face's direction.
    Mesh mesh = shaftBox();
    mesh.computeVertexNormals(angle);
    for (uint32_t hole : {6u, 7u})
      for (uint32_t c = 0; c < 4; ++c) {
        const V n = cornerNormal(mesh, hole, c);
        EXPECT_GT(n.dot(-mesh.mFaces[hole].mNormal), angle < 90 ? 0.999 : 0.5) << angle << " hole " << hole;
      }
  }
}

TEST(VertexNormals, FillMissingNormals) {
  const std::vector<V> coords{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Mesh mesh("t", coords, {MeshFace(IndexList{0, 1, 2}), MeshFace(IndexList{0, 2, 3}), MeshFace(IndexList{0, 3, 1})});
  mesh.updateFaceNormals();
  mesh.fillMissingNormals();
  ASSERT_EQ(mesh.mVertexNormals.size(), 3u);
  for (uint32_t f = 0; f < 3; ++f) {
    EXPECT_EQ(mesh.mFaces[f].mNormalIndices, (IndexList{f, f, f}));
    EXPECT_EQ(mesh.mVertexNormals[f], mesh.mFaces[f].mNormal);
  }
  mesh.fillMissingNormals();
  EXPECT_EQ(mesh.mVertexNormals.size(), 3u);

  // Faces first (a hole's negated, an empty face still appends one), then
  // points, then lines.
  Mesh mixed = shaftBox();
  mixed.mFaces.resize(8);
  mixed.mFaces.push_back(MeshFace());
  mixed.mFaces[2].mNormalIndices = {0, 0, 0, 0};
  mixed.mVertexNormals = {V(9, 9, 9)};
  mixed.mPoints = {MeshFace(3, V(0, 0, 1))};
  mixed.mLines = {MeshFace(0, 1, V(1, 0, 0))};
  mixed.fillMissingNormals();
  ASSERT_EQ(mixed.mVertexNormals.size(), 1u + 8u + 1u + 1u);
  EXPECT_EQ(mixed.mVertexNormals[6], -mixed.mFaces[6].mNormal);
  EXPECT_EQ(mixed.mFaces[2].mNormalIndices, (IndexList{0, 0, 0, 0}));
  EXPECT_TRUE(mixed.mFaces[8].mNormalIndices.empty());
  EXPECT_EQ(mixed.mVertexNormals[9], V(0, 0, 1));
  EXPECT_EQ(mixed.mPoints[0].mNormalIndices, (IndexList{9}));
  EXPECT_EQ(mixed.mVertexNormals[10], V(1, 0, 0));
  EXPECT_EQ(mixed.mLines[0].mNormalIndices, (IndexList{10, 10}));
}

// Test the orientation cases: boxes facing in, one face facing in, single
// faces facing down or of zero area; every normal is dropped.
TEST(VertexNormals, OrientFacesOutwardCases) {
  const util::Matrix<double> identity;
  const Mesh outward = unitCube();
  {
    Mesh inward = unitCube();
    inward.reverseFaces();
    inward.computeVertexNormals(30);
    inward.orientFacesOutward(identity);
    for (uint32_t f = 0; f < 6; ++f)
      EXPECT_EQ(inward.mFaces[f].mVertexIndices, outward.mFaces[f].mVertexIndices) << f;
    EXPECT_TRUE(inward.mVertexNormals.empty());
    EXPECT_TRUE(inward.mFaces[0].mNormalIndices.empty());
  }
  {
    Mesh top = unitCube();
    top.mFaces[1].reverse();
    top.orientFacesOutward(identity);
    for (uint32_t f = 0; f < 6; ++f)
      EXPECT_EQ(top.mFaces[f].mVertexIndices, outward.mFaces[f].mVertexIndices) << f;
  }
  {
    Mesh down("d", {V(0, 0, 0), V(1, 0, 0), V(1, 0, 1), V(0, 0, 1)}, MeshFace(IndexList{0, 1, 2, 3}));
    down.updateFaceNormals();
    ASSERT_EQ(down.mFaces[0].mNormal, V(0, -1, 0));
    down.orientFacesOutward(identity);
    EXPECT_EQ(down.mFaces[0].mNormal, V(0, 1, 0));
    // The same face seen through a half turn about x faces down there.
    util::Matrix<double> halfTurn;
    util::rotationMatrixXYZ(halfTurn, 180, 0, 0);
    down.orientFacesOutward(halfTurn);
    EXPECT_EQ(down.mFaces[0].mNormal, V(0, -1, 0));
  }
  { // zero area: score 0, the label-1 face is reversed
    Mesh flat("z", {V(0, 0, 0), V(1, 0, 0), V(2, 0, 0)}, MeshFace(IndexList{0, 1, 2}));
    flat.orientFacesOutward(identity);
    EXPECT_EQ(flat.mFaces[0].mVertexIndices, (IndexList{1, 0, 2}));
  }
}

// Test that closed meshes with faces reversed at random (holes together
// with their outer faces) get back their outward orientation.
TEST(VertexNormals, OrientFacesOutwardRestoresClosedMeshes) {
  const util::Matrix<double> identity;
  const Mesh meshes[] = {unitCube(),
                         shaftBox(),
                         util::DonutMesh(),
                         util::CylinderMesh("cylinder", 12),
                         util::ConeMesh("cone", 5),
                         util::SphereMesh("sphere", {9, 7})};
  for (const Mesh& original : meshes)
    for (uint32_t seed = 0; seed < 50; ++seed) {
      std::mt19937 rng(seed);
      Mesh mesh = original;
      // Holes keep their winding against the outer face: they turn with it.
      const util::FaceHoleMap holes(mesh.mHoles);
      for (uint32_t f = 0; f < mesh.mFaces.size(); ++f)
        if (!holes.isHole(f) && rng() % 10 < 3) {
          mesh.mFaces[f].reverse();
          if (const IndexList* list = holes.getHoles(f))
            for (uint32_t hole : *list)
              mesh.mFaces[hole].reverse();
        }
      mesh.orientFacesOutward(identity);
      for (size_t f = 0; f < mesh.mFaces.size(); ++f)
        EXPECT_EQ(mesh.mFaces[f].mVertexIndices, original.mFaces[f].mVertexIndices)
            << original.mName << " seed " << seed << " face " << f;
    }
}

// Test that the one-pass normals at 180 degrees equal
// computeSmoothVertexNormals over the vertex record lists bit for bit
// (random faces, holes, repeated and unused vertices, negative zeros), and
// that other records beside the faces do not change them.
TEST(VertexNormals, SmoothNormalsEqualTheRecordListForm) {
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> coordinate(-1, 1);
  for (int round = 0; round < 200; ++round) {
    std::vector<V> coords;
    for (uint32_t v = 0, n = 3 + rng() % 12; v < n; ++v)
      coords.emplace_back(coordinate(rng), rng() % 4 == 0 ? -0.0 : coordinate(rng), coordinate(rng));
    std::vector<MeshFace> faces;
    for (uint32_t f = 0, m = 1 + rng() % 10; f < m; ++f) {
      IndexList corners;
      for (uint32_t c = 0, n = 3 + rng() % 3; c < n; ++c)
        corners.push_back(rng() % (coords.size() - 2));
      faces.emplace_back(corners);
    }
    Mesh mesh("random", coords, faces);
    if (faces.size() >= 3)
      mesh.mHoles = {0, 2, kNoIndex};
    mesh.updateFaceNormals();
    if (round % 3 == 0)
      mesh.mFaces[0].mNormal = V(-0.0, 0.0, -0.0);
    util::VertexRecordMap lists;
    mesh.buildVertexRecordMap(lists, nullptr, nullptr);
    std::vector<V> expected;
    mesh.computeSmoothVertexNormals(util::FaceHoleMap(mesh.mHoles), lists, expected);

    Mesh withPoints = mesh;
    withPoints.mPoints = {MeshFace(uint32_t(coords.size() - 1), V(1, 0, 0)), MeshFace(0, V(0, 0, 1))};
    for (Mesh* m : {&mesh, &withPoints}) {
      m->computeVertexNormals(180);
      ASSERT_EQ(m->mVertexNormals.size(), expected.size());
      for (size_t v = 0; v < expected.size(); ++v)
        for (size_t k = 0; k < 3; ++k)
          EXPECT_EQ(std::memcmp(&m->mVertexNormals[v][k], &expected[v][k], sizeof(double)), 0)
              << "round " << round << " vertex " << v;
      for (const MeshFace& face : m->mFaces)
        EXPECT_EQ(face.mNormalIndices, face.mVertexIndices);
    }
    // The per-corner form ignores the points as well.
    Mesh creased = mesh, creasedWithPoints = withPoints;
    creased.computeVertexNormals(45);
    creasedWithPoints.computeVertexNormals(45);
    for (size_t f = 0; f < creased.mFaces.size(); ++f)
      for (size_t c = 0; c < creased.mFaces[f].getCornerCount(); ++c)
        EXPECT_EQ(cornerNormal(creased, f, c), cornerNormal(creasedWithPoints, f, c)) << round;
  }
}

// A torus around the y axis (radii 2 and 0.5) of outward quads.
Mesh torus(uint32_t around, uint32_t tube) {
  std::vector<V> coords;
  for (uint32_t i = 0; i < around; ++i)
    for (uint32_t j = 0; j < tube; ++j) {
      const double a = 6.283185307179586 * i / around, b = 6.283185307179586 * j / tube;
      const double r = 2 + 0.5 * std::cos(b);
      coords.emplace_back(r * std::cos(a), 0.5 * std::sin(b), r * std::sin(a));
    }
  auto at = [&](uint32_t i, uint32_t j) { return (i % around) * tube + j % tube; };
  std::vector<MeshFace> faces;
  for (uint32_t i = 0; i < around; ++i)
    for (uint32_t j = 0; j < tube; ++j)
      faces.emplace_back(IndexList{at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)});
  Mesh mesh("torus", coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

// A star of \p points spikes extruded along y: two concave caps and a quad
// per outline edge.
Mesh starPrism(uint32_t points) {
  std::vector<V> coords;
  for (double y : {0.0, 0.8})
    for (uint32_t k = 0; k < 2 * points; ++k) {
      const double a = 3.141592653589793 * k / points, r = (k % 2) ? 0.4 : 1.0;
      coords.emplace_back(r * std::cos(a), y, -r * std::sin(a));
    }
  const uint32_t n = 2 * points;
  IndexList bottom, top;
  std::vector<MeshFace> faces;
  for (uint32_t k = 0; k < n; ++k) {
    bottom.push_back(n - 1 - k);
    top.push_back(n + k);
    faces.emplace_back(IndexList{k, (k + 1) % n, n + (k + 1) % n, n + k});
  }
  faces.emplace_back(bottom);
  faces.emplace_back(top);
  Mesh mesh("star prism", coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

// An icosahedron with every triangle split into four, \p levels times, the
// vertices pushed onto the unit sphere.
Mesh icosphere(uint32_t levels) {
  const double t = (1 + std::sqrt(5.0)) / 2;
  std::vector<V> coords{{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                        {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  std::vector<std::array<uint32_t, 3>> triangles{{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                                 {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                                 {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                                 {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  for (uint32_t level = 0; level < levels; ++level) {
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> middles;
    auto middle = [&](uint32_t a, uint32_t b) {
      const auto key = std::minmax(a, b);
      auto found = middles.find(key);
      if (found != middles.end())
        return found->second;
      coords.push_back((coords[a] + coords[b]) * 0.5);
      return middles[key] = uint32_t(coords.size() - 1);
    };
    std::vector<std::array<uint32_t, 3>> finer;
    for (const auto& tri : triangles) {
      const uint32_t ab = middle(tri[0], tri[1]), bc = middle(tri[1], tri[2]), ca = middle(tri[2], tri[0]);
      finer.insert(finer.end(), {{tri[0], ab, ca}, {tri[1], bc, ab}, {tri[2], ca, bc}, {ab, bc, ca}});
    }
    triangles.swap(finer);
  }
  for (V& p : coords)
    p.normalize();
  std::vector<MeshFace> faces;
  for (const auto& tri : triangles)
    faces.emplace_back(IndexList{tri[0], tri[1], tri[2]});
  Mesh mesh("icosphere", coords, faces);
  mesh.updateFaceNormals();
  return mesh;
}

// Test meshes given to CGAL as triangles: faces of more than three corners
// become fans around an added centre point (every face here is star-shaped
// about its vertex mean).
bool isOutwardForCgal(const Mesh& mesh) {
  std::vector<std::array<double, 3>> points;
  for (const V& p : mesh.mVertexCoords)
    points.push_back({p.x, p.y, p.z});
  std::vector<std::array<uint32_t, 3>> triangles;
  for (const MeshFace& face : mesh.mFaces) {
    const IndexList& v = face.mVertexIndices;
    if (v.size() == 3) {
      triangles.push_back({v[0], v[1], v[2]});
      continue;
    }
    V centre;
    for (uint32_t index : v)
      centre += mesh.mVertexCoords[index];
    centre *= 1.0 / double(v.size());
    const uint32_t c = uint32_t(points.size());
    points.push_back({centre.x, centre.y, centre.z});
    for (size_t k = 0; k < v.size(); ++k)
      triangles.push_back({v[k], v[(k + 1) % v.size()], c});
  }
  return vrdtest::cgalIsOutwardOriented(points, triangles);
}

// Reverses 30 % of the faces at random, orients the mesh outward and lets
// CGAL judge the result; the fully reversed mesh shows that CGAL tells.
void expectOrientedLikeCgal(const Mesh& original) {
  const util::Matrix<double> identity;
  ASSERT_TRUE(isOutwardForCgal(original)) << original.mName;
  Mesh inverted = original;
  inverted.reverseFaces();
  EXPECT_FALSE(isOutwardForCgal(inverted)) << original.mName;
  for (uint32_t seed = 0; seed < 10; ++seed) {
    std::mt19937 rng(seed);
    Mesh mesh = original;
    for (MeshFace& face : mesh.mFaces)
      if (rng() % 10 < 3)
        face.reverse();
    mesh.orientFacesOutward(identity);
    EXPECT_TRUE(isOutwardForCgal(mesh)) << original.mName << " seed " << seed;
    EXPECT_GT(mesh.getVolume(), 0.0) << original.mName << " seed " << seed;
  }
}

// Test orientFacesOutward on closed generated meshes with CGAL's
// is_outward_oriented as the judge.
TEST(VertexNormals, OrientFacesOutwardAgreesWithCgal) {
  for (const Mesh& mesh : {torus(32, 12), torus(5, 3), starPrism(5), starPrism(12), icosphere(0), icosphere(3)})
    expectOrientedLikeCgal(mesh);
}

// Test the same on the closed OBJ and OFF models of assimp-testmodels.
TEST(VertexNormals, OrientFacesOutwardAgreesWithCgalOnTestModels) {
  const std::vector<std::string> files = {"/OBJ/box.obj", "/OBJ/cube_usemtl.obj", "/OBJ/empty_mat.obj",
                                          "/OFF/Cube.off"};
  VRD_REQUIRE_ASSIMP_MODELS(files);
  const std::vector<vrdtest::MeshText> models = vrdtest::readAssimpModels(files);
  ASSERT_EQ(models.size(), files.size());
  for (size_t m = 0; m < models.size(); ++m) {
    Mesh mesh(files[m], models[m].coords, models[m].faces);
    mesh.updateFaceNormals();
    ASSERT_TRUE(mesh.isClosedSurface()) << files[m];
    expectOrientedLikeCgal(mesh);
  }
}

// Test the indexed search for the first edge two faces share against the
// literal scan (edges of the first face in corner order, for each the edges
// of the second in corner order).
TEST(VertexNormals, SharedEdgeSearchMatchesTheLiteralScan) {
  auto literal = [](const MeshFace& v, const MeshFace& g) {
    const uint32_t n = v.getCornerCount(), m = g.getCornerCount();
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t a = v.mVertexIndices[i], b = v.mVertexIndices[(i + 1) % n];
      for (uint32_t j = 0; j < m; ++j) {
        const uint32_t c = g.mVertexIndices[j], d = g.mVertexIndices[(j + 1) % m];
        if (a == c && b == d)
          return 1;
        if (a == d && b == c)
          return -1;
      }
    }
    return 0;
  };
  std::mt19937 rng(5);
  for (int round = 0; round < 20000; ++round) {
    auto face = [&rng] {
      IndexList corners;
      for (uint32_t c = 0, n = 1 + rng() % 6; c < n; ++c)
        corners.push_back(rng() % 5);
      return MeshFace(corners);
    };
    const MeshFace v = face(), g = face();
    EXPECT_EQ(util::SharedEdgeIndex(v).findFirstSharedEdge(v, g), literal(v, g)) << round;
  }
}

} // namespace
