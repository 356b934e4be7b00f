//===- util/envelope/EnvelopeSideFacesTest.cpp - Ring repair, sections ----===//
#include "util/envelope/Envelope.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using util::IndexList;
using util::Mesh;
using util::MeshFace;
using util::Vector3;

/// Side faces [P_i, P_i+1, top_end_i, top_start_i] over a 10 x 10 square
/// at height 0, with the tops given per face.
std::unique_ptr<Mesh> ringOf(const std::vector<std::vector<Vector3<double>>>& tops) {
  // Plan coordinates (x, y) map to (x, height, -y), so the square runs counter-clockwise seen from
  // above.
  const Vector3<double> base[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, -10}, {0, 0, -10}};
  std::vector<Vector3<double>> coords;
  std::vector<MeshFace> faces;
  for (size_t i = 0; i < tops.size(); ++i) {
    IndexList corners;
    // Every corner is first added as a separate vertex. The merge at the end joins equal points of
    // neighbouring faces, which the tests need when they compare vertex indices, while its
    // tolerance of 1e-12 is far below the gaps of 0.003 and more that they set up on purpose.
    const auto add = [&](const Vector3<double>& p) {
      coords.push_back(p);
      corners.push_back(static_cast<uint32_t>(coords.size() - 1));
    };
    add(base[i % 4]);
    add(base[(i + 1) % 4]);
    // Two points make a quad, with the top's end as corner 2 and its start as corner 3; a single
    // point makes a triangle with its apex as corner 2.
    for (const auto& p : tops[i])
      add(p);
    faces.emplace_back(corners);
  }
  auto mesh = std::make_unique<Mesh>("ring", coords, faces);
  mesh->mergeVertices(1e-12, 0, 0, false, nullptr, false, nullptr);
  return mesh;
}

// An 8 x 8 square at height 5, set in by 1 from the base. Point i lies next to base corner i, so
// the full top of face i runs from kQ[i] to kQ[i + 1].
const Vector3<double> kQ[] = {{1, 5, -1}, {9, 5, -1}, {9, 5, -9}, {1, 5, -9}};

const Vector3<double>& cornerOf(const Mesh& m, size_t face, size_t corner) {
  return m.mVertexCoords[m.mFaces[face].mVertexIndices[corner]];
}

TEST(EnvelopeSideFaces, RingThatNeedsNothingStaysTheSameObject) {
  auto ring = ringOf({{kQ[1], kQ[0]}, {kQ[2], kQ[1]}, {kQ[3], kQ[2]}, {kQ[0], kQ[3]}});
  // The call takes the owning pointer by reference and can put a new mesh in it, so comparing
  // addresses shows whether it did.
  const Mesh* before = ring.get();
  util::enforceSideFaces(ring, 0.0064);
  EXPECT_EQ(ring.get(), before);
}

// The top of face 1 runs from z = -1 to z = -1.004, and its length of 0.004 is below the tolerance
// of 0.0064. It collapses to z = -1.002, and the neighbours must move to the same vertex, or the
// ring would open: face 0 at its top end and face 2 at its top start.
TEST(EnvelopeSideFaces, ShortTopBetweenQuadsBecomesAnApexAtTheRidgeMidpoint) {
  const Vector3<double> q2(9, 5, -1.004);
  auto ring = ringOf({{kQ[1], kQ[0]}, {q2, kQ[1]}, {kQ[3], q2}, {kQ[0], kQ[3]}});
  util::enforceSideFaces(ring, 0.0064);
  EXPECT_EQ(ring->mName, "enforced sidefaces");
  ASSERT_EQ(ring->mFaces[1].getCornerCount(), 3u);
  const Vector3<double> mid = (kQ[1] + q2) * 0.5;
  EXPECT_EQ(cornerOf(*ring, 1, 2), mid);
  EXPECT_EQ(ring->mFaces[0].mVertexIndices[2], ring->mFaces[1].mVertexIndices[2]);
  EXPECT_EQ(ring->mFaces[2].mVertexIndices[3], ring->mFaces[1].mVertexIndices[2]);
}

// The top is again 0.004 long, but its start is already the apex of a triangle. That point is kept
// exactly, at z = -1 and not at the midpoint -1.002, and face 2 is pulled to it.
TEST(EnvelopeSideFaces, ShortTopAfterATriangleTakesItsApex) {
  // Face 0 a triangle with apex kQ[1]; face 1's top is short; face 2 a quad.
  const Vector3<double> q2(9, 5, -1.004);
  auto ring = ringOf({{kQ[1]}, {q2, kQ[1]}, {kQ[3], q2}, {kQ[1], kQ[3]}});
  util::enforceSideFaces(ring, 0.0064);
  ASSERT_EQ(ring->mFaces[1].getCornerCount(), 3u);
  EXPECT_EQ(cornerOf(*ring, 1, 2), kQ[1]);
  EXPECT_EQ(cornerOf(*ring, 2, 3), kQ[1]);
}

TEST(EnvelopeSideFaces, GapPassRows) {
  // A triangle between quads, 0.003 off its neighbours: the centroid rule.
  {
    // The apex is 0.003 from face 0's top end and about 0.0042 from face 2's top start, both
    // within 0.0064. The three points meet at their centroid (9.001, 5, -1.001).
    const Vector3<double> apex(9.003, 5, -1);
    auto ring = ringOf({{kQ[1], kQ[0]}, {apex}, {kQ[3], Vector3<double>(9, 5, -1.003)}, {kQ[0], kQ[3]}});
    util::enforceSideFaces(ring, 0.0064);
    const Vector3<double> w = (kQ[1] + apex + Vector3<double>(9, 5, -1.003)) * (1.0 / 3.0);
    EXPECT_NEAR((cornerOf(*ring, 1, 2) - w).length(), 0.0, 1e-12);
    EXPECT_EQ(ring->mFaces[0].mVertexIndices[2], ring->mFaces[1].mVertexIndices[2]);
    EXPECT_EQ(ring->mFaces[2].mVertexIndices[3], ring->mFaces[1].mVertexIndices[2]);
  }
  // A triangle before a quad 0.5 away: the triangle grows into a quad.
  {
    // A gap of 0.5 is far beyond the tolerance, so no points are joined. Face 0 gets the missing
    // stretch as its own top, from its old apex as corner 3 to this point as corner 2.
    const Vector3<double> far(9, 5, -1.5);
    // Face 0's apex kQ[1] lies 0.5 from face 1's top start.
    auto ring = ringOf({{kQ[1]}, {kQ[2], far}, {kQ[3], kQ[2]}, {kQ[1], kQ[3]}});
    util::enforceSideFaces(ring, 0.0064);
    ASSERT_EQ(ring->mFaces[0].getCornerCount(), 4u);
    EXPECT_EQ(cornerOf(*ring, 0, 2), far);
    EXPECT_EQ(cornerOf(*ring, 0, 3), kQ[1]);
  }
}

/// A ring of quads whose corner-3 points are \p section.
std::unique_ptr<Mesh> sectionRing(const std::vector<Vector3<double>>& section) {
  std::vector<Vector3<double>> coords;
  std::vector<MeshFace> faces;
  for (size_t i = 0; i < section.size(); ++i) {
    // The faces share no vertices, and the lower corners lie one unit below the section. Face i
    // has section point i as corner 3 and point i + 1 as corner 2, so its top is section edge i.
    const uint32_t b = static_cast<uint32_t>(coords.size());
    coords.push_back(section[i] + Vector3<double>(0, -1, 0));
    coords.push_back(section[(i + 1) % section.size()] + Vector3<double>(0, -1, 0));
    coords.push_back(section[(i + 1) % section.size()]);
    coords.push_back(section[i]);
    faces.emplace_back(IndexList{b, b + 1, b + 2, b + 3});
  }
  return std::make_unique<Mesh>("ring", coords, faces);
}

std::vector<Vector3<double>> plane(const std::vector<std::pair<double, double>>& xy) {
  std::vector<Vector3<double>> out;
  for (const auto& [x, y] : xy)
    out.emplace_back(x, 5, -y);
  return out;
}

// The lists run in pairs: mIds[k] holds the edge ids of mPieces[k], and mSplitPoints[k] is where
// the edge with id mSplitIds[k] was split.
struct Sections {
  std::vector<std::unique_ptr<Mesh>> mPieces;
  std::vector<std::vector<uint32_t>> mIds;
  std::vector<uint32_t> mSplitIds;
  std::vector<Vector3<double>> mSplitPoints;
};

Sections sections(const Mesh& ring, const std::vector<uint32_t>& ids) {
  Sections s;
  util::createBaseMeshes(ring, ids, s.mPieces, s.mIds, s.mSplitIds, s.mSplitPoints);
  return s;
}

TEST(EnvelopeSideFaces, BaseMeshesOfSimpleRings) {
  // Every face a triangle: nothing.
  Mesh triangles("t", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                 std::vector<MeshFace>{MeshFace(IndexList{0, 1, 2}), MeshFace(IndexList{0, 1, 2})});
  EXPECT_TRUE(sections(triangles, {0, 1}).mPieces.empty());
  // Three corners: one piece, never split.
  const auto three = sectionRing(plane({{0, 0}, {4, 0}, {2, 3}}));
  // The ids are unlike the face indices, so the check tells whether the caller's ids are passed
  // through.
  const Sections s = sections(*three, {7, 8, 9});
  ASSERT_EQ(s.mPieces.size(), 1u);
  EXPECT_EQ(s.mPieces[0]->mName, "baseMesh");
  EXPECT_EQ(s.mIds[0], (std::vector<uint32_t>{7, 8, 9}));
  EXPECT_TRUE(s.mSplitIds.empty());
}

// Corners 1 and 4 coincide or lie 0.0005 apart. The left loop keeps edges 0, 4 and 5, the right
// one edges 1, 2 and 3. The reported edge is the one starting at corner 4, and the point is corner
// 1 in both rounds, so the offset does not shift it.
TEST(EnvelopeSideFaces, FigureEightSplitsAtTheSharedVertex) {
  for (const double offset : {0.0, 0.0005}) {
    SCOPED_TRACE(offset);
    const auto ring = sectionRing(plane({{0, 0}, {2, 1}, {4, 0}, {4, 2}, {2 + offset, 1}, {0, 2}}));
    const Sections s = sections(*ring, {10, 11, 12, 13, 14, 15});
    ASSERT_EQ(s.mPieces.size(), 2u);
    ASSERT_EQ(s.mSplitIds.size(), 1u);
    EXPECT_EQ(s.mSplitIds[0], 14u);
    EXPECT_EQ(s.mSplitPoints[0], Vector3<double>(2, 5, -1));
    EXPECT_EQ(s.mIds[0], (std::vector<uint32_t>{10, 14, 15}));
    EXPECT_EQ(s.mIds[1], (std::vector<uint32_t>{11, 12, 13}));
  }
}

// Corner 3 lies 0.003 from the middle of edge 0 and divides it. Both pieces therefore carry id 10,
// and the split point is the corner itself, not its projection onto the edge.
TEST(EnvelopeSideFaces, VertexNearAnEdgeSplitsThatEdge) {
  const auto ring = sectionRing(plane({{0, 0}, {4, 0}, {4, 2}, {2, 0.003}, {0, 2}}));
  const Sections s = sections(*ring, {10, 11, 12, 13, 14});
  ASSERT_EQ(s.mPieces.size(), 2u);
  ASSERT_EQ(s.mSplitIds.size(), 1u);
  EXPECT_EQ(s.mSplitIds[0], 10u);
  EXPECT_EQ(s.mSplitPoints[0], Vector3<double>(2, 5, -0.003));
  EXPECT_EQ(s.mIds[0], (std::vector<uint32_t>{10, 11, 12}));
  EXPECT_EQ(s.mIds[1], (std::vector<uint32_t>{13, 14, 10}));
  for (const auto& piece : s.mPieces)
    EXPECT_EQ(piece->mVertexCoords[0], Vector3<double>(2, 5, -0.003));
}

// Corners 3 and 5 are both 0.003 away from edge 0. The tie goes to the higher index, 5. The start
// value 99 is no valid index here, so a result that was never written would show.
TEST(EnvelopeSideFaces, EqualPinchKeysLaterWins) {
  const auto coords = plane({{0, 0}, {4, 0}, {4, 2}, {3, 0.003}, {2, 2}, {1, 0.003}, {0, 2}});
  const std::vector<uint32_t> polygon{0, 1, 2, 3, 4, 5, 6};
  size_t s = 99, v = 99;
  ASSERT_TRUE(util::findPolygonPinch(coords, polygon, s, v));
  EXPECT_EQ(s, 0u);
  EXPECT_EQ(v, 5u);
}

// Vertex 3 splits edge 0, which runs from 0 to 1. The first part starts 3 to 1 and the second ends
// 0 to 3; both halves keep id 10, so the five edges become six.
TEST(EnvelopeSideFaces, SplitAtPinchKeepsTheVertexInBoth) {
  std::vector<uint32_t> p1, p2, e1, e2;
  util::splitPolygonAtPinch({0, 1, 2, 3, 4}, 0, 3, {10, 11, 12, 13, 14}, p1, p2, e1, e2);
  EXPECT_EQ(p1, (std::vector<uint32_t>{3, 1, 2}));
  EXPECT_EQ(e1, (std::vector<uint32_t>{10, 11, 12}));
  EXPECT_EQ(p2, (std::vector<uint32_t>{3, 4, 0}));
  EXPECT_EQ(e2, (std::vector<uint32_t>{13, 14, 10}));
}

} // namespace
