//===- tests/util/meshrepair/ZeroAnglesTest.cpp - Spikes, thin corners, slivers ===//
#include "util/Mesh.h"
#include "util/MeshEdges.h"

#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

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
using vrdtest::meshOf;
using V = util::Vector3<double>;

constexpr uint32_t kEdge = util::FaceIndexLayers::kEdgeTagLayer;
// Degrees times this factor give radians, the unit std::cos and std::sin take; the angle arguments
// in these tests are in degrees.
constexpr double kDegree = 0.017453292519943295;

V atAngle(double degrees, double length) {
  return {length * std::cos(degrees * kDegree), length * std::sin(degrees * kDegree), 0};
}

// The faces as lists of corner positions, so results compare across the
// renumbering of compaction.
std::vector<std::vector<V>> cornerPositions(const Mesh& mesh) {
  std::vector<std::vector<V>> out;
  for (const MeshFace& face : mesh.mFaces) {
    out.emplace_back();
    for (uint32_t v : face.mVertexIndices)
      out.back().push_back(mesh.mVertexCoords[v]);
  }
  return out;
}

// Face 0 turns at c = (0, 0, 0) from S (length 1) to L = (2, 0, 0) through
// the given angle; face 1 lies across the longer side c-L.
Mesh thinCornerWithNeighbour(double degrees) {
  // The second face runs L to c, against the first face's c to L, so both faces use that edge in
  // opposite directions. With 0.001 degrees and length 1, S lies almost above the middle of c-L,
  // so the corner at L is about as thin as the one at c, and c-L is the longer side seen from
  // either.
  return meshOf({{0, 0, 0}, {2, 0, 0}, atAngle(degrees, 1), {1, -1, 0}}, {{0, 1, 2}, {1, 0, 3}});
}

TEST(RemoveZeroAnglesTest, NegativeArgumentsChangeNothing) {
  const double negative = -1;
  // Each pass makes exactly one argument negative: a null bound goes with tolerance -1, and a
  // bound of -1 goes with tolerance 0.002. The face {0, 1, 0} is a spike that 0.002 alone would
  // remove, so an unchanged mesh shows that the negative value stopped the work.
  for (const double* bound : {static_cast<const double*>(nullptr), &negative}) {
    Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}});
    EXPECT_EQ(mesh.removeZeroAngles(bound ? 0.002 : -1, bound), 0u);
    EXPECT_EQ(cornersOf(mesh), (std::vector<IndexList>{{0, 1, 0}}));
  }
}

TEST(RemoveZeroAnglesTest, AZeroWidthSpikeIsEmptiedInOneRepair) {
  Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}});
  EXPECT_EQ(mesh.removeZeroAngles(0.002, nullptr), 1u);
  // Going there and back leaves no area, so the whole face goes. Both vertices then have no user
  // and are dropped as well.
  EXPECT_TRUE(mesh.mFaces.empty());
  EXPECT_TRUE(mesh.mVertexCoords.empty());
}

// An isosceles triangle with two sides of length 2 around a corner of mApex degrees. mRepairs is 1
// when that corner counts as zero and the only face disappears, otherwise 0.
struct WideCornerCase {
  std::string mName;
  double mApex;
  double mTolerance;
  uint64_t mRepairs;
};

class RemoveZeroAnglesWide : public ::testing::TestWithParam<WideCornerCase> {};

// The other two corners measure (180 - apex) / 2, so 61 degrees for an apex of 58 and 60 for an
// apex of 60. Under a tolerance of 90, capped at 59, only the apex of 58 qualifies; without the
// cap the 60 degree triangle would go too. With 57 the cap plays no part and 58 stays.
TEST_P(RemoveZeroAnglesWide, ToleranceIsCappedAt59Degrees) {
  const WideCornerCase& c = GetParam();
  Mesh mesh = meshOf({{0, 0, 0}, atAngle(0, 2), atAngle(c.mApex, 2)}, {{0, 1, 2}});
  EXPECT_EQ(mesh.removeZeroAngles(c.mTolerance, nullptr), c.mRepairs);
  EXPECT_EQ(mesh.mFaces.size(), c.mRepairs == 0 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Corners, RemoveZeroAnglesWide,
                         ::testing::Values(WideCornerCase{"apex58Tolerance90", 58, 90, 1},
                                           WideCornerCase{"apex60Tolerance90", 60, 90, 0},
                                           WideCornerCase{"apex58Tolerance57", 58, 57, 0}),
                         [](const auto& info) { return info.param.mName; });

TEST(RemoveZeroAnglesTest, TheFaceAcrossTheLongerSideGetsTheShorterSidesEnd) {
  Mesh mesh = thinCornerWithNeighbour(0.001);
  // The position is copied before the repair, because compaction renumbers the vertices and index
  // 2 need not mean S afterwards.
  const V s = mesh.mVertexCoords[2];
  EXPECT_EQ(mesh.removeZeroAngles(0.002, nullptr), 1u);
  // The thin triangle is down to two corners and goes; its neighbour keeps
  // the surface closed along c-L through S.
  EXPECT_EQ(cornerPositions(mesh), (std::vector<std::vector<V>>{{{2, 0, 0}, s, {0, 0, 0}, {1, -1, 0}}}));
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

TEST(RemoveZeroAnglesTest, AFaceThatReceivedACornerIsExaminedAgain) {
  // The neighbour's corner at c only turns thin once S sits next to it.
  const V s = atAngle(0.001, 1), x = atAngle(0.0025, 3);
  // The neighbour comes first in the face list, ahead of the thin triangle that changes it. Its
  // corner at c starts at 0.0025 degrees, above the tolerance of 0.002. Once S is inserted between
  // L and c, the corner spans 0.0025 - 0.001 = 0.0015 degrees and is repaired too, hence two
  // repairs and no c in the result.
  Mesh mesh = meshOf({{0, 0, 0}, {2, 0, 0}, s, x}, {{1, 0, 3}, {0, 1, 2}});
  EXPECT_EQ(mesh.removeZeroAngles(0.002, nullptr), 2u);
  EXPECT_EQ(cornerPositions(mesh), (std::vector<std::vector<V>>{{{2, 0, 0}, s, x}}));
}

struct HeightCase {
  std::string mName;
  double mBound;
  uint64_t mRepairs;
};

class RemoveZeroAnglesHeight : public ::testing::TestWithParam<HeightCase> {};

TEST_P(RemoveZeroAnglesHeight, OnlySpikesThinnerThanTheBoundGo) {
  // The shorter side's end lies 1.745e-5 from the longer side's line.
  Mesh mesh = thinCornerWithNeighbour(0.001);
  // The height is sin(0.001 degrees) times the length 1, about 1.745e-5. The angle passes the
  // tolerance in both cases, so the bound alone decides: 1e-5 keeps the spike, 2e-5 lets it go.
  const double bound = GetParam().mBound;
  EXPECT_EQ(mesh.removeZeroAngles(0.002, &bound), GetParam().mRepairs);
}

INSTANTIATE_TEST_SUITE_P(Bounds, RemoveZeroAnglesHeight,
                         ::testing::Values(HeightCase{"below", 1e-5, 0}, HeightCase{"above", 2e-5, 1}),
                         [](const auto& info) { return info.param.mName; });

TEST(RemoveZeroAnglesTest, ACornerAfterAZeroLengthEdgeIsNeverAZeroAngle) {
  // At corner 2 the incoming edge has length 0; taken as (0, 1, 0) it would
  // run along the outgoing edge.
  Mesh mesh = meshOf({{1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
  EXPECT_EQ(mesh.removeZeroAngles(0.002, nullptr), 0u);
  EXPECT_EQ(cornersOf(mesh), (std::vector<IndexList>{{0, 1, 2, 3}}));
}

TEST(RemoveZeroAnglesTest, SplitEdgesCarryTheEdgeTagSetsOtherFacesGiveThem) {
  Mesh mesh = thinCornerWithNeighbour(0.001);
  const uint32_t cl = mesh.mTagSets.addTag(kNoIndex, util::Tag{0, 1});
  const uint32_t ls = mesh.mTagSets.addTag(kNoIndex, util::Tag{0, 2});
  const uint32_t sc = mesh.mTagSets.addTag(kNoIndex, util::Tag{0, 3});
  // One value per corner, for the edge that starts there: c-L, L-S, S-c in the corner order 0, 1,
  // 2.
  const uint32_t values[] = {cl, ls, sc};
  mesh.mFaces[0].mIndexLayers.setLayer(kEdge, values, 3);
  ASSERT_EQ(mesh.removeZeroAngles(0.002, nullptr), 1u);
  // The layer checks below index by corner, so they depend on this exact corner order.
  ASSERT_EQ(cornersOf(mesh), (std::vector<IndexList>{{1, 2, 0, 3}}));
  const MeshFace& split = mesh.mFaces[0];
  // The neighbour had no edge layer before the repair, so the layer must have been created while
  // its edge was split. Its two untouched edges hold kNoIndex.
  ASSERT_TRUE(split.hasIndexLayer10());
  EXPECT_EQ(split.mIndexLayers.at(kEdge, 0), ls); // L-S, as the thin face had it
  EXPECT_EQ(split.mIndexLayers.at(kEdge, 1), sc); // S-c
  EXPECT_EQ(split.mIndexLayers.at(kEdge, 2), kNoIndex);
  EXPECT_EQ(split.mIndexLayers.at(kEdge, 3), kNoIndex);
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

TEST(FindEdgeTagSetTest, TheFirstFaceOfTheSetWithTheEdgeAnswers) {
  std::vector<MeshFace> faces{MeshFace({0, 1, 2}), MeshFace({2, 1, 3}), MeshFace({1, 0, 4})};
  const uint32_t tags[] = {7, 8, 9};
  faces[1].mIndexLayers.setLayer(kEdge, tags, 3);
  // Entry v lists the faces that use vertex v; vertex 2, for example, is in faces 0 and 1.
  const std::vector<IndexList> sets{{0, 2}, {0, 1, 2}, {0, 1}, {1}, {2}};
  using Answer = std::pair<bool, uint32_t>;
  EXPECT_EQ(util::findEdgeTagSet(1, 2, sets, faces), (Answer{true, kNoIndex})); // face 0, no layer
  // Face 1 holds this edge as 1 to 3, starting at its corner 1, so the value is 8 although the
  // query names the ends the other way round. In the query before, face 0 answers first with no
  // layer, and the 7 that face 1 has for the same edge is not used.
  EXPECT_EQ(util::findEdgeTagSet(3, 1, sets, faces), (Answer{true, 8}));
  EXPECT_EQ(util::findEdgeTagSet(0, 3, sets, faces), (Answer{false, kNoIndex}));
}

// Closed meshes whose edges get a vertex 1e-4 from one end in both faces
// that use them: the sliver pass must close them again.
struct SliverCase {
  std::string mName;
  Mesh (*mMake)();
  uint32_t mEvery; // split every k-th edge
};

class RemoveSliversClosed : public ::testing::TestWithParam<SliverCase> {};

Mesh splitEdgesNearOneEnd(const Mesh& source, uint32_t every) {
  Mesh mesh(source);
  // The edges are collected once, before any split. New vertices are appended, so the stored
  // indices stay valid, and splitting one edge leaves the other original edges intact in their
  // faces.
  util::MeshEdgeMap edges(mesh, nullptr, 0, nullptr);
  for (size_t e = 0; e < edges.mEdges.size(); e += every) {
    const util::MeshEdge& edge = edges.mEdges[e];
    // The end that gets the close vertex alternates from split to split, so the short pieces lie
    // at mV0 and mV1 in turn.
    const uint32_t a = (e / every) % 2 == 0 ? edge.mV0 : edge.mV1, b = a == edge.mV0 ? edge.mV1 : edge.mV0;
    const V d = mesh.mVertexCoords[b] - mesh.mVertexCoords[a];
    // Dividing by the length makes the offset 1e-4 for an edge of any length.
    const uint32_t x = mesh.addVertex(mesh.mVertexCoords[a] + d * (1e-4 / d.length()));
    for (MeshFace& face : mesh.mFaces) {
      const uint32_t n = face.getCornerCount();
      for (uint32_t k = 0; k < n; ++k) {
        const uint32_t u = face.mVertexIndices[k], w = face.mVertexIndices[(k + 1) % n];
        if ((u == a && w == b) || (u == b && w == a)) {
          // For the closing edge k is n - 1, so the vertex is appended at the end. The break is
          // needed because n and the corner positions are out of date after the insertion.
          face.mVertexIndices.insert(face.mVertexIndices.begin() + k + 1, x);
          break;
        }
      }
    }
  }
  // The corner lists were edited directly, so anything cached from them has to be dropped before
  // the mesh is queried.
  mesh.invalidateCaches();
  return mesh;
}

TEST_P(RemoveSliversClosed, SplitEdgesCloseAgain) {
  const Mesh original = GetParam().mMake();
  ASSERT_TRUE(original.isClosedSurface());
  Mesh mesh = splitEdgesNearOneEnd(original, GetParam().mEvery);
  // Without this check a helper that split nothing would let the test pass.
  ASSERT_GT(mesh.mVertexCoords.size(), original.mVertexCoords.size());
  // The bound of 8e-4 lies above the 1e-4 offset, so each added vertex must vanish and the vertex
  // count must return to the original.
  mesh.removeSlivers(8e-4);
  EXPECT_TRUE(mesh.isClosedSurface());
  EXPECT_EQ(mesh.mVertexCoords.size(), original.mVertexCoords.size());
  for (const auto& use : *mesh.getEdgeMap()) {
    // The map key packs the two vertex indices of an edge, one in the low and one in the high 32
    // bits.
    const V& a = mesh.mVertexCoords[use.first & 0xFFFFFFFFu];
    const V& b = mesh.mVertexCoords[use.first >> 32];
    EXPECT_GT((b - a).length(), 8e-4);
  }
  EXPECT_TRUE(checkMeshInvariants(mesh));
}

INSTANTIATE_TEST_SUITE_P(
    Meshes, RemoveSliversClosed,
    ::testing::Values(SliverCase{"boxGridEveryEdge", [] { return vrdtest::boxGridMesh(3); }, 1},
                      SliverCase{"boxGridEveryThirdEdge", [] { return vrdtest::boxGridMesh(4); }, 3},
                      SliverCase{"icosphereEveryEdge", [] { return vrdtest::icosphereMesh(1); }, 1},
                      SliverCase{"icosphereEveryFifthEdge", [] { return vrdtest::icosphereMesh(2); }, 5}),
    [](const auto& info) { return info.param.mName; });

} // namespace
