//===- util/cutting/FaceSplitTest.cpp - One face cut along a distance field ===//
#include "CutTestSupport.h"

#include "support/MeshChecks.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/cutting/CuttingTolerances.h"
#include "util/mesh/EdgeSplitTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

using cuttest::outlineOf;
using cuttest::planarFace;
using cuttest::Point2;
using cuttest::sameOutline;

const std::vector<Point2> kUShape{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
const std::vector<Point2> kUBase{{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

// Test that cutting the U across its arms keeps the base in the face's slot
// and gives the other side the two arm tips, each turned to start with its
// edge along the cut.
TEST(CutFace, UShapeKeepsTheBaseAndTurnsTheArmTips) {
  util::Mesh mesh = planarFace(kUShape);
  const std::vector<double> d = cuttest::linearDistances(mesh, 0, -1, 2);
  EdgeSplitTracker splits;
  std::vector<util::MeshFace> other;
  EXPECT_TRUE(mesh.cutFace(0, mesh.mFaces[0].mVertexIndices, d, other, &splits));
  ASSERT_EQ(mesh.mFaces.size(), 1u);
  EXPECT_TRUE(sameOutline(outlineOf(mesh, mesh.mFaces[0]), kUBase));
  ASSERT_EQ(other.size(), 2u);
  EXPECT_TRUE(sameOutline(outlineOf(mesh, other[0]), {{2, 2}, {3, 2}, {3, 3}, {2, 3}}));
  EXPECT_TRUE(sameOutline(outlineOf(mesh, other[1]), {{0, 2}, {1, 2}, {1, 3}, {0, 3}}));
  // Four crossed edges, four new vertices, each shared by the base and a tip.
  EXPECT_EQ(mesh.mVertexCoords.size(), 12u);
  EXPECT_EQ(splits.mSplitEdges.size(), 4u);
  EXPECT_NEAR(mesh.mFaces[0].mNormal.z, 1.0, 1e-12);
  EXPECT_NEAR(other[0].mNormal.z, 1.0, 1e-12);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
}

// Test that splitFace lists the kept pieces first, then the other pieces,
// neither turned, and leaves the mesh's faces alone.
TEST(SplitFace, ListsKeptPiecesFirstWithoutTurning) {
  util::Mesh mesh = planarFace(kUShape);
  const std::vector<double> d = cuttest::linearDistances(mesh, 0, -1, 2);
  std::vector<util::MeshFace> out;
  mesh.splitFace(mesh.mFaces[0], d, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(sameOutline(outlineOf(mesh, out[0]), kUBase));
  EXPECT_TRUE(sameOutline(outlineOf(mesh, out[1]), {{3, 2}, {3, 3}, {2, 3}, {2, 2}}));
  EXPECT_TRUE(sameOutline(outlineOf(mesh, out[2]), {{1, 2}, {1, 3}, {0, 3}, {0, 2}}));
  EXPECT_TRUE(sameOutline(outlineOf(mesh, mesh.mFaces[0]), kUShape));

  // A face wholly on one side is appended as it is.
  std::vector<util::MeshFace> whole;
  mesh.splitFace(mesh.mFaces[0], std::vector<double>(mesh.mVertexCoords.size(), -1.0), whole);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].mVertexIndices, mesh.mFaces[0].mVertexIndices);
}

// Test that splitFace puts the piece on the kept side first also when
// corner 0 lies on the other side and edge 0 is not crossed.
TEST(SplitFace, KeptPiecesFirstWhenCornerZeroIsOnTheOtherSide) {
  util::Mesh mesh = planarFace({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  const std::vector<double> d = cuttest::linearDistances(mesh, 0, 1, -0.5);
  std::vector<util::MeshFace> out;
  mesh.splitFace(mesh.mFaces[0], d, out);
  ASSERT_EQ(out.size(), 2u);
  for (const uint32_t v : out[0].mVertexIndices)
    EXPECT_GE(mesh.mVertexCoords[v].y, 0.5);
  for (const uint32_t v : out[1].mVertexIndices)
    EXPECT_LE(mesh.mVertexCoords[v].y, 0.5);
}

// Test that a triangle with one corner on the cut and the others on
// opposite sides becomes two triangles sharing that corner, with one new
// vertex only, on the crossed edge.
TEST(CutFace, TriangleThroughACornerSharesTheCorner) {
  util::Mesh mesh = planarFace({{0, 0}, {1, -1}, {-1, -1}});
  const std::vector<double> d = cuttest::linearDistances(mesh, 1, 0, 0);
  std::vector<util::MeshFace> other;
  EXPECT_TRUE(mesh.cutFace(0, mesh.mFaces[0].mVertexIndices, d, other, nullptr));
  ASSERT_EQ(mesh.mFaces.size(), 1u);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(mesh.mVertexCoords.size(), 4u);
  EXPECT_EQ(mesh.mFaces[0].mVertexIndices, (util::IndexList{0, 1, 3}));
  EXPECT_EQ(other[0].mVertexIndices, (util::IndexList{0, 3, 2}));
  EXPECT_TRUE(sameOutline(outlineOf(mesh, other[0]), {{0, 0}, {0, -1}, {-1, -1}}));
}

// Test the faces that the cut does not split: on it, touching it from
// either side, strictly on one side, and without corners to read.
TEST(CutFace, FacesThatAreNotSplit) {
  struct Case {
    const char* name;
    std::vector<double> distances;
    bool emptyCorners;
    bool result;
    bool staysInSlot;
    size_t toOtherSide;
  };
  const Case cases[] = {
      {"on the cut", {0, 0, 0}, false, true, false, 0},
      {"kept, touching at a corner", {0, 1, 1}, false, true, true, 0},
      {"kept, touching along an edge", {0, 0, 1}, false, true, true, 0},
      {"other side, touching at a corner", {0, -1, -1}, false, true, false, 1},
      {"other side, touching along an edge", {0, 0, -2}, false, true, false, 1},
      {"strictly kept", {1, 2, 3}, false, false, true, 0},
      {"strictly other side", {-1, -2, -3}, false, false, false, 1},
      {"no corners to read", {1, 2, 3}, true, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    util::Mesh mesh = planarFace({{0, 0}, {1, 0}, {0, 1}});
    mesh.mFaces[0].mTagSet = mesh.mTagSets.addTag(util::kNoIndex, util::Tag{1, 7});
    const util::MeshFace original = mesh.mFaces[0];
    std::vector<util::MeshFace> other;
    const util::IndexList corners = c.emptyCorners ? util::IndexList() : original.mVertexIndices;
    EXPECT_EQ(mesh.cutFace(0, corners, c.distances, other, nullptr), c.result);
    ASSERT_EQ(mesh.mFaces.size(), 1u);
    EXPECT_EQ(mesh.mVertexCoords.size(), 3u);
    if (c.staysInSlot) {
      EXPECT_EQ(mesh.mFaces[0].mVertexIndices, original.mVertexIndices);
    } else {
      EXPECT_EQ(mesh.mFaces[0].getCornerCount(), 0u);
      EXPECT_EQ(mesh.mFaces[0].mTagSet, util::kNoIndex);
      EXPECT_EQ(mesh.mFaces[0].mIndexLayers.mMask, 0u);
    }
    ASSERT_EQ(other.size(), c.toOtherSide);
    if (!other.empty()) {
      EXPECT_EQ(other[0].mVertexIndices, original.mVertexIndices);
      EXPECT_EQ(other[0].mTagSet, original.mTagSet);
    }
  }
}

// Test that crossings which do not pair up leave the face whole and still
// report it affected.
TEST(CutFace, UnpairedCrossingsLeaveTheFaceWhole) {
  // Three lobes meeting at one point: two of the three crossings there
  // cancel and the odd one cannot pair.
  util::Mesh mesh = planarFace({{0, 0}, {1, 2}, {2, 1}, {0, 0}, {1, -2}, {-1, -2}, {0, 0}, {-2, 1}, {-1, 2}});
  const std::vector<double> d = cuttest::linearDistances(mesh, 0, 1, 0);
  const util::IndexList before = mesh.mFaces[0].mVertexIndices;
  std::vector<util::MeshFace> other;
  EXPECT_TRUE(mesh.cutFace(0, mesh.mFaces[0].mVertexIndices, d, other, nullptr));
  EXPECT_EQ(mesh.mFaces[0].mVertexIndices, before);
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(mesh.mVertexCoords.size(), 9u);
}

// Test that two faces sharing a crossed edge get one new vertex on it when
// cut with one split tracker, and bit-identical points without one, for
// many edges and cut positions.
TEST(CutFace, FacesOfOneEdgeShareItsSplitPoint) {
  std::mt19937 random(20261228);
  std::uniform_real_distribution<double> coordinate(-10.0, 10.0), distance(0.001, 3.0);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    // Two quads over the shared edge 1-2, which the first face runs from 1
    // to 2 and the second from 2 to 1.
    std::vector<util::Vector3<double>> coords;
    for (int i = 0; i < 6; ++i)
      coords.emplace_back(coordinate(random), coordinate(random), coordinate(random));
    const std::vector<double> d{distance(random), -distance(random), distance(random),
                                distance(random), -distance(random), distance(random)};
    for (const bool tracked : {true, false}) {
      util::Mesh mesh = vrdtest::meshOf(coords, {{0, 1, 2, 3}, {1, 4, 5, 2}});
      EdgeSplitTracker splits;
      std::vector<util::MeshFace> other;
      EXPECT_TRUE(mesh.cutFace(0, mesh.mFaces[0].mVertexIndices, d, other, tracked ? &splits : nullptr));
      const size_t afterFirst = mesh.mVertexCoords.size();
      EXPECT_TRUE(mesh.cutFace(1, mesh.mFaces[1].mVertexIndices, d, other, tracked ? &splits : nullptr));
      // Face 0 crosses 0-1 (vertex 6) and 1-2 (vertex 7); face 1 crosses
      // 4-5 (vertex 8), then 2-1.
      ASSERT_EQ(afterFirst, 8u);
      if (tracked) {
        EXPECT_EQ(mesh.mVertexCoords.size(), 9u);
        uint32_t edge = 0;
        ASSERT_TRUE(splits.findEdge(1, 2, edge));
        EXPECT_EQ(splits.mSplitEdges[edge].mSplits.size(), 1u);
      } else {
        ASSERT_EQ(mesh.mVertexCoords.size(), 10u);
        EXPECT_EQ(std::memcmp(&mesh.mVertexCoords[7], &mesh.mVertexCoords[9], sizeof(util::Vector3<double>)), 0);
      }
    }
  }
}

// Test the split vertex: reuse of a recorded vertex closer than 0.0008 on
// the same edge, a new one at exactly 0.0008, and the interpolated normal,
// uvs and tags of the new corner.
TEST(InsertSplitVertex, ReusesCloseVerticesAndInterpolatesAttributes) {
  util::Mesh mesh("m", {{-1, 0, 0}, {1, 0, 0}, {0, 0.00079, 0}, {0, 0.0008, 0}}, std::vector<util::MeshFace>{});
  util::MeshFace source(util::IndexList{0, 1});
  for (const auto& c : {std::make_pair(2u, true), std::make_pair(3u, false)}) {
    EdgeSplitTracker splits;
    splits.addSplit(0, 1, c.first, 0.5);
    util::MeshFace target;
    const size_t before = mesh.mVertexCoords.size();
    mesh.insertSplitVertex(target, source, 0, 0.5, &splits);
    ASSERT_EQ(target.getCornerCount(), 1u);
    if (c.second) {
      EXPECT_EQ(target.mVertexIndices[0], c.first);
      EXPECT_EQ(mesh.mVertexCoords.size(), before);
    } else {
      EXPECT_EQ(target.mVertexIndices[0], before);
      EXPECT_EQ(splits.mSplitEdges[0].mSplits.size(), 2u);
    }
  }

  // Attributes: normals (1, 0, 0) and (0, 1, 0), uv sets 0 and 3, edge and
  // vertex tags.
  mesh.mVertexNormals = {{1, 0, 0}, {0, 1, 0}};
  mesh.mUVSets[0] = {{0, 0}, {4, 8}};
  mesh.mUVSets[3] = {{1, 1}, {3, -1}};
  const uint32_t tags[] = {mesh.mTagSets.addTag(util::kNoIndex, util::Tag{1, 1}),
                           mesh.mTagSets.addTag(util::kNoIndex, util::Tag{1, 2})};
  util::MeshFace face(util::IndexList{0, 1});
  face.mNormalIndices = {0, 1};
  const uint32_t uv[] = {0, 1};
  face.mIndexLayers.setLayer(0, uv, 2);
  face.mIndexLayers.setLayer(3, uv, 2);
  face.mIndexLayers.setLayer(10, tags, 2);
  face.mIndexLayers.setLayer(11, tags, 2);
  util::MeshFace target;
  target.appendCornerFrom(face, 0, false);
  mesh.insertSplitVertex(target, face, 0, 0.25, nullptr);
  ASSERT_EQ(target.getCornerCount(), 2u);
  EXPECT_NEAR(mesh.mVertexCoords[target.mVertexIndices[1]].x, -0.5, 1e-15);
  const util::Vector3<double>& n = mesh.mVertexNormals[target.mNormalIndices[1]];
  EXPECT_NEAR(n.x, 0.75 / std::sqrt(0.625), 1e-15);
  EXPECT_NEAR(n.y, 0.25 / std::sqrt(0.625), 1e-15);
  const util::Vector2<double>& uv0 = mesh.mUVSets[0][target.mIndexLayers.at(0, 1)];
  const util::Vector2<double>& uv3 = mesh.mUVSets[3][target.mIndexLayers.at(3, 1)];
  EXPECT_EQ(uv0.x, 1.0);
  EXPECT_EQ(uv0.y, 2.0);
  EXPECT_EQ(uv3.x, 1.5);
  EXPECT_EQ(uv3.y, 0.5);
  // The rest of the edge keeps its tags; the new vertex has none.
  EXPECT_EQ(target.mIndexLayers.at(10, 1), tags[0]);
  EXPECT_EQ(target.mIndexLayers.at(11, 1), util::kNoIndex);
  EXPECT_EQ(target.mIndexLayers.at(11, 0), tags[0]);
}

// Test the tags of the pieces: the edges along the cut lose their edge
// tags, the pieces of a split edge keep its tag, new corners have no vertex
// tags, and every piece keeps the face's tag set.
TEST(CutFace, PiecesCarryEdgeTagsButNotAlongTheCut) {
  util::Mesh mesh = planarFace({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  uint32_t tags[4];
  for (uint32_t i = 0; i < 4; ++i)
    tags[i] = mesh.mTagSets.addTag(util::kNoIndex, util::Tag{1, 10 + i});
  util::MeshFace& face = mesh.mFaces[0];
  face.mIndexLayers.setLayer(10, tags, 4);
  face.mIndexLayers.setLayer(11, tags, 4);
  face.mTagSet = tags[2];
  const std::vector<double> d = cuttest::linearDistances(mesh, -1, 0, 0.5);
  std::vector<util::MeshFace> other;
  ASSERT_TRUE(mesh.cutFace(0, mesh.mFaces[0].mVertexIndices, d, other, nullptr));
  ASSERT_EQ(other.size(), 1u);
  const util::MeshFace& kept = mesh.mFaces[0];
  EXPECT_TRUE(sameOutline(outlineOf(mesh, kept), {{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}}));
  EXPECT_TRUE(sameOutline(outlineOf(mesh, other[0]), {{0.5, 0}, {1, 0}, {1, 1}, {0.5, 1}}));
  const auto layer = [](const util::MeshFace& f, uint32_t k) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < f.getCornerCount(); ++i)
      out.push_back(f.mIndexLayers.at(k, i));
    return out;
  };
  const uint32_t none = util::kNoIndex;
  EXPECT_EQ(layer(kept, 10), (std::vector<uint32_t>{tags[0], none, tags[2], tags[3]}));
  EXPECT_EQ(layer(other[0], 10), (std::vector<uint32_t>{tags[0], tags[1], tags[2], none}));
  EXPECT_EQ(layer(kept, 11), (std::vector<uint32_t>{tags[0], none, none, tags[3]}));
  EXPECT_EQ(layer(other[0], 11), (std::vector<uint32_t>{none, tags[1], tags[2], none}));
  EXPECT_EQ(kept.mTagSet, tags[2]);
  EXPECT_EQ(other[0].mTagSet, tags[2]);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
}

} // namespace

namespace {

// Test a face whose kept pieces all fall below 3 corners (a distance field
// that does not follow the face's geometry, as a uv field may not): its
// slot is emptied rather than keeping the whole face beside its other-side
// pieces, and the cut reports it.
TEST(CutFace, KeptPiecesBelowThreeCornersEmptyTheSlot) {
  util::Mesh mesh = cuttest::planarFace({{0, 1}, {2, 2}, {3, 3}, {2, 3}});
  const std::vector<double> d{0, -1, 1, -1};
  std::vector<util::MeshFace> other;
  EXPECT_TRUE(mesh.cutFace(0, mesh.mFaces[0].mVertexIndices, d, other, nullptr));
  ASSERT_EQ(mesh.mFaces.size(), 1u);
  EXPECT_EQ(mesh.mFaces[0].getCornerCount(), 0u);
  EXPECT_EQ(mesh.mFaces[0].mTagSet, util::kNoIndex);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_GE(other[0].getCornerCount(), 3u);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
}

} // namespace

namespace {

// Test a comb whose valleys touch the cut from the kept side, in both
// orientations and from every start corner: three teeth on the kept side,
// one piece below that passes the touching corners. A valley corner is
// crossed twice at one point; the walk must close the tooth that arrives
// there whichever way it runs along the cut.
TEST(CutFace, CombWithValleysOnTheCut) {
  const std::vector<Point2> comb{{0, 0}, {5, 0}, {5, 2}, {4, 2}, {3.5, 1}, {3, 2}, {2, 2}, {1.5, 1}, {1, 2}, {0, 2}};
  for (const bool reversed : {false, true}) {
    for (size_t start = 0; start < comb.size(); ++start) {
      SCOPED_TRACE((reversed ? "clockwise, start " : "counter-clockwise, start ") + std::to_string(start));
      std::vector<Point2> outline;
      for (size_t k = 0; k < comb.size(); ++k)
        outline.push_back(comb[(start + k) % comb.size()]);
      if (reversed)
        std::reverse(outline.begin(), outline.end());
      util::Mesh mesh = planarFace(outline);
      const std::vector<double> d = cuttest::linearDistances(mesh, 0, 1, -1);
      std::vector<util::MeshFace> other;
      EXPECT_TRUE(mesh.cutFace(0, mesh.mFaces[0].mVertexIndices, d, other, nullptr));
      ASSERT_EQ(mesh.mFaces.size(), 3u);
      ASSERT_EQ(other.size(), 1u);
      double kept = 0;
      for (const util::MeshFace& piece : mesh.mFaces) {
        for (const uint32_t v : piece.mVertexIndices)
          EXPECT_GE(mesh.mVertexCoords[v].y, 1.0);
        kept += util::computeFaceArea(mesh.mVertexCoords, piece, piece.mNormal);
      }
      EXPECT_NEAR(kept, 4.0, 1e-12);
      EXPECT_NEAR(util::computeFaceArea(mesh.mVertexCoords, other[0], other[0].mNormal), 5.0, 1e-12);
    }
  }
}

} // namespace
