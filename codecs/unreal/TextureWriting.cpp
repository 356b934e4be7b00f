//===- codecs/unreal/TextureWriting.cpp - Texture keys and texture files --===//
#include "codecs/unreal/TextureWriting.h"

#include <stdexcept>

namespace unreal {

namespace {

// 0 replaces an existing file: a texture left by an earlier export is
// never kept.
constexpr int OVERWRITE = 0;

} // namespace

std::wstring getTextureKey(uint32_t kind) {
  static const wchar_t* const KEYS[] = {L"bumpMap",     L"diffuseMap",   L"normalMap",    L"opacityMap", L"specularMap",
                                        L"emissiveMap", L"occlusionMap", L"roughnessMap", L"metallicMap"};
  if (kind >= sizeof KEYS / sizeof KEYS[0])
    throw std::out_of_range("getTextureKey: texture kind " + std::to_string(kind) + " out of range");
  return KEYS[kind];
}

std::wstring writeTexture(const std::shared_ptr<vrdx::Texture>& texture, vrd::SimpleOutputCallbacks* callbacks,
                          const vrdx::NamePreparator& namePreparator,
                          const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace, const std::wstring& prefix,
                          common::TextureFormat format) {
  return common::writeTexture(texture, callbacks, namePreparator, nameSpace, prefix, OVERWRITE, format);
}

} // namespace unreal
