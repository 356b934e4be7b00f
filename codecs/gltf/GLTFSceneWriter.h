//===- codecs/gltf/GLTFSceneWriter.h - One file's glTF scene and geometry --===//
//
// Turns the instances of one file into a glTF document in memory: one node
// per instance, one child node and one mesh per polygonal mesh, the vertex
// data of every mesh written per face corner (no index buffer) into buffer
// 0, and the materials. Repeated occurrences of an instanced prototype only
// add nodes that reuse the first occurrence's meshes.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFSCENEWRITER_H
#define VRD_CODECS_GLTF_GLTFSCENEWRITER_H

#include "codecs/gltf/GLTFExportStats.h"
#include "codecs/gltf/GLTFMaterials.h"
#include "codecs/gltf/gltfio/Document.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Geometry;
class Material;
class Mesh;
} // namespace vrdx

namespace gltf {

/// What the assembly needs of one prepared instance.
struct GLTFInstanceRecord {
  std::shared_ptr<vrdx::Geometry> geometry;
  /// 16 values, column-major (identity unless instanced).
  std::vector<double> transformation;
  /// One per mesh of the geometry (may be shorter; missing ones are null).
  std::vector<std::shared_ptr<vrdx::Material>> materials;
  int32_t prototypeIndex = -1;
  std::wstring shapeName;
};

/// Materials by content; a null one first.
struct MaterialOrder {
  bool operator()(const std::shared_ptr<vrdx::Material>& a, const std::shared_ptr<vrdx::Material>& b) const;
};
using MaterialIndices = std::map<std::shared_ptr<vrdx::Material>, int32_t, MaterialOrder>;
/// A prototype's geometry to the node of its first occurrence in the file.
using PrototypeNodes = std::map<const vrdx::Geometry*, int32_t>;

struct SceneSettings {
  bool instanced = false;
  bool includeMaterials = true;
  std::string generator;
};

/// The per-file maps the assembly fills (emptied after every file).
struct SceneMaps {
  MaterialIndices materialIndices;
  PrototypeNodes prototypeNodes;
  TextureIndices textureIndices;
};

/// Whether a mesh has a face of three or more vertices.
bool isPolygonal(const vrdx::Mesh& mesh);

/// Builds the document of one file, its images placed through \p textures.
/// Instances without a polygonal mesh are dropped; answers false when no
/// node is left (nothing to write). Throws what the texture export throws.
bool assembleScene(const std::vector<GLTFInstanceRecord>& instances, const SceneSettings& settings,
                   const TextureExport& textures, gltfio::Document& document, SceneMaps& maps, GLTFExportStats& stats);

} // namespace gltf

#endif // VRD_CODECS_GLTF_GLTFSCENEWRITER_H
