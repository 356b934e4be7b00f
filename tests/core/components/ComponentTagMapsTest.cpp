//===- tests/core/components/ComponentTagMapsTest.cpp ---------------------===//
#include "core/components/ComponentExtraction.h"
#include "core/components/ComponentSource.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using util::FaceIndexLayers;
using util::kNoIndex;
using util::MeshFace;
using util::Vector3;

/// A square facing up whose face carries set 0, edge tag sets 1 (edge 0)
/// and 2 (edge 2), and vertex tag set 3 at corner 1.
util::Mesh taggedSquare() {
  // Edge i runs from corner i to the next one, so edge 0 is 0-1, edge 2 is 2-3 and edge 3 closes
  // the loop from 3 back to 0. The expectations below depend on this corner order.
  std::vector<Vector3<double>> coords{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
  MeshFace face({0, 1, 2, 3});
  const uint32_t edgeTags[4] = {1, kNoIndex, 2, kNoIndex};
  const uint32_t vertexTags[4] = {kNoIndex, 3, kNoIndex, kNoIndex};
  face.mIndexLayers.setLayer(FaceIndexLayers::kEdgeTagLayer, edgeTags, 4);
  face.mIndexLayers.setLayer(FaceIndexLayers::kVertexTagLayer, vertexTags, 4);
  util::Mesh mesh("tagged", coords, std::vector<MeshFace>{face});
  // The four tags differ, so each gets a set of its own and the set index equals the tag's id. The
  // indices 0 to 3 used by the face and its layers rely on that.
  for (uint32_t id = 0; id < 4; ++id)
    mesh.mTagSets.findOrAdd(util::TagSet{util::Tag{0, id}});
  // Set on the mesh's face, because the mesh was built from a copy of the local one.
  mesh.mFaces[0].mTagSet = 0;
  mesh.updateFaceNormals();
  return mesh;
}

TEST(ComponentTagMaps, FaceTagsAndLayersGiveTheListedEntries) {
  ComponentSource source(std::make_unique<util::Mesh>(taggedSquare()), 0);
  const EdgeTagMap& edges = source.getEdgeTags();
  EXPECT_EQ(&edges, &source.getEdgeTags()) << "built once";
  const TagEntry& first = edges.find(util::edgeKey(0, 1));
  EXPECT_EQ(1u, first.mOwn);
  EXPECT_EQ(util::IndexList{0}, first.mSets);
  // The face walks this edge from 1 to 2; asking with the ends swapped must reach the same entry.
  const TagEntry& second = edges.find(util::edgeKey(2, 1));
  EXPECT_EQ(kNoIndex, second.mOwn) << "the face has layer 10, its value here is none";
  EXPECT_EQ(util::IndexList{0}, second.mSets);
  EXPECT_EQ(2u, edges.find(util::edgeKey(3, 2)).mOwn);
  EXPECT_EQ(3u, edges.findVertexTag(1));
  EXPECT_EQ(kNoIndex, edges.findVertexTag(0));
  // 0-2 is the diagonal, not an edge of the face. Looking it up still yields an entry, one without
  // a set of its own.
  EXPECT_EQ(kNoIndex, edges.find(util::edgeKey(0, 2)).mOwn);

  const VertexTagMap& vertices = source.getVertexTags();
  EXPECT_EQ(&vertices, &source.getVertexTags());
  // A corner collects the face's set when the walk reaches it, and a tagged edge gives its set to
  // both ends. Corner 0 takes 0 from the face, then 1 from edge 0. Corner 3 gets 2 from edge 2
  // before its own turn adds 0, hence {2, 0}. The order is part of what is checked.
  EXPECT_EQ((util::IndexList{0, 1}), vertices.find(0).mSets);
  EXPECT_EQ((util::IndexList{1, 0}), vertices.find(1).mSets) << "walk order: edge 0, then corner 1";
  // The vertex's own set stays apart from the collected ones: 3 is not in the list {1, 0} above.
  EXPECT_EQ(3u, vertices.find(1).mOwn);
  EXPECT_EQ((util::IndexList{0, 2}), vertices.find(2).mSets);
  EXPECT_EQ((util::IndexList{2, 0}), vertices.find(3).mSets);
  EXPECT_EQ(kNoIndex, vertices.find(7).mOwn);
}

TEST(ComponentTagMaps, EmptyWithoutTagSetsAndLinesWithout) {
  util::Mesh mesh = taggedSquare();
  // The face keeps its set index and both layers; only the table is emptied, and that alone must
  // leave both maps empty.
  mesh.mTagSets = util::TagSetTable();
  ComponentSource untagged(std::make_unique<util::Mesh>(mesh), 0);
  EXPECT_TRUE(untagged.getEdgeTags().mEdges.empty());
  EXPECT_TRUE(untagged.getVertexTags().mVertices.empty());

  util::Mesh lines("lines");
  lines.mVertexCoords = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  lines.mLines = {MeshFace(0u, 1u, Vector3<double>(0, 1, 0)), MeshFace(1u, 2u, Vector3<double>(0, 1, 0))};
  lines.mTagSets.findOrAdd(util::TagSet{util::Tag{0, 9}});
  // Only the second line, 1-2, is tagged. Vertex 0 touches just the first line and collects
  // nothing, while the shared vertex 1 collects set 0 from the second.
  lines.mLines[1].mTagSet = 0;
  // One value per end of the line: vertex 1 has no set of its own, vertex 2 has set 0.
  const uint32_t ends[2] = {kNoIndex, 0};
  lines.mLines[1].mIndexLayers.setLayer(FaceIndexLayers::kVertexTagLayer, ends, 2);
  ComponentSource source(std::make_unique<util::Mesh>(lines), 0);
  const VertexTagMap& vertices = source.getVertexTags();
  EXPECT_TRUE(vertices.find(0).mSets.empty());
  EXPECT_EQ(util::IndexList{0}, vertices.find(1).mSets);
  EXPECT_EQ(kNoIndex, vertices.find(1).mOwn);
  EXPECT_EQ(util::IndexList{0}, vertices.find(2).mSets);
  EXPECT_EQ(0u, vertices.find(2).mOwn);
}

TEST(ComponentTagMaps, EdgeComponentsCarryTheirTagSets) {
  std::vector<std::unique_ptr<ComponentSource>> sources;
  sources.push_back(std::make_unique<ComponentSource>(std::make_unique<util::Mesh>(taggedSquare()), 0));
  std::vector<std::unique_ptr<Component>> components;
  extractComponents(COMP_SELECTOR_FACE_EDGES, sources, components, false, false);
  ASSERT_EQ(4u, components.size());
  const auto& first = static_cast<const SingleComponent&>(*components[0]).getFace();
  // The edge's own set, not the face's set 0, becomes the set of the extracted component.
  EXPECT_EQ(1u, first.mTagSet);
  ASSERT_TRUE(first.hasIndexLayer11());
  EXPECT_EQ(kNoIndex, first.mIndexLayers.at(FaceIndexLayers::kVertexTagLayer, 0));
  EXPECT_EQ(3u, first.mIndexLayers.at(FaceIndexLayers::kVertexTagLayer, 1));
  // Edge 2 joins corners 2 and 3, neither with a vertex tag set, so the component gets no vertex
  // tag layer at all.
  const auto& third = static_cast<const SingleComponent&>(*components[2]).getFace();
  EXPECT_EQ(2u, third.mTagSet);
  EXPECT_FALSE(third.hasIndexLayer11());
}

TEST(ComponentTagMaps, BuiltOnlyWhenAskedForAndTagged) {
  std::vector<std::unique_ptr<ComponentSource>> sources;
  sources.push_back(std::make_unique<ComponentSource>(std::make_unique<util::Mesh>(taggedSquare()), 0));
  util::Mesh untagged = taggedSquare();
  untagged.mTagSets = util::TagSetTable();
  sources.push_back(std::make_unique<ComponentSource>(std::make_unique<util::Mesh>(untagged), 1));
  std::vector<std::unique_ptr<Component>> components;
  // Extracting whole faces needs neither tag map nor the edge map, so even the tagged source must
  // not have built them.
  extractComponents(COMP_SELECTOR_FACES, sources, components, false, false);
  for (const auto& source : sources) {
    EXPECT_FALSE(source->mEdgeTags);
    EXPECT_FALSE(source->mVertexTags);
    EXPECT_FALSE(source->mEdgeMap);
  }
  extractComponents(COMP_SELECTOR_FACE_EDGES, sources, components, false, false);
  extractComponents(COMP_SELECTOR_FACE_VERTICES, sources, components, false, false);
  ASSERT_TRUE(sources[0]->mEdgeTags);
  ASSERT_TRUE(sources[0]->mVertexTags);
  // The address is kept to show that the later extraction reuses this map instead of replacing it.
  const EdgeTagMap* edgeTags = sources[0]->mEdgeTags.get();
  extractComponents(COMP_SELECTOR_EDGES, sources, components, false, true);
  EXPECT_EQ(edgeTags, sources[0]->mEdgeTags.get()) << "kept for the life of the source";
  EXPECT_FALSE(sources[1]->mEdgeTags) << "no tag sets, no map";
  EXPECT_FALSE(sources[1]->mVertexTags);
}

} // namespace
