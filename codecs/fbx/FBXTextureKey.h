//===- codecs/fbx/FBXTextureKey.h - What makes two FBX textures one -------===//
#ifndef VRD_CODECS_FBX_FBXTEXTUREKEY_H
#define VRD_CODECS_FBX_FBXTEXTUREKEY_H

#include <memory>
#include <string>

namespace vrdx {
class Material;
class Texture;
} // namespace vrdx

namespace fbx {

/// Orders textures and materials by content: an empty pointer first.
struct ContentOrder {
  bool operator()(const std::shared_ptr<vrdx::Texture>& a, const std::shared_ptr<vrdx::Texture>& b) const;
  bool operator()(const std::shared_ptr<vrdx::Material>& a, const std::shared_ptr<vrdx::Material>& b) const;
};

/// One FBX texture object per image, UV set and placement in a file.
struct TextureKey {
  std::shared_ptr<vrdx::Texture> texture;
  unsigned uvSet = 0;
  double tu = 0, tv = 0, su = 1, sv = 1, rw = 0;

  bool operator<(const TextureKey& other) const;
};

/// Where a texture of the run is found: relative is empty unless a file was
/// written beside the model; content holds the image when it is embedded.
struct TextureFileNames {
  std::string relative;
  std::string absolute;
  std::shared_ptr<const std::string> content;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXTEXTUREKEY_H
