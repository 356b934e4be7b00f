//===- codecs/gltf/GLTFExportStats.h - Statistics of one glTF file ---------===//
#ifndef VRD_CODECS_GLTF_GLTFEXPORTSTATS_H
#define VRD_CODECS_GLTF_GLTFEXPORTSTATS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
}

namespace gltf {

/// What one file's "writeLog" statistics count: its written meshes with
/// their polygons, occurrences and materials, and its materials with the
/// image behind each texture slot.
struct GLTFExportStats {
  bool writeLog = false;
  bool includeMaterials = true;
  bool instanced = false;
  std::vector<std::wstring> meshNames;
  std::vector<int32_t> polygonCounts;
  std::vector<int32_t> occurrences;
  std::vector<std::map<std::wstring, uint64_t>> meshMaterials;
  /// First occurrence's node: index of its first mesh in the lists above.
  std::map<int32_t, int32_t> prototypeStart;
  std::vector<std::wstring> materialNames;
  std::map<std::wstring, std::vector<std::wstring>> textureNames;

  /// A written mesh (writeLog on).
  void addMesh(const std::wstring& name, int32_t polygons, const std::wstring& materialName);
  /// The k-th polygonal mesh of a repeated occurrence of the prototype whose
  /// first node is \p node (writeLog on).
  void addOccurrence(int32_t node, size_t k, const std::wstring& materialName);
  /// A new material (writeLog and includeMaterials on).
  void addMaterial(const std::wstring& name);
  /// The current material's image in slot \p key ("" for none).
  void setTextureName(const std::wstring& key, const std::wstring& name);

  /// The two attribute maps the host gets through logStats, or null.
  const vrd::AttributeMap* createMeshStatistics() const;
  const vrd::AttributeMap* createMaterialStatistics() const;
};

/// The five texture slots of the statistics, in the order addMaterial sets them.
extern const wchar_t* const TEXTURE_SLOTS[5];

} // namespace gltf

#endif // VRD_CODECS_GLTF_GLTFEXPORTSTATS_H
