//===- tests/util/mesh/MeshCopyTest.cpp - Transformed and partial copies --===//
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/TrimPlane.h"

#include "support/MeshChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using M = util::Matrix<double>;
using V = util::Vector3<double>;
using UV = util::Vector2<double>;

using vrdtest::tintedMaterial;

// Two squares in z = 0 (the second a hole of the first, as far as the list
// goes), vertex normals, a uv set, tags on faces, edges and corners, a line,
// a point and material runs.
Mesh richMesh() {
  std::vector<V> coords{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {.5, .5, 0}, {.5, 1, 0}, {1, 1, 0}, {1, .5, 0}};
  std::vector<MeshFace> faces{MeshFace(IndexList{0, 1, 2, 3}), MeshFace(IndexList{4, 5, 6, 7})};
  std::vector<std::vector<UV>> uvs(1, std::vector<UV>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  for (MeshFace& f : faces) {
    f.mNormalIndices = {0, 0, 0, 0};
    const uint32_t uv[] = {0, 1, 2, 3};
    f.mIndexLayers.setLayer(0, uv, 4);
  }
  Mesh mesh("rich", coords, {V(0, 0, 1)}, uvs, faces, tintedMaterial(1), IndexList{0, 1, kNoIndex});
  mesh.mTagSets.findOrAdd(util::TagSet{util::Tag{1, 2}});
  mesh.mFaces[0].mTagSet = 0;
  const uint32_t edgeTags[] = {0, kNoIndex, 0, kNoIndex};
  mesh.mFaces[1].mIndexLayers.setLayer(util::FaceIndexLayers::kEdgeTagLayer, edgeTags, 4);
  mesh.mFaces[1].mIndexLayers.setLayer(util::FaceIndexLayers::kVertexTagLayer, edgeTags, 4);
  mesh.mMaterials = {tintedMaterial(2), tintedMaterial(3)};
  mesh.mMaterialStarts = {0, 1};
  mesh.mVertexLayers = {IndexList(8, 7)};
  mesh.updateFaceNormals();
  return mesh;
}

// A mirroring, scaling, translating transform.
M mirrorScale() {
  M m;
  m[0] = -2;
  m[5] = 1;
  m[10] = 3;
  m[12] = 5;
  m[14] = -1;
  return m;
}

V unit(V v) {
  v.normalize();
  return v;
}

// Test that the transformed copy maps points by M, carries vertex, line and
// point normals by the cofactor matrix (here diag(3, -6, -2)) and recomputes
// the face normals, which then agree with the carried vertex normals even
// though the mirror turned the winding.
TEST(MeshCopy, TransformedCopyMirrors) {
  Mesh mesh = richMesh();
  mesh.mLines.emplace_back(0, 1, unit(V(1, 1, 0)));
  mesh.mPoints.emplace_back(2, V(0, 1, 0));
  mesh.getBoundingBox();
  const Mesh copy(mesh, mirrorScale());
  ASSERT_TRUE(vrdtest::checkMeshInvariants(copy));
  EXPECT_EQ(copy.mVertexCoords[2], V(1, 2, -1));
  EXPECT_EQ(copy.mVertexNormals[0], V(0, 0, -1));
  EXPECT_EQ(copy.mFaces[0].mNormal, V(0, 0, -1));
  EXPECT_LT((copy.mLines[0].mNormal - unit(V(3, -6, 0))).length(), 1e-15);
  EXPECT_EQ(copy.mPoints[0].mNormal, V(0, -1, 0));
  EXPECT_EQ(copy.mMaterials.size(), 2u);
  EXPECT_EQ(copy.mHoles, mesh.mHoles);
  EXPECT_EQ(copy.mVertexLayers, mesh.mVertexLayers);
  EXPECT_EQ(copy.mLazy.mBoundingBox, nullptr);
  // A given material replaces the runs.
  const util::Material other = tintedMaterial(9);
  const Mesh recoloured(mesh, mirrorScale(), &other);
  EXPECT_EQ(recoloured.mMaterial, other);
  EXPECT_TRUE(recoloured.mMaterials.empty());
  EXPECT_TRUE(recoloured.mMaterialStarts.empty());
  // A singular transform flattens, normals become (0, 1, 0) where nothing is left.
  M flat;
  flat[10] = 0;
  const Mesh flattened(mesh, flat);
  EXPECT_EQ(flattened.mVertexNormals[0], V(0, 0, 1));
  EXPECT_EQ(flattened.mLines[0].mNormal, V(0, 1, 0));
}

// Test that the material copy keeps every corner and member but the
// material, whose runs end empty.
TEST(MeshCopy, MaterialCopyKeepsTheRest) {
  const Mesh mesh = richMesh();
  const util::Material other = tintedMaterial(5);
  const Mesh copy(mesh, other);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(copy));
  EXPECT_EQ(copy.mMaterial, other);
  EXPECT_TRUE(copy.mMaterials.empty());
  EXPECT_TRUE(copy.mMaterialStarts.empty());
  EXPECT_EQ(copy.mVertexCoords, mesh.mVertexCoords);
  EXPECT_EQ(copy.mVertexNormals, mesh.mVertexNormals);
  EXPECT_EQ(copy.mHoles, mesh.mHoles);
  EXPECT_EQ(copy.mTagSets.size(), mesh.mTagSets.size());
  Mesh sameMaterial(mesh, other);
  sameMaterial.mMaterial = mesh.mMaterial;
  sameMaterial.mMaterials = mesh.mMaterials;
  sameMaterial.mMaterialStarts = mesh.mMaterialStarts;
  EXPECT_EQ(vrdtest::renderCorners(sameMaterial), vrdtest::renderCorners(mesh));
}

// Test clone: a plain util::Mesh equal to the transformed copy.
TEST(MeshCopy, CloneIsTheTransformedCopy) {
  const Mesh mesh = richMesh();
  const std::unique_ptr<Mesh> clone = mesh.clone(mirrorScale());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(typeid(*clone), typeid(Mesh));
  EXPECT_EQ(vrdtest::renderCorners(*clone), vrdtest::renderCorners(Mesh(mesh, mirrorScale())));
}

// Test the geometry-only copy of faces, lines and points, with and without
// tags.
TEST(MeshCopy, CloneGeometry) {
  const Mesh mesh = richMesh();
  for (const bool keepTags : {false, true}) {
    const std::unique_ptr<Mesh> copy = mesh.cloneGeometry(mirrorScale(), keepTags);
    ASSERT_TRUE(vrdtest::checkMeshInvariants(*copy));
    EXPECT_EQ(copy->mMaterial, util::Material(util::Shader::getDefaultShader()));
    EXPECT_TRUE(copy->mMaterials.empty());
    EXPECT_TRUE(copy->mVertexNormals.empty());
    EXPECT_TRUE(copy->mVertexLayers.empty());
    for (const auto& set : copy->mUVSets)
      EXPECT_TRUE(set.empty());
    EXPECT_EQ(copy->mHoles, mesh.mHoles);
    EXPECT_EQ(copy->mVertexCoords[2], V(1, 2, -1));
    EXPECT_EQ(copy->mFaces[0].mNormal, V(0, 0, -1));
    EXPECT_TRUE(copy->mFaces[0].mNormalIndices.empty());
    EXPECT_FALSE(copy->mFaces[0].mIndexLayers.hasLayer(0));
    EXPECT_EQ(copy->mFaces[0].mTagSet, keepTags ? 0u : kNoIndex);
    EXPECT_EQ(copy->mFaces[1].hasIndexLayer10(), keepTags);
    EXPECT_EQ(copy->mFaces[1].hasIndexLayer11(), keepTags);
    EXPECT_EQ(copy->mTagSets.size(), keepTags ? 1u : 0u);
    if (keepTags) {
      EXPECT_EQ(copy->mFaces[1].mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, 2), 0u);
    }
  }
  // Points win over lines; their normals follow the cofactor matrix and the
  // mesh keeps its material.
  Mesh points = richMesh();
  points.mFaces.clear();
  points.mHoles.clear();
  points.mLines.emplace_back(0, 1, V(1, 0, 0));
  points.mPoints.emplace_back(2, V(1, 0, 0));
  points.mPoints[0].mNormalIndices = {0};
  points.mPoints[0].mTagSet = 0;
  std::unique_ptr<Mesh> copy = points.cloneGeometry(mirrorScale(), false);
  ASSERT_TRUE(vrdtest::checkMeshInvariants(*copy));
  EXPECT_TRUE(copy->mLines.empty());
  ASSERT_EQ(copy->mPoints.size(), 1u);
  EXPECT_EQ(copy->mPoints[0].mNormal, V(1, 0, 0));
  EXPECT_EQ(copy->mPoints[0].mTagSet, kNoIndex);
  EXPECT_EQ(copy->mMaterial, points.mMaterial);
  points.mPoints.clear();
  copy = points.cloneGeometry(mirrorScale(), true);
  ASSERT_EQ(copy->mLines.size(), 1u);
  EXPECT_TRUE(copy->mPoints.empty());
}

// Test assign: a full copy (material first), the target's lazy data dropped,
// self-assignment harmless.
TEST(MeshCopy, Assign) {
  const Mesh source = richMesh();
  Mesh target("target");
  target.mVertexCoords = {V(0, 0, 0)};
  target.getBoundingBox();
  target.assign(source);
  EXPECT_EQ(target.mLazy.mBoundingBox, nullptr);
  EXPECT_EQ(target.mName, "rich");
  EXPECT_EQ(vrdtest::renderCorners(target), vrdtest::renderCorners(source));
  target.getBoundingBox();
  target.assign(target);
  EXPECT_EQ(target.mLazy.mBoundingBox, nullptr);
  EXPECT_EQ(vrdtest::renderCorners(target), vrdtest::renderCorners(source));
}

// Test the trim plane's transformed copy: end points transformed, flags
// classified anew from clear, mCrossing kept.
TEST(MeshCopy, TrimPlaneClone) {
  util::TrimPlane plane("trim", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, MeshFace(IndexList{0, 1, 2, 3}),
                        V(0, 0, 0), V(1, 0, 0));
  plane.classify();
  plane.mCrossing = 1;
  ASSERT_EQ(plane.mHorizontal, 1);
  M quarterTurn; // about z: x -> y
  quarterTurn[0] = 0;
  quarterTurn[1] = 1;
  quarterTurn[4] = -1;
  quarterTurn[5] = 0;
  quarterTurn[13] = 4;
  const std::unique_ptr<Mesh> clone = plane.clone(quarterTurn);
  const auto* copy = dynamic_cast<const util::TrimPlane*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->mEdgeStart, V(0, 4, 0));
  EXPECT_EQ(copy->mEdgeEnd, V(0, 5, 0));
  EXPECT_EQ(copy->mHorizontal, 0);
  EXPECT_EQ(copy->mVertical, 1);
  EXPECT_EQ(copy->mCrossing, 1);
  EXPECT_EQ(copy->mVertexCoords[1], V(0, 5, 0));
  // The geometry-only copy stays a plain mesh.
  EXPECT_EQ(typeid(*plane.cloneGeometry(quarterTurn, false)), typeid(Mesh));
}

} // namespace
