//===- tests/util/mesh/MeshFaceTest.cpp - Corner operations of face records //
#include "util/MeshFace.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

namespace {

using util::IndexList;
using util::MeshFace;
using V = util::Vector3<double>;

constexpr uint32_t kEdgeTags = 10;
constexpr uint32_t kVertexTags = 11;
constexpr uint32_t A = 0, B = 1, C = 2, D = 3;

IndexList layerValues(const MeshFace& face, uint32_t k) {
  IndexList values;
  for (uint32_t i = 0; i < face.mIndexLayers.mCount; ++i)
    values.push_back(face.mIndexLayers.at(k, i));
  return values;
}

MeshFace faceWithEdgeTags(const IndexList& corners, const IndexList& edgeTags) {
  MeshFace face(corners);
  face.mIndexLayers.setLayer(kEdgeTags, edgeTags.data(), static_cast<uint32_t>(edgeTags.size()));
  return face;
}

// Test the documented reversal and corner removal examples.
TEST(MeshFace, DocumentedExamples) {
  MeshFace triangle = faceWithEdgeTags({A, B, C}, {20, 21, 22});
  triangle.mNormal = V(0, 0, 1);
  triangle.reverse();
  EXPECT_EQ(triangle.mVertexIndices, (IndexList{B, A, C}));
  EXPECT_EQ(layerValues(triangle, kEdgeTags), (IndexList{20, 22, 21}));
  EXPECT_EQ(triangle.mNormal, V(-0.0, -0.0, -1));

  MeshFace quad(IndexList{A, B, C, D});
  quad.reverse();
  EXPECT_EQ(quad.mVertexIndices, (IndexList{B, A, D, C}));

  // Edge 0 (A to B) is longer than edge 3 (D to A): the merged edge D-B keeps it.
  const std::vector<V> coords{{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {0, 1, 0}};
  MeshFace removed = faceWithEdgeTags({A, B, C, D}, {20, 21, 22, 23});
  removed.removeCorner(0, coords);
  EXPECT_EQ(removed.mVertexIndices, (IndexList{B, C, D}));
  EXPECT_EQ(layerValues(removed, kEdgeTags), (IndexList{21, 22, 20}));

  // Inserting at position 0 keeps the old first corner first and answers 3.
  MeshFace source(IndexList{D});
  MeshFace inserted(IndexList{A, B, C});
  EXPECT_EQ(inserted.insertCornerFrom(source, 0, 0), 3u);
  EXPECT_EQ(inserted.mVertexIndices, (IndexList{A, B, C, D}));
  EXPECT_EQ(inserted.insertCornerFrom(source, 0, 2), 2u);
  EXPECT_EQ(inserted.mVertexIndices, (IndexList{A, B, D, C, D}));

  // Appending with skipRepeat does nothing when the corner closes the loop.
  MeshFace loop(IndexList{A, B, C});
  loop.appendCornerFrom(MeshFace(IndexList{A}), 0, true);
  loop.appendCornerFrom(MeshFace(IndexList{C}), 0, true);
  EXPECT_EQ(loop.mVertexIndices, (IndexList{A, B, C}));
  loop.appendCornerFrom(MeshFace(IndexList{A}), 0, false);
  EXPECT_EQ(loop.mVertexIndices, (IndexList{A, B, C, A}));

  MeshFace rotated = faceWithEdgeTags({A, B, C}, {20, 21, 22});
  rotated.rotateStart(1);
  EXPECT_EQ(rotated.mVertexIndices, (IndexList{C, A, B}));
  EXPECT_EQ(layerValues(rotated, kEdgeTags), (IndexList{22, 20, 21}));
  rotated.rotateStart(3); // a = n: nothing
  EXPECT_EQ(rotated.mVertexIndices, (IndexList{C, A, B}));
}

// Test the record constructors.
TEST(MeshFace, Constructors) {
  const MeshFace empty;
  EXPECT_TRUE(empty.mVertexIndices.empty());
  EXPECT_EQ(empty.mTagSet, util::kNoIndex);
  EXPECT_EQ(empty.mNormalsPerEdge, 0);
  EXPECT_EQ(empty.mNormal, V(0, 0, 0));
  const MeshFace line(4, 7, V(0, 1, 0));
  EXPECT_EQ(line.mVertexIndices, (IndexList{4, 7}));
  EXPECT_EQ(line.mNormal, V(0, 1, 0));
  EXPECT_EQ(line.mIndexLayers.mMask, 0u);
  const MeshFace point(9, V(1, 0, 0));
  EXPECT_EQ(point.mVertexIndices, (IndexList{9}));
}

// Vertex tags judged before inserting: a source without layer 11 gives the
// new corner -1; a source whose value is -1 adds no layer.
TEST(MeshFace, InsertCornerVertexTags) {
  MeshFace tagged(IndexList{A, B, C});
  tagged.mIndexLayers.fillLayer(kVertexTags, 3, 5);
  tagged.insertCornerFrom(MeshFace(IndexList{D}), 0, 1);
  EXPECT_EQ(layerValues(tagged, kVertexTags), (IndexList{5, util::kNoIndex, 5, 5}));

  MeshFace source(IndexList{D});
  source.mIndexLayers.fillLayer(kVertexTags, 1, util::kNoIndex);
  MeshFace plain(IndexList{A, B, C});
  plain.insertCornerFrom(source, 0, 1);
  EXPECT_FALSE(plain.hasIndexLayer11());
  source.mIndexLayers.at(kVertexTags, 0) = 8;
  plain.insertCornerFrom(source, 0, 1);
  EXPECT_EQ(layerValues(plain, kVertexTags),
            (IndexList{util::kNoIndex, 8, util::kNoIndex, util::kNoIndex, util::kNoIndex}));

  // A source with edge tags adds none to a face without them.
  MeshFace edges = faceWithEdgeTags({D}, {30});
  MeshFace untagged(IndexList{A, B, C});
  untagged.insertCornerFrom(edges, 0, 1);
  EXPECT_FALSE(untagged.hasIndexLayer10());
}

// Test copyCornerFrom and appendCornerFrom on tag layers.
TEST(MeshFace, CopyAndAppendTagLayers) {
  MeshFace source = faceWithEdgeTags({D}, {30});
  source.mTagSet = 4;
  source.mNormal = V(0, 0, 1);
  MeshFace target(IndexList{A, B, C});
  target.copyCornerFrom(source, 0, 1);
  EXPECT_EQ(target.mVertexIndices, (IndexList{A, D, C}));
  EXPECT_EQ(layerValues(target, kEdgeTags), (IndexList{util::kNoIndex, 30, util::kNoIndex}));
  target.copyCornerFrom(MeshFace(IndexList{B}), 0, 1);
  EXPECT_EQ(layerValues(target, kEdgeTags), (IndexList{util::kNoIndex, util::kNoIndex, util::kNoIndex}));

  MeshFace built;
  built.appendCornerFrom(source, 0, false);
  built.appendCornerFrom(MeshFace(IndexList{A}), 0, false);
  EXPECT_EQ(built.mVertexIndices, (IndexList{D, A}));
  EXPECT_EQ(layerValues(built, kEdgeTags), (IndexList{30, util::kNoIndex}));
  EXPECT_EQ(built.mTagSet, util::kNoIndex); // taken from the last source
  MeshFace plain(IndexList{A, B});
  plain.appendCornerFrom(source, 0, false);
  EXPECT_EQ(layerValues(plain, kEdgeTags), (IndexList{util::kNoIndex, util::kNoIndex, 30}));
  EXPECT_EQ(plain.mTagSet, 4u);
  EXPECT_EQ(plain.mNormal, V(0, 0, 1));
}

// Test that rebuildUVLayer copies the face's coordinates transformed and
// re-points the layer.
TEST(MeshFace, RebuildUVLayer) {
  const std::vector<util::Vector2<double>> old{{0, 0}, {1, 2}, {3, 4}};
  MeshFace face(IndexList{A, B, C});
  const uint32_t uvs[] = {2, 1, 2};
  face.mIndexLayers.setLayer(1, uvs, 3);
  std::vector<util::Vector2<double>> rebuilt{{9, 9}};
  face.rebuildUVLayer(1, old, rebuilt, 1, 2, 0, 0.5);
  EXPECT_EQ(layerValues(face, 1), (IndexList{1, 2, 3}));
  ASSERT_EQ(rebuilt.size(), 4u);
  EXPECT_EQ(rebuilt[1], util::Vector2<double>(4, 2));
  EXPECT_EQ(rebuilt[2], util::Vector2<double>(0, 1));
  EXPECT_EQ(rebuilt[3], util::Vector2<double>(4, 2));
}

// Per-edge data keyed by the unordered vertex pair of its edge.
using EdgeKey = std::pair<uint32_t, uint32_t>;
using EdgeData = std::pair<uint32_t, uint32_t>; // edge tag, edge normal
using EdgeMap = std::map<EdgeKey, EdgeData>;

EdgeKey edgeKey(uint32_t a, uint32_t b) {
  return a < b ? EdgeKey(a, b) : EdgeKey(b, a);
}

EdgeMap edgeMap(const MeshFace& face) {
  EdgeMap map;
  const uint32_t n = face.getCornerCount();
  EXPECT_EQ(face.mNormalIndices.size(), n);
  EXPECT_EQ(face.mIndexLayers.mCount, n);
  for (uint32_t k = 0; k < n; ++k)
    map[edgeKey(face.mVertexIndices[k], face.mVertexIndices[(k + 1) % n])] =
        EdgeData(face.mIndexLayers.at(kEdgeTags, k), face.mNormalIndices[k]);
  return map;
}

// Test that per-edge data (edge tags and per-edge normals) stays on its
// vertex pair through every corner operation: a split edge gives both pieces
// its value, a merged edge keeps the longer edge's.
TEST(MeshFace, PerEdgeDataStaysOnItsEdge) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> coordinate(-5, 5);
    std::vector<V> coords;
    const uint32_t n = 3 + rng() % 5;
    MeshFace face;
    face.mNormalsPerEdge = 1;
    for (uint32_t k = 0; k < n; ++k) {
      coords.emplace_back(coordinate(rng), coordinate(rng), coordinate(rng));
      face.mVertexIndices.push_back(k);
      face.mNormalIndices.push_back(100 + k);
    }
    face.mIndexLayers.fillLayer(kEdgeTags, n, 0);
    for (uint32_t k = 0; k < n; ++k)
      face.mIndexLayers.at(kEdgeTags, k) = 200 + k;
    // A uv layer rides along as per-corner data.
    face.mIndexLayers.addLayer(0, n);

    for (int step = 0; step < 30; ++step) {
      EdgeMap expected = edgeMap(face);
      const uint32_t corners = face.getCornerCount();
      const IndexList& v = face.mVertexIndices;
      switch (rng() % 5) {
      case 0: face.reverse(); break;
      case 1: face.rotateStart(static_cast<uint32_t>(rng() % (corners + 1))); break;
      case 2: {
        if (corners <= 3)
          break;
        const uint32_t i = rng() % corners;
        const uint32_t prev = v[(i + corners - 1) % corners], here = v[i], next = v[(i + 1) % corners];
        const bool outgoingLonger =
            (coords[next] - coords[here]).lengthSquared() > (coords[here] - coords[prev]).lengthSquared();
        const EdgeData kept = expected[outgoingLonger ? edgeKey(here, next) : edgeKey(prev, here)];
        expected.erase(edgeKey(prev, here));
        expected.erase(edgeKey(here, next));
        expected[edgeKey(prev, next)] = kept;
        face.removeCorner(i, coords);
        break;
      }
      case 3: {
        // A new vertex splits the edge ending at corner p.
        const uint32_t fresh = static_cast<uint32_t>(coords.size());
        coords.emplace_back(coordinate(rng), coordinate(rng), coordinate(rng));
        MeshFace source(IndexList{fresh});
        source.mNormalsPerEdge = 1;
        source.mNormalIndices.push_back(999);
        if (rng() % 2)
          source.mIndexLayers.fillLayer(kEdgeTags, 1, 998);
        const uint32_t p = rng() % (corners + 1);
        const uint32_t before = v[(p + corners - 1) % corners], after = v[p % corners];
        const EdgeData split = expected[edgeKey(before, after)];
        expected.erase(edgeKey(before, after));
        expected[edgeKey(before, fresh)] = split;
        expected[edgeKey(fresh, after)] = split;
        face.insertCornerFrom(source, 0, p);
        break;
      }
      default: {
        // The source is this face with a new vertex in its last corner, so
        // the appended corner carries the closing edge's data.
        const uint32_t fresh = static_cast<uint32_t>(coords.size());
        coords.emplace_back(coordinate(rng), coordinate(rng), coordinate(rng));
        MeshFace source = face;
        source.mVertexIndices.back() = fresh;
        const uint32_t last = v[corners - 1], first = v[0];
        const EdgeData split = expected[edgeKey(last, first)];
        expected.erase(edgeKey(last, first));
        expected[edgeKey(last, fresh)] = split;
        expected[edgeKey(fresh, first)] = split;
        face.appendCornerFrom(source, corners - 1, false);
        break;
      }
      }
      ASSERT_EQ(face.mIndexLayers.mCount, face.getCornerCount()) << "seed " << seed << " step " << step;
      ASSERT_EQ(edgeMap(face), expected) << "seed " << seed << " step " << step;
    }
  }
}

} // namespace
