//===- util/cutting/ClosedMeshCutOracleTest.cpp ---------------------------===//
//
// Closed meshes under random rigid motions cut by random planes, planes
// through vertices, along edges and containing faces, with caps and the
// other side kept: both sides closed and outward, the volumes adding up and
// each matching CGAL's clip of a triangulated copy.
//
//===----------------------------------------------------------------------===//
#include "util/cutting/DistanceCut.h"

#include "CgalClipOracle.h"
#include "ClosedShapeFixtures.h"
#include "CutMeshChecks.h"
#include "support/AssimpMeshes.h"
#include "support/MeshFixtures.h"
#include "util/mesh/PrimitiveMeshes.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using cuttest::extrudedL;
using cuttest::moveRigidly;
using cuttest::randomUnit;
using cuttest::triangulate;
using util::Mesh;
using util::Vector3;

std::array<double, 4> planeThrough(const Vector3<double>& n, const Vector3<double>& p) {
  return {n.x, n.y, n.z, -n.dot(p)};
}

double planeValue(const std::array<double, 4>& plane, const Vector3<double>& p) {
  return plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3];
}

/// Whether a vertex lies near the plane without being on it: the snapping
/// would move it visibly and bend its faces.
bool hasNearMiss(const Mesh& mesh, const std::array<double, 4>& plane) {
  for (const Vector3<double>& p : mesh.mVertexCoords) {
    const double f = std::fabs(planeValue(plane, p));
    if (f > 1e-9 && f < 0.002)
      return true;
  }
  return false;
}

/// A plane of kind \p kind (0 random, 1 through a vertex, 2 along an edge,
/// 3 containing a face) without near misses.
std::array<double, 4> pickPlane(const Mesh& mesh, int kind, std::mt19937_64& rng) {
  Vector3<double> centre;
  for (const Vector3<double>& p : mesh.mVertexCoords)
    centre = centre + p * (1.0 / mesh.mVertexCoords.size());
  std::uniform_int_distribution<size_t> pickVertex(0, mesh.mVertexCoords.size() - 1);
  std::uniform_int_distribution<size_t> pickFace(0, mesh.mFaces.size() - 1);
  std::uniform_real_distribution<double> offset(-0.3, 0.3);
  for (int attempt = 0;; ++attempt) {
    std::array<double, 4> plane{};
    if (kind == 0) {
      plane = planeThrough(randomUnit(rng), centre + randomUnit(rng) * offset(rng));
    } else if (kind == 1) {
      plane = planeThrough(randomUnit(rng), mesh.mVertexCoords[pickVertex(rng)]);
    } else if (kind == 2) {
      const util::MeshFace& face = mesh.mFaces[pickFace(rng)];
      const Vector3<double>& a = mesh.mVertexCoords[face.mVertexIndices[0]];
      const Vector3<double>& b = mesh.mVertexCoords[face.mVertexIndices[1]];
      Vector3<double> edge = b - a;
      edge.normalize();
      Vector3<double> n = randomUnit(rng);
      n = n - edge * n.dot(edge);
      n.normalize();
      plane = planeThrough(n, a);
    } else {
      const util::MeshFace& face = mesh.mFaces[pickFace(rng)];
      const Vector3<double> n = face.mNormal * ((attempt % 2 == 0) ? 1.0 : -1.0);
      plane = planeThrough(n, mesh.mVertexCoords[face.mVertexIndices[0]]);
    }
    if (!hasNearMiss(mesh, plane) || attempt > 50)
      return plane;
  }
}

/// No two vertices of the cut lie within 0.0008 of each other.
::testing::AssertionResult cutVerticesApart(const Mesh& mesh, const std::array<double, 4>& plane) {
  std::vector<Vector3<double>> onCut;
  for (const Vector3<double>& p : mesh.mVertexCoords)
    if (std::fabs(planeValue(plane, p)) < 1e-9)
      onCut.push_back(p);
  for (size_t i = 0; i < onCut.size(); ++i)
    for (size_t j = i + 1; j < onCut.size(); ++j)
      if ((onCut[i] - onCut[j]).length() < 0.0008)
        return ::testing::AssertionFailure() << "cut vertices " << i << " and " << j << " coincide";
  return ::testing::AssertionSuccess();
}

/// Cuts a rigidly moved copy of \p shape by a plane of \p kind with caps
/// and keep-other and checks both sides; answers whether both sides have
/// faces. With \p triangulable the sides are compared with CGAL's clip.
bool cutAndCheck(const Mesh& shape, int kind, bool triangulable, std::mt19937_64& rng, const std::string& where) {
  Mesh mesh = shape;
  moveRigidly(mesh, rng);
  const std::array<double, 4> plane = pickPlane(mesh, kind, rng);
  std::vector<double> distances;
  util::computePlaneDistances(mesh, distances, plane, 0.0008);
  const double total = cuttest::signedVolume(mesh);

  std::vector<std::array<double, 3>> points;
  std::vector<std::array<uint32_t, 3>> triangles;
  if (triangulable)
    triangulate(mesh, points, triangles);

  std::unique_ptr<Mesh> other;
  mesh.cutByDistances(distances, true, other, true, nullptr, util::kCutByVertices, 0.0008, true, nullptr);
  if (!other) {
    ADD_FAILURE() << where << ": no other side";
    return false;
  }
  const double kept = cuttest::signedVolume(mesh);
  const double removed = cuttest::signedVolume(*other);
  EXPECT_NEAR(kept + removed, total, 1e-9 * std::fabs(total)) << where;
  for (const Mesh* side : {&mesh, other.get()}) {
    if (side->mFaces.empty())
      continue;
    EXPECT_TRUE(cuttest::isClosed(*side)) << where;
    EXPECT_GT(cuttest::signedVolume(*side), 0.0) << where << ": caps face out of their side";
    EXPECT_TRUE(cutVerticesApart(*side, plane)) << where;
    for (const util::MeshFace& face : side->mFaces)
      EXPECT_GE(face.getCornerCount(), 3u) << where;
  }
  if (triangulable) {
    const std::array<double, 4> flipped{-plane[0], -plane[1], -plane[2], -plane[3]};
    EXPECT_NEAR(kept, vrdtest::cgalClippedVolume(points, triangles, plane), 1e-9 * std::fabs(total)) << where;
    EXPECT_NEAR(removed, vrdtest::cgalClippedVolume(points, triangles, flipped), 1e-9 * std::fabs(total)) << where;
  }
  return !mesh.mFaces.empty() && !other->mFaces.empty();
}

// Test closed meshes against CGAL's clip: both sides closed, outward, their
// volumes adding up to the input's and matching the clip.
TEST(ClosedMeshCutOracleTest, BothSidesClosedAndMatchTheClip) {
  struct Shape {
    const char* name;
    Mesh (*make)();
    bool triangulable; // fans from corner 0 cover every face (no holes)
  };
  const Shape shapes[] = {
      {"box", [] { return vrdtest::boxMesh(Vector3<double>(0, 0, 0), Vector3<double>(1, 1, 1)); }, true},
      {"box grid", [] { return vrdtest::boxGridMesh(3); }, true},
      {"extruded L", [] { return extrudedL(); }, true},
      {"icosphere", [] { return vrdtest::icosphereMesh(2); }, true},
      {"donut", [] { return Mesh(util::DonutMesh()); }, false},
  };
  std::mt19937_64 rng(20261228);
  int split = 0;
  for (const Shape& shape : shapes) {
    Mesh mesh = shape.make();
    mesh.updateFaceNormals();
    for (int round = 0; round < 60; ++round)
      split += cutAndCheck(mesh, round % 4, shape.triangulable, rng,
                           std::string(shape.name) + " round " + std::to_string(round));
  }
  // Most planes cut through; the face planes leave one side empty.
  EXPECT_GT(split, 200);
}

/// The positions and polygons of the first mesh of the model at \p path,
/// read by libassimp without post-processing (no materials: they need the
/// built-in shader keys, which live above this layer).
Mesh loadModelGeometry(const std::string& path) {
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, 0);
  if (scene == nullptr || scene->mNumMeshes == 0)
    return Mesh("missing");
  const aiMesh& source = *scene->mMeshes[0];
  std::vector<Vector3<double>> coords;
  for (unsigned v = 0; v < source.mNumVertices; ++v)
    coords.emplace_back(source.mVertices[v].x, source.mVertices[v].y, source.mVertices[v].z);
  std::vector<util::IndexList> faces;
  for (unsigned f = 0; f < source.mNumFaces; ++f)
    if (source.mFaces[f].mNumIndices >= 3)
      faces.emplace_back(source.mFaces[f].mIndices, source.mFaces[f].mIndices + source.mFaces[f].mNumIndices);
  return vrdtest::meshOf(coords, faces);
}

// Test closed models of assimp-testmodels, welded, the same way.
TEST(ClosedMeshCutOracleTest, AssimpModels) {
  for (const char* model : {"OFF/Cube.off", "PLY/cube.ply", "PLY/cube_binary.ply"}) {
    std::string path;
    VRD_REQUIRE_ASSIMP_MODEL(path, model);
    Mesh mesh = loadModelGeometry(path);
    ASSERT_FALSE(mesh.mFaces.empty()) << model;
    mesh.mergeVertices(1e-8, 0, 0, false, nullptr, false, nullptr);
    mesh.updateFaceNormals();
    ASSERT_TRUE(cuttest::isClosed(mesh)) << model;
    if (cuttest::signedVolume(mesh) < 0)
      mesh.reverseFaces();
    std::mt19937_64 rng(111);
    for (int round = 0; round < 20; ++round)
      cutAndCheck(mesh, round % 4, true, rng, std::string(model) + " round " + std::to_string(round));
  }
}

} // namespace
