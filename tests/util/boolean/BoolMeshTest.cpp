//===- tests/util/boolean/BoolMeshTest.cpp - Operand working copies -------===//
#include "util/boolean/BoolMesh.h"

#include "support/MeshFixtures.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using util::BoolMesh;
using util::IndexList;
using util::Vector3;

// Test that source vertices snap to the 10^-6 grid with halves going away
// from zero (std::round, not the even neighbour).
TEST(BoolMesh, SnapsSourceVerticesHalvesAwayFromZero) {
  const util::Mesh mesh = vrdtest::meshOf(
      {{0.0000004, 0, 0}, {0.0000025, 0, 0}, {-0.0000025, 0, 0}, {0.0000035, 1, 0}, {0, 0, 1.5e-6}}, {{0, 3, 2}});
  const BoolMesh bm(mesh, 1);
  EXPECT_EQ(bm.mOperand, 1u);
  ASSERT_EQ(bm.mVertices.size(), 5u);
  EXPECT_EQ(bm.mVertices[0].mPosition, Vector3<double>(0, 0, 0));
  EXPECT_EQ(bm.mVertices[1].mPosition, Vector3<double>(3, 0, 0));
  EXPECT_EQ(bm.mVertices[2].mPosition, Vector3<double>(-3, 0, 0));
  EXPECT_EQ(bm.mVertices[3].mPosition, Vector3<double>(4, 1000000, 0));
  EXPECT_EQ(bm.mVertices[4].mPosition, Vector3<double>(0, 0, 2));
  for (const BoolMesh::Vertex& v : bm.mVertices) {
    EXPECT_TRUE(v.mSource);
    EXPECT_EQ(v.mTagSet, -1);
  }
  // Without faces nothing but the attributes is copied.
  const BoolMesh empty(util::Mesh("empty", {{1, 2, 3}}, std::vector<util::MeshFace>{}), 0);
  EXPECT_TRUE(empty.mVertices.empty());
  EXPECT_TRUE(empty.mFaces.empty());
  EXPECT_EQ(empty.mUVSets.size(), 10u);
}

// Test that a quadrilateral with one hole becomes one face record of 8
// corners (outer, then hole) and 8 source edges, the hole without a record.
TEST(BoolMesh, FaceWithHoleIsOneRecord) {
  const util::Mesh mesh =
      vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}},
                      {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, util::kNoIndex});
  const BoolMesh bm(mesh, 0);
  ASSERT_EQ(bm.mFaces.size(), 1u);
  const BoolMesh::Face& face = bm.mFaces[0];
  EXPECT_EQ(face.mCorners, (IndexList{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(face.mHasHoles);
  EXPECT_FALSE(face.mCandidate);
  EXPECT_EQ(face.mLabel, 0);
  EXPECT_EQ(face.mNormal, Vector3<double>(0, 0, 1));
  ASSERT_EQ(face.mEdges.size(), 8u);
  ASSERT_EQ(bm.mEdges.size(), 8u);
  for (const BoolMesh::Edge& e : bm.mEdges) {
    EXPECT_TRUE(e.mSource);
    EXPECT_FALSE(e.mOnIntersection);
    EXPECT_EQ(e.mFaces, IndexList{0});
  }
  // The edge list follows the corners ring by ring.
  for (uint32_t k = 0; k < 8; ++k) {
    const uint32_t ring = k / 4 * 4;
    const BoolMesh::Edge& e = bm.mEdges[face.mEdges[k]];
    EXPECT_EQ(e.mFirst, k);
    EXPECT_EQ(e.mSecond, ring + (k + 1) % 4);
  }
  EXPECT_EQ(bm.mFaceOrder, IndexList{0});
}

// Test that an edge two faces share is one record listing both faces, and
// that every vertex lists its edges.
TEST(BoolMesh, SharedEdgeIsOneRecord) {
  const util::Mesh mesh = vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  BoolMesh bm(mesh, 0);
  ASSERT_EQ(bm.mEdges.size(), 5u);
  const int64_t diagonal = bm.findEdge(2, 0);
  ASSERT_GE(diagonal, 0);
  EXPECT_EQ(bm.findEdge(0, 2), diagonal);
  EXPECT_EQ(bm.mEdges[diagonal].mFaces, (IndexList{0, 1}));
  EXPECT_EQ(bm.findEdge(1, 3), -1);
  EXPECT_EQ(bm.mVertices[0].mEdges.size(), 3u);
  EXPECT_EQ(bm.mVertices[1].mEdges.size(), 2u);
  EXPECT_EQ(bm.mFaceOrder, (IndexList{0, 1}));

  // addEdge: found and added to the face, or found and left alone.
  const uint32_t before = uint32_t(bm.mFaces[1].mEdges.size());
  EXPECT_EQ(bm.addEdge(0, 1, 1, false, 7, true), bm.findEdge(0, 1));
  EXPECT_EQ(bm.mFaces[1].mEdges.size(), before + 1);
  EXPECT_TRUE(bm.mEdges[bm.findEdge(0, 1)].mSource);
  EXPECT_EQ(bm.mEdges[bm.findEdge(0, 1)].mTagSet, -1);
  EXPECT_EQ(bm.addEdge(1, 0, 0, false, 7, false), bm.findEdge(0, 1));
  EXPECT_EQ(bm.mEdges[bm.findEdge(0, 1)].mFaces, (IndexList{0, 1}));
  // Not found: a new edge with the given flags.
  const uint32_t fresh = bm.addEdge(1, 3, 0, false, 9, false);
  EXPECT_EQ(fresh, 5u);
  EXPECT_FALSE(bm.mEdges[fresh].mSource);
  EXPECT_EQ(bm.mEdges[fresh].mTagSet, 9);
  EXPECT_EQ(bm.mFaces[0].mEdges.back(), fresh);
  EXPECT_EQ(bm.mVertices[3].mEdges.back(), fresh);

  // attachPoint by kind; other kinds are ignored.
  bm.attachPoint(0, 2, 11);
  bm.attachPoint(1, 3, 12);
  bm.attachPoint(2, 1, 13);
  bm.attachPoint(3, 0, 14);
  EXPECT_EQ(bm.mVertices[2].mPoints, IndexList{11});
  EXPECT_EQ(bm.mEdges[3].mPoints, IndexList{12});
  EXPECT_EQ(bm.mFaces[1].mPoints, IndexList{13});
  EXPECT_TRUE(bm.mVertices[0].mPoints.empty());
}

// Test that layer-11 values become vertex tags (a later face overwrites an
// earlier one), layer-10 values the tags of the side starting at that
// corner, and the face's tag set, normal and uv indices are kept.
TEST(BoolMesh, CarriesTagsAndAttributes) {
  util::Mesh mesh = vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}});
  mesh.mUVSets[2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  mesh.mVertexNormals = {{0, 0, 1}};
  for (util::MeshFace& f : mesh.mFaces)
    f.mNormalIndices = {0, 0, 0};
  const uint32_t tags0[3] = {1, util::kNoIndex, 3};
  const uint32_t tags1[3] = {5, 6, util::kNoIndex};
  const uint32_t edgeTags0[3] = {20, 21, util::kNoIndex};
  const uint32_t uv0[3] = {0, 1, 2}, uv1[3] = {0, 2, 3};
  mesh.mFaces[0].mIndexLayers.setLayer(11, tags0, 3);
  mesh.mFaces[0].mIndexLayers.setLayer(10, edgeTags0, 3);
  mesh.mFaces[0].mIndexLayers.setLayer(2, uv0, 3);
  mesh.mFaces[1].mIndexLayers.setLayer(11, tags1, 3);
  mesh.mFaces[1].mIndexLayers.setLayer(2, uv1, 3);
  mesh.mFaces[1].mTagSet = 4;
  const BoolMesh bm(mesh, 0);
  // Vertex 0 and 2 are in both faces: face 1 wrote last.
  EXPECT_EQ(bm.mVertices[0].mTagSet, 5);
  EXPECT_EQ(bm.mVertices[1].mTagSet, -1);
  EXPECT_EQ(bm.mVertices[2].mTagSet, 6);
  EXPECT_EQ(bm.mVertices[3].mTagSet, -1);
  EXPECT_EQ(bm.mEdges[bm.findEdge(0, 1)].mTagSet, 20);
  EXPECT_EQ(bm.mEdges[bm.findEdge(1, 2)].mTagSet, 21);
  // The shared side was created by face 0 (no tag there) and keeps it.
  EXPECT_EQ(bm.mEdges[bm.findEdge(2, 0)].mTagSet, -1);
  EXPECT_EQ(bm.mEdges[bm.findEdge(2, 3)].mTagSet, -1);
  EXPECT_EQ(bm.mFaces[0].mTagSet, -1);
  EXPECT_EQ(bm.mFaces[1].mTagSet, 4);
  EXPECT_EQ(bm.mFaces[1].mUVIndices[2], (IndexList{0, 2, 3}));
  EXPECT_TRUE(bm.mFaces[1].mUVIndices[0].empty());
  EXPECT_EQ(bm.mFaces[0].mNormalIndices, (IndexList{0, 0, 0}));
  EXPECT_EQ(bm.mUVSets[2].size(), 4u);
  EXPECT_EQ(bm.mNormals.size(), 1u);
}

} // namespace
