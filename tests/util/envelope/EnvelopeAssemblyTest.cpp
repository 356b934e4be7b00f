//===- util/envelope/EnvelopeAssemblyTest.cpp - Side stacks and clean-up --===//
#include "util/envelope/Envelope.h"

#include "util/MeshEdges.h"
#include "util/envelope/EnvelopeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

using namespace vrdtest::envelope;
using util::Vector3;

/// The finished sweep of \p lot with one slot per edge.
util::EnvelopeLevels sweep(const util::Mesh& lot, double maxHeight, const std::vector<double>& baseHeights,
                           const std::vector<double>& angles) {
  const auto groups = buildHeightGroups(baseHeights, angles);
  util::Matrix<double> toLocal;
  std::vector<double> heights;
  util::EnvelopeLevels levels(1);
  util::EnvelopeLevelEntry root;
  root.mPiece = util::createLocalFaceMesh(lot, 0, toLocal, heights);
  // The ids follow the order of the angles, so an edge id passed to combineSideFaces is the index
  // of that edge's base height and angle.
  for (uint32_t i = 0; i < angles.size(); ++i)
    root.mEdgeIds.push_back(i);
  levels[0].push_back(std::move(root));
  // Both sizes are read again on each pass and entries are reached by index, so pieces and levels
  // added while sweeping are visited too and no reference into a growing vector is held. Top
  // pieces are finished and are not advanced.
  for (size_t k = 0; k < levels.size(); ++k)
    for (size_t i = 0; i < levels[k].size(); ++i)
      if (!levels[k][i].mIsTop)
        util::advanceEnvelopePiece(levels, k, i, maxHeight, groups[levels[k][i].mHeightGroup].mAngles, groups,
                                   Vector3<double>(0, 1, 0), nullptr);
  return levels;
}

// Builds a closed box from the reversed footprint, four walls and the top, then checks it twice:
// once through the whole clean-up, on a copy, and once through the vertex removal alone, where
// numbered tags show which corners survived.
TEST(EnvelopeAssembly, StackedWallLosesItsLevelCornersInTheCleanUp) {
  const util::Mesh lot = makeFootprint(rectangle(10, 10));
  const util::EnvelopeLevels levels = sweep(lot, 50, {0, 0, 0, 0}, {90, 90, 90, 90});
  const util::Mesh& footprint = *levels[0][0].mPiece;
  const auto tags = autoTags();
  util::Mesh assembled(footprint);
  assembled.reverseFaces();
  for (uint32_t m = 0; m < 4; ++m) {
    auto side = util::combineSideFaces(levels, m, 0, true, footprint, tags.mSideBase, tags.mSideSlope);
    ASSERT_TRUE(side);
    ASSERT_EQ(side->mFaces.size(), 1u);
    // Four corners of the wall's rectangle plus four at the levels between; the clean-up has to
    // bring this down to 4.
    EXPECT_EQ(side->mFaces[0].getCornerCount(), 8u);
    assembled.append(*side, false, false);
  }
  for (const auto& level : levels)
    for (const auto& entry : level)
      if (entry.mIsTop)
        assembled.append(*util::createTopMesh(*entry.mPiece, footprint, tags.mTop), false, false);
  util::Mesh whole(assembled);
  util::cleanupEnvelope(whole);
  // One bottom, four walls and one top.
  ASSERT_EQ(whole.mFaces.size(), 6u);
  EXPECT_TRUE(isClosedAndConsistent(whole));
  for (const util::MeshFace& face : whole.mFaces)
    EXPECT_EQ(face.getCornerCount(), 4u);

  // The last step alone, on the welded assembly with one tag set per side
  // corner: the values of the removed corners go with them.
  assembled.mergeVertices(4e-4, 0, 0, false, nullptr, false, nullptr);
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> valueAt; // (face, vertex) -> tag id
  for (uint32_t f = 0; f < assembled.mFaces.size(); ++f) {
    util::MeshFace& face = assembled.mFaces[f];
    if (face.getCornerCount() != 8)
      continue;
    util::IndexList values;
    for (uint32_t c = 0; c < 8; ++c) {
      // The tag number encodes face and corner: corner 5 of face 2 gets 125, and the remainder by
      // 10 gives the corner back, as corners stay below 8.
      values.push_back(assembled.mTagSets.findOrAdd(util::TagSet{util::Tag{100 + 10 * f + c}}));
      valueAt[{f, face.mVertexIndices[c]}] = 100 + 10 * f + c;
    }
    face.mIndexLayers.setLayer(util::FaceIndexLayers::kEdgeTagLayer, values.data(), 8);
    face.mIndexLayers.setLayer(util::FaceIndexLayers::kVertexTagLayer, values.data(), 8);
  }
  // Four walls with eight distinct vertices each; a weld that joined two corners of one wall would
  // leave fewer entries.
  ASSERT_EQ(valueAt.size(), 32u);
  // The map describes the mesh as it is now, so it is built after the weld, when neighbouring
  // parts share vertices, and before the removal that uses it.
  const util::MeshEdgeMap edges(assembled, nullptr, 0, nullptr);
  ASSERT_FALSE(util::hasOpenEdge(assembled, edges));
  const std::vector<util::Vector3<double>> before = assembled.mVertexCoords;
  util::removeTwoNeighbourVertices(assembled, edges);
  ASSERT_EQ(assembled.mFaces.size(), 6u);
  size_t checked = 0;
  for (const util::MeshFace& face : assembled.mFaces) {
    EXPECT_EQ(face.getCornerCount(), 4u);
    // Bottom and top were given no corner layers above, so only the walls are checked: 4 walls
    // with 4 corners make the 16 counted at the end.
    if (!face.hasIndexLayer11())
      continue;
    for (uint32_t c = 0; c < 4; ++c) {
      const uint32_t vertex = face.mIndexLayers.at(util::FaceIndexLayers::kVertexTagLayer, c);
      const uint32_t edge = face.mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, c);
      ASSERT_LT(vertex, assembled.mTagSets.size());
      // Both layers started with the same values, so they stay equal only if the removal drops the
      // same corners from each.
      EXPECT_EQ(edge, vertex);
      // The kept corner is a base or top corner: its value's corner is 0, 1, 4 or 5.
      const uint32_t corner = assembled.mTagSets[vertex][0][0] % 10;
      EXPECT_TRUE(corner == 0 || corner == 1 || corner == 4 || corner == 5) << corner;
      const double y = assembled.mVertexCoords[face.mVertexIndices[c]].y;
      EXPECT_TRUE(y == 0.0 || std::fabs(y - 50.0) < 1e-9) << y;
      ++checked;
    }
  }
  EXPECT_EQ(checked, 16u);
}

// Edge 0 rises straight to its base height 3 and then slopes at 45 degrees up to 8, so its side
// has two faces. The base face keeps edge and vertex tags in corner layers; the slope has no such
// layers and carries the edge tag 30 in its face tag set.
TEST(EnvelopeAssembly, EdgeTagsReachTheBaseFaceAndMergeIntoTheSlope) {
  util::Mesh lot = makeFootprint(rectangle(10, 10));
  lot.addTag({30}, 2); // edge tags on every edge
  lot.addTag({31}, 3); // vertex tags on every corner
  const util::EnvelopeLevels levels = sweep(lot, 8, {3, 0, 0, 0}, {45, 90, 90, 90});
  const util::Mesh& footprint = *levels[0][0].mPiece;
  const auto tags = autoTags();
  const auto side = util::combineSideFaces(levels, 0, 3, false, footprint, tags.mSideBase, tags.mSideSlope);
  ASSERT_TRUE(side);
  ASSERT_EQ(side->mFaces.size(), 2u);
  const util::MeshFace& base = side->mFaces[0];
  const util::MeshFace& slope = side->mFaces[1];
  // The layers are read by corner below, so the test stops here if one is absent.
  ASSERT_TRUE(base.hasIndexLayer10());
  ASSERT_TRUE(base.hasIndexLayer11());
  const auto& table = side->mTagSets;
  // Looks in the side's own tag table, so the set index must come from one of the side's faces. A
  // tag matches only as a whole, with id as its single number.
  const auto has = [&](uint32_t set, uint32_t id) {
    for (const auto& tag : table[set])
      if (tag == util::Tag{id})
        return true;
    return false;
  };
  EXPECT_TRUE(has(base.mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, 0), 30));
  EXPECT_TRUE(has(base.mIndexLayers.at(util::FaceIndexLayers::kVertexTagLayer, 0), 31));
  EXPECT_TRUE(has(base.mTagSet, 21));
  EXPECT_TRUE(has(base.mTagSet, 7));
  EXPECT_FALSE(slope.hasIndexLayer10());
  EXPECT_FALSE(slope.hasIndexLayer11());
  EXPECT_TRUE(has(slope.mTagSet, 22));
  EXPECT_TRUE(has(slope.mTagSet, 30));
  EXPECT_TRUE(has(slope.mTagSet, 7));
  EXPECT_FALSE(has(slope.mTagSet, 21));
}

// A lone face has no neighbour across its edges, so it can never be closed. The clean-up must
// still drop corner 1 at (5, 0, 0), which lies on the line from corner 0 to corner 2, leaving 4 of
// the 5 corners.
TEST(EnvelopeAssembly, OpenSurfaceKeepsItsOpenEdgesAndLosesCollinearCorners) {
  // One square face with a corner halfway along an edge: open whatever the weld.
  util::Mesh open("open", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, 0, -10}, {0, 0, -10}},
                  std::vector<util::MeshFace>{util::MeshFace(util::IndexList{0, 1, 2, 3, 4})});
  open.updateFaceNormals();
  util::cleanupEnvelope(open);
  ASSERT_EQ(open.mFaces.size(), 1u);
  EXPECT_EQ(open.mFaces[0].getCornerCount(), 4u);
  // Built from the cleaned mesh, because the removal changed the corners and edges.
  const util::MeshEdgeMap edges(open, nullptr, 0, nullptr);
  EXPECT_TRUE(util::hasOpenEdge(open, edges));
}

} // namespace
