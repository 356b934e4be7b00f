//===- util/cutting/DistanceCutTest.cpp -----------------------------------===//
#include "util/cutting/DistanceCut.h"

#include "CutMeshChecks.h"
#include "CutTestSupport.h"
#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "util/console/StandardError.h"
#include "util/mesh/MeshPartRecord.h"
#include "util/mesh/SameMaterial.h"

#include <boost/dynamic_bitset.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::Vector3;

Mesh unitBox() {
  return vrdtest::boxMesh(Vector3<double>(0, 0, 0), Vector3<double>(1, 1, 1));
}

std::vector<double> zMinus(const Mesh& mesh, double value) {
  std::vector<double> out;
  for (const auto& p : mesh.mVertexCoords)
    out.push_back(p.z - value);
  return out;
}

/// The outer square (0..10)² with the square hole (4..6)² stored clockwise.
Mesh holedSquare() {
  std::vector<Vector3<double>> coords{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                                      {4, 4, 0}, {6, 4, 0},  {6, 6, 0},   {4, 6, 0}};
  return vrdtest::meshOf(coords, {{0, 1, 2, 3}, {4, 7, 6, 5}}, {0, 1, kNoIndex});
}

void expectNoSmallFaces(const Mesh& mesh) {
  for (const util::MeshFace& face : mesh.mFaces)
    EXPECT_GE(face.getCornerCount(), 3u);
}

// Test that the unit cube cut at mid-height with caps and keep-other gives
// two closed boxes of volume 0.5 whose caps face out of their own half.
TEST(DistanceCutTest, CubeCutAtMidHeightGivesTwoClosedBoxes) {
  Mesh mesh = unitBox();
  std::unique_ptr<Mesh> other;
  mesh.cutByAxisValue(2, 0.5, true, other, true, nullptr);
  ASSERT_TRUE(other);
  EXPECT_TRUE(cuttest::isClosed(mesh));
  EXPECT_TRUE(cuttest::isClosed(*other));
  EXPECT_NEAR(cuttest::signedVolume(mesh), 0.5, 1e-12);
  EXPECT_NEAR(cuttest::signedVolume(*other), 0.5, 1e-12);
  EXPECT_EQ(mesh.mFaces.size(), 6u);
  EXPECT_EQ(other->mFaces.size(), 6u);
  EXPECT_EQ(mesh.mVertexCoords.size(), 8u);
  EXPECT_EQ(other->mVertexCoords.size(), 8u);
  // The caps are the last faces (the first real face, the bottom, stayed
  // on the kept side; the top went to the other side but is not first).
  EXPECT_NEAR(mesh.mFaces.back().mNormal.z, 1.0, 1e-12);
  const bool otherCapFirst = other->mFaces.front().mNormal.z < -0.5;
  EXPECT_TRUE(otherCapFirst) << "the other side gained nothing from face 0";
}

// Test the outcomes of fields that do not cross the mesh.
TEST(DistanceCutTest, FieldsThatDoNotCross) {
  {
    Mesh mesh = unitBox();
    std::unique_ptr<Mesh> other;
    const std::vector<double> kept(8, 1.0);
    EXPECT_FALSE(mesh.cutByDistances(kept, true, other, true, nullptr, util::kCutByVertices, 0.0008, true, nullptr));
    EXPECT_EQ(mesh.mFaces.size(), 6u);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->mFaces.empty());
    EXPECT_TRUE(other->mVertexCoords.empty());
  }
  {
    Mesh mesh = unitBox();
    std::unique_ptr<Mesh> other;
    const std::vector<double> removed(8, -1.0);
    EXPECT_FALSE(mesh.cutByDistances(removed, true, other, true, nullptr, util::kCutByVertices, 0.0008, true, nullptr));
    EXPECT_TRUE(mesh.mFaces.empty());
    EXPECT_TRUE(mesh.mVertexCoords.empty());
    ASSERT_TRUE(other);
    EXPECT_EQ(other->mFaces.size(), 6u);
    EXPECT_NEAR(cuttest::signedVolume(*other), 1.0, 1e-12);
  }
  {
    Mesh empty("nothing");
    std::unique_ptr<Mesh> other;
    empty.cutByAxisValue(0, 0.0, true, other, true, nullptr);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->mName, "nothing");
    EXPECT_TRUE(other->isEmpty());
  }
}

// Test that a first real face wholly on the other side puts the kept
// mesh's cap at face 0, and that a box standing on the cut gets a cap in
// the bottom's place.
TEST(DistanceCutTest, CapTakesTheFirstFaceSlot) {
  struct Case {
    const char* name;
    double cutAt;
  };
  for (const Case& c : {Case{"bottom half removed", 0.5}, Case{"standing on the cut", 0.0}}) {
    Mesh mesh = unitBox();
    // Every corner at uv (0.5, 0.5): caps get (0, 0) of their own.
    mesh.mUVSets[0] = {{0.5, 0.5}};
    const uint32_t uvs[4] = {0, 0, 0, 0};
    for (util::MeshFace& face : mesh.mFaces)
      face.mIndexLayers.setLayer(0, uvs, 4);
    std::unique_ptr<Mesh> other;
    const bool affected = mesh.cutByDistances(zMinus(mesh, c.cutAt), true, other, false, nullptr, util::kCutByVertices,
                                              0.0008, true, nullptr);
    EXPECT_TRUE(affected) << c.name;
    EXPECT_FALSE(other) << c.name;
    ASSERT_EQ(mesh.mFaces.size(), 6u) << c.name;
    EXPECT_NEAR(mesh.mFaces[0].mNormal.z, -1.0, 1e-12) << c.name;
    for (uint32_t k = 0; k < mesh.mFaces[0].getCornerCount(); ++k) {
      EXPECT_NEAR(mesh.mVertexCoords[mesh.mFaces[0].mVertexIndices[k]].z, c.cutAt, 1e-12) << c.name;
      const util::Vector2<double>& uv = mesh.mUVSets[0][mesh.mFaces[0].mIndexLayers.at(0, k)];
      EXPECT_EQ(uv.x, 0.0) << c.name;
      EXPECT_EQ(uv.y, 0.0) << c.name;
    }
    EXPECT_TRUE(cuttest::isClosed(mesh)) << c.name;
    EXPECT_NEAR(cuttest::signedVolume(mesh), 1.0 - c.cutAt, 1e-12) << c.name;
  }
}

// Test that material runs A, B, A follow their pieces on both sides.
TEST(DistanceCutTest, MaterialRunsFollowThePieces) {
  std::vector<Vector3<double>> coords;
  std::vector<IndexList> faces;
  for (uint32_t i = 0; i < 3; ++i) {
    const uint32_t b = static_cast<uint32_t>(coords.size());
    coords.insert(coords.end(), {{double(i), 0, 0}, {i + 1.0, 0, 0}, {i + 1.0, 1, 0}, {double(i), 1, 0}});
    faces.push_back({b, b + 1, b + 2, b + 3});
  }
  Mesh mesh = vrdtest::meshOf(coords, faces);
  const util::Material a = vrdtest::tintedMaterial(1.0), b = vrdtest::tintedMaterial(2.0);
  mesh.setMaterials({a, b, a}, {0, 1, 2});
  std::unique_ptr<Mesh> other;
  mesh.cutByAxisValue(1, 0.5, false, other, true, nullptr);
  ASSERT_TRUE(other);
  for (const Mesh* side : {&mesh, other.get()}) {
    ASSERT_EQ(side->mFaces.size(), 3u);
    for (uint32_t f = 0; f < 3; ++f) {
      double cx = 0;
      for (uint32_t v : side->mFaces[f].mVertexIndices)
        cx += side->mVertexCoords[v].x / side->mFaces[f].getCornerCount();
      const util::Material& byCentre = (cx > 1.0 && cx < 2.0) ? b : a;
      EXPECT_TRUE(util::sameOwnValues(side->findFaceGroup(f), byCentre)) << "face " << f << " at x " << cx;
    }
  }
}

// Test the uv variant: the cut follows uv set 1, a face without that layer
// goes to the other side, and the vertex on the cut is marked by the last
// corner visited.
TEST(DistanceCutTest, UVVariantFollowsTheChosenSet) {
  std::vector<Vector3<double>> coords{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
  Mesh mesh = vrdtest::meshOf(coords, {{0, 1, 2, 3}, {1, 4, 5, 2}});
  // Face 0 carries uv set 1 with u = 2x; face 1 carries none.
  mesh.mUVSets[1] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  const uint32_t uvs[4] = {0, 1, 2, 3};
  mesh.mFaces[0].mIndexLayers.setLayer(1, uvs, 4);
  std::vector<double> distances;
  util::computeUVDistances(mesh.mUVSets[1], 0, 1.0, 0.0008, distances);
  EXPECT_EQ(distances, (std::vector<double>{1, -1, -1, 1}));
  std::unique_ptr<Mesh> other;
  EXPECT_TRUE(mesh.cutByDistances(distances, false, other, true, nullptr, 1, 0.0008, true, nullptr));
  ASSERT_TRUE(other);
  ASSERT_EQ(mesh.mFaces.size(), 1u);
  EXPECT_NEAR(util::computeFaceArea(mesh.mVertexCoords, mesh.mFaces[0], mesh.mFaces[0].mNormal), 0.5, 1e-12);
  EXPECT_EQ(other->mFaces.size(), 2u);
  EXPECT_NEAR(cuttest::netArea(*other), 1.5, 1e-12);

  // The on-cut set through uv layer 0: vertex 1 is named by two faces whose
  // corners differ; the later face decides.
  std::vector<util::MeshFace> faces{util::MeshFace(IndexList{0, 1, 2}), util::MeshFace(IndexList{1, 2, 3})};
  const uint32_t first[3] = {0, 1, 2}, second[3] = {3, 2, 1};
  faces[0].mIndexLayers.setLayer(0, first, 3);
  faces[1].mIndexLayers.setLayer(0, second, 3);
  boost::dynamic_bitset<uint32_t> onCut;
  util::markOnCutVertices(4, 6, {1.0, 0.0, 1.0, 2.0}, 0, faces, onCut);
  // Vertex 1: face 0 corner uv 1 (0) sets it, face 1 corner uv 3 (2) clears.
  // Vertex 3: uv 1 (0) sets it. Vertices 4, 5: created.
  EXPECT_EQ(onCut.size(), 6u);
  EXPECT_FALSE(onCut[1]);
  EXPECT_FALSE(onCut[2]);
  EXPECT_TRUE(onCut[3]);
  EXPECT_TRUE(onCut[4]);
  EXPECT_TRUE(onCut[5]);
  util::markOnCutVertices(4, 4, {1.0, 0.0, 1.0, 2.0}, util::kCutByVertices, faces, onCut);
  EXPECT_TRUE(onCut[1]);
  EXPECT_EQ(onCut.count(), 1u);
}

// Test the producers' tolerances: axis values within 8e-4 lie on the cut,
// and the plane producer moves vertices within its tolerance onto the plane.
TEST(DistanceCutTest, ProducersSnapNearValues) {
  Mesh mesh = unitBox();
  mesh.mVertexCoords[4].z = 1.0005; // a top corner slightly above
  std::vector<double> distances;
  util::computePlaneDistances(mesh, distances, {0, 0, -1, 1}, 0.0008);
  EXPECT_EQ(distances[4], 0.0);
  EXPECT_EQ(mesh.mVertexCoords[4].z, 1.0);
  EXPECT_EQ(distances[0], 1.0);

  std::vector<double> fixed;
  Mesh::computePlaneDistances(unitBox().mVertexCoords, {0, 0, -1, 1.0005}, fixed, 0.0008);
  EXPECT_EQ(fixed[4], 0.0);

  // A cut at z = 1.0007 counts the top as on the cut: nothing to split.
  Mesh box = unitBox();
  std::unique_ptr<Mesh> other;
  box.cutByAxisValue(2, 1.0007, true, other, true, nullptr);
  EXPECT_EQ(box.mVertexCoords.size(), 8u);
  ASSERT_TRUE(other);
  EXPECT_TRUE(other->mFaces.empty());
}

// Test that with a part record the cut's vertices reach its coordinates and
// layer 0 and every split is copied into its split tracker.
TEST(DistanceCutTest, RecordReceivesTheCutVertices) {
  Mesh mesh = unitBox();
  MeshPartRecord record;
  record.mCoords = mesh.mVertexCoords;
  record.mVertexLayer.assign(8, 0);
  mesh.mVertexLayers.resize(1);
  for (uint32_t v = 0; v < 8; ++v)
    mesh.mVertexLayers[0].push_back(v);
  std::unique_ptr<Mesh> other;
  mesh.cutByAxisValue(2, 0.5, true, other, true, &record);
  EXPECT_EQ(record.mCoords.size(), 12u);
  EXPECT_EQ(record.mVertexLayer.size(), 12u);
  EXPECT_EQ(record.mEdgeSplits.mSplitEdges.size(), 4u);
  for (const uint32_t v : mesh.mVertexLayers[0])
    EXPECT_LT(v, 12u);
  for (size_t i = 8; i < 12; ++i)
    EXPECT_NEAR(record.mCoords[i].z, 0.5, 1e-12);
}

// Test that cutting a holed face through its hole opens the hole onto the
// cut on both sides: areas exact, no hole listed, no face of 1-2 corners.
TEST(DistanceCutTest, HoledFaceCutThroughItsHole) {
  Mesh mesh = holedSquare();
  std::unique_ptr<Mesh> other;
  uint64_t keptGroups = 0;
  mesh.cutByDistances(cuttest::linearDistances(mesh, 0, -1, 5), false, other, true, nullptr, util::kCutByVertices,
                      0.0008, true, nullptr, &keptGroups);
  ASSERT_TRUE(other);
  EXPECT_EQ(keptGroups, 0u);
  EXPECT_TRUE(mesh.mHoles.empty());
  EXPECT_TRUE(other->mHoles.empty());
  EXPECT_NEAR(cuttest::netArea(mesh), 48.0, 1e-9);
  EXPECT_NEAR(cuttest::netArea(*other), 48.0, 1e-9);
  ASSERT_EQ(mesh.mFaces.size(), 1u);
  EXPECT_EQ(mesh.mFaces[0].getCornerCount(), 8u);
  expectNoSmallFaces(mesh);
  expectNoSmallFaces(*other);

  // A cut missing the hole keeps it a hole on its side.
  Mesh missing = holedSquare();
  missing.cutByDistances(cuttest::linearDistances(missing, 0, -1, 8), false, other, true, nullptr, util::kCutByVertices,
                         0.0008, true, nullptr);
  EXPECT_EQ(missing.mHoles.size(), 3u);
  EXPECT_NEAR(cuttest::netArea(missing), 76.0, 1e-9);
  EXPECT_NEAR(cuttest::netArea(*other), 20.0, 1e-9);
}

// Test that splitting in place keeps both sides, the hole list the kept
// groups followed by the other groups, with no caps.
TEST(DistanceCutTest, SplitInPlaceKeepsBothSides) {
  Mesh mesh = holedSquare();
  mesh.splitByDistances(cuttest::linearDistances(mesh, 0, -1, 5));
  EXPECT_TRUE(mesh.mHoles.empty());
  EXPECT_EQ(mesh.mFaces.size(), 2u);
  EXPECT_NEAR(cuttest::netArea(mesh), 96.0, 1e-9);
  expectNoSmallFaces(mesh);

  // A cut that misses the hole: the hole stays listed, under the kept piece.
  Mesh missing = holedSquare();
  missing.splitByDistances(cuttest::linearDistances(missing, 0, 1, -8));
  ASSERT_EQ(missing.mHoles.size(), 3u);
  EXPECT_EQ(missing.mFaces.size(), 3u);
  EXPECT_NEAR(cuttest::netArea(missing), 96.0, 1e-9);
  // The group's outer face is the piece below y = 8: the kept side (d >= 0
  // is y >= 8) has no hole.
  const uint32_t outer = missing.mHoles[0];
  for (uint32_t v : missing.mFaces[outer].mVertexIndices)
    EXPECT_LE(missing.mVertexCoords[v].y, 8.0 + 1e-12);
}

// Test that a hole group the clean-up cannot rebuild through a real cut is
// kept as it came: a listed hole lying outside its outer face sends the
// walk of the other side past the end of the cut line. That side keeps the
// area its hole list describes, no face has 1-2 corners, nothing throws,
// the group is counted and the line goes to standard error. (The kept
// side's walk closes, bridging outer face and stray hole along the line.)
TEST(DistanceCutTest, UnrebuildableGroupKeptAsItCame) {
  std::vector<Vector3<double>> coords{{0, 0, 0},  {10, 0, 0}, {10, 10, 0}, {0, 10, 0},
                                      {20, 4, 0}, {20, 6, 0}, {22, 6, 0},  {22, 4, 0}};
  Mesh mesh = vrdtest::meshOf(coords, {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, kNoIndex});
  std::vector<std::string> lines;
  const util::StandardErrorWriter previous =
      util::setStandardErrorWriter([&](std::string_view line) { lines.emplace_back(line); });
  std::unique_ptr<Mesh> other;
  uint64_t keptGroups = 0;
  EXPECT_NO_THROW(mesh.cutByDistances(cuttest::linearDistances(mesh, 0, -1, 5), false, other, true, nullptr,
                                      util::kCutByVertices, 0.0008, true, nullptr, &keptGroups));
  util::setStandardErrorWriter(previous);
  ASSERT_TRUE(other);
  EXPECT_EQ(keptGroups, 1u);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(
      lines[0],
      "util::HoleSplitHelper::OverlappingEdgesIterator::getNextFace: mCutPointDataMap.end() reached, unexpected!");
  EXPECT_EQ(other->mHoles, (IndexList{0, 1, kNoIndex}));
  EXPECT_EQ(other->mFaces.size(), 2u);
  // The outer half less the listed hole's half, as the list says.
  EXPECT_NEAR(cuttest::netArea(*other), 50.0 - 2.0, 1e-9);
  expectNoSmallFaces(*other);
  expectNoSmallFaces(mesh);
}

// Test that the axis cut takes the mesh's primitive kind: lines are split
// at the value, points sorted by side.
TEST(DistanceCutTest, AxisCutOfLinesAndPoints) {
  const std::vector<Vector3<double>> coords{{0, 0, 0}, {2, 0, 0}, {0.5, 1, 0}};
  const util::Material material(util::Shader::getDefaultShader());
  Mesh lines("lines", coords, {util::MeshFace(0, 1, Vector3<double>(0, 0, 1))}, {}, material);
  std::unique_ptr<Mesh> other;
  lines.cutByAxisValue(0, 1.0, true, other, true, nullptr);
  ASSERT_EQ(lines.mLines.size(), 1u);
  ASSERT_TRUE(other);
  ASSERT_EQ(other->mLines.size(), 1u);
  for (const uint32_t v : lines.mLines[0].mVertexIndices)
    EXPECT_LE(lines.mVertexCoords[v].x, 1.0);

  Mesh points("points", coords, {},
              {util::MeshFace(0u, Vector3<double>(0, 0, 1)), util::MeshFace(1u, Vector3<double>(0, 0, 1)),
               util::MeshFace(2u, Vector3<double>(0, 0, 1))},
              material);
  points.cutByAxisValue(0, 1.0, false, other, true, nullptr);
  EXPECT_EQ(points.mPoints.size(), 2u);
  ASSERT_TRUE(other);
  EXPECT_EQ(other->mPoints.size(), 1u);
}

} // namespace
