//===- core/occlusion/TriangleMeshCacheTest.cpp - Triangle meshes by id ---===//
#include "core/occlusion/TriangleMeshCache.h"

#include "OccluderMeshes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

/// A cache of the intra kind that counts its triangulations.
struct CountingCache {
  // The lambda below captures this, so a copied or moved CountingCache would go on counting in the
  // object it came from. Instances have to stay where they were made.
  int mCalls = 0;
  TriangleMeshCache mCache{TriangleMeshCache::kIntraKind, [this](util::Triangulator& t, const util::Mesh& mesh) {
                             ++mCalls;
                             return util::createTriangleMesh(t, mesh, 0);
                           }};
};

// Answers 0 for a mesh whose keys have not been made yet, as well as for a kind without an id.
uint64_t idOf(const util::Mesh& mesh, uint32_t kind) {
  return mesh.mLazy.mOcclusionKeys ? (*mesh.mLazy.mOcclusionKeys)[kind] : 0;
}

TEST(TriangleMeshCache, OneIdPerMeshAndKindAndOneTriangulationPerCache) {
  const util::Mesh mesh = occluder_meshes::unitSquareMesh();
  CountingCache first, second;
  const auto a = first.mCache.get(mesh);
  // Read after the first get, so an id drawn by the repeated get and not given back would show up
  // as a higher number.
  const uint64_t afterFirst = TriangleMeshCache::peekNextId(TriangleMeshCache::kIntraKind);
  const uint64_t id = idOf(mesh, TriangleMeshCache::kIntraKind);
  EXPECT_NE(id, 0u);
  // Asked again: the cached triangle mesh, no triangulation, the drawn id given back.
  EXPECT_EQ(first.mCache.get(mesh), a);
  EXPECT_EQ(first.mCalls, 1);
  EXPECT_EQ(TriangleMeshCache::peekNextId(TriangleMeshCache::kIntraKind), afterFirst);
  // Another cache of the kind: the same id, its own triangulation.
  const auto b = second.mCache.get(mesh);
  // The id belongs to the mesh, but the triangle mesh belongs to the cache, so two caches answer
  // different objects for one id.
  EXPECT_NE(a, b);
  EXPECT_EQ(second.mCalls, 1);
  EXPECT_EQ(idOf(mesh, TriangleMeshCache::kIntraKind), id);
  ASSERT_TRUE(a && a->mIndices);
  // A square is two triangles of three indices.
  EXPECT_EQ(a->mIndices->size(), 6u);
}

TEST(TriangleMeshCache, ClearedLazyDataGivesANewId) {
  util::Mesh mesh = occluder_meshes::unitSquareMesh();
  CountingCache cache;
  cache.mCache.get(mesh);
  const uint64_t id = idOf(mesh, TriangleMeshCache::kIntraKind);
  // Drops the keys along with the other lazy data. The next get draws a higher id, misses the
  // entry stored under the old one and triangulates again.
  mesh.invalidateCaches();
  EXPECT_EQ(idOf(mesh, TriangleMeshCache::kIntraKind), 0u);
  cache.mCache.get(mesh);
  EXPECT_GT(idOf(mesh, TriangleMeshCache::kIntraKind), id);
  EXPECT_EQ(cache.mCalls, 2);
  // A mesh made in a freed one's place has no id, so never hits the old entry.
  CountingCache other;
  // The allocator may hand the second mesh the address of the first. A cache keyed by address
  // could then answer the stale entry and leave the count at 1.
  auto fresh = std::make_unique<util::Mesh>(occluder_meshes::unitSquareMesh());
  other.mCache.get(*fresh);
  fresh.reset();
  fresh = std::make_unique<util::Mesh>(occluder_meshes::unitSquareMesh());
  other.mCache.get(*fresh);
  EXPECT_EQ(other.mCalls, 2);
}

TEST(TriangleMeshCache, TriangulatorFailurePassesThroughAndLeavesTheCache) {
  const util::Mesh mesh = occluder_meshes::unitSquareMesh();
  bool fail = true;
  // Captures fail by reference, so one cache can first fail and later succeed for the same mesh.
  TriangleMeshCache cache(TriangleMeshCache::kInterKind, [&](util::Triangulator& t, const util::Mesh& m) {
    if (fail)
      throw std::runtime_error("Triangulator: not enough space for combined vertices!");
    return util::createTriangleMesh(t, m, 0);
  });
  EXPECT_THROW(cache.get(mesh), std::runtime_error);
  // A failed triangulation must not leave an empty entry, or the retry below would hit it.
  EXPECT_EQ(cache.size(), 0u);
  fail = false;
  EXPECT_TRUE(cache.get(mesh));
  EXPECT_EQ(cache.size(), 1u);
}

TEST(TriangleMeshCache, GarbageIsWhatOnlyTheCacheHolds) {
  const util::Mesh kept = occluder_meshes::unitSquareMesh(), dropped = occluder_meshes::unitSquareMesh();
  TriangleMeshCache cache(TriangleMeshCache::kIntraKind);
  // Both source meshes stay alive through the test. What differs is that this result is held here
  // while the next one is discarded, and that alone decides what is collected.
  const auto held = cache.get(kept);
  cache.get(dropped);
  ASSERT_EQ(cache.size(), 2u);
  cache.collectGarbage();
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.get(kept), held);
}

} // namespace
