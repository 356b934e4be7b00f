//===- tests/util/mesh/MeshCleanupTest.cpp - In-place repair steps --------===//
#include "util/FaceMeasures.h"
#include "util/Mesh.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <boost/dynamic_bitset.hpp>

#include <cmath>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using vrdtest::checkMeshInvariants;
using vrdtest::cornersOf;
using vrdtest::materialIdentity;
using vrdtest::meshOf;
using vrdtest::tintedMaterial;
using V = util::Vector3<double>;

// In this layer entry i belongs to the edge from corner i to the next corner, so removing a corner
// must also decide which entry survives.
constexpr uint32_t kEdge = util::FaceIndexLayers::kEdgeTagLayer;

// Seven points in the plane z = 0; a = 0 sits between two fans of three.
const std::vector<V> kFan{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 0, 0}, {-1, -1, 0}, {0, -1, 0}};

// One input face and the full face list expected after the repair. The source face keeps index 0
// and split pieces follow it.
struct InconsistentCase {
  std::string mName;
  IndexList mFace;
  std::vector<IndexList> mExpected; // empty faces kept
  // The expected return value, which is false when the face needed no repair.
  bool mChanged;
};

class FixInconsistentFaces : public ::testing::TestWithParam<InconsistentCase> {};

// Empty faces are kept here, so a face that vanishes shows up as an empty corner list at its old
// index instead of shifting the others.
TEST_P(FixInconsistentFaces, RemovesRepeatsAndSplitsAtRepeatedVertices) {
  const InconsistentCase& c = GetParam();
  std::vector<V> coords(kFan);
  coords.resize(8, V(2, 2, 0));
  Mesh mesh = meshOf(coords, {c.mFace});
  EXPECT_EQ(mesh.fixInconsistentFaces(true, false, nullptr, true), c.mChanged);
  EXPECT_EQ(cornersOf(mesh), c.mExpected);
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

// Repeats next to each other go first, also across the end: 4 4 5 6 4 becomes 4 5 6. Then a run
// starts at each corner whose vertex still repeats, and runs of fewer than three corners are
// dropped. 0 1 2 0 4 5 gives two usable runs, so the source is emptied and both are appended. 0 1
// 2 3 0 4 gives 0 1 2 3 and 0 4, and the single usable run stays at index 0. 0 1 0 2 1 3 gives
// runs of 1, 1, 2 and 2 corners, so nothing is left.
INSTANTIATE_TEST_SUITE_P(
    Faces, FixInconsistentFaces,
    ::testing::Values(InconsistentCase{"repeatsAroundTheEnd", {4, 4, 5, 6, 4}, {{4, 5, 6}}, true},
                      InconsistentCase{"aba", {0, 1, 0}, {{}}, true}, InconsistentCase{"aaa", {0, 0, 0}, {{}}, true},
                      InconsistentCase{"twoRunsOfThree", {0, 1, 2, 0, 4, 5}, {{}, {0, 1, 2}, {0, 4, 5}}, true},
                      InconsistentCase{"oneRunKeepsTheIndex", {0, 1, 2, 3, 0, 4}, {{0, 1, 2, 3}}, true},
                      InconsistentCase{"noRunLongerThanTwo", {0, 1, 0, 2, 1, 3}, {{}}, true},
                      InconsistentCase{"clean", {0, 1, 2, 3}, {{0, 1, 2, 3}}, false}),
    [](const auto& info) { return info.param.mName; });

// With the first argument false the emptied faces are compacted away, so the old face 1 ends up as
// the only face.
TEST(FixInconsistentFacesTest, DropsEmptyFacesUnlessKeptAndReportsThem) {
  Mesh mesh = meshOf(kFan, {{0, 1, 0}, {0, 1, 2}, {3, 3, 3}});
  IndexList removed;
  EXPECT_TRUE(mesh.fixInconsistentFaces(false, false, &removed, true));
  EXPECT_EQ(cornersOf(mesh), (std::vector<IndexList>{{0, 1, 2}}));
  // The reported indices are those from before compaction; 2 would not even be a valid index
  // afterwards.
  EXPECT_EQ(removed, (IndexList{0, 2}));
  // Unused vertices stay.
  EXPECT_EQ(mesh.mVertexCoords.size(), kFan.size());
}

// The second argument turns splitting off. Vertex 0 repeats only at positions 0 and 3, which are
// not neighbours, so there is nothing to remove and the call reports no change.
TEST(FixInconsistentFacesTest, NoSplitKeepsFacesPassingAVertexTwice) {
  Mesh mesh = meshOf(kFan, {{0, 1, 2, 0, 4, 5}});
  EXPECT_FALSE(mesh.fixInconsistentFaces(true, true, nullptr, true));
  EXPECT_EQ(cornersOf(mesh), (std::vector<IndexList>{{0, 1, 2, 0, 4, 5}}));
}

// Pieces are appended after the last face, where the last material run would claim them, so a run
// may have to be added to keep the material of the face they came from.
TEST(FixInconsistentFacesTest, SplitPiecesStartANewMaterialRunWhenTheLastRunDiffers) {
  Mesh mesh = meshOf(kFan, {{0, 1, 2, 0, 4, 5}, {0, 1, 3}});
  const util::Material red = tintedMaterial(0.25), blue = tintedMaterial(0.75);
  // The second list holds the first face of each run: face 0 is red, face 1 is blue.
  mesh.setMaterials({red, blue}, {0, 1});
  mesh.fixInconsistentFaces(true, false, nullptr, true);
  ASSERT_EQ(mesh.mFaces.size(), 4u);
  // The pieces of red face 0 land at 2 and 3, behind blue face 1. A third run starting at 2 gives
  // them red again, even though red is already the material of run 0.
  EXPECT_EQ(mesh.mMaterialStarts, (IndexList{0, 1, 2}));
  ASSERT_EQ(mesh.mMaterials.size(), 3u);
  EXPECT_EQ(materialIdentity(mesh.findFaceGroup(2)), materialIdentity(red));
  EXPECT_EQ(materialIdentity(mesh.findFaceGroup(3)), materialIdentity(red));
  EXPECT_TRUE(checkMeshInvariants(mesh));

  // The pieces of a face of the last run stay in that run.
  Mesh same = meshOf(kFan, {{0, 1, 3}, {0, 1, 2, 0, 4, 5}});
  // Here the split face 1 is itself in the last run, so its pieces at 2 and 3 inherit red without
  // a new start.
  same.setMaterials({blue, red}, {0, 1});
  same.fixInconsistentFaces(true, false, nullptr, true);
  EXPECT_EQ(same.mMaterialStarts, (IndexList{0, 1}));
}

// The emptied source face is dropped as well, so the two pieces move down to indices 0 and 1.
TEST(FixInconsistentFacesTest, WithoutHolesTheHoleListIsUntouched) {
  Mesh mesh = meshOf(kFan, {{0, 1, 2, 0, 4, 5}});
  EXPECT_TRUE(mesh.fixInconsistentFaces(false, false, nullptr, false));
  EXPECT_TRUE(mesh.mHoles.empty());
  EXPECT_EQ(cornersOf(mesh), (std::vector<IndexList>{{0, 1, 2}, {0, 4, 5}}));
}

TEST(MeshFaceCleanupTest, AKeptCornerTakesThePerEdgeValuesOfItsRunsLastCorner) {
  // Corners 1, 1, 1, 2, 3: the run of vertex 1 ends at position 2, whose
  // edge (to vertex 2) is the edge the kept corner now starts.
  MeshFace face(IndexList{0, 1, 1, 1, 2});
  // Distinct values per position show exactly which corner each surviving entry came from.
  const uint32_t edgeTags[] = {10, 11, 12, 13, 14};
  face.mIndexLayers.setLayer(kEdge, edgeTags, 5);
  face.mNormalIndices = {20, 21, 22, 23, 24};
  // With normals stored per edge, the normal indices must follow the same rule as the edge tags.
  face.mNormalsPerEdge = 1;
  EXPECT_TRUE(face.removeRepeatedCorners());
  EXPECT_EQ(face.mVertexIndices, (IndexList{0, 1, 2}));
  // Vertex 1 fills positions 1 to 3. Tag 13 sits at position 3, whose edge leads on to vertex 2;
  // tags 11 and 12 belong to edges between equal corners and disappear with them.
  EXPECT_EQ(face.mIndexLayers.at(kEdge, 1), 13u);
  EXPECT_EQ(face.mNormalIndices, (IndexList{20, 23, 24}));

  // The run that ends the face and wraps onto corner 0.
  MeshFace wrap(IndexList{0, 1, 2, 2, 0});
  const uint32_t wrapTags[] = {1, 2, 3, 4, 5};
  wrap.mIndexLayers.setLayer(kEdge, wrapTags, 5);
  EXPECT_TRUE(wrap.removeRepeatedCorners());
  EXPECT_EQ(wrap.mVertexIndices, (IndexList{0, 1, 2}));
  // Vertex 2 fills positions 2 and 3, and tag 4 from position 3 is the one on the edge leading
  // back to vertex 0.
  EXPECT_EQ(wrap.mIndexLayers.at(kEdge, 2), 4u);
}

// Vertex 0 occurs at positions 0, 3 and 5. The first two get the new vertices 7 and 8 at the same
// place, and the last keeps index 0, so the outline is unchanged while its indices become unique.
TEST(MeshFaceCleanupTest, SeparatesAllButTheLastOccurrenceOntoNewVertices) {
  Mesh mesh = meshOf(kFan, {});
  // Filling the layer for the original vertices makes the entries of the new ones recognisable: a
  // copy takes the position but not the layer value.
  mesh.setVertexLayer(0, IndexList(kFan.size(), 7));
  MeshFace face(IndexList{0, 1, 2, 0, 4, 0});
  face.separateRepeatedVertices(mesh);
  EXPECT_EQ(face.mVertexIndices, (IndexList{7, 1, 2, 8, 4, 0}));
  ASSERT_EQ(mesh.mVertexCoords.size(), 9u);
  EXPECT_EQ(mesh.mVertexCoords[7], kFan[0]);
  EXPECT_EQ(mesh.mVertexLayers[0][8], kNoIndex);
}

// The triangle has an area of 0.5 * 1e-3 * 1e-3 = 5e-7, which lies between the two limits used
// here, 4e-7 and 1e-6.
TEST(RemoveSmallFacesTest, EmptiesAndCompactsUnlessTold) {
  const std::vector<V> tiny{{0, 0, 0}, {1e-3, 0, 0}, {0, 1e-3, 0}, {0, 0, 5}};
  Mesh mesh = meshOf(tiny, {{0, 1, 2}});
  EXPECT_EQ(mesh.removeSmallFaces(1e-6, false), 1u);
  EXPECT_TRUE(mesh.mFaces.empty());
  EXPECT_TRUE(mesh.mVertexCoords.empty());

  // With the second argument true faces are only emptied, so face indices and all four vertices
  // stay valid. The face of two corners counts as small too.
  Mesh kept = meshOf(tiny, {{0, 1, 2}, {0, 1}});
  EXPECT_EQ(kept.removeSmallFaces(1e-6, true), 2u);
  ASSERT_EQ(kept.mFaces.size(), 2u);
  EXPECT_EQ(kept.mFaces[0].getCornerCount(), 0u);
  EXPECT_EQ(kept.mVertexCoords.size(), 4u);

  Mesh large = meshOf(tiny, {{0, 1, 2}});
  // 5e-7 is above this limit, so the face stays.
  EXPECT_EQ(large.removeSmallFaces(4e-7, false), 0u);
}

// The length 1e-25 equals the limit and is not counted; only the zero vector is.
TEST(CountZeroLengthNormalsTest, CountsOnlyStrictlyShorterNormals) {
  Mesh mesh = meshOf(kFan, {});
  mesh.mVertexNormals = {V(0, 0, 0), V(1e-25, 0, 0), V(0, 1, 0)};
  EXPECT_EQ(mesh.countZeroLengthNormals(1e-25), 1u);
}

TEST(RemoveShortEdgesTest, RemovesCornersNearTheirNeighboursLine) {
  // A square with a corner 1e-4 off the middle of its bottom side.
  Mesh mesh = meshOf({{0, 0, 0}, {0.5, 1e-4, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3, 4}});
  // Corner 1 goes because it lies 1e-4 from the line through its neighbours, below 8e-4, although
  // both of its edges are about 0.5 long.
  mesh.removeShortEdges(8e-4, nullptr, 0);
  EXPECT_EQ(cornersOf(mesh), (std::vector<IndexList>{{0, 1, 2, 3}}));
  // Vertex 1 is no longer used and is compacted away, so the old vertex 2 now has index 1.
  EXPECT_EQ(mesh.mVertexCoords[1], V(1, 0, 0));
  EXPECT_TRUE(checkMeshInvariants(mesh));

  // Not selected: the corner stays.
  Mesh unselected = meshOf({{0, 0, 0}, {0.5, 1e-4, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3, 4}});
  boost::dynamic_bitset<uint32_t> selection(5);
  // Only bit 3 is set, while the corner close to its neighbours' line is corner 1.
  selection.set(3);
  unselected.removeShortEdges(8e-4, &selection, 1.024e-5);
  EXPECT_EQ(unselected.mFaces[0].getCornerCount(), 5u);

  // A flat triangle would keep fewer than 3 corners: it goes.
  Mesh flat = meshOf({{0, 0, 0}, {1, 0, 0}, {0.5, 5e-4, 0}}, {{0, 1, 2}});
  // The apex is 5e-4 from the base line, within 8e-4, and removing it would leave two corners.
  flat.removeShortEdges(8e-4, nullptr, 0);
  EXPECT_TRUE(flat.mFaces.empty());
}

TEST(CollapseShortEdgesTest, SnapsShortEdgesOntoTheirStart) {
  Mesh sixCorners =
      meshOf({{0, 0, 0}, {1, 0, 0}, {1 + 1e-4, 0.5, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0.5, 0}}, {{0, 1, 5, 2, 3, 4}});
  sixCorners.mFaces[0].mVertexIndices = {0, 1, 5, 2, 3, 4};
  // Edge 5 -> 2 is 1e-4 long.
  EXPECT_EQ(sixCorners.collapseShortEdges(8e-4), 1u);
  EXPECT_EQ(sixCorners.mFaces.size(), 1u);
  // Vertex 2 snaps onto vertex 5, the start of the edge. The repeated corner this makes is
  // removed, and the unused vertex is compacted away.
  EXPECT_EQ(sixCorners.mFaces[0].getCornerCount(), 5u);
  EXPECT_EQ(sixCorners.mVertexCoords.size(), 5u);
  EXPECT_TRUE(checkMeshInvariants(sixCorners));

  Mesh tiny = meshOf({{0, 0, 0}, {1e-4, 0, 0}, {0, 1e-4, 0}, {5, 5, 5}, {6, 5, 5}, {5, 6, 5}}, {{0, 1, 2}, {3, 4, 5}});
  // All three edges are short, the longest about 1.41e-4, and each counts. The face is dropped
  // with its vertices, so the large triangle 3 4 5 is renumbered to 0 1 2.
  EXPECT_EQ(tiny.collapseShortEdges(8e-4), 3u);
  EXPECT_EQ(cornersOf(tiny), (std::vector<IndexList>{{0, 1, 2}}));
}

// Lines carry material runs just as faces do, so dropping one must shift the run starts and join
// equal neighbours.
TEST(CollapseShortEdgesTest, DropsShortLinesAndRebuildsMaterialRuns) {
  Mesh mesh("lines", std::vector<V>{{0, 0, 0}, {1e-4, 0, 0}, {1, 0, 0}}, std::vector<MeshFace>());
  mesh.mLines = {MeshFace(0, 2, V(0, 1, 0)), MeshFace(0, 1, V(0, 1, 0)), MeshFace(1, 2, V(0, 1, 0))};
  mesh.setMaterials({tintedMaterial(0.1), tintedMaterial(0.2), tintedMaterial(0.1)}, {0, 1, 2});
  // Only the middle line, from vertex 0 to 1, is short. Removing it brings the two runs of the
  // same material together.
  EXPECT_EQ(mesh.collapseShortEdges(8e-4), 1u);
  ASSERT_EQ(mesh.mLines.size(), 2u);
  // Both kept lines share one material: it becomes the mesh's.
  EXPECT_TRUE(mesh.mMaterials.empty());
  EXPECT_EQ(materialIdentity(mesh.mMaterial), materialIdentity(tintedMaterial(0.1)));
  EXPECT_TRUE(checkMeshInvariants(mesh));

  Mesh points("points", std::vector<V>{{0, 0, 0}, {0, 0, 0}}, std::vector<MeshFace>());
  points.mPoints = {MeshFace(0, V(0, 1, 0)), MeshFace(1, V(0, 1, 0))};
  // Points have no edges, so even two at the same position are left alone.
  EXPECT_EQ(points.collapseShortEdges(8e-4), 0u);
}

struct DuplicateCase {
  std::string mName;
  // The direction in which two corner cycles must agree: 1 the same, 0 the opposite, 2 either.
  // Mode 0 removes both faces of a pair, the other modes keep the first.
  uint32_t mMode;
  IndexList mSecond;
  uint64_t mRemoved;
  std::vector<IndexList> mLeft;
};

class RemoveDuplicateFaces : public ::testing::TestWithParam<DuplicateCase> {};

// Cycles are compared whatever corner they start at, so 2 3 0 1 equals 0 1 2 3. The cycle 0 2 1 3
// uses the same four vertices but joins them differently, and matches in neither direction.
TEST_P(RemoveDuplicateFaces, ComparesCornerCycles) {
  const DuplicateCase& c = GetParam();
  Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}, c.mSecond});
  EXPECT_EQ(mesh.removeDuplicateFaces(c.mMode, false, nullptr), c.mRemoved);
  EXPECT_EQ(cornersOf(mesh), c.mLeft);
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RemoveDuplicateFaces,
    ::testing::Values(DuplicateCase{"sameOrderRotated", 1, {2, 3, 0, 1}, 1, {{0, 1, 2, 3}}},
                      DuplicateCase{"sameOrderMissesReversed", 1, {3, 2, 1, 0}, 0, {{0, 1, 2, 3}, {3, 2, 1, 0}}},
                      DuplicateCase{"oppositeRemovesBoth", 0, {3, 2, 1, 0}, 2, {}},
                      DuplicateCase{"oppositeMissesSame", 0, {1, 2, 3, 0}, 0, {{0, 1, 2, 3}, {1, 2, 3, 0}}},
                      DuplicateCase{"eitherKeepsTheFirst", 2, {3, 2, 1, 0}, 1, {{0, 1, 2, 3}}},
                      DuplicateCase{"otherCycle", 2, {0, 2, 1, 3}, 0, {{0, 1, 2, 3}, {0, 2, 1, 3}}}),
    [](const auto& info) { return info.param.mName; });

// Merging the tag sets keeps the tags of the removed face from being lost with it.
TEST(RemoveDuplicateFacesTest, TheKeptFaceTakesTheUnionOfBothTagSets) {
  Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 2, 0}});
  mesh.mFaces[0].mTagSet = mesh.mTagSets.addTag(kNoIndex, util::Tag{0, 1});
  mesh.mFaces[1].mTagSet = mesh.mTagSets.addTag(kNoIndex, util::Tag{0, 2});
  EXPECT_EQ(mesh.removeDuplicateFaces(1, false, nullptr), 1u);
  ASSERT_EQ(mesh.mFaces.size(), 1u);
  EXPECT_EQ(mesh.mTagSets[mesh.mFaces[0].mTagSet].size(), 2u);
}

} // namespace

namespace {

TEST(RemoveZeroLengthEdgesTest, ANegativeToleranceDoesNothingAndBuildsNoEdgeMap) {
  Mesh mesh = meshOf({{0, 0, 0}, {1e-5, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  EXPECT_EQ(mesh.removeZeroLengthEdges(-1), 0u);
  // The edge map is built on demand, so a null pointer shows that the call returned before doing
  // any work, although the mesh has an edge of 1e-5.
  EXPECT_EQ(mesh.mLazy.mEdgeMap, nullptr);
  EXPECT_EQ(mesh.mFaces.size(), 1u);
}

// Moving the square's corner onto vertex 4 would bend the right side, while dropping vertex 4
// leaves the outline as it was. The shape decides here, against the larger index that wins when
// errors are equal.
TEST(RemoveZeroLengthEdgesTest, TheSquareCornerSurvivesABoundaryNeighbour) {
  // The extra corner 4 lies on the bottom side, 1e-4 from corner 1.
  Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1 - 1e-4, 0, 0}}, {{0, 4, 1, 2, 3}});
  EXPECT_EQ(mesh.removeZeroLengthEdges(8e-4), 1u);
  ASSERT_EQ(mesh.mFaces.size(), 1u);
  EXPECT_EQ(mesh.mFaces[0].getCornerCount(), 4u);
  EXPECT_EQ(mesh.mVertexCoords.size(), 4u);
  // After compaction the second corner of the face must be the exact old position, not a point
  // between the two ends.
  EXPECT_EQ(mesh.mVertexCoords[mesh.mFaces[0].mVertexIndices[1]], V(1, 0, 0));
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

struct CollapseCase {
  std::string mName;
  // The length of the shared edge; the removal tolerance in the test is 8e-4.
  double mLength;
  uint64_t mCollapses;
};

class RemoveZeroLengthEdges : public ::testing::TestWithParam<CollapseCase> {};

// Two triangles sharing the edge 0-1 of the given length lose a corner each.
TEST_P(RemoveZeroLengthEdges, CollapsesEdgesUpToTheTolerance) {
  const CollapseCase& c = GetParam();
  Mesh mesh = meshOf({{0, 0, 0}, {c.mLength, 0, 0}, {0, 1, 0}, {0, -1, 0}}, {{0, 1, 2}, {1, 0, 3}});
  EXPECT_EQ(mesh.removeZeroLengthEdges(8e-4), c.mCollapses);
  // Merging vertices 0 and 1 leaves each triangle with two distinct corners, so both faces go. The
  // shared edge counts as one collapse, not one per face.
  EXPECT_EQ(mesh.mFaces.size(), c.mCollapses == 0 ? 2u : 0u);
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

// The tolerance is inclusive: an edge of exactly 8e-4 collapses and one of 8.0001e-4 does not.
INSTANTIATE_TEST_SUITE_P(Lengths, RemoveZeroLengthEdges,
                         ::testing::Values(CollapseCase{"shorter", 5e-4, 1}, CollapseCase{"exactly", 8e-4, 1},
                                           CollapseCase{"longer", 8.0001e-4, 0}),
                         [](const auto& info) { return info.param.mName; });

TEST(RemoveZeroLengthEdgesTest, EqualErrorsKeepTheLargerIndex) {
  // An interior edge of a flat square: both ends fit every plane exactly.
  Mesh interior = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}, {0.5, 0.5 + 1e-4, 0}},
                         {{0, 1, 4}, {1, 2, 5, 4}, {2, 3, 5}, {3, 0, 4, 5}});
  // The short edge 4-5 lies between faces 1 and 3. Either end could go without moving the surface,
  // so the tie falls to index 5.
  EXPECT_EQ(interior.removeZeroLengthEdges(8e-4), 1u);
  // Vertex 5 survives; after compaction it is the vertex at (0.5, 0.5001).
  ASSERT_EQ(interior.mVertexCoords.size(), 5u);
  EXPECT_EQ(interior.mVertexCoords[4], V(0.5, 0.5 + 1e-4, 0));
  EXPECT_TRUE(checkMeshInvariants(interior));
}

TEST(RemoveZeroLengthEdgesTest, AChainCollapsesInTwoSteps) {
  // 0, 1, 2 on a line 3e-4 apart along the bottom of a triangle.
  Mesh mesh = meshOf({{0, 0, 0}, {3e-4, 0, 0}, {6e-4, 0, 0}, {1, 0, 0}, {0.5, 1, 0}}, {{3, 4, 0, 1, 2}});
  // The whole chain is 6e-4 long, so the edge left after the first collapse is still within 8e-4
  // whichever end survived.
  EXPECT_EQ(mesh.removeZeroLengthEdges(8e-4), 2u);
  ASSERT_EQ(mesh.mFaces.size(), 1u);
  EXPECT_EQ(mesh.mFaces[0].getCornerCount(), 3u);
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

// Merging 1 and 5 makes face 0 pass one vertex at positions 1 and 4, with vertices 2 and 3 in
// between. Removing adjacent repeats cannot cure that, so one occurrence needs a vertex of its
// own.
TEST(RemoveZeroLengthEdgesTest, ANonConsecutiveRepeatGetsAVertexCopy) {
  // Vertices 1 and 5 are 1e-4 apart but not neighbours in face 0; the short
  // edge 1-5 belongs to face 1.
  Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {1, 1e-4, 0}, {1, -1, 0}},
                     {{0, 1, 2, 3, 5, 4}, {1, 6, 2, 5}});
  mesh.setVertexLayer(0, IndexList(7, 3));
  EXPECT_GE(mesh.removeZeroLengthEdges(8e-4), 1u);
  EXPECT_TRUE(checkMeshInvariants(mesh));
  for (const MeshFace& face : mesh.mFaces)
    EXPECT_TRUE(util::areIndicesUnique(face.mVertexIndices));
  // The copy is appended last and has no layer value, unlike the original vertices, which all
  // carry 3.
  EXPECT_EQ(mesh.mVertexLayers[0].back(), kNoIndex);
}

} // namespace

namespace {

// Two triangles meeting at vertex 0 (a, b, c, a, d, e) and small triangles
// inside each piece and across both.
const std::vector<V> kBowtie{{0, 0, 0},       {4, 0, 0},      {4, 4, 0},     {-4, 0, 0},    {-4, -4, 0},
                             {3, 0.5, 0},     {3.5, 0.5, 0},  {3.5, 1, 0},   {-3, -0.5, 0}, {-3.5, -1, 0},
                             {-3.5, -0.5, 0}, {-3, -0.25, 0}, {3, -0.25, 0}, {3, 0.25, 0}};

TEST(FixInconsistentFacesTest, HolesGoToThePieceThatContainsThem) {
  Mesh mesh = meshOf(kBowtie, {{0, 1, 2, 0, 3, 4}, {5, 7, 6}, {8, 10, 9}});
  // A group is the outer face, then its holes, then kNoIndex.
  mesh.mHoles = {0, 1, 2, kNoIndex};
  EXPECT_TRUE(mesh.fixInconsistentFaces(true, false, nullptr, true));
  ASSERT_EQ(mesh.mFaces.size(), 5u);
  EXPECT_EQ(mesh.mFaces[3].mVertexIndices, (IndexList{0, 1, 2}));
  // The pieces become faces 3 and 4. Hole 1 lies at positive x in piece 3 and hole 2 at negative x
  // in piece 4, so the one group turns into two and the emptied face 0 no longer appears.
  EXPECT_EQ(mesh.mHoles, (IndexList{3, 1, kNoIndex, 4, 2, kNoIndex}));
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

TEST(BuildFaceHoleMapTest, AHoleAcrossTwoPiecesBelongsToNeither) {
  Mesh mesh = meshOf(kBowtie, {{}, {0, 1, 2}, {0, 3, 4}, {11, 12, 13}, {5, 7, 6}});
  // Hole 3 has corners in both pieces (x = -3 and x = 3); hole 4 lies in 1.
  IndexList out;
  Mesh::buildFaceHoleMap({{0, {1, 2}}}, IndexList{0, 3, 4, kNoIndex}, mesh.mVertexCoords, mesh.mFaces, out);
  // No piece holds all corners of hole 3, so it is left out. Piece 2 then has no holes and gets no
  // group at all.
  EXPECT_EQ(out, (IndexList{1, 4, kNoIndex}));
  // Without stand-ins the list is copied.
  Mesh::buildFaceHoleMap({}, IndexList{0, 3, kNoIndex}, mesh.mVertexCoords, mesh.mFaces, out);
  EXPECT_EQ(out, (IndexList{0, 3, kNoIndex}));
}

TEST(RemoveDuplicateFacesTest, ComparedAttributesKeepFacesWhoseUVsDiffer) {
  for (const double offset : {0.0, 0.002}) {
    Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1, 2}, {0, 1, 2}});
    // UV entries 2 and 3 have different indices, but at offset 0 their values are equal. The faces
    // must then count as duplicates, so the comparison has to look at the values; at 0.002 they
    // differ and both faces stay.
    mesh.mUVSets[0] = {{0, 0}, {1, 0}, {1, 1}, {1 + offset, 1}};
    const uint32_t first[] = {0, 1, 2}, second[] = {0, 1, 3};
    mesh.mFaces[0].mIndexLayers.setLayer(0, first, 3);
    mesh.mFaces[1].mIndexLayers.setLayer(0, second, 3);
    EXPECT_EQ(mesh.removeDuplicateFaces(1, true, nullptr), offset == 0.0 ? 1u : 0u) << offset;
  }
}

} // namespace

namespace {

TEST(RemoveDegenerateCornersTest, RemovesSharpCornersAndWholeSlimTriangles) {
  // A corner of about 0.1 degrees at vertex 0.
  const double h = std::tan(0.1 * 0.017453292519943295);
  Mesh slim = meshOf({{0, 0, 0}, {1, 0, 0}, {1, h, 0}}, {{0, 1, 2}});
  // Losing the sharp corner leaves too few for a face, so all three corners are counted.
  EXPECT_EQ(slim.removeDegenerateCorners(0.26), 3u);
  EXPECT_TRUE(slim.mFaces.empty());

  // A square with a spike corner 4 on its top side loses only the spike.
  Mesh spiked = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5, 1000, 0}, {0, 1, 0}}, {{0, 1, 2, 3, 4}});
  // The spike's neighbours are 1 apart and about 999 below it, which makes an angle of roughly
  // 0.06 degrees.
  EXPECT_GE(spiked.removeDegenerateCorners(0.26), 1u);
  ASSERT_EQ(spiked.mFaces.size(), 1u);
  EXPECT_TRUE(checkMeshInvariants(spiked));

  Mesh square = meshOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
  // Right angles are far from the limit, so nothing is counted and the face keeps its corners.
  EXPECT_EQ(square.removeDegenerateCorners(0.26), 0u);
  EXPECT_EQ(square.mFaces[0].getCornerCount(), 4u);
}

} // namespace

namespace {

TEST(FixInconsistentFacesTest, TheHoleCheckEmptiesHolesOutsideTheirFace) {
  const std::vector<V> coords{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0},
                              {1, 2, 0}, {2, 1, 0}, {5, 1, 0}, {5, 2, 0}, {6, 1, 0}};
  Mesh mesh = meshOf(coords, {{0, 1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
  mesh.mHoles = {0, 1, 2, kNoIndex};
  // The outer face needs no repair itself; the change reported is hole 2, which starts at x = 5,
  // beyond the square's side at x = 4. It is emptied in place because empty faces are kept.
  EXPECT_TRUE(mesh.fixInconsistentFaces(true, false, nullptr, false));
  EXPECT_EQ(mesh.mFaces[1].getCornerCount(), 3u);
  EXPECT_EQ(mesh.mFaces[2].getCornerCount(), 0u);

  Mesh inside = meshOf(coords, {{0, 1, 2, 3}, {4, 5, 6}});
  inside.mHoles = {0, 1, kNoIndex};
  EXPECT_FALSE(inside.fixInconsistentFaces(true, false, nullptr, false));
  // Edge collapse keeps a hole that stays inside.
  inside.mVertexCoords.push_back(V(4, 4 - 1e-4, 0));
  // Corner 10 goes between 1 and 2, on the right side and 1e-4 below vertex 2, which creates one
  // short edge.
  inside.mFaces[0].mVertexIndices = {0, 1, 10, 2, 3};
  // The vertices and the corner list were edited directly, so data cached for the old face must be
  // dropped before the edge collapse uses the mesh.
  inside.invalidateCaches();
  EXPECT_EQ(inside.removeZeroLengthEdges(8e-4), 1u);
  // Neither face is emptied by the collapse, so both indices in the hole list remain valid.
  EXPECT_EQ(inside.mHoles, (IndexList{0, 1, kNoIndex}));
  EXPECT_TRUE(checkMeshInvariants(inside));
}

} // namespace
