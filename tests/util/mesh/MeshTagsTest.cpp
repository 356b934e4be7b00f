//===- tests/util/mesh/MeshTagsTest.cpp - Adding, deleting, unifying tags -===//
#include "util/Mesh.h"

#include "support/MeshChecks.h"

#include <gtest/gtest.h>

#include <boost/dynamic_bitset.hpp>

#include <functional>
#include <string>
#include <vector>

namespace {

using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using util::Tag;
using util::TagQuery;
using util::TagSet;
using V = util::Vector3<double>;

constexpr uint32_t kEdge = util::FaceIndexLayers::kEdgeTagLayer;
constexpr uint32_t kVertex = util::FaceIndexLayers::kVertexTagLayer;
// Tags of kind 0 with one component; queries of any kind.
const Tag tagA{0, 1}, tagB{0, 2}, tagC{0, 3}, tagD{0, 4};
TagQuery queryOf(const Tag& tag) {
  return TagQuery{util::kTagQueryAnyOne, tag[1]};
}

// Two quads side by side in the xz-plane, sharing the edge 1-4.
Mesh twoQuads() {
  const std::vector<V> coords{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {0, 0, 1}};
  Mesh mesh("quads", coords, {MeshFace({0, 1, 4, 5}), MeshFace({1, 2, 3, 4})});
  mesh.updateFaceNormals();
  return mesh;
}

Mesh lineMesh() {
  Mesh mesh("lines", std::vector<V>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, std::vector<MeshFace>());
  mesh.mLines = {MeshFace(0, 1, V(0, 1, 0)), MeshFace(1, 2, V(0, 1, 0))};
  return mesh;
}

Mesh pointMesh() {
  Mesh mesh("points", std::vector<V>{{0, 0, 0}, {1, 0, 0}}, std::vector<MeshFace>());
  mesh.mPoints = {MeshFace(0, V(0, 1, 0)), MeshFace(1, V(0, 1, 0))};
  return mesh;
}

Mesh facesAndLines() {
  Mesh mesh = twoQuads();
  mesh.mLines = {MeshFace(0, 2, V(0, 1, 0))};
  return mesh;
}

// The set an index names (empty for no tags).
TagSet setOf(const Mesh& mesh, uint32_t n) {
  return n == kNoIndex ? TagSet{} : mesh.mTagSets[n];
}

// The sets of one layer of a record, position by position (empty sets where
// the layer is missing).
std::vector<TagSet> layerSets(const Mesh& mesh, const MeshFace& face, uint32_t layer) {
  std::vector<TagSet> sets;
  for (uint32_t i = 0; i < face.getCornerCount(); ++i)
    sets.push_back(face.mIndexLayers.hasLayer(layer) ? setOf(mesh, face.mIndexLayers.at(layer, i)) : TagSet{});
  return sets;
}

void setLayer(MeshFace& face, uint32_t layer, std::vector<uint32_t> values) {
  face.mIndexLayers.setLayer(layer, values.data(), uint32_t(values.size()));
}

// Test where each target of addTag puts a new tag, for meshes of faces,
// lines, points and faces with lines (whose primitive list is the lines).
TEST(MeshTags, AddTagTargets) {
  enum Effect { kNothing, kRecords, kEdgeLayer, kVertexLayer };
  struct Row {
    const char* mesh;
    std::function<Mesh()> make;
    int target;
    Effect effect;
  } rows[] = {
      {"faces", twoQuads, 0, kRecords},
      {"faces", twoQuads, 1, kRecords},
      {"faces", twoQuads, 2, kEdgeLayer},
      {"faces", twoQuads, 3, kVertexLayer},
      {"faces", twoQuads, 4, kNothing},
      {"faces", twoQuads, -1, kNothing},
      {"lines", lineMesh, 0, kRecords},
      {"lines", lineMesh, 1, kNothing},
      {"lines", lineMesh, 2, kRecords},
      {"lines", lineMesh, 3, kVertexLayer},
      {"points", pointMesh, 0, kRecords},
      {"points", pointMesh, 1, kNothing},
      {"points", pointMesh, 2, kNothing},
      {"points", pointMesh, 3, kRecords},
      {"faces+lines", facesAndLines, 0, kRecords},
      {"faces+lines", facesAndLines, 1, kRecords},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.mesh) + " target " + std::to_string(row.target));
    Mesh mesh = row.make();
    const Mesh before = mesh;
    mesh.addTag(tagA, row.target);
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
    if (row.effect == kNothing) {
      EXPECT_EQ(vrdtest::renderCorners(mesh), vrdtest::renderCorners(before));
      EXPECT_TRUE(mesh.mTagSets.empty());
      continue;
    }
    ASSERT_EQ(mesh.mTagSets.size(), 1u);
    EXPECT_EQ(mesh.mTagSets[0], TagSet{tagA});
    const std::vector<MeshFace>& primitives =
        !mesh.mPoints.empty() ? mesh.mPoints : (!mesh.mLines.empty() ? mesh.mLines : mesh.mFaces);
    for (const MeshFace& record : primitives) {
      EXPECT_EQ(record.mTagSet, row.effect == kRecords ? 0u : kNoIndex);
      EXPECT_EQ(record.hasIndexLayer10(), row.effect == kEdgeLayer);
      EXPECT_EQ(record.hasIndexLayer11(), row.effect == kVertexLayer);
      const uint32_t layer = row.effect == kEdgeLayer ? kEdge : kVertex;
      if (row.effect != kRecords) {
        EXPECT_EQ(layerSets(mesh, record, layer), std::vector<TagSet>(record.getCornerCount(), TagSet{tagA}));
      }
    }
    if (&primitives != &mesh.mFaces)
      for (const MeshFace& face : mesh.mFaces) {
        EXPECT_EQ(face.mTagSet, kNoIndex);
        EXPECT_EQ(face.mIndexLayers.mMask, 0u);
      }
  }
}

// Test that existing sets and layer values take the new tag, that values
// without tags get the set of the tag alone, and that records sharing a set
// cost one new set.
TEST(MeshTags, AddTagToTaggedRecordsAndLayers) {
  Mesh mesh = twoQuads();
  const uint32_t a = mesh.mTagSets.findOrAdd({tagA});
  const uint32_t c = mesh.mTagSets.findOrAdd({tagC});
  setLayer(mesh.mFaces[0], kEdge, {a, kNoIndex, a, c});
  setLayer(mesh.mFaces[0], 0, {0, 0, 0, 0});
  mesh.mUVSets[0] = {{0, 0}};
  mesh.addTag(tagB, 2);
  EXPECT_EQ(layerSets(mesh, mesh.mFaces[0], kEdge),
            (std::vector<TagSet>{{tagA, tagB}, {tagB}, {tagA, tagB}, {tagB, tagC}}));
  EXPECT_EQ(layerSets(mesh, mesh.mFaces[1], kEdge), std::vector<TagSet>(4, TagSet{tagB}));
  EXPECT_TRUE(mesh.mFaces[0].mIndexLayers.hasLayer(0));
  EXPECT_EQ(mesh.mTagSets.size(), 5u); // {a}, {c}, {a, b}, {b}, {b, c}
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));

  // 10000 faces sharing one set: the table grows by one set.
  std::vector<V> coords{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
  std::vector<MeshFace> faces(10000, MeshFace({0, 1, 2}));
  Mesh many("many", coords, faces);
  const uint32_t shared = many.mTagSets.findOrAdd({tagA});
  for (MeshFace& face : many.mFaces)
    face.mTagSet = shared;
  many.addTag(tagB, 1);
  ASSERT_EQ(many.mTagSets.size(), 2u);
  for (const MeshFace& face : many.mFaces)
    ASSERT_EQ(face.mTagSet, 1u);
  EXPECT_EQ(many.mTagSets[1], (TagSet{tagA, tagB}));
}

// Test the per-record targets of deleteTags: the old sets stay in the table,
// faces without the layer are left alone.
TEST(MeshTags, DeleteTagsPerRecordTargets) {
  Mesh mesh = twoQuads();
  const uint32_t ab = mesh.mTagSets.findOrAdd({tagA, tagB});
  const uint32_t a = mesh.mTagSets.findOrAdd({tagA});
  mesh.mFaces[0].mTagSet = ab;
  mesh.mFaces[1].mTagSet = a;

  Mesh edges = mesh;
  edges.deleteTags(queryOf(tagA), 2); // no face has layer 10
  EXPECT_EQ(vrdtest::renderCorners(edges), vrdtest::renderCorners(mesh));
  EXPECT_EQ(edges.mTagSets, mesh.mTagSets);

  Mesh faces = mesh;
  faces.deleteTags(queryOf(tagA), 1);
  EXPECT_EQ(setOf(faces, faces.mFaces[0].mTagSet), TagSet{tagB});
  EXPECT_EQ(faces.mFaces[1].mTagSet, kNoIndex);
  EXPECT_EQ(faces.mTagSets[ab], (TagSet{tagA, tagB})); // left in the table
  EXPECT_EQ(faces.mTagSets.size(), 3u);

  Mesh layered = mesh;
  setLayer(layered.mFaces[0], kEdge, {ab, a, kNoIndex, ab});
  setLayer(layered.mFaces[1], kVertex, {a, ab, ab, kNoIndex});
  Mesh edgeDeleted = layered;
  edgeDeleted.deleteTags(queryOf(tagB), 2);
  EXPECT_EQ(layerSets(edgeDeleted, edgeDeleted.mFaces[0], kEdge), (std::vector<TagSet>{{tagA}, {tagA}, {}, {tagA}}));
  EXPECT_EQ(layerSets(edgeDeleted, edgeDeleted.mFaces[1], kVertex), layerSets(layered, layered.mFaces[1], kVertex));
  EXPECT_EQ(edgeDeleted.mFaces[0].mTagSet, ab);
  Mesh vertexDeleted = layered;
  vertexDeleted.deleteTags(queryOf(tagA), 3);
  EXPECT_EQ(layerSets(vertexDeleted, vertexDeleted.mFaces[1], kVertex), (std::vector<TagSet>{{}, {tagB}, {tagB}, {}}));
  EXPECT_EQ(layerSets(vertexDeleted, vertexDeleted.mFaces[0], kEdge), layerSets(layered, layered.mFaces[0], kEdge));

  Mesh points = pointMesh();
  points.mPoints[0].mTagSet = points.mTagSets.findOrAdd({tagA, tagB});
  points.deleteTags(queryOf(tagB), 3);
  EXPECT_EQ(setOf(points, points.mPoints[0].mTagSet), TagSet{tagA});
  for (Mesh* m : {&edges, &faces, &edgeDeleted, &vertexDeleted, &points})
    EXPECT_TRUE(vrdtest::checkMeshInvariants(*m));
}

// Test deleteTags everywhere: the table is compacted and every index
// remapped; when no set is left every index is -1 and layers 10 and 11 go.
TEST(MeshTags, DeleteTagsEverywhere) {
  Mesh mesh = twoQuads();
  mesh.mTagSets.findOrAdd({tagA});
  mesh.mTagSets.findOrAdd({tagA, tagB});
  mesh.mTagSets.findOrAdd({tagC});
  mesh.mFaces[0].mTagSet = 1;
  mesh.mFaces[1].mTagSet = 2;
  setLayer(mesh.mFaces[0], kEdge, {0, kNoIndex, 1, 2});
  setLayer(mesh.mFaces[1], kVertex, {1, 1, kNoIndex, 0});
  setLayer(mesh.mFaces[1], 0, {0, 0, 0, 0});
  mesh.mUVSets[0] = {{0.5, 0.5}};

  Mesh unchanged = mesh;
  unchanged.deleteTags(queryOf(tagD), 0);
  EXPECT_EQ(vrdtest::renderCorners(unchanged), vrdtest::renderCorners(mesh));
  EXPECT_EQ(unchanged.mTagSets, mesh.mTagSets);

  Mesh compacted = mesh;
  compacted.deleteTags(queryOf(tagB), 0);
  EXPECT_EQ(compacted.mTagSets.getSets(), (std::vector<TagSet>{{tagA}, {tagC}}));
  EXPECT_EQ(compacted.mFaces[0].mTagSet, 0u);
  EXPECT_EQ(compacted.mFaces[1].mTagSet, 1u);
  EXPECT_EQ(compacted.mFaces[0].mIndexLayers.at(kEdge, 0), 0u);
  EXPECT_EQ(compacted.mFaces[0].mIndexLayers.at(kEdge, 1), kNoIndex);
  EXPECT_EQ(compacted.mFaces[0].mIndexLayers.at(kEdge, 2), 0u);
  EXPECT_EQ(compacted.mFaces[0].mIndexLayers.at(kEdge, 3), 1u);
  EXPECT_EQ(layerSets(compacted, compacted.mFaces[1], kVertex), (std::vector<TagSet>{{tagA}, {tagA}, {}, {tagA}}));
  EXPECT_TRUE(vrdtest::checkMeshInvariants(compacted));

  Mesh emptied = mesh;
  emptied.deleteTags(TagQuery{util::kTagQueryAnyOne}, 0);
  EXPECT_TRUE(emptied.mTagSets.empty());
  for (const MeshFace& face : emptied.mFaces) {
    EXPECT_EQ(face.mTagSet, kNoIndex);
    EXPECT_FALSE(face.hasIndexLayer10());
    EXPECT_FALSE(face.hasIndexLayer11());
  }
  EXPECT_EQ(emptied.mFaces[0].mIndexLayers.mCount, 0u);
  EXPECT_TRUE(emptied.mFaces[1].mIndexLayers.hasLayer(0)); // the uv layer stays
  EXPECT_TRUE(vrdtest::checkMeshInvariants(emptied));
}

// Test clearTags: layer 11 and then layer 10 go (a record left without
// layers has count 0), uv layers stay, the table ends empty.
TEST(MeshTags, ClearTags) {
  Mesh mesh = twoQuads();
  const uint32_t a = mesh.mTagSets.findOrAdd({tagA});
  mesh.mFaces[0].mTagSet = a;
  setLayer(mesh.mFaces[0], kVertex, {a, a, a, a});
  setLayer(mesh.mFaces[1], kEdge, {a, kNoIndex, a, a});
  setLayer(mesh.mFaces[1], kVertex, {a, a, kNoIndex, a});
  setLayer(mesh.mFaces[1], 3, {0, 0, 0, 0});
  mesh.mUVSets[3] = {{0, 1}};
  mesh.clearTags();
  EXPECT_TRUE(mesh.mTagSets.empty());
  EXPECT_EQ(mesh.mFaces[0].mTagSet, kNoIndex);
  EXPECT_EQ(mesh.mFaces[0].mIndexLayers.mMask, 0u);
  EXPECT_EQ(mesh.mFaces[0].mIndexLayers.mCount, 0u);
  EXPECT_EQ(mesh.mFaces[1].mIndexLayers.mMask, 1u << 3);
  EXPECT_EQ(mesh.mFaces[1].mIndexLayers.mCount, 4u);
  EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
}

// Triangles around vertex 0 (shared after a weld): face f is (0, f + 1, f + 2).
Mesh fan(uint32_t faceCount) {
  std::vector<V> coords{{0, 0, 0}};
  std::vector<MeshFace> faces;
  for (uint32_t f = 0; f <= faceCount; ++f)
    coords.emplace_back(std::cos(f * 0.5), 0, std::sin(f * 0.5));
  for (uint32_t f = 0; f < faceCount; ++f)
    faces.push_back(MeshFace({0, f + 1, f + 2}));
  return Mesh("fan", coords, faces);
}

boost::dynamic_bitset<uint32_t> marked(size_t vertexCount, std::vector<uint32_t> vertices) {
  boost::dynamic_bitset<uint32_t> bits(vertexCount);
  for (uint32_t v : vertices)
    bits.set(v);
  return bits;
}

// Test the unification after a weld: a tagged and an untagged corner share
// the set; different sets give their union; edges next to the marked vertex
// are unified the same way on layer 10, and before the vertex groups.
TEST(MeshTags, RemapTagsAfterWeld) {
  {
    Mesh mesh = fan(2);
    const uint32_t a = mesh.mTagSets.findOrAdd({tagA});
    setLayer(mesh.mFaces[0], kVertex, {a, kNoIndex, kNoIndex});
    Mesh::remapTags(marked(4, {0}), mesh.mFaces, mesh.mTagSets);
    EXPECT_EQ(layerSets(mesh, mesh.mFaces[0], kVertex), (std::vector<TagSet>{{tagA}, {}, {}}));
    EXPECT_EQ(layerSets(mesh, mesh.mFaces[1], kVertex), (std::vector<TagSet>{{tagA}, {}, {}}));
    EXPECT_EQ(mesh.mTagSets.size(), 1u);
    EXPECT_FALSE(mesh.mFaces[1].hasIndexLayer10());
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
  }
  {
    // Vertex sets {a} and {b}, edge sets {c} and {d} on the shared edge 0-2
    // (edge 2 of face 0 runs 2 -> 0, edge 0 of face 1 runs 0 -> 2).
    Mesh mesh = fan(2);
    const uint32_t a = mesh.mTagSets.findOrAdd({tagA});
    const uint32_t b = mesh.mTagSets.findOrAdd({tagB});
    const uint32_t c = mesh.mTagSets.findOrAdd({tagC});
    const uint32_t d = mesh.mTagSets.findOrAdd({tagD});
    setLayer(mesh.mFaces[0], kVertex, {a, kNoIndex, kNoIndex});
    setLayer(mesh.mFaces[1], kVertex, {b, kNoIndex, kNoIndex});
    setLayer(mesh.mFaces[0], kEdge, {kNoIndex, kNoIndex, c});
    setLayer(mesh.mFaces[1], kEdge, {d, kNoIndex, kNoIndex});
    Mesh::remapTags(marked(4, {0}), mesh.mFaces, mesh.mTagSets);
    ASSERT_EQ(mesh.mTagSets.size(), 6u);
    EXPECT_EQ(mesh.mTagSets[4], (TagSet{tagC, tagD})); // edges first
    EXPECT_EQ(mesh.mTagSets[5], (TagSet{tagA, tagB}));
    EXPECT_EQ(layerSets(mesh, mesh.mFaces[0], kEdge), (std::vector<TagSet>{{}, {}, {tagC, tagD}}));
    EXPECT_EQ(layerSets(mesh, mesh.mFaces[1], kEdge), (std::vector<TagSet>{{tagC, tagD}, {}, {}}));
    EXPECT_EQ(mesh.mFaces[0].mIndexLayers.at(kVertex, 0), 5u);
    EXPECT_EQ(mesh.mFaces[1].mIndexLayers.at(kVertex, 0), 5u);
    // An existing equal set is found, not appended.
    Mesh again = fan(2);
    again.mTagSets.findOrAdd({tagB, tagA});
    const uint32_t a2 = again.mTagSets.findOrAdd({tagA});
    const uint32_t b2 = again.mTagSets.findOrAdd({tagB});
    setLayer(again.mFaces[0], kVertex, {a2, kNoIndex, kNoIndex});
    setLayer(again.mFaces[1], kVertex, {b2, kNoIndex, kNoIndex});
    Mesh::remapTags(marked(4, {0}), again.mFaces, again.mTagSets);
    EXPECT_EQ(again.mTagSets.size(), 3u);
    EXPECT_EQ(again.mFaces[1].mIndexLayers.at(kVertex, 0), 0u);
  }
  {
    // Two edge groups: the one with the smaller key is unified first. Faces
    // 0 and 1 share edge 0-2, faces 1 and 2 share edge 0-3.
    Mesh mesh = fan(3);
    const uint32_t a = mesh.mTagSets.findOrAdd({tagA});
    const uint32_t b = mesh.mTagSets.findOrAdd({tagB});
    const uint32_t c = mesh.mTagSets.findOrAdd({tagC});
    const uint32_t d = mesh.mTagSets.findOrAdd({tagD});
    setLayer(mesh.mFaces[2], kEdge, {c, kNoIndex, kNoIndex}); // 0 -> 3
    setLayer(mesh.mFaces[1], kEdge, {b, kNoIndex, d});        // 0 -> 2 and 3 -> 0
    setLayer(mesh.mFaces[0], kEdge, {kNoIndex, kNoIndex, a}); // 2 -> 0
    Mesh::remapTags(marked(5, {0}), mesh.mFaces, mesh.mTagSets);
    ASSERT_EQ(mesh.mTagSets.size(), 6u);
    EXPECT_EQ(mesh.mTagSets[4], (TagSet{tagA, tagB}));
    EXPECT_EQ(mesh.mTagSets[5], (TagSet{tagC, tagD}));
    EXPECT_EQ(mesh.mFaces[0].mIndexLayers.at(kEdge, 2), 4u);
    EXPECT_EQ(mesh.mFaces[2].mIndexLayers.at(kEdge, 0), 5u);
    EXPECT_FALSE(mesh.mFaces[0].hasIndexLayer11());
    EXPECT_TRUE(vrdtest::checkMeshInvariants(mesh));
  }
}

// Test that remapTags does nothing without a marked vertex, with an empty
// table, or around vertices whose groups hold one pair.
TEST(MeshTags, RemapTagsLeavesAlone) {
  Mesh mesh = fan(2);
  const uint32_t a = mesh.mTagSets.findOrAdd({tagA});
  setLayer(mesh.mFaces[0], kVertex, {a, a, a});
  setLayer(mesh.mFaces[0], kEdge, {a, a, a});
  const std::string before = vrdtest::renderCorners(mesh);
  Mesh::remapTags(marked(4, {}), mesh.mFaces, mesh.mTagSets);
  EXPECT_EQ(vrdtest::renderCorners(mesh), before);
  Mesh::remapTags(marked(4, {1}), mesh.mFaces, mesh.mTagSets); // vertex 1 is in face 0 only
  EXPECT_EQ(vrdtest::renderCorners(mesh), before);
  EXPECT_FALSE(mesh.mFaces[1].hasIndexLayer10());

  Mesh untagged = fan(2);
  untagged.mFaces[0].mIndexLayers.fillLayer(kVertex, 3, kNoIndex);
  Mesh::remapTags(marked(4, {0}), untagged.mFaces, untagged.mTagSets);
  EXPECT_FALSE(untagged.mFaces[1].hasIndexLayer11());
}

} // namespace
