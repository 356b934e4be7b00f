//===- codecs/fbx/FBXSurfaceMaterialConversion.h - FBX materials as vrdx materials ===//
#ifndef VRD_CODECS_FBX_FBXSURFACEMATERIALCONVERSION_H
#define VRD_CODECS_FBX_FBXSURFACEMATERIALCONVERSION_H

#include "codecs/fbx/fbxio/Scene.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vrd {
class Cache;
}
namespace vrdx {
class Material;
class ResolveMap;
} // namespace vrdx

namespace fbx {

/// What the conversion of one material of a decoded scene needs.
struct MaterialConversionContext {
  const fbxio::Scene& scene;
  const fbxio::Material& material;
  vrd::Cache* cache = nullptr;
  const vrdx::ResolveMap* resolveMap = nullptr;
  /// The FBX asset's key.
  std::wstring key;
  /// The names of the media stored in the file.
  const std::set<std::string>& embeddedNames;
  /// The decode's warnings, appended to.
  std::vector<std::wstring>& warnings;
  /// For tests: called before the material is read; may throw.
  std::function<void(const fbxio::Material&)> hook;
};

/// The material's colours (gamma corrected), shininess, reflectivity,
/// opacity and its diffuse, specular, opacity and normal maps. Null after
/// a failure, which has left its warning and log line.
std::shared_ptr<vrdx::Material> convertMaterial(MaterialConversionContext& context);

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXSURFACEMATERIALCONVERSION_H
