//===- tests/util/mesh/MeshExtractionTest.cpp -----------------------------===//
#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/Mesh.h"
#include "util/mesh/FaceExtraction.h"
#include "util/mesh/MeshRemapper.h"
#include "util/mesh/TagSetRemapper.h"

#include <gtest/gtest.h>

using util::FaceHoleMap;
using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::MeshFace;
using util::TagSet;
using util::TagSetTable;
using util::Vector2;
using util::Vector3;
using vrdtest::checkMeshInvariants;
using vrdtest::materialIdentity;
using vrdtest::tintedMaterial;

namespace {

/// A table of \p n sets, set i = {(0, i)}.
TagSetTable numberedSets(uint32_t n) {
  TagSetTable table;
  for (uint32_t i = 0; i < n; ++i)
    table.findOrAdd(TagSet{{0, i}});
  return table;
}

IndexList layerValues(const MeshFace& face, uint32_t k) {
  IndexList out;
  if (face.mIndexLayers.hasLayer(k))
    for (uint32_t i = 0; i < face.mIndexLayers.mCount; ++i)
      out.push_back(face.mIndexLayers.at(k, i));
  return out;
}

/// Face 0 a triangle beside; face 1 the square (0,0)-(4,4) at z = 0; face 2
/// its triangular hole, listed in the hole list. Vertex normals per corner,
/// uv set 3 on the square and the hole, a stored face normal the corners do
/// not give (to see that it is copied).
Mesh squareWithHole() {
  const std::vector<Vector3<double>> coords{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0},  {1, 1, 0},
                                            {3, 1, 0}, {2, 3, 0}, {9, 9, 0}, {10, 9, 0}, {9, 10, 0}};
  std::vector<MeshFace> faces{MeshFace({7, 8, 9}), MeshFace({0, 1, 2, 3}), MeshFace({4, 6, 5})};
  Mesh mesh("piece", coords, faces, IndexList{1, 2, kNoIndex});
  mesh.updateFaceNormals();
  mesh.mFaces[1].mNormal = Vector3<double>(0, 0.6, 0.8);
  for (uint32_t f : {1u, 2u}) {
    MeshFace& face = mesh.mFaces[f];
    face.mIndexLayers.addLayer(3, face.getCornerCount());
    for (uint32_t i = 0; i < face.getCornerCount(); ++i) {
      const Vector3<double>& p = coords[face.mVertexIndices[i]];
      face.mNormalIndices.push_back(static_cast<uint32_t>(mesh.mVertexNormals.size()));
      mesh.mVertexNormals.push_back(Vector3<double>(0, 0, 1) * (1.0 + p.x));
      face.mIndexLayers.at(3, i) = static_cast<uint32_t>(mesh.mUVSets[3].size());
      mesh.mUVSets[3].emplace_back(p.x / 4, p.y / 4);
    }
  }
  return mesh;
}

} // namespace

// Test that a face with its hole is cut out with a vertex, normal and uv of its own per corner, the hole
// as its group, and with provenance the source faces, source vertices and the vertex numbering.
TEST(MeshExtractionTest, FaceWithHoleGetsItsOwnVertices) {
  const Mesh source = squareWithHole();
  const FaceHoleMap holes(source.mHoles);
  for (const bool withProvenance : {false, true}) {
    util::FaceExtraction provenance;
    const auto mesh = source.extractFaceAsMesh(holes, 1, withProvenance ? &provenance : nullptr);
    EXPECT_TRUE(checkMeshInvariants(*mesh));
    EXPECT_EQ(mesh->mName, "piece");
    ASSERT_EQ(mesh->mVertexCoords.size(), 7u);
    ASSERT_EQ(mesh->mFaces.size(), 2u);
    EXPECT_EQ(mesh->mFaces[0].mVertexIndices, (IndexList{0, 1, 2, 3}));
    EXPECT_EQ(mesh->mFaces[1].mVertexIndices, (IndexList{4, 5, 6}));
    EXPECT_EQ(mesh->mHoles, (IndexList{0, 1, kNoIndex}));
    EXPECT_EQ(mesh->mFaces[0].mNormal, Vector3<double>(0, 0.6, 0.8)); // copied, not recomputed
    const IndexList sourceVertices{0, 1, 2, 3, 4, 6, 5};
    for (uint32_t v = 0; v < 7; ++v) {
      EXPECT_EQ(mesh->mVertexCoords[v], source.mVertexCoords[sourceVertices[v]]);
      EXPECT_EQ(mesh->mVertexNormals[v], source.mVertexNormals[v]);
      EXPECT_EQ(mesh->mUVSets[3][v], source.mUVSets[3][v]);
    }
    EXPECT_EQ(layerValues(mesh->mFaces[1], 3), (IndexList{4, 5, 6}));
    EXPECT_EQ(mesh->mFaces[1].mNormalIndices, (IndexList{4, 5, 6}));
    EXPECT_EQ(mesh->mUVSets.size(), 10u);
    for (uint32_t k = 0; k < 10; ++k)
      EXPECT_EQ(mesh->mUVSets[k].empty(), k != 3);
    EXPECT_TRUE(mesh->mTagSets.empty());
    if (withProvenance) {
      ASSERT_EQ(provenance.mVertexSources.size(), 1u);
      EXPECT_EQ(provenance.mVertexSources[0], sourceVertices);
      EXPECT_EQ(provenance.mFaceSources, std::vector<IndexList>{(IndexList{1, 2})});
      ASSERT_EQ(mesh->mVertexLayers.size(), 1u);
      EXPECT_EQ(mesh->mVertexLayers[0], (IndexList{0, 1, 2, 3, 4, 5, 6}));
    } else {
      EXPECT_TRUE(mesh->mVertexLayers.empty());
    }
  }
}

// Test that a face without holes keeps its own material among several, shares no vertex with its
// neighbour and gets an empty hole list.
TEST(MeshExtractionTest, FaceWithoutHolesTakesItsMaterial) {
  Mesh source("two", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}},
              std::vector<MeshFace>{MeshFace({0, 1, 2, 3}), MeshFace({1, 4, 5, 2})});
  source.updateFaceNormals();
  source.setMaterials({tintedMaterial(1), tintedMaterial(2)}, IndexList{0, 1});
  util::FaceExtraction provenance;
  const auto mesh = source.extractFaceAsMesh(FaceHoleMap(source.mHoles), 1, &provenance);
  EXPECT_EQ(mesh->mVertexCoords.size(), 4u);
  EXPECT_EQ(mesh->mFaces.size(), 1u);
  EXPECT_TRUE(mesh->mHoles.empty());
  EXPECT_EQ(materialIdentity(mesh->mMaterial), materialIdentity(tintedMaterial(2)));
  EXPECT_TRUE(mesh->mMaterials.empty());
  EXPECT_TRUE(mesh->mVertexNormals.empty());
  EXPECT_EQ(provenance.mFaceSources, std::vector<IndexList>{IndexList{1}});
  EXPECT_EQ(provenance.mVertexSources, std::vector<IndexList>{(IndexList{1, 4, 5, 2})});
}

// Test that extraction carries only the tag sets used, into a compact table numbered by first use.
TEST(MeshExtractionTest, TagSetsAreCompacted) {
  Mesh source = squareWithHole();
  source.mTagSets = numberedSets(10);
  source.mFaces[1].mTagSet = 7;
  source.mFaces[2].mIndexLayers.fillLayer(11, 3, kNoIndex);
  source.mFaces[2].mIndexLayers.at(11, 1) = 4;
  source.mFaces[2].mIndexLayers.fillLayer(10, 3, 7);
  source.mFaces[0].mTagSet = 7;
  const auto single = source.extractFaceAsMesh(FaceHoleMap(source.mHoles), 0, nullptr);
  ASSERT_EQ(single->mTagSets.size(), 1u);
  EXPECT_EQ(single->mTagSets[0], source.mTagSets[7]);
  EXPECT_EQ(single->mFaces[0].mTagSet, 0u);

  const auto mesh = source.extractFaceAsMesh(FaceHoleMap(source.mHoles), 1, nullptr);
  EXPECT_TRUE(checkMeshInvariants(*mesh));
  ASSERT_EQ(mesh->mTagSets.size(), 2u);
  EXPECT_EQ(mesh->mTagSets[0], source.mTagSets[7]);
  EXPECT_EQ(mesh->mTagSets[1], source.mTagSets[4]);
  EXPECT_EQ(mesh->mFaces[0].mTagSet, 0u);
  EXPECT_EQ(layerValues(mesh->mFaces[1], 11), (IndexList{kNoIndex, 1, kNoIndex}));
  EXPECT_EQ(layerValues(mesh->mFaces[1], 10), (IndexList{0, 0, 0}));
  EXPECT_EQ(mesh->mFaces[1].mTagSet, kNoIndex);
}

// Test that a face under a transform gets the full affine map, its tags remapped and a fresh normal,
// and nothing else of the source.
TEST(MeshExtractionTest, TransformedFaceIsMappedAndRenormalised) {
  Mesh source = squareWithHole();
  source.mTagSets = numberedSets(6);
  source.mFaces[1].mTagSet = 5;
  source.mFaces[1].mIndexLayers.fillLayer(10, 4, kNoIndex);
  source.mFaces[1].mIndexLayers.at(10, 2) = 3;
  util::Matrix<double> transform;
  transform.at(0, 0) = 2.0;  // x doubled
  transform.at(1, 2) = -1.0; // y takes -z
  transform.at(2, 1) = 1.0;  // z takes y
  transform.at(1, 1) = 0.0;
  transform.at(2, 2) = 0.0;
  transform.at(0, 3) = 10.0; // moved along x
  transform.at(2, 3) = -1.0;
  const auto mesh = source.extractFaceTransformed(1, transform);
  EXPECT_TRUE(checkMeshInvariants(*mesh));
  ASSERT_EQ(mesh->mFaces.size(), 1u);
  const std::vector<Vector3<double>> expected{{10, 0, -1}, {18, 0, -1}, {18, 0, 3}, {10, 0, 3}};
  EXPECT_EQ(mesh->mVertexCoords, expected);
  EXPECT_EQ(mesh->mFaces[0].mVertexIndices, (IndexList{0, 1, 2, 3}));
  EXPECT_EQ(mesh->mFaces[0].mNormal, Vector3<double>(0, -1, 0));
  EXPECT_TRUE(mesh->mFaces[0].mNormalIndices.empty());
  EXPECT_FALSE(mesh->mFaces[0].mIndexLayers.hasLayer(3));
  EXPECT_TRUE(mesh->mVertexNormals.empty());
  EXPECT_TRUE(mesh->mHoles.empty());
  ASSERT_EQ(mesh->mTagSets.size(), 2u);
  EXPECT_EQ(mesh->mTagSets[0], source.mTagSets[5]);
  EXPECT_EQ(mesh->mTagSets[1], source.mTagSets[3]);
  EXPECT_EQ(mesh->mFaces[0].mTagSet, 0u);
  EXPECT_EQ(layerValues(mesh->mFaces[0], 10), (IndexList{kNoIndex, kNoIndex, 1, kNoIndex}));
}

// Test lines and points cut out as they are or canonically, with and without tags.
TEST(MeshExtractionTest, LinesAndPoints) {
  Mesh source("lp", {{1, 2, 3}, {4, 5, 6}}, std::vector<MeshFace>{MeshFace(0, 1, Vector3<double>(0, 1, 0))},
              std::vector<MeshFace>{MeshFace(1u, Vector3<double>(1, 0, 0))}, tintedMaterial(3));
  source.mTagSets = numberedSets(5);
  MeshFace taggedLine = source.mLines[0];
  taggedLine.mTagSet = 3;
  MeshFace taggedPoint = source.mPoints[0];
  taggedPoint.mTagSet = 2;

  struct LineCase {
    const MeshFace* line;
    bool canonical;
    std::vector<Vector3<double>> coords;
    Vector3<double> normal;
    size_t tagSets;
  };
  for (const LineCase& c : {LineCase{&source.mLines[0], false, {{1, 2, 3}, {4, 5, 6}}, {0, 1, 0}, 0},
                            LineCase{&taggedLine, true, {{0, 0, 0}, {1, 0, 0}}, {0, 0, 1}, 1}}) {
    const auto mesh = source.extractLineAsMesh(*c.line, c.canonical);
    EXPECT_TRUE(checkMeshInvariants(*mesh));
    EXPECT_EQ(mesh->mVertexCoords, c.coords);
    ASSERT_EQ(mesh->mLines.size(), 1u);
    EXPECT_TRUE(mesh->mFaces.empty());
    EXPECT_EQ(mesh->mLines[0].mVertexIndices, (IndexList{0, 1}));
    EXPECT_EQ(mesh->mLines[0].mNormal, c.normal);
    EXPECT_EQ(mesh->mTagSets.size(), c.tagSets);
    EXPECT_EQ(mesh->mLines[0].mTagSet, c.tagSets ? 0u : kNoIndex);
    EXPECT_NE(materialIdentity(mesh->mMaterial), materialIdentity(source.mMaterial)); // the default one
  }
  const auto point = source.extractPointAsMesh(taggedPoint, false);
  EXPECT_EQ(point->mVertexCoords, (std::vector<Vector3<double>>{{4, 5, 6}}));
  ASSERT_EQ(point->mPoints.size(), 1u);
  EXPECT_EQ(point->mPoints[0].mNormal, Vector3<double>(1, 0, 0));
  EXPECT_EQ(point->mPoints[0].mTagSet, 0u);
  ASSERT_EQ(point->mTagSets.size(), 1u);
  EXPECT_EQ(point->mTagSets[0], source.mTagSets[2]);
  const auto plain = source.extractPointAsMesh(source.mPoints[0], true);
  EXPECT_EQ(plain->mVertexCoords, (std::vector<Vector3<double>>{{0, 0, 0}}));
  EXPECT_EQ(plain->mPoints[0].mNormal, Vector3<double>(0, 0, 1));
  EXPECT_EQ(plain->mPoints[0].mTagSet, kNoIndex);
  EXPECT_TRUE(plain->mTagSets.empty());
}

// Test the prism over a triangle and over a face without corners.
TEST(MeshExtractionTest, FacePrism) {
  Mesh source("tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<MeshFace>{MeshFace({0, 1, 2}), MeshFace()});
  source.updateFaceNormals();
  const auto prism = source.createFacePrism(0, {0, 0, 2}, -0.5, 1.0);
  EXPECT_TRUE(checkMeshInvariants(*prism));
  EXPECT_EQ(prism->mName, "tri");
  EXPECT_EQ(prism->mVertexCoords,
            (std::vector<Vector3<double>>{{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {0, 0, 2}, {1, 0, 2}, {0, 1, 2}}));
  const std::vector<IndexList> faces{{0, 1, 2}, {3, 4, 5}, {3, 4, 1, 0}, {4, 5, 2, 1}, {5, 3, 0, 2}};
  ASSERT_EQ(prism->mFaces.size(), faces.size());
  for (size_t f = 0; f < faces.size(); ++f)
    EXPECT_EQ(prism->mFaces[f].mVertexIndices, faces[f]);
  EXPECT_EQ(prism->mFaces[1].mNormal, Vector3<double>(0, 0, 1));
  EXPECT_EQ(prism->mFaces[2].mNormal, Vector3<double>(0, 1, 0)); // the side over edge 0 faces inward
  const auto empty = source.createFacePrism(1, {0, 0, 1}, 0, 1);
  EXPECT_TRUE(empty->mVertexCoords.empty());
  ASSERT_EQ(empty->mFaces.size(), 2u);
  EXPECT_EQ(empty->mFaces[0].getCornerCount() + empty->mFaces[1].getCornerCount(), 0u);
}

// Test that the compact remapper numbers sets by first use, shares equal sets and remembers its answers.
TEST(TagSetRemapperTest, MapsByFirstUse) {
  TagSetTable source = numberedSets(4);
  source.findOrAdd(TagSet{{0, 1}, {0, 2}});
  util::TagSetRemapper remapper(source);
  EXPECT_EQ(remapper.mapTagSet(kNoIndex), kNoIndex);
  EXPECT_EQ(remapper.mapTagSet(3), 0u);
  EXPECT_EQ(remapper.mapTagSet(4), 1u);
  EXPECT_EQ(remapper.mapTagSet(3), 0u);
  EXPECT_EQ(remapper.mapTagSet(9), kNoIndex); // past the source table
  EXPECT_EQ(remapper.mTable.size(), 2u);
  EXPECT_EQ(remapper.mIndexMap.size(), 3u);
  // copyFaceTags takes the source's tag set and layers 10 and 11, dropping layers the source lacks.
  MeshFace from({0, 1, 2});
  from.mTagSet = 2;
  from.mIndexLayers.fillLayer(10, 3, 4);
  MeshFace to({5, 6, 7});
  to.mIndexLayers.fillLayer(11, 3, 1);
  remapper.copyFaceTags(to, from);
  EXPECT_EQ(to.mTagSet, 2u);
  EXPECT_EQ(layerValues(to, 10), (IndexList{1, 1, 1}));
  EXPECT_FALSE(to.mIndexLayers.hasLayer(11));
}

namespace {

/// A source quad with face tags 1, edge tags (2, -1, 3, -1) and vertex tags
/// (4, 5, -1, -1), in a table of sets {(0, i)}.
MeshFace taggedQuad() {
  MeshFace quad({0, 1, 2, 3});
  quad.mTagSet = 1;
  const uint32_t edges[] = {2, kNoIndex, 3, kNoIndex};
  const uint32_t vertices[] = {4, 5, kNoIndex, kNoIndex};
  quad.mIndexLayers.setLayer(10, edges, 4);
  quad.mIndexLayers.setLayer(11, vertices, 4);
  return quad;
}

} // namespace

// Test the tags a face built over a source edge receives, per edge of the source quad.
TEST(MeshRemapperTest, CopyFaceLayersPutsEdgeAndVertexTagsOnTheBottom) {
  const TagSetTable source = numberedSets(6);
  const MeshFace quad = taggedQuad();
  struct Case {
    uint32_t edge;
    IndexList edgeLayer, vertexLayer;
    TagSet faceTags;
  };
  const std::vector<Case> cases{
      {0, {2, 5, kNoIndex, 4}, {4, 5, kNoIndex, kNoIndex}, {{0, 1}, {0, 2}}}, // edge tag and both vertex tags
      {1, {kNoIndex, kNoIndex, kNoIndex, 5}, {5, kNoIndex, kNoIndex, kNoIndex}, {{0, 1}}},
      {2, {3, kNoIndex, kNoIndex, kNoIndex}, {}, {{0, 1}, {0, 3}}}, // vertex tags both -1: no layer 11
      {3, {kNoIndex, 4, kNoIndex, kNoIndex}, {kNoIndex, 4, kNoIndex, kNoIndex}, {{0, 1}}}, // only corner b's
  };
  for (const Case& c : cases) {
    util::MeshRemapper remapper(source);
    MeshFace side({10, 11, 12, 13});
    side.mIndexLayers.fillLayer(11, 4, 0); // replaced
    remapper.copyFaceLayers(side, quad, c.edge, c.edge, (c.edge + 1) % 4);
    EXPECT_EQ(layerValues(side, 10), c.edgeLayer) << c.edge;
    EXPECT_EQ(layerValues(side, 11), c.vertexLayer) << c.edge;
    ASSERT_NE(side.mTagSet, kNoIndex);
    EXPECT_EQ(remapper.mTable[side.mTagSet], c.faceTags) << c.edge;
  }
  // With a tag source its face tags are taken; without either the face keeps its own.
  util::MeshRemapper remapper(source);
  MeshFace tagSource;
  tagSource.mTagSet = 0;
  MeshFace side({10, 11, 12});
  remapper.copyFaceLayers(side, quad, 3, 3, 0, &tagSource);
  EXPECT_EQ(side.mTagSet, 0u);
  MeshFace untaggedSource({0, 1, 2});
  side.mTagSet = 5;
  remapper.copyFaceLayers(side, untaggedSource, 0, 0, 1);
  EXPECT_EQ(side.mTagSet, 5u);
  EXPECT_EQ(remapper.mTable.size(), 6u);
}

// Test that copied records take their tags through the remap table.
TEST(MeshRemapperTest, CopyFaceAttributesMapsThroughTheRemap) {
  util::MeshRemapper remapper(numberedSets(6));
  EXPECT_EQ(remapper.mRemap, (IndexList{0, 1, 2, 3, 4, 5}));
  remapper.mRemap[1] = 3;
  MeshFace record({4, 5, 6, 7});
  record.mIndexLayers.fillLayer(11, 4, 2);
  remapper.copyFaceAttributes(record, taggedQuad());
  EXPECT_EQ(record.mTagSet, 3u);
  EXPECT_EQ(layerValues(record, 10), (IndexList{2, kNoIndex, 3, kNoIndex}));
  EXPECT_EQ(layerValues(record, 11), (IndexList{4, 5, kNoIndex, kNoIndex}));
  MeshFace plain({4, 5, 6});
  plain.mIndexLayers.fillLayer(10, 3, 1);
  remapper.copyFaceAttributes(plain, MeshFace({0, 1, 2}));
  EXPECT_EQ(plain.mTagSet, kNoIndex);
  EXPECT_FALSE(plain.mIndexLayers.hasLayer(10));
}
