//===- tests/util/mesh/MeshPartRecordTest.cpp -----------------------------===//
#include "util/mesh/MeshPartRecord.h"

#include "support/MeshChecks.h"

#include <gtest/gtest.h>

using util::IndexList;
using util::kNoIndex;
using util::MeshFace;
using util::TagSet;
using util::Vector2;
using util::Vector3;
using vrdtest::checkMeshInvariants;
using vrdtest::materialIdentity;
using vrdtest::tintedMaterial;

namespace {

/// A piece with two faces (a square and its triangular hole), normals, uv
/// set 1, a tag set, two material runs, a split and a tracking layer.
MeshPartRecord squarePiece() {
  MeshPartRecord piece;
  // Corners 0 to 3 are the square, 4 to 6 the triangle inside it. The triangle is listed in the
  // opposite turning sense, so its normal is -z where the square's is +z.
  piece.mCoords = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {2, 3, 0}, {3, 1, 0}};
  piece.mRecords = {MeshFace({0, 1, 2, 3}, Vector3<double>(0, 0, 1)), MeshFace({4, 5, 6}, Vector3<double>(0, 0, -1))};
  piece.mRecords[0].mTagSet = 0;
  // One group: outer face 0, its hole 1, then kNoIndex as the terminator.
  piece.mHoles = {0, 1, kNoIndex};
  piece.mNormals = {{0, 0, 1}};
  // All four corners share the single normal at index 0; the triangle gets no normal indices.
  piece.mRecords[0].mNormalIndices = {0, 0, 0, 0};
  // Set 0 stays empty, so a conversion that mixed up set numbers would show.
  piece.mUVSets.resize(2);
  piece.mUVSets[1] = {{0.5, 0.5}};
  piece.mRecords[1].mIndexLayers.fillLayer(1, 3, 0);
  // The first set added to the empty table lands at index 0, the value the square's mTagSet
  // already holds.
  piece.mTagSets.findOrAdd(TagSet{{0, 9}});
  piece.mMaterials = {tintedMaterial(1), tintedMaterial(2)};
  // Face 0 takes the first material and face 1 the second.
  piece.mMaterialStarts = {0, 1};
  piece.mEdgeSplits.addSplit(0, 1, 7, 0.5);
  // One entry per coordinate, seven in all, so the layer must grow with mCoords.
  piece.mVertexLayer = {10, 11, 12, 13, 14, 15, 16};
  return piece;
}

} // namespace

// Test that a piece of faces becomes a mesh with everything the record holds but its edge splits.
TEST(MeshPartRecordTest, FacesKeepEverything) {
  const MeshPartRecord piece = squarePiece();
  const auto mesh = piece.toMesh("split");
  EXPECT_TRUE(checkMeshInvariants(*mesh));
  EXPECT_EQ(mesh->mName, "split");
  EXPECT_EQ(mesh->mVertexCoords, piece.mCoords);
  ASSERT_EQ(mesh->mFaces.size(), 2u);
  EXPECT_EQ(mesh->mFaces[1].mVertexIndices, (IndexList{4, 5, 6}));
  EXPECT_EQ(mesh->mHoles, piece.mHoles);
  EXPECT_EQ(mesh->mVertexNormals, piece.mNormals);
  // The mesh has ten uv sets although the piece has two, so sets are compared by index, not as
  // whole lists.
  EXPECT_EQ(mesh->mUVSets.size(), 10u);
  EXPECT_EQ(mesh->mUVSets[1], piece.mUVSets[1]);
  EXPECT_EQ(mesh->mTagSets, piece.mTagSets);
  ASSERT_EQ(mesh->mMaterials.size(), 2u);
  EXPECT_EQ(materialIdentity(mesh->mMaterials[1]), materialIdentity(tintedMaterial(2)));
  EXPECT_EQ(mesh->mMaterialStarts, piece.mMaterialStarts);
  ASSERT_EQ(mesh->mVertexLayers.size(), 1u);
  EXPECT_EQ(mesh->mVertexLayers[0], piece.mVertexLayer);
  EXPECT_EQ(piece.mEdgeSplits.mSplitEdges.size(), 1u);
}

// Test the piece kinds: no records, lines, points, and a single material.
TEST(MeshPartRecordTest, KindsFollowTheFirstRecord) {
  MeshPartRecord empty = squarePiece();
  // Only the records go; coordinates, tags, materials and holes stay filled, so the empty results
  // below come from the missing records alone.
  empty.mRecords.clear();
  const auto none = empty.toMesh("nothing");
  EXPECT_EQ(none->mName, "nothing");
  EXPECT_TRUE(none->mVertexCoords.empty());
  EXPECT_TRUE(none->mTagSets.empty());
  EXPECT_TRUE(none->mMaterials.empty());
  EXPECT_TRUE(none->mVertexLayers.empty());
  EXPECT_TRUE(none->mHoles.empty());

  struct Case {
    std::vector<MeshFace> records;
    size_t lines, points;
  };
  for (const Case& c :
       {Case{{MeshFace(0, 1, Vector3<double>(1, 0, 0)), MeshFace(1, 2, Vector3<double>(1, 0, 0))}, 2, 0},
        Case{{MeshFace(3u, Vector3<double>(0, 1, 0))}, 0, 1}}) {
    MeshPartRecord piece = squarePiece();
    piece.mRecords = c.records;
    // The old group names faces 0 and 1, which the replaced records no longer provide.
    piece.mHoles.clear();
    piece.mMaterials = {tintedMaterial(5)};
    // A single run from 0 covers every record, so its material is expected in mMaterial and the
    // list stays empty.
    piece.mMaterialStarts = {0};
    const auto mesh = piece.toMesh("lp");
    EXPECT_TRUE(checkMeshInvariants(*mesh));
    EXPECT_TRUE(mesh->mFaces.empty());
    EXPECT_EQ(mesh->mLines.size(), c.lines);
    EXPECT_EQ(mesh->mPoints.size(), c.points);
    // The piece still carries a normal and a uv, but lines and points are expected to drop both.
    EXPECT_TRUE(mesh->mVertexNormals.empty());
    EXPECT_TRUE(mesh->mUVSets[1].empty());
    EXPECT_EQ(mesh->mTagSets, piece.mTagSets);
    EXPECT_EQ(materialIdentity(mesh->mMaterial), materialIdentity(tintedMaterial(5)));
    EXPECT_TRUE(mesh->mMaterials.empty());
    EXPECT_EQ(mesh->mVertexLayers[0], piece.mVertexLayer);
  }
}
