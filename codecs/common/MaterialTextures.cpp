//===- codecs/common/MaterialTextures.cpp - Textures of a material ---------===//
#include "codecs/common/MaterialTextures.h"

#include "vrdx/URI.h"

namespace common {

bool isFlipHRequested(const std::shared_ptr<vrdx::URI>& uri) {
  return uri->getQueryValue(L"flipH") != L"false";
}

} // namespace common
