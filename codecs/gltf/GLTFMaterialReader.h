//===- codecs/gltf/GLTFMaterialReader.h - glTF materials as PBR materials --===//
//
// Each glTF material a drawn primitive uses becomes, once per decode, a
// material of the built-in "PlenwickPBRShader" with its textures, transforms
// and alpha mode, plus the table of texture-coordinate sets its slots use.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFMATERIALREADER_H
#define VRD_CODECS_GLTF_GLTFMATERIALREADER_H

#include "codecs/gltf/GLTFPrimitives.h"
#include "codecs/gltf/gltfio/Document.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vrd {
class Cache;
}
namespace vrdx {
class MaterialBuilder;
class ResolveMap;
class Texture;
} // namespace vrdx

namespace gltf {

/// One texture lookup: the resolve-map key used and the texture.
struct GLTFTextureRef {
  std::wstring key;
  std::shared_ptr<vrdx::Texture> texture;
};

/// The textures of one decode by the URI text of their image, so that an
/// image several textures or materials use is resolved once.
using GLTFTextureCache = std::map<std::wstring, std::shared_ptr<vrdx::Texture>>;

/// What a material conversion reads besides the material itself.
struct GLTFMaterialContext {
  const gltfio::Document& document;
  GLTFTextureCache& textures;
  vrd::Cache* cache;
  const std::wstring& assetKey;
  const vrdx::ResolveMap* resolveMap;
  std::wstring& warnings;
};

/// A KHR_texture_transform in the shader's layout (su, sv, tu, tv, rw in
/// degrees). present is true whenever the extension object exists.
struct GLTFTextureTransform {
  bool present = false;
  std::vector<double> values = {1, 1, 0, 0, 0};
  /// Only a JSON integer overrides the texture's set.
  std::optional<int32_t> texCoord;
};

/// c^(1/2.2) of the first three components.
std::vector<double> toGamma(const float* linear);

/// The transform in a textureInfo's "extensions" value.
GLTFTextureTransform readTextureTransform(const gltfio::RawJson& extensions);

/// The texture of texture \p index. Throws std::runtime_error "glTF decoder:
/// texture <i> has no image" for an index or source outside the document
/// and for a resolution that answers no texture; the data backend's
/// exceptions pass. Image references outside the asset's folder, with a
/// scheme or absolute, resolve under the empty key (and so fail).
GLTFTextureRef resolveTexture(int32_t index, GLTFMaterialContext& context);

/// Converts \p material into \p builder and \p uvSets. False after appending
/// the failure text to the warnings; \p builder then holds partial values
/// the caller discards.
bool readMaterial(vrdx::MaterialBuilder& builder, GLTFUVSetTable& uvSets, const gltfio::Material& material,
                  GLTFMaterialContext& context);

} // namespace gltf

#endif // VRD_CODECS_GLTF_GLTFMATERIALREADER_H
