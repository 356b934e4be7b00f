//===- codecs/fbx/FBXResolveMapProvider.cpp - Resolve maps of files embedded in FBX files ===//
#include "codecs/fbx/FBXResolveMapProvider.h"

#include "util/RuntimeErrorST.h"

namespace fbx {

const vrd::ResolveMap* FBXResolveMapProvider::createResolveMap(const std::shared_ptr<vrdx::URI>& /*uri*/) const {
  throw util::RuntimeErrorST("not implemented: FBXResolveMapProvider::createResolveMap");
}

} // namespace fbx
