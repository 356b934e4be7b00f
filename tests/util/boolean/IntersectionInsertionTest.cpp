//===- tests/util/boolean/IntersectionInsertionTest.cpp - Points inserted -===//
#include "util/boolean/BoolMesh.h"

#include "BooleanRecordFixtures.h"
#include "support/MeshFixtures.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using util::BooleanIntersectionPoint;
using util::BoolMesh;
using util::IndexList;
using util::Vector2;
using util::Vector3;
using vrdtest::pointAt;
using vrdtest::segment;

// Every face's edge list runs along its corners: edge k joins corners k
// and k + 1.
void expectEdgesFollowCorners(const BoolMesh& bm, uint32_t face) {
  const BoolMesh::Face& f = bm.mFaces[face];
  ASSERT_EQ(f.mEdges.size(), f.mCorners.size());
  for (size_t k = 0; k < f.mCorners.size(); ++k) {
    const BoolMesh::Edge& e = bm.mEdges[f.mEdges[k]];
    const uint32_t a = f.mCorners[k], b = f.mCorners[(k + 1) % f.mCorners.size()];
    EXPECT_TRUE((e.mFirst == a && e.mSecond == b) || (e.mFirst == b && e.mSecond == a))
        << "face " << face << " edge " << k;
  }
}

// Two triangles on the edge (0, 1) from the origin to (4, 0, 0): face 0
// runs from 0 to 1, face 1 from 1 to 0.
util::Mesh twoTriangles() {
  return vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {2, 2, 0}, {2, -2, 0}}, {{0, 1, 2}, {1, 0, 3}});
}

// Test that an edge carrying three points is split into four pieces in the
// order of the points' distances from its first vertex, in both faces,
// with each point becoming the vertex it lies on.
TEST(IntersectionInsertion, SplitsEdgeInKeyOrder) {
  BoolMesh bm(twoTriangles(), 1);
  std::vector<BooleanIntersectionPoint> points{pointAt({3e6, 0, 0}), pointAt({1e6, 0, 0}), pointAt({2e6, 0, 0})};
  const uint32_t edge = uint32_t(bm.findEdge(0, 1));
  for (uint32_t p = 0; p < 3; ++p) {
    points[p].mKind[1] = util::kBooleanEdge;
    points[p].mElement[1] = edge;
    bm.attachPoint(util::kBooleanEdge, edge, p);
  }
  ASSERT_TRUE(bm.splitEdgeAtPoints(edge, points));
  EXPECT_TRUE(bm.mEdges[edge].mPoints.empty());
  // The nearest point first: vertices 4, 5, 6 at x = 1, 2, 3 (10^6).
  EXPECT_EQ(points[1].mElement[1], 4u);
  EXPECT_EQ(points[2].mElement[1], 5u);
  EXPECT_EQ(points[0].mElement[1], 6u);
  for (const BooleanIntersectionPoint& p : points) {
    EXPECT_EQ(p.mKind[1], util::kBooleanVertex);
    EXPECT_EQ(bm.mVertices[p.mElement[1]].mPosition, p.mPosition);
    EXPECT_FALSE(bm.mVertices[p.mElement[1]].mSource);
  }
  EXPECT_EQ(bm.mVertices[4].mPoints, IndexList{1});
  EXPECT_EQ(bm.mFaces[0].mCorners, (IndexList{0, 4, 5, 6, 1, 2}));
  EXPECT_EQ(bm.mFaces[1].mCorners, (IndexList{1, 6, 5, 4, 0, 3}));
  expectEdgesFollowCorners(bm, 0);
  expectEdgesFollowCorners(bm, 1);
  // Four pieces, each shared by both faces and a source side like the edge.
  const uint32_t chain[5] = {0, 4, 5, 6, 1};
  for (int k = 0; k < 4; ++k) {
    const int64_t piece = bm.findEdge(chain[k], chain[k + 1]);
    ASSERT_GE(piece, 0);
    EXPECT_EQ(bm.mEdges[piece].mFaces.size(), 2u);
    EXPECT_TRUE(bm.mEdges[piece].mSource);
  }
  EXPECT_EQ(bm.findEdge(0, 1), -1);
  EXPECT_EQ(bm.mEdges[edge].mFirst, 0u);
  EXPECT_EQ(bm.mEdges[edge].mSecond, 4u);
}

// Test that two points with the same ordering key (the same distances from
// the edge's first vertex on every axis, here mirrored across the edge)
// make the split and the insertion fail.
TEST(IntersectionInsertion, EqualKeysFail) {
  for (const bool mirrored : {false, true}) {
    BoolMesh bm(twoTriangles(), 0);
    std::vector<BooleanIntersectionPoint> points{pointAt({2e6, 0.5, 0}), pointAt({2e6, mirrored ? -0.5 : 0.5, 0})};
    const uint32_t edge = uint32_t(bm.findEdge(0, 1));
    bm.attachPoint(util::kBooleanEdge, edge, 0);
    bm.attachPoint(util::kBooleanEdge, edge, 1);
    EXPECT_FALSE(bm.insertIntersections(points, {}));
  }
}

// Test that a vertex carrying two different points makes the insertion fail.
TEST(IntersectionInsertion, VertexWithTwoPointsFails) {
  BoolMesh bm(twoTriangles(), 0);
  std::vector<BooleanIntersectionPoint> points{pointAt({0, 0, 0}), pointAt({0, 0, 0})};
  bm.attachPoint(util::kBooleanVertex, 0, 0);
  bm.attachPoint(util::kBooleanVertex, 0, 1);
  EXPECT_FALSE(bm.insertIntersections(points, {}));
  BoolMesh one(twoTriangles(), 0);
  one.attachPoint(util::kBooleanVertex, 0, 0);
  EXPECT_TRUE(one.insertIntersections(points, {}));
}

// Test that a split point takes the uv at the distance ratio along the
// side from corner g (in the face's own direction) and the normalised
// interpolated normal, and the uv of corner g on a side of zero length.
TEST(IntersectionInsertion, SplitInterpolatesAttributes) {
  util::Mesh mesh = twoTriangles();
  mesh.mUVSets[0] = {{0, 0}, {1, 0}, {0.5, 1}, {0.5, -1}, {10, 10}, {14, 10}};
  mesh.mVertexNormals = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  const uint32_t uv0[3] = {0, 1, 2}, uv1[3] = {5, 4, 3};
  mesh.mFaces[0].mIndexLayers.setLayer(0, uv0, 3);
  mesh.mFaces[1].mIndexLayers.setLayer(0, uv1, 3);
  mesh.mFaces[0].mNormalIndices = {0, 1, 2};
  mesh.mFaces[1].mNormalIndices = {1, 0, 2};
  BoolMesh bm(mesh, 0);
  bm.splitEdge(uint32_t(bm.findEdge(0, 1)), {1e6, 0, 0});
  // Face 0 runs 0 -> 1: t = 1/4 from vertex 0.
  const IndexList& f0 = bm.mFaces[0].mUVIndices[0];
  ASSERT_EQ(f0.size(), 4u);
  EXPECT_EQ(bm.mUVSets[0][f0[1]], Vector2<double>(0.25, 0));
  // Face 1 runs 1 -> 0: corner g is vertex 1, t = 3/4 from there:
  // uv 14 - 3 = 11.
  const IndexList& f1 = bm.mFaces[1].mUVIndices[0];
  ASSERT_EQ(f1.size(), 4u);
  EXPECT_EQ(bm.mFaces[1].mCorners, (IndexList{1, 4, 0, 3}));
  EXPECT_EQ(bm.mUVSets[0][f1[1]], Vector2<double>(11, 10));
  const Vector3<double> n = bm.mNormals[bm.mFaces[0].mNormalIndices[1]];
  const double s = std::sqrt(0.75 * 0.75 + 0.25 * 0.25);
  EXPECT_NEAR(n.x, 0.25 / s, 1e-15);
  EXPECT_NEAR(n.z, 0.75 / s, 1e-15);
  EXPECT_EQ(bm.mFaces[1].mNormalIndices.size(), 4u);
  expectEdgesFollowCorners(bm, 0);
  expectEdgesFollowCorners(bm, 1);

  // A side of zero length: corner g's uv.
  util::Mesh flat = vrdtest::meshOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
  flat.mUVSets[0] = {{0, 0}, {0.3, 0.4}, {0.9, 0.9}, {0, 1}};
  const uint32_t uvs[4] = {0, 1, 2, 3};
  flat.mFaces[0].mIndexLayers.setLayer(0, uvs, 4);
  BoolMesh degenerate(flat, 0);
  degenerate.splitEdge(uint32_t(degenerate.findEdge(1, 2)), {1e6, 0, 0});
  const IndexList& list = degenerate.mFaces[0].mUVIndices[0];
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(degenerate.mUVSets[0][list[2]], Vector2<double>(0.3, 0.4));
  expectEdgesFollowCorners(degenerate, 0);
}

// Test that splitting the closing side of a ring of a face with holes (the
// side from the ring's last corner back to its first) puts the new corner
// after the ring's last corner, for the outer ring and for a hole, with
// the edge list still running along each ring.
TEST(IntersectionInsertion, SplitsClosingSideOfARing) {
  util::Mesh mesh =
      vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}},
                      {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, util::kNoIndex});
  mesh.mUVSets[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.75, 0.25}};
  const uint32_t outer[4] = {0, 1, 2, 3}, hole[4] = {4, 5, 6, 7};
  mesh.mFaces[0].mIndexLayers.setLayer(0, outer, 4);
  mesh.mFaces[1].mIndexLayers.setLayer(0, hole, 4);
  BoolMesh bm(mesh, 0);
  bm.splitEdge(uint32_t(bm.findEdge(3, 0)), {0, 1e6, 0});
  bm.splitEdge(uint32_t(bm.findEdge(7, 4)), {2e6, 1e6, 0});
  const BoolMesh::Face& face = bm.mFaces[0];
  ASSERT_EQ(face.mCorners, (IndexList{0, 1, 2, 3, 8, 4, 5, 6, 7, 9}));
  // uv at a quarter of the way from corner 3 (0, 1) to corner 0 (0, 0),
  // and half way from hole corner 7 to 4.
  EXPECT_EQ(bm.mUVSets[0][face.mUVIndices[0][4]], Vector2<double>(0, 0.25));
  EXPECT_EQ(bm.mUVSets[0][face.mUVIndices[0][9]], Vector2<double>(0.5, 0.25));
  ASSERT_EQ(face.mEdges.size(), 10u);
  for (uint32_t k = 0; k < 10; ++k) {
    const uint32_t ring = k < 5 ? 0 : 5;
    const uint32_t a = face.mCorners[k], b = face.mCorners[ring + (k - ring + 1) % 5];
    const BoolMesh::Edge& e = bm.mEdges[face.mEdges[k]];
    EXPECT_TRUE((e.mFirst == a && e.mSecond == b) || (e.mFirst == b && e.mSecond == a)) << "side " << k;
  }
}

// uv of a position under an affine map, for a reference the barycentric
// interpolation must reproduce.
Vector2<double> affineUV(const Vector3<double>& p) {
  return {0.25 + p.x * 2e-7 - p.y * 1e-7, -0.5 + p.y * 3e-7 + p.x * 0.5e-7};
}

// Test that points inside a face become extra corners whose uv and normal
// come from the reference triangle of the first three source corners
// (an affine uv is reproduced), and that faces of a mesh without uvs and
// normals get the corners with no attribute work.
TEST(IntersectionInsertion, InteriorPointsBecomeCorners) {
  const std::vector<Vector3<double>> coords{{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
  util::Mesh mesh = vrdtest::meshOf(coords, {{0, 1, 2, 3}});
  for (const auto& c : coords)
    mesh.mUVSets[3].push_back(affineUV(c * 1e6));
  mesh.mVertexNormals = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, 1}};
  const uint32_t uvs[4] = {0, 1, 2, 3};
  mesh.mFaces[0].mIndexLayers.setLayer(3, uvs, 4);
  mesh.mFaces[0].mNormalIndices = {0, 1, 2, 3};
  BoolMesh bm(mesh, 0);
  std::vector<BooleanIntersectionPoint> points{pointAt({1e6, 1e6, 0}), pointAt({3.5e6, 2e6, 0})};
  bm.attachPoint(util::kBooleanFace, 0, 0);
  bm.attachPoint(util::kBooleanFace, 0, 1);
  bm.insertFacePointsAndSegments(points, {});
  const BoolMesh::Face& face = bm.mFaces[0];
  EXPECT_TRUE(face.mPoints.empty());
  ASSERT_EQ(face.mCorners, (IndexList{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(points[0].mElement[0], 4u);
  EXPECT_EQ(points[1].mElement[0], 5u);
  EXPECT_EQ(bm.mVertices[5].mPoints, IndexList{1});
  ASSERT_EQ(face.mUVIndices[3].size(), 6u);
  for (int k = 4; k < 6; ++k) {
    const Vector2<double> uv = bm.mUVSets[3][face.mUVIndices[3][k]];
    const Vector2<double> want = affineUV(bm.mVertices[k].mPosition);
    EXPECT_NEAR(uv.x, want.x, 1e-12);
    EXPECT_NEAR(uv.y, want.y, 1e-12);
  }
  // Point (1, 1): beta_o = 3/4, beta_m = -1/12, beta_q = 1/3 of the
  // normals at corners 0, 1, 2.
  ASSERT_EQ(face.mNormalIndices.size(), 6u);
  Vector3<double> want =
      Vector3<double>(0, 0, 1) * 0.75 + Vector3<double>(1, 0, 1) * (-1.0 / 12) + Vector3<double>(0, 1, 1) * (1.0 / 3);
  want.normalize();
  const Vector3<double> got = bm.mNormals[face.mNormalIndices[4]];
  EXPECT_NEAR(got.x, want.x, 1e-12);
  EXPECT_NEAR(got.y, want.y, 1e-12);
  EXPECT_NEAR(got.z, want.z, 1e-12);

  BoolMesh bare(vrdtest::meshOf(coords, {{0, 1, 2, 3}}), 0);
  bare.attachPoint(util::kBooleanFace, 0, 0);
  bare.insertFacePointsAndSegments(points, {});
  EXPECT_EQ(bare.mFaces[0].mCorners, (IndexList{0, 1, 2, 3, 4}));
  EXPECT_TRUE(bare.mNormals.empty());
  for (size_t i = 0; i < 10; ++i) {
    EXPECT_TRUE(bare.mUVSets[i].empty());
    EXPECT_TRUE(bare.mFaces[0].mUVIndices[i].empty());
  }
}

// Test that segments become non-source edges on an intersection curve of
// the segment's face, and that a segment along an existing edge only marks
// it.
TEST(IntersectionInsertion, SegmentsBecomeCurveEdges) {
  BoolMesh bm(vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, {{0, 1, 2, 3}}), 1);
  std::vector<BooleanIntersectionPoint> points{pointAt({1e6, 1e6, 0}), pointAt({3e6, 2e6, 0}), pointAt({0, 0, 0}),
                                               pointAt({4e6, 0, 0})};
  bm.attachPoint(util::kBooleanFace, 0, 0);
  bm.attachPoint(util::kBooleanFace, 0, 1);
  for (uint32_t p = 2; p < 4; ++p) {
    points[p].mKind[1] = util::kBooleanVertex;
    points[p].mElement[1] = p == 2 ? 0 : 1;
    bm.attachPoint(util::kBooleanVertex, points[p].mElement[1], p);
  }
  bm.insertFacePointsAndSegments(points, {segment(0, 1), segment(2, 3)});
  const int64_t curve = bm.findEdge(4, 5);
  ASSERT_GE(curve, 0);
  EXPECT_TRUE(bm.mEdges[curve].mOnIntersection);
  EXPECT_FALSE(bm.mEdges[curve].mSource);
  EXPECT_EQ(bm.mEdges[curve].mTagSet, -1);
  EXPECT_EQ(bm.mEdges[curve].mFaces, IndexList{0});
  const int64_t side = bm.findEdge(0, 1);
  EXPECT_TRUE(bm.mEdges[side].mOnIntersection);
  EXPECT_TRUE(bm.mEdges[side].mSource);
  EXPECT_EQ(bm.mEdges[side].mFaces, IndexList{0});
  EXPECT_EQ(bm.mFaces[0].mEdges.size(), 5u);

  // Through insertIntersections the face is retriangulated around the
  // curve, which then has a face on each side.
  BoolMesh full(vrdtest::meshOf({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}}, {{0, 1, 2, 3}}), 1);
  full.mFaces[0].mCandidate = true;
  std::vector<BooleanIntersectionPoint> two{pointAt({1e6, 1e6, 0}), pointAt({3e6, 2e6, 0})};
  full.attachPoint(util::kBooleanFace, 0, 0);
  full.attachPoint(util::kBooleanFace, 0, 1);
  ASSERT_TRUE(full.insertIntersections(two, {segment(0, 1)}));
  EXPECT_EQ(full.mEdges[full.findEdge(4, 5)].mFaces.size(), 2u);
  EXPECT_EQ(full.mFaces.size(), 6u);
}

} // namespace
