//===- core/occlusion/TriangleMeshCache.h - Triangle meshes by mesh id ----===//
//
// Every occluder triangulates a shape's mesh once and shares the triangle
// mesh between all shapes that use the mesh. The cache is keyed by a
// process-wide id per cache kind that the mesh keeps in its lazy data for
// its lifetime (a changed mesh, whose lazy data is cleared, gets a new one),
// never by the mesh's address, which a later mesh may reuse.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_OCCLUSION_TRIANGLEMESHCACHE_H
#define VRD_CORE_OCCLUSION_TRIANGLEMESHCACHE_H

#include "util/Mesh.h"
#include "util/TriangleMesh.h"
#include "util/Triangulator.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class TriangleMeshCache {
public:
  /// The inter-shape occluder's kind and the intra-shape occluder's.
  static constexpr uint32_t kInterKind = 2;
  static constexpr uint32_t kIntraKind = 3;
  static constexpr uint32_t kKindCount = 5;

  /// How a mesh becomes a triangle mesh (tests count the calls).
  using Triangulate = std::function<std::unique_ptr<util::TriangleMesh>(util::Triangulator&, const util::Mesh&)>;

  /// \pre kind < kKindCount. Without \p triangulate the cache uses
  /// util::createTriangleMesh with mode 0.
  explicit TriangleMeshCache(uint32_t kind, Triangulate triangulate = {});
  TriangleMeshCache(const TriangleMeshCache&) = delete;
  TriangleMeshCache& operator=(const TriangleMeshCache&) = delete;

  /// The triangle mesh of \p mesh, triangulated on first use. A failure of
  /// the triangulation passes through with the cache unchanged.
  std::shared_ptr<const util::TriangleMesh> get(const util::Mesh& mesh);
  /// Drops every triangle mesh that only the cache still holds.
  void collectGarbage();
  size_t size() const;

  /// The next id kind \p kind would draw (tests).
  static uint64_t peekNextId(uint32_t kind);

private:
  const uint32_t mKind;
  mutable std::mutex mMutex;
  std::map<uint64_t, std::shared_ptr<const util::TriangleMesh>> mMeshes;
  util::Triangulator mTriangulator;
  Triangulate mTriangulate;
};

#endif // VRD_CORE_OCCLUSION_TRIANGLEMESHCACHE_H
