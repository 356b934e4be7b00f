//===- tests/util/meshrepair/OcclusionWeldingTest.cpp - Occluder meshes ---===//
#include "util/Mesh.h"

#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using util::Mesh;
using util::MeshFace;
using V = util::Vector3<double>;
using WeldCache = std::unordered_map<const Mesh*, const Mesh*>;
using OwnedMeshes = std::vector<std::unique_ptr<Mesh>>;

// A zig-zag strip of n vertices, one per unit step along x and none closer
// than 1 to another; every vertex is used by a triangle of area 1.
Mesh strip(size_t n) {
  std::vector<V> coords;
  std::vector<MeshFace> faces;
  for (size_t i = 0; i < n; ++i)
    coords.emplace_back(double(i), double(i % 2), 0.0);
  for (uint32_t i = 0; i + 2 < n; ++i)
    faces.emplace_back(util::IndexList{i, i + 1, i + 2});
  return Mesh("strip", coords, faces);
}

// Test that a mesh comes back itself or as a welded copy, by vertex count and
// closeness: the pairwise test is strict and only runs below 100 vertices.
TEST(OcclusionWelding, ChoosesTheMeshItselfOrAWeldedCopy) {
  struct Case {
    std::string name;
    Mesh mesh;
    bool copied;
    size_t vertices; // of the result
  };
  Mesh nearPair = strip(10);
  nearPair.mVertexCoords[9] = nearPair.mVertexCoords[7] + V(0.5e-8, 0, 0);
  Mesh farPair = strip(10);
  farPair.mVertexCoords[9] = farPair.mVertexCoords[7] + V(2e-8, 0, 0);
  const Case cases[] = {
      {"99 distinct vertices", strip(99), false, 99},
      {"100 distinct vertices", strip(100), true, 100},
      {"a pair 0.5e-8 apart", nearPair, true, 9},
      {"a pair 2e-8 apart", farPair, false, 10},
      {"corners split per side", vrdtest::boxWithSplitCorners(), true, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WeldCache cache;
    OwnedMeshes owned;
    const Mesh* result = c.mesh.getWeldedForOcclusion(cache, owned);
    EXPECT_EQ(result != &c.mesh, c.copied);
    EXPECT_EQ(owned.size(), c.copied ? 1u : 0u);
    if (c.copied) {
      EXPECT_EQ(result, owned.front().get());
    }
    EXPECT_EQ(result->mVertexCoords.size(), c.vertices);
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.at(&c.mesh), result);

    // The second request is answered from the cache, without a new copy.
    EXPECT_EQ(c.mesh.getWeldedForOcclusion(cache, owned), result);
    EXPECT_EQ(owned.size(), c.copied ? 1u : 0u);
  }
}

// Test that the welded copy closes, loses its tags and tiny faces, and that
// the source keeps all of them.
TEST(OcclusionWelding, CopyIsClosedUntaggedAndWithoutTinyFaces) {
  Mesh source = vrdtest::boxWithSplitCorners();
  // A sliver of area 5e-9 on top, far from the box.
  const uint32_t first = static_cast<uint32_t>(source.mVertexCoords.size());
  source.mVertexCoords.insert(source.mVertexCoords.end(), {V(5, 5, 5), V(5 + 1e-4, 5, 5), V(5, 5 + 1e-4, 5)});
  source.mFaces.emplace_back(util::IndexList{first, first + 1, first + 2});
  source.mFaces[0].mTagSet = source.mTagSets.addTag(util::kNoTagSet, util::Tag{0, 1});
  ASSERT_FALSE(source.isClosedSurface());

  WeldCache cache;
  OwnedMeshes owned;
  const Mesh* welded = source.getWeldedForOcclusion(cache, owned);
  ASSERT_NE(welded, &source);
  EXPECT_EQ(welded->mFaces.size(), 6u);
  EXPECT_TRUE(welded->isClosedSurface());
  EXPECT_TRUE(welded->mTagSets.empty());
  for (const MeshFace& face : welded->mFaces)
    EXPECT_EQ(face.mTagSet, util::kNoTagSet);

  EXPECT_EQ(source.mFaces.size(), 7u);
  EXPECT_EQ(source.mVertexCoords.size(), 27u);
  EXPECT_EQ(source.mTagSets.size(), 1u);
}

// Test that a mesh without faces (lines only, and empty) is answered itself
// and never cached, whatever its vertices.
TEST(OcclusionWelding, MeshWithoutFacesIsNeitherCopiedNorCached) {
  Mesh lines("lines");
  lines.mVertexCoords.assign(150, V(0, 0, 0));
  lines.mLines.emplace_back(util::IndexList{0, 1});
  const Mesh empty("empty");
  for (const Mesh* mesh : {static_cast<const Mesh*>(&lines), &empty}) {
    WeldCache cache;
    OwnedMeshes owned;
    EXPECT_EQ(mesh->getWeldedForOcclusion(cache, owned), mesh);
    EXPECT_TRUE(cache.empty());
    EXPECT_TRUE(owned.empty());
  }
}

} // namespace
