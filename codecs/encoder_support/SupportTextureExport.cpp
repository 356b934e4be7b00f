//===- codecs/encoder_support/SupportTextureExport.cpp - Texture export under this layer's names ===//
#include "codecs/encoder_support/SupportTextureExport.h"

namespace common {

// Forwards texture export calls to codecs/common without adding any selection rule of its own.
// Both extension functions make the same call and so agree for equal arguments.
std::wstring selectTextureEncoder(const std::shared_ptr<vrdx::Texture>& texture) {
  return chooseTextureEncoder(texture);
}

std::wstring getTextureFileExtension(const std::wstring& encoderId, const std::wstring& extension) {
  return getTextureExtension(encoderId, extension);
}

std::wstring selectTextureExtension(const std::wstring& encoderId, const std::wstring& extension) {
  return getTextureExtension(encoderId, extension);
}

std::wstring writeTexture(const std::shared_ptr<vrdx::Texture>& texture, vrd::SimpleOutputCallbacks* callbacks,
                          const vrdx::NamePreparator& namePreparator,
                          const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace, const std::wstring& prefix,
                          bool skipExisting, TextureFormat format) {
  // The skip flag goes on as the int 1 or 0 because that selects codecs/common's overload; passing
  // the bool itself would match this function again and recurse.
  TextureFormat chosen = format;
  return writeTexture(texture, callbacks, namePreparator, nameSpace, prefix, skipExisting ? 1 : 0, chosen);
}

} // namespace common
