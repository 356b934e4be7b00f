//===- core/encodeprep/MeshCleanupPipeline.h - Output mesh clean-up -------===//
//
// The one pipeline every mesh the encode preparator hands to an encoder
// passes: weld, triangulate or process holes, normals, uvs, shared indices,
// the convex and planar bits, and the extension geometry. The preparator owns
// the triangulator and the property map and calls this on its fetching
// thread; nothing here is synchronised.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_ENCODEPREP_MESHCLEANUPPIPELINE_H
#define VRD_CORE_ENCODEPREP_MESHCLEANUPPIPELINE_H

#include "core/geometry/GeometryConversion.h"

#include "util/Mesh.h"
#include "util/Vector.h"
#include "vrdx/EncodePreparator.h"
#include "vrdx/NamePreparator.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace util {
class Triangulator;
}

namespace vrdx {

class Geometry;
class Mesh;

/// The texture regions of one mesh: one record per uv set (fewer, or none,
/// when the mesh has no atlas data), each with its regions (region 0 the
/// whole texture) and one region index per face of the mesh.
using TextureRegionSets = std::vector<UVSetTextureRegions>;

/// The per-mesh property bits of a finalized instance.
enum MeshPropertyBits : uint32_t {
  /// No holes and no face with a reflex corner.
  MESH_ALL_FACES_CONVEX = 1u,
  /// Every face planar within 0.25 degrees.
  MESH_ALL_FACES_PLANAR = 2u
};

/// The property bits of the output meshes, by mesh. Entries are keyed by
/// address and carry a weak reference, so a mesh born at the address of a
/// released one never reads the released mesh's bits.
class MeshPropertyMap {
public:
  /// Records \p bits for \p mesh, replacing whatever the address held.
  void record(const std::shared_ptr<const Mesh>& mesh, uint32_t bits);
  /// The bits recorded for \p mesh while it lives; 0 when none were.
  uint32_t lookup(const Mesh* mesh) const;
  size_t size() const { return mEntries.size(); }

private:
  struct Entry {
    std::weak_ptr<const Mesh> mMesh;
    uint32_t mBits;
  };
  std::unordered_map<const Mesh*, Entry> mEntries;
};

/// The preparator's triangulator, made on its first use and kept.
class TriangulatorHolder {
public:
  TriangulatorHolder();
  TriangulatorHolder(const TriangulatorHolder&) = delete;
  TriangulatorHolder& operator=(const TriangulatorHolder&) = delete;
  ~TriangulatorHolder();

  util::Triangulator& getOrCreateTriangulator();
  /// Whether a triangulator was made yet.
  bool hasTriangulator() const { return mTriangulator != nullptr; }

private:
  std::unique_ptr<util::Triangulator> mTriangulator;
};

/// Cleans \p mesh as \p flags say and, unless nothing is left of it, appends
/// one geometry to \p results: a URI from the mesh's name, the mesh moved by
/// \p position, its materials taken from \p materialCache (which must hold
/// every one of them) or, without a cache, new unshared ones. \p regions are
/// kept aligned with the faces: faces removed lose their entries, triangles
/// take their source face's. With flags.determineMeshProperties the bits of
/// the geometry's mesh go into \p properties. Failures of the mesh
/// operations and the conversion propagate; \p results is then unchanged.
void addMeshToResults(std::unique_ptr<util::Mesh> mesh, TextureRegionSets regions,
                      const util::Vector3<double>& position, std::vector<std::shared_ptr<Geometry>>& results,
                      const EncodePreparator::PreparationFlags& flags, const MaterialCache* materialCache,
                      TriangulatorHolder& triangulator, MeshPropertyMap& properties);

/// Makes the mesh's name legal for meshes and unique in \p meshNamespace,
/// through its wide form; the UTF-8 result is written back when it differs.
void prepareMeshName(util::Mesh& mesh, const NamePreparator& namePreparator,
                     const NamePreparator::NamespaceInfoPtr& meshNamespace);

/// The convex and planar bits of \p mesh as it stands.
uint32_t computeMeshProperties(const util::Mesh& mesh);

} // namespace vrdx

#endif // VRD_CORE_ENCODEPREP_MESHCLEANUPPIPELINE_H
