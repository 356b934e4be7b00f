//===- core/occlusion/TriangleMeshCache.cpp - Triangle meshes by mesh id --===//
#include "core/occlusion/TriangleMeshCache.h"

#include <array>

namespace {

/// One id counter per cache kind; ids start at 1 (0 means no id yet).
struct IdCounter {
  // The counter is shared by all caches of its kind, so a cache's own mutex cannot protect it.
  std::mutex mMutex;
  uint64_t mNext = 1;
};

std::array<IdCounter, TriangleMeshCache::kKindCount>& idCounters() {
  static std::array<IdCounter, TriangleMeshCache::kKindCount> counters;
  return counters;
}

} // namespace

// An out-of-range kind falls back to the last one, 4, so that indexing the counters and the mesh's
// keys stays in bounds.
TriangleMeshCache::TriangleMeshCache(uint32_t kind, Triangulate triangulate)
    : mKind(kind < kKindCount ? kind : kKindCount - 1), mTriangulate(std::move(triangulate)) {
  if (!mTriangulate)
    mTriangulate = [](util::Triangulator& triangulator, const util::Mesh& mesh) {
      return util::createTriangleMesh(triangulator, mesh, 0);
    };
}

uint64_t TriangleMeshCache::peekNextId(uint32_t kind) {
  IdCounter& counter = idCounters()[kind < kKindCount ? kind : kKindCount - 1];
  const std::lock_guard<std::mutex> lock(counter.mMutex);
  return counter.mNext;
}

// Draws an id up front, then keeps the mesh's own if it already has one. The cache lock is held
// throughout; the counter and mesh locks are taken inside it, one at a time.
std::shared_ptr<const util::TriangleMesh> TriangleMeshCache::get(const util::Mesh& mesh) {
  const std::lock_guard<std::mutex> lock(mMutex);
  IdCounter& counter = idCounters()[mKind];
  uint64_t drawn = 0;
  {
    const std::lock_guard<std::mutex> counterLock(counter.mMutex);
    drawn = counter.mNext++;
  }
  uint64_t id = 0;
  {
    const std::lock_guard<std::mutex> meshLock(mesh.mLazy.mMutex);
    auto& keys = mesh.mLazy.mOcclusionKeys;
    if (!keys)
      keys = std::make_unique<std::array<uint64_t, 5>>(std::array<uint64_t, 5>{});
    if ((*keys)[mKind] == 0)
      (*keys)[mKind] = drawn;
    id = (*keys)[mKind];
  }
  if (id != drawn) {
    // A mesh can have an id without an entry here, when another cache of this kind assigned it or
    // collectGarbage dropped the entry; it is then triangulated under that same id.
    const auto cached = mMeshes.find(id);
    if (cached != mMeshes.end()) {
      // The drawn id was not needed: give it back unless another was drawn since.
      const std::lock_guard<std::mutex> counterLock(counter.mMutex);
      // Having drawn 7, the counter stands at 8 and goes back to 7; if another cache has drawn 8
      // meanwhile, it stands at 9 and 7 stays unused.
      if (counter.mNext == drawn + 1)
        counter.mNext = drawn;
      return cached->second;
    }
  }
  std::shared_ptr<const util::TriangleMesh> made(mTriangulate(mTriangulator, mesh));
  mMeshes[id] = made;
  return made;
}

void TriangleMeshCache::collectGarbage() {
  const std::lock_guard<std::mutex> lock(mMutex);
  for (auto it = mMeshes.begin(); it != mMeshes.end();)
    it = it->second.use_count() == 1 ? mMeshes.erase(it) : std::next(it);
}

size_t TriangleMeshCache::size() const {
  const std::lock_guard<std::mutex> lock(mMutex);
  return mMeshes.size();
}
