//===- codecs/unreal/TextureWriting.h - Texture keys and texture files ----===//
#ifndef VRD_CODECS_UNREAL_TEXTUREWRITING_H
#define VRD_CODECS_UNREAL_TEXTUREWRITING_H

#include "codecs/common/TextureExport.h"

#include "vrdx/NamePreparator.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vrd {
class SimpleOutputCallbacks;
}
namespace vrdx {
class Texture;
}

namespace unreal {

/// The material key of a texture kind: 0 "bumpMap", 1 "diffuseMap",
/// 2 "normalMap", 3 "opacityMap", 4 "specularMap", 5 "emissiveMap",
/// 6 "occlusionMap", 7 "roughnessMap", 8 "metallicMap". Throws
/// std::out_of_range "getTextureKey: texture kind <k> out of range" above 8.
std::wstring getTextureKey(uint32_t kind);

/// common::writeTexture with an existing file always replaced: the texture
/// as one file through \p callbacks, named (file-name kind, unique in
/// \p nameSpace) by \p namePreparator; answers the file name. Failures as
/// common::writeTexture's.
std::wstring writeTexture(const std::shared_ptr<vrdx::Texture>& texture, vrd::SimpleOutputCallbacks* callbacks,
                          const vrdx::NamePreparator& namePreparator,
                          const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace, const std::wstring& prefix,
                          common::TextureFormat format);

} // namespace unreal

#endif // VRD_CODECS_UNREAL_TEXTUREWRITING_H
