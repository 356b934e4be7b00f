//===- tests/core/shapeops/OffsetTest.cpp ---------------------------------===//
#include "FlatFaces.h"
#include "core/shapeops/Offset.h"
#include "support/ShapeOpsFixture.h"
#include "util/FaceHoleMap.h"
#include "util/mesh/GeometryAssetProxy.h"
#include "util/skeleton/OffsetMesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using flatfaces::flatMesh;
using flatfaces::netArea;
using flatfaces::setMeshes;
using util::IndexList;
using util::kNoIndex;
using util::MeshFace;
using util::Vector2;
using util::Vector3;
using vrdtest::EnumArgument;
using vrdtest::ShapeOpsFixture;

const flatfaces::Ring kRectangle{{0, 0}, {0, 10}, {20, 10}, {20, 0}};
const flatfaces::Ring kHole{{5, 3}, {15, 3}, {15, 7}, {5, 7}};
// Counter-clockwise in the plane, as the kernel takes a face turned into it.
const flatfaces::Ring kPlanarRectangle{{0, 0}, {20, 0}, {20, 10}, {0, 10}};
const flatfaces::Ring kPlanarHole{{5, 3}, {5, 7}, {15, 7}, {15, 3}};
const std::wstring kRuleFailed = L"Rule '': offset failed.";

std::vector<Vector3<double>> cornersOf(const Shape& shape) { return vrdtest::placedVertices(shape); }

// Test the refusals: each names its cause; a run that produces nothing adds
// the rule's warning and leaves the geometry as it was.
TEST(Offset, FailuresNameTheirCauseAndKeepTheGeometry) {
  struct Case {
    const char* name;
    std::vector<util::Mesh> meshes;
    std::vector<std::wstring> messages;
  };
  util::Mesh twoCorners("two", {{0, 0, 0}, {1, 0, 0}}, {MeshFace(IndexList{0, 1})});
  util::Mesh crossing = flatMesh({{flatfaces::Ring{{0, 0}, {10, 10}, {10, 0}, {0, 10}}, {}}});
  util::Mesh twoCornerHole = flatMesh({{kRectangle, {kHole}}});
  twoCornerHole.mFaces[1].mVertexIndices.resize(2);
  const Case cases[] = {
      {"empty", {}, {L"offset operation failed (empty geometry).", kRuleFailed}},
      {"two corners", {twoCorners}, {L"offset operation failed (invalid Polygon - only 2 vertices).", kRuleFailed}},
      {"self-crossing", {crossing}, {L"offset operation failed (polygon is complex).", kRuleFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeOpsFixture f;
    setMeshes(f.shape(), c.meshes);
    const GeometryAssetProxy* before = f.shape().mGeometry.get();
    f.call("offset", "float", -1.0);
    EXPECT_EQ(f.messages(), c.messages);
    EXPECT_EQ(f.shape().mGeometry.get(), before);
  }
  // A two-corner hole is reported too, before the hole test; its outer face
  // still goes to the kernel.
  ShapeOpsFixture f;
  setMeshes(f.shape(), {twoCornerHole});
  f.call("offset", "float", -1.0);
  const std::vector<std::wstring> messages = f.messages();
  EXPECT_NE(std::find(messages.begin(), messages.end(), L"offset operation failed (invalid Polygon - only 2 vertices)."),
            messages.end());
}

// Test a mesh of lines beside a face mesh: reported, and missing from the
// result, which is named "Offset Polygons" and keeps the face mesh's name.
TEST(Offset, MeshWithoutFacesIsDroppedAndNamesAreKept) {
  util::Mesh lines("lines", {{0, 0, 0}, {1, 0, 0}}, {MeshFace(IndexList{0, 1})}, std::vector<MeshFace>{},
                   util::Material(util::Shader::getDefaultShader()));
  util::Mesh face = flatMesh({{kRectangle, {}}});
  face.mName = "lot";
  ShapeOpsFixture f;
  setMeshes(f.shape(), {face, lines});
  f.call("offset", "float", -2.0);
  EXPECT_EQ(f.messages(), std::vector<std::wstring>{L"offset operation failed (no faces found)."});
  const GeometryAssetProxy& proxy = *f.shape().mGeometry;
  EXPECT_EQ(proxy.mName, "Offset Polygons");
  ASSERT_EQ(proxy.mMeshes.size(), 1u);
  EXPECT_EQ(proxy.mMeshes[0]->mName, "lot");
  EXPECT_EQ(proxy.mMeshes[0]->mFaces.size(), 5u);
  EXPECT_NEAR(netArea(*proxy.mMeshes[0]), 200.0, 1e-6);
  // The scope is refitted around the (unchanged) outline.
  EXPECT_NEAR(f.shape().mScopeSize.x, 20.0, 1e-9);
  EXPECT_NEAR(f.shape().mScopeSize.z, 10.0, 1e-9);
}

// Test a distance below 8e-4 in both forms: nothing changes, nothing is
// reported and the selector is not applied.
TEST(Offset, TinyDistanceDoesNothing) {
  for (const double d : {0.0005, -0.0005}) {
    ShapeOpsFixture f;
    setMeshes(f.shape(), {flatMesh({{kRectangle, {}}})});
    const GeometryAssetProxy* before = f.shape().mGeometry.get();
    f.call("offset", "float", d);
    f.call("offset", "float,OffsetSelector", d, EnumArgument{2});
    EXPECT_TRUE(f.messages().empty());
    EXPECT_EQ(f.shape().mGeometry.get(), before);
  }
}

// Test the selector form on a 4 x 2 rectangle moved inward by 1: no inside
// face is left, so geometry, scope position and size come back exactly.
TEST(Offset, SelectionKeepingNothingRestoresGeometryAndScope) {
  ShapeOpsFixture f;
  setMeshes(f.shape(), {flatMesh({{flatfaces::Ring{{0, 0}, {0, 2}, {4, 2}, {4, 0}}, {}}})});
  f.shape().mScopePosition = {1.5, 0, -2};
  const std::vector<Vector3<double>> before = cornersOf(f.shape());
  const Vector3<double> position = f.shape().mScopePosition;
  const Vector3<double> size = f.shape().mScopeSize;
  f.call("offset", "float,OffsetSelector", -1.0, EnumArgument{2});
  EXPECT_FALSE(f.messages().empty());
  EXPECT_EQ(cornersOf(f.shape()), before);
  EXPECT_EQ(f.shape().mScopePosition.x, position.x);
  EXPECT_EQ(f.shape().mScopePosition.z, position.z);
  EXPECT_EQ(f.shape().mScopeSize.x, size.x);
  EXPECT_EQ(f.shape().mScopeSize.z, size.z);
}

// Test border and inside selections: their areas split the lot.
TEST(Offset, BorderAndInsideSplitTheLot) {
  for (const auto& [selector, faces, area] : {std::tuple{0, 5u, 200.0}, std::tuple{1, 4u, 104.0}, std::tuple{2, 1u, 96.0}}) {
    SCOPED_TRACE(selector);
    ShapeOpsFixture f;
    setMeshes(f.shape(), {flatMesh({{kRectangle, {}}})});
    f.call("offset", "float,OffsetSelector", -2.0, EnumArgument{selector});
    EXPECT_TRUE(f.messages().empty());
    size_t count = 0;
    double sum = 0;
    for (const util::Mesh* mesh : f.shape().mGeometry->mMeshes) {
      count += mesh->mFaces.size();
      sum += netArea(*mesh);
    }
    EXPECT_EQ(count, faces);
    EXPECT_NEAR(sum, area, 1e-6);
  }
}

/// A planar face mesh (z = 0): \p outer, then \p holes, every edge tagged
/// with a set of its own (set k holds tag {1, k}), the face with set
/// \p faceSet of tag {2, 0} (kNoIndex for none) and layer 0 = 100 + vertex.
util::Mesh taggedFace(const flatfaces::Ring& outer, const std::vector<flatfaces::Ring>& holes, bool faceTags, bool trackerIds) {
  std::vector<Vector3<double>> coords;
  std::vector<MeshFace> faces;
  IndexList holeList;
  util::TagSetTable table;
  const uint32_t faceSet = faceTags ? table.findOrAdd({{2, 0}}) : kNoIndex;
  auto add = [&](const flatfaces::Ring& ring) {
    IndexList corners, edgeSets;
    for (const Vector2<double>& p : ring) {
      corners.push_back(static_cast<uint32_t>(coords.size()));
      edgeSets.push_back(table.findOrAdd({{1, static_cast<uint32_t>(coords.size())}}));
      coords.push_back({p.x, p.y, 0});
    }
    MeshFace face(corners);
    face.mIndexLayers.setLayer(util::FaceIndexLayers::kEdgeTagLayer, edgeSets.data(),
                               static_cast<uint32_t>(edgeSets.size()));
    face.mTagSet = faceSet;
    faces.push_back(face);
  };
  add(outer);
  for (const flatfaces::Ring& hole : holes)
    add(hole);
  if (!holes.empty()) {
    for (uint32_t k = 0; k <= holes.size(); ++k)
      holeList.push_back(k);
    holeList.push_back(kNoIndex);
  }
  util::Mesh mesh("face", coords, faces, holeList);
  mesh.mTagSets = table;
  if (trackerIds) {
    IndexList ids;
    for (uint32_t v = 0; v < coords.size(); ++v)
      ids.push_back(100 + v);
    mesh.setVertexLayer(0, ids);
  }
  mesh.updateFaceNormals();
  return mesh;
}

bool same(const Vector3<double>& a, const Vector3<double>& b) {
  return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6;
}

bool setHasTag(const util::Mesh& mesh, uint32_t set, const util::Tag& tag) {
  if (set == kNoIndex)
    return false;
  for (const util::Tag& t : mesh.mTagSets[set])
    if (t == tag)
      return true;
  return false;
}

// Test the tag transfer inward and outward on a rectangle with a hole: the
// border face along each source edge carries that edge's tag (hole rings are
// walked backwards outward), every non-hole face the face's tags, and the
// ring corners their tracker ids.
TEST(Offset, EdgeTagsReachTheBorderFaceAlongTheirEdge) {
  for (const double d : {-1.0, 1.0}) {
    SCOPED_TRACE(d);
    const util::Mesh source = taggedFace(kPlanarRectangle, {kPlanarHole}, true, true);
    std::unique_ptr<util::Mesh> result = cgal::createOffsetMesh(source, util::FaceHoleMap(source.mHoles), 0, d);
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(ShapeOps::transferOffsetFaceData(result, source, d));
    ASSERT_NE(result, nullptr);
    const util::Mesh& out = *result;
    const util::FaceHoleMap holes(out.mHoles);
    // The first eight faces are the border faces, one per source edge.
    ASSERT_GE(out.mFaces.size(), 9u);
    for (uint32_t k = 0; k < 8; ++k) {
      SCOPED_TRACE(k);
      const MeshFace& face = out.mFaces[k];
      const Vector3<double>& a = out.mVertexCoords[face.mVertexIndices[0]];
      const Vector3<double>& b = out.mVertexCoords[face.mVertexIndices[1]];
      uint32_t edge = kNoIndex;
      for (const MeshFace& ring : source.mFaces)
        for (uint32_t c = 0; c < ring.mVertexIndices.size(); ++c) {
          const Vector3<double>& p = source.mVertexCoords[ring.mVertexIndices[c]];
          const Vector3<double>& q = source.mVertexCoords[ring.mVertexIndices[(c + 1) % ring.mVertexIndices.size()]];
          if ((same(a, p) && same(b, q)) || (same(a, q) && same(b, p)))
            edge = ring.mVertexIndices[c];
        }
      ASSERT_NE(edge, kNoIndex);
      EXPECT_TRUE(setHasTag(out, face.mTagSet, {1, edge}));
      EXPECT_TRUE(setHasTag(out, face.mTagSet, {2, 0}));
    }
    for (uint32_t k = 8; k < out.mFaces.size(); ++k)
      if (!holes.isHole(k)) {
        EXPECT_TRUE(setHasTag(out, out.mFaces[k].mTagSet, {2, 0}));
      }
    // Tracker ids: the corners on the source rings have theirs, the rest -1.
    ASSERT_EQ(out.mVertexLayers.size(), 1u);
    size_t tracked = 0;
    for (uint32_t v = 0; v < out.mVertexCoords.size(); ++v) {
      const uint32_t id = out.mVertexLayers[0][v];
      if (id == kNoIndex)
        continue;
      ++tracked;
      ASSERT_GE(id, 100u);
      EXPECT_TRUE(same(out.mVertexCoords[v], source.mVertexCoords[id - 100]));
    }
    EXPECT_EQ(tracked, 8u);
  }
}

// Test a straight corner on the bottom edge (3 + 7 long) that the kernel
// dropped (its second attempt does): the one border face over both edges
// takes the longer edge's tags. The result is built by hand in the kernel's
// layout: four border faces in ring order, then the inside face.
TEST(Offset, BorderFaceOverAStraightCornerTakesTheLongestEdge) {
  const flatfaces::Ring withStraightCorner{{0, 0}, {3, 0}, {10, 0}, {10, 10}, {0, 10}};
  const util::Mesh source = taggedFace(withStraightCorner, {}, false, false);
  auto result = std::make_unique<util::Mesh>(
      "face", std::vector<Vector3<double>>{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {1, 1, 0}, {9, 1, 0},
                                           {9, 9, 0}, {1, 9, 0}},
      std::vector<MeshFace>{MeshFace(IndexList{0, 1, 5, 4}), MeshFace(IndexList{1, 2, 6, 5}),
                            MeshFace(IndexList{2, 3, 7, 6}), MeshFace(IndexList{3, 0, 4, 7}),
                            MeshFace(IndexList{4, 5, 6, 7})});
  ASSERT_TRUE(ShapeOps::transferOffsetFaceData(result, source, -1.0));
  const util::Mesh& out = *result;
  // Edge 0 runs from (0, 0) to (3, 0), edge 1 from (3, 0) to (10, 0).
  EXPECT_TRUE(setHasTag(out, out.mFaces[0].mTagSet, {1, 1}));
  EXPECT_FALSE(setHasTag(out, out.mFaces[0].mTagSet, {1, 0}));
  EXPECT_TRUE(setHasTag(out, out.mFaces[1].mTagSet, {1, 2}));
  EXPECT_TRUE(setHasTag(out, out.mFaces[2].mTagSet, {1, 3}));
  EXPECT_TRUE(setHasTag(out, out.mFaces[3].mTagSet, {1, 4}));
  EXPECT_EQ(out.mFaces[4].mTagSet, kNoIndex);
}

// Test a ring corner the kernel's vertices do not meet: the transfer fails
// and the result is gone.
TEST(Offset, TransferFailsWhenTheRingDoesNotMeetTheBorder) {
  const util::Mesh source = taggedFace(flatfaces::Ring{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {}, false, false);
  auto result = std::make_unique<util::Mesh>(
      "face", std::vector<Vector3<double>>{{0.01, 0, 0}, {10, 0, 0}, {9, 1, 0}},
      std::vector<MeshFace>{MeshFace(IndexList{0, 1, 2})});
  EXPECT_FALSE(ShapeOps::transferOffsetFaceData(result, source, -1.0));
  EXPECT_EQ(result, nullptr);
}

// Test a face without tags and tracker ids: the kernel's result is kept.
TEST(Offset, UntaggedFaceKeepsTheKernelResult) {
  util::Mesh source("face", {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}}, {MeshFace(IndexList{0, 1, 2, 3})});
  source.updateFaceNormals();
  std::unique_ptr<util::Mesh> result = cgal::createOffsetMesh(source, util::FaceHoleMap(source.mHoles), 0, -2.0);
  ASSERT_NE(result, nullptr);
  const util::Mesh* before = result.get();
  ASSERT_TRUE(ShapeOps::transferOffsetFaceData(result, source, -2.0));
  EXPECT_EQ(result.get(), before);
}

// Test the chains of a rectangle's four border faces: one ring of four.
TEST(Offset, RingChainsFollowTheBorderFaces) {
  const std::vector<MeshFace> result{MeshFace(IndexList{0, 1, 5, 4}), MeshFace(IndexList{1, 2, 6, 5}),
                                     MeshFace(IndexList{2, 3, 7, 6}), MeshFace(IndexList{3, 0, 4, 7}),
                                     MeshFace(IndexList{4, 5, 6, 7})};
  std::vector<IndexList> chains;
  ShapeOps::collectRingVertexChains(result, {MeshFace(IndexList{0, 1, 2, 3})}, false, chains);
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_EQ(chains[0], (IndexList{0, 1, 2, 3}));
}

} // namespace
