//===- util/cutting/LineAndPointCutsTest.cpp - Cutting line and point meshes ===//
#include "support/MeshChecks.h"
#include "util/Mesh.h"
#include "util/mesh/MeshPartRecord.h"

#include <boost/dynamic_bitset.hpp>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// Lines between the given vertices on the x axis at the given positions.
util::Mesh lineMesh(const std::vector<double>& xs, const std::vector<std::pair<uint32_t, uint32_t>>& lines) {
  std::vector<util::Vector3<double>> coords;
  for (const double x : xs)
    coords.emplace_back(x, 0.0, 0.0);
  std::vector<util::MeshFace> records;
  for (const auto& l : lines)
    records.emplace_back(l.first, l.second, util::Vector3<double>(0, 1, 0));
  return util::Mesh("lines", coords, records, {}, util::Material(util::Shader::getDefaultShader()));
}

/// d = 1 - x: kept below x = 1.
std::vector<double> distancesBelowOne(const util::Mesh& mesh) {
  std::vector<double> d;
  for (const util::Vector3<double>& p : mesh.mVertexCoords)
    d.push_back(1.0 - p.x);
  return d;
}

// Test which side each line goes to and where a crossing line splits: on
// the cut kept, touching it from the other side moved whole, crossing split
// with the part holding its first end in its own record.
TEST(SplitLines, SidesAndSplits) {
  // Vertices at x = 1, 1, 3, 0, 2.
  util::Mesh mesh = lineMesh({1, 1, 3, 0, 2}, {{0, 1}, {0, 2}, {3, 2}, {2, 3}, {3, 4}});
  mesh.mVertexCoords[1].y = 1; // line 0 lies in the cut x = 1
  boost::dynamic_bitset<uint32_t> kept;
  mesh.splitLines(distancesBelowOne(mesh), &kept, nullptr);
  // Lines 2, 3 and 4 cross; 2 and 3 run over the same two vertices the two
  // ways and share one new vertex.
  ASSERT_EQ(mesh.mLines.size(), 8u);
  ASSERT_EQ(mesh.mVertexCoords.size(), 7u);
  EXPECT_EQ(kept.size(), 8u);
  EXPECT_TRUE(kept[0]);
  EXPECT_FALSE(kept[1]);
  EXPECT_EQ(mesh.mLines[1].mVertexIndices, (util::IndexList{0, 2}));
  const uint32_t x = 5;
  EXPECT_EQ(mesh.mVertexCoords[x].x, 1.0);
  EXPECT_EQ(mesh.mLines[2].mVertexIndices, (util::IndexList{3, x}));
  EXPECT_TRUE(kept[2]);
  EXPECT_EQ(mesh.mLines[5].mVertexIndices, (util::IndexList{x, 2}));
  EXPECT_FALSE(kept[5]);
  EXPECT_EQ(mesh.mLines[3].mVertexIndices, (util::IndexList{2, x}));
  EXPECT_FALSE(kept[3]);
  EXPECT_EQ(mesh.mLines[6].mVertexIndices, (util::IndexList{x, 3}));
  EXPECT_TRUE(kept[6]);
  EXPECT_EQ(mesh.mLines[4].mVertexIndices, (util::IndexList{3, 6}));
  EXPECT_EQ(mesh.mLines[7].mVertexIndices, (util::IndexList{6, 4}));
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
}

// Test that a split gives the two new line ends no vertex tags and the copy
// its own material run, and tells a part record of the new vertex and the
// split.
TEST(SplitLines, TagsMaterialsAndRecord) {
  util::Mesh mesh = lineMesh({0, 2, 0.5, 3}, {{0, 1}, {2, 3}});
  const uint32_t tagA = mesh.mTagSets.addTag(util::kNoIndex, util::Tag{1, 1});
  const uint32_t tagB = mesh.mTagSets.addTag(util::kNoIndex, util::Tag{1, 2});
  const uint32_t tags[] = {tagA, tagB};
  mesh.mLines[0].mIndexLayers.setLayer(11, tags, 2);
  const util::Material first = vrdtest::tintedMaterial(0.25), second = vrdtest::tintedMaterial(0.75);
  mesh.setMaterials({first, second}, {0, 1});
  mesh.mVertexLayers = {util::IndexList{0, 1, 2, 3}};
  MeshPartRecord record;
  record.mCoords = mesh.mVertexCoords;
  record.mVertexLayer = {10, 11, 12, 13};
  mesh.splitLines(distancesBelowOne(mesh), nullptr, &record);

  ASSERT_EQ(mesh.mLines.size(), 4u);
  const util::MeshFace& line = mesh.mLines[0];
  const util::MeshFace& copy = mesh.mLines[2];
  EXPECT_EQ(line.mIndexLayers.at(11, 0), tagA);
  EXPECT_EQ(line.mIndexLayers.at(11, 1), util::kNoIndex);
  EXPECT_EQ(copy.mIndexLayers.at(11, 0), util::kNoIndex);
  EXPECT_EQ(copy.mIndexLayers.at(11, 1), tagB);
  // The copies of lines 0 and 1 start runs of their lines' materials.
  ASSERT_EQ(mesh.mMaterials.size(), 4u);
  EXPECT_EQ(mesh.mMaterialStarts, (util::IndexList{0, 1, 2, 3}));
  EXPECT_EQ(vrdtest::materialIdentity(mesh.findFaceGroup(2)), vrdtest::materialIdentity(first));
  EXPECT_EQ(vrdtest::materialIdentity(mesh.findFaceGroup(3)), vrdtest::materialIdentity(second));

  // Two new vertices, 4 and 5, appended to the record and linked.
  ASSERT_EQ(record.mCoords.size(), 6u);
  EXPECT_EQ(record.mCoords[4].x, 1.0);
  EXPECT_EQ(mesh.mVertexLayers[0], (util::IndexList{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(record.mVertexLayer.size(), 6u);
  EXPECT_EQ(record.mVertexLayer[4], util::kNoIndex);
  uint32_t edge = 0;
  ASSERT_TRUE(record.mEdgeSplits.findEdge(0, 1, edge));
  ASSERT_EQ(record.mEdgeSplits.mSplitEdges[edge].mSplits.size(), 1u);
  EXPECT_EQ(record.mEdgeSplits.mSplitEdges[edge].mSplits[0].mVertex, 4u);
  EXPECT_EQ(record.mEdgeSplits.mSplitEdges[edge].mSplits[0].mT, 0.5);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
}

// Test the line cut's two meshes: both sides, everything on the other
// side, everything kept, and no other mesh unless asked for.
TEST(CutLines, BothSidesAndTheWholeCases) {
  {
    util::Mesh mesh = lineMesh({0, 2, 3, 4}, {{0, 1}, {2, 3}});
    std::unique_ptr<util::Mesh> other;
    mesh.cutLines(distancesBelowOne(mesh), other, true, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(mesh.mLines.size(), 1u);
    EXPECT_EQ(mesh.mVertexCoords.size(), 2u);
    EXPECT_EQ(mesh.mVertexCoords[mesh.mLines[0].mVertexIndices[1]].x, 1.0);
    ASSERT_EQ(other->mLines.size(), 2u);
    EXPECT_EQ(other->mVertexCoords.size(), 4u);
    EXPECT_EQ(other->mName, "lines");
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
    EXPECT_TRUE(vrdtest::checkMeshInvariants(*other));
  }
  {
    util::Mesh mesh = lineMesh({2, 3, 4}, {{0, 1}, {1, 2}});
    mesh.mName = "far";
    std::unique_ptr<util::Mesh> other;
    mesh.cutLines(distancesBelowOne(mesh), other, true, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->mLines.size(), 2u);
    EXPECT_EQ(other->mVertexCoords.size(), 3u);
    EXPECT_TRUE(mesh.mLines.empty());
    EXPECT_TRUE(mesh.mVertexCoords.empty());
    EXPECT_EQ(mesh.mName, "far");
  }
  {
    util::Mesh mesh = lineMesh({-2, 0, 1}, {{0, 1}, {1, 2}});
    std::unique_ptr<util::Mesh> other;
    mesh.cutLines(distancesBelowOne(mesh), other, true, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->mLines.empty());
    EXPECT_EQ(other->mName, "lines");
    EXPECT_EQ(mesh.mLines.size(), 2u);
  }
  {
    util::Mesh mesh = lineMesh({0, 2}, {{0, 1}});
    std::unique_ptr<util::Mesh> other;
    mesh.cutLines(distancesBelowOne(mesh), other, false, nullptr);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(mesh.mLines.size(), 1u);
  }
}

// Test the point cut: by the sign of the distance, a point on the cut
// staying, the other mesh only when asked for.
TEST(CutPoints, BySign) {
  const auto points = [] {
    std::vector<util::MeshFace> records;
    for (uint32_t i = 0; i < 3; ++i)
      records.emplace_back(i, util::Vector3<double>(0, 1, 0));
    return util::Mesh("points", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}, records,
                      util::Material(util::Shader::getDefaultShader()));
  };
  util::Mesh mesh = points();
  std::unique_ptr<util::Mesh> other;
  mesh.cutPoints(distancesBelowOne(mesh), other, true);
  ASSERT_EQ(mesh.mPoints.size(), 2u);
  EXPECT_EQ(mesh.mVertexCoords.size(), 2u);
  EXPECT_EQ(mesh.mVertexCoords[1].x, 1.0); // on the cut: kept
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->mPoints.size(), 1u);
  EXPECT_EQ(other->mVertexCoords.size(), 1u);
  EXPECT_EQ(other->mVertexCoords[0].x, 2.0);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(*other));

  util::Mesh alone = points();
  std::unique_ptr<util::Mesh> none;
  alone.cutPoints(distancesBelowOne(alone), none, false);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(alone.mPoints.size(), 2u);
}

} // namespace
