//===- tests/util/polygon/ConvexCutTrackingTest.cpp - Mesh data in cuts ---===//
#include "ConvexCorpus.h"

#include "util/polygon/ConvexDecomposition.h"
#include "util/polygon/TrackingStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using util::FaceIndexLayers;
using util::kNoIndex;
using util::MeshFace;
using util::Polygon2d;
using util::Vector2;
using util::Vector3;
using namespace util::Polygon2DUtils;
using Points = std::vector<Vector2<double>>;

const double kCutNoLimit = std::numeric_limits<float>::max();
const Points kCutLShape = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};

/// Vertex (x, y, x/2 + y/4) per point, appended to the store, and a face
/// over them; with \p full also one normal per corner, uv sets 0 and 1
/// ((x, y) and (y, -x)), edge tags 100 + k and vertex tags 200 + k.
MeshFace addFace(TrackingStore& store, const Points& ring, bool full, uint32_t tagSet = 7) {
  MeshFace face;
  const uint32_t n = static_cast<uint32_t>(ring.size());
  std::vector<uint32_t> uv0, uv1, edgeTags, vertexTags;
  for (uint32_t k = 0; k < n; ++k) {
    const Vector2<double> p = ring[k];
    face.mVertexIndices.push_back(static_cast<uint32_t>(store.mCoordinates.size()));
    store.mCoordinates.push_back({p.x, p.y, p.x / 2 + p.y / 4});
    if (!full)
      continue;
    face.mNormalIndices.push_back(static_cast<uint32_t>(store.mNormals.size()));
    Vector3<double> normal{double(k), 1, 2};
    normal.normalize();
    store.mNormals.push_back(normal);
    uv0.push_back(static_cast<uint32_t>(store.mUVSets[0].size()));
    store.mUVSets[0].push_back(p);
    uv1.push_back(static_cast<uint32_t>(store.mUVSets[1].size()));
    store.mUVSets[1].push_back({p.y, -p.x});
    edgeTags.push_back(100 + k);
    vertexTags.push_back(200 + k);
  }
  if (full) {
    face.mIndexLayers.setLayer(0, uv0.data(), n);
    face.mIndexLayers.setLayer(1, uv1.data(), n);
    face.mIndexLayers.setLayer(FaceIndexLayers::kEdgeTagLayer, edgeTags.data(), n);
    face.mIndexLayers.setLayer(FaceIndexLayers::kVertexTagLayer, vertexTags.data(), n);
  }
  face.mNormal = {0, 0, 1};
  face.mTagSet = tagSet;
  return face;
}

std::shared_ptr<Polygon2dWithHoles> trackedRegion(TrackingStore& store, const Points& outer, bool full,
                                                  const std::vector<Points>& holes = {}) {
  auto region = std::make_shared<Polygon2dWithHoles>();
  region->mOuter = std::make_shared<Polygon2d>(outer, addFace(store, outer, full));
  for (const Points& hole : holes)
    region->mHoles.push_back(std::make_shared<Polygon2d>(hole, addFace(store, hole, full, 9)));
  return region;
}

std::vector<uint32_t> layer(const MeshFace& face, uint32_t k) {
  std::vector<uint32_t> values;
  for (uint32_t i = 0; i < face.getCornerCount(); ++i)
    values.push_back(face.mIndexLayers.at(k, i));
  return values;
}

void expectNear(const Vector3<double>& a, const Vector3<double>& b) {
  EXPECT_NEAR(a.x, b.x, 1e-15);
  EXPECT_NEAR(a.y, b.y, 1e-15);
  EXPECT_NEAR(a.z, b.z, 1e-15);
}

// Test the L-shape's cut point K inside edge 5: one new vertex shared by
// both pieces (and by a second decomposition with the same store), the
// interpolated normal and uvs per piece, no per-edge value on the new edges,
// no vertex tag on K, and the outer face's tag set.
TEST(ConvexCutTracking, CutInsideAnEdge) {
  TrackingStore store;
  const auto l = trackedRegion(store, kCutLShape, true);
  RegionList out;
  ASSERT_TRUE(decomposeConvex(l, kCutNoLimit, out, &store));
  ASSERT_EQ(out.size(), 2u);
  const MeshFace& r0 = *out[0]->mOuter->mSourceFace;
  const MeshFace& r1 = *out[1]->mOuter->mSourceFace;
  EXPECT_EQ(r0.mVertexIndices, (util::IndexList{0, 1, 2, 3, 6}));
  EXPECT_EQ(r1.mVertexIndices, (util::IndexList{3, 4, 5, 6}));
  ASSERT_EQ(store.mCoordinates.size(), 7u);
  expectNear(store.mCoordinates[6], {0, 1, 0.25});

  // K enters the second piece first (the walk reaches edge 5 there).
  EXPECT_EQ(r1.mNormalIndices, (util::IndexList{3, 4, 5, 6}));
  EXPECT_EQ(r0.mNormalIndices, (util::IndexList{0, 1, 2, 3, 7}));
  Vector3<double> normal = (store.mNormals[5] + store.mNormals[0]) * 0.5;
  normal.normalize();
  ASSERT_EQ(store.mNormals.size(), 8u);
  expectNear(store.mNormals[6], normal);
  expectNear(store.mNormals[7], normal);
  EXPECT_EQ(layer(r1, 0), (std::vector<uint32_t>{3, 4, 5, 6}));
  EXPECT_EQ(layer(r0, 1), (std::vector<uint32_t>{0, 1, 2, 3, 7}));
  EXPECT_EQ(store.mUVSets[0][6], (Vector2<double>{0, 1}));
  EXPECT_EQ(store.mUVSets[1][7], (Vector2<double>{1, 0}));

  EXPECT_EQ(layer(r0, FaceIndexLayers::kEdgeTagLayer), (std::vector<uint32_t>{100, 101, 102, kNoIndex, 105}));
  EXPECT_EQ(layer(r1, FaceIndexLayers::kEdgeTagLayer), (std::vector<uint32_t>{103, 104, 105, kNoIndex}));
  EXPECT_EQ(layer(r0, FaceIndexLayers::kVertexTagLayer), (std::vector<uint32_t>{200, 201, 202, 203, kNoIndex}));
  EXPECT_EQ(layer(r1, FaceIndexLayers::kVertexTagLayer), (std::vector<uint32_t>{203, 204, 205, kNoIndex}));
  EXPECT_EQ(r0.mTagSet, 7u);
  EXPECT_EQ(r1.mTagSet, 7u);
  EXPECT_EQ(r0.mNormal, (Vector3<double>{0, 0, 1}));

  uint32_t vertex = 0;
  EXPECT_TRUE(store.mEdgeSplitTracker.findSplitNear(5, 0, store.mCoordinates, {0, 1, 0.25}, vertex));
  EXPECT_EQ(vertex, 6u);

  // The same face again, in a second call with the same store.
  auto again = std::make_shared<Polygon2dWithHoles>();
  again->mOuter = std::make_shared<Polygon2d>(*l->mOuter);
  RegionList second;
  ASSERT_TRUE(decomposeConvex(again, kCutNoLimit, second, &store));
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(store.mCoordinates.size(), 7u);
  EXPECT_EQ(second[0]->mOuter->mSourceFace->mVertexIndices, (util::IndexList{0, 1, 2, 3, 6}));
}

// Test that a cut point within 8e-4 of either end of its edge takes that
// corner's vertex and data instead of a new vertex.
TEST(ConvexCutTracking, CutNearAnEdgeEnd) {
  const struct {
    const char* name;
    Points ring;
    uint32_t corner; // the corner K reuses
  } cases[] = {
      {"near the start", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1.0005}}, 6},
      {"near the end", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0.9995}}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrackingStore store;
    const auto region = trackedRegion(store, c.ring, true);
    RegionList out;
    ASSERT_TRUE(decomposeConvex(region, kCutNoLimit, out, &store));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(store.mCoordinates.size(), c.ring.size());
    EXPECT_EQ(store.mNormals.size(), c.ring.size());
    EXPECT_EQ(store.mUVSets[0].size(), c.ring.size());
    EXPECT_TRUE(store.mEdgeSplitTracker.mSplitEdges.empty());
    for (const auto& piece : out) {
      const MeshFace& face = *piece->mOuter->mSourceFace;
      ASSERT_EQ(face.getCornerCount(), piece->mOuter->mPoints.size());
      size_t uses = 0;
      for (uint32_t k = 0; k < face.getCornerCount(); ++k)
        if (face.mVertexIndices[k] == c.corner) {
          ++uses;
          EXPECT_EQ(face.mNormalIndices[k], c.corner);
          EXPECT_EQ(face.mIndexLayers.at(0, k), c.corner);
          EXPECT_EQ(face.mIndexLayers.at(FaceIndexLayers::kVertexTagLayer, k), 200 + c.corner);
        }
      EXPECT_EQ(uses, 1u);
    }
  }
}

// Test that a bridge mixes the outer and the hole face's corners and that the
// new face takes the outer face's tag set.
TEST(ConvexCutTracking, BridgeTakesTheOuterTagSet) {
  TrackingStore store;
  const Points outer = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
  const Points hole = {{1, 3}, {3, 3}, {3, 1}, {1, 1}};
  const auto region = trackedRegion(store, outer, false, {hole});
  ConvexCutCandidates candidates;
  collectConvexCuts(*region, candidates);
  std::vector<ConvexCut> chosen;
  chooseConvexCuts(candidates, kCutNoLimit, chosen);
  RegionList next;
  applyConvexCut(*region, chosen, next, &store);
  ASSERT_EQ(next.size(), 1u);
  const MeshFace& face = *next[0]->mOuter->mSourceFace;
  EXPECT_EQ(face.mTagSet, 7u);
  // (0,0), (4,0), (4,4), (0,4), K, the hole from corner 0 round to it, K.
  EXPECT_EQ(face.mVertexIndices, (util::IndexList{0, 1, 2, 3, 8, 4, 5, 6, 7, 4, 8}));
  expectNear(store.mCoordinates[8], {0, 3, 0.75});

  RegionList out;
  ASSERT_TRUE(decomposeConvex(region, kCutNoLimit, out, &store));
  for (const auto& piece : out)
    EXPECT_EQ(piece->mOuter->mSourceFace->mTagSet, 7u);
}

// Test the refusals with a store: a ring without a face, a face with another
// corner count, and indices the store does not have. Nothing is output.
TEST(ConvexCutTracking, RefusesUntrackableRings) {
  const struct {
    const char* name;
    void (*spoil)(Polygon2dWithHoles&);
  } cases[] = {
      {"outer without face", [](Polygon2dWithHoles& r) { r.mOuter->mSourceFace.reset(); }},
      {"hole without face", [](Polygon2dWithHoles& r) { r.mHoles[0]->mSourceFace.reset(); }},
      {"one corner too many", [](Polygon2dWithHoles& r) { r.mOuter->mSourceFace->mVertexIndices.push_back(0); }},
      {"one point too many",
       [](Polygon2dWithHoles& r) {
         r.mHoles[0]->mPoints.push_back({2, 2});
       }},
      {"vertex outside the store", [](Polygon2dWithHoles& r) { r.mOuter->mSourceFace->mVertexIndices[2] = 99; }},
      {"normal outside the store", [](Polygon2dWithHoles& r) { r.mOuter->mSourceFace->mNormalIndices[0] = 99; }},
      {"uv outside the store", [](Polygon2dWithHoles& r) { r.mHoles[0]->mSourceFace->mIndexLayers.at(1, 0) = 99; }},
  };
  const Points hole = {{0.2, 0.2}, {0.2, 0.4}, {0.4, 0.4}, {0.4, 0.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TrackingStore store;
    const auto region = trackedRegion(store, kCutLShape, true, {hole});
    RegionList out;
    ASSERT_TRUE(decomposeConvex(region, kCutNoLimit, out, &store));
    c.spoil(*region);
    EXPECT_FALSE(decomposeConvex(region, kCutNoLimit, out, &store));
    EXPECT_TRUE(out.empty());
  }
}

// Test on the corpus, with every ring's face over its own vertices (x, y,
// x/2 + y/4) and uv set 0 = (x, y): every piece's face has one corner per
// point, and each corner's vertex and uv lie at its point (within 8e-4,
// where a cut point took a corner's data); normals stay unit length.
TEST(ConvexCutTracking, CorpusCornersStayWithTheirPoints) {
  size_t pieces = 0;
  for (const vrdtest::CorpusRegion& c : vrdtest::makeConvexCorpus()) {
    TrackingStore store;
    const auto region = trackedRegion(store, c.outer, true, c.holes);
    RegionList out;
    ASSERT_TRUE(decomposeConvex(region, kCutNoLimit, out, &store));
    for (const auto& piece : out) {
      ++pieces;
      const Polygon2d& ring = *piece->mOuter;
      const MeshFace& face = *ring.mSourceFace;
      ASSERT_EQ(face.getCornerCount(), ring.mPoints.size());
      for (uint32_t k = 0; k < face.getCornerCount(); ++k) {
        const Vector2<double> p = ring.mPoints[k];
        const Vector3<double> v = store.mCoordinates[face.mVertexIndices[k]];
        EXPECT_LT(std::hypot(v.x - p.x, v.y - p.y), 8e-4);
        EXPECT_NEAR(v.z, v.x / 2 + v.y / 4, 1e-12);
        const Vector2<double> uv = store.mUVSets[0][face.mIndexLayers.at(0, k)];
        EXPECT_LT(std::hypot(uv.x - p.x, uv.y - p.y), 8e-4);
        EXPECT_NEAR(store.mNormals[face.mNormalIndices[k]].length(), 1.0, 1e-12);
      }
    }
  }
  EXPECT_GT(pieces, 0u);
}

} // namespace
