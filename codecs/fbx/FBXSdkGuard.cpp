//===- codecs/fbx/FBXSdkGuard.cpp - The object owner of one FBX output file ===//
#include "codecs/fbx/FBXSdkGuard.h"

namespace fbx {

void FBXSdkGuard::acquire() {
  release();
  mManager = std::make_unique<fbxio::Manager>();
}

void FBXSdkGuard::release() {
  if (mManager != nullptr)
    mManager->destroy();
  mManager.reset();
}

} // namespace fbx
