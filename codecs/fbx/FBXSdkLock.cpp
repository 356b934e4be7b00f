//===- codecs/fbx/FBXSdkLock.cpp - The lock of every FBX file operation ---===//
#include "codecs/fbx/FBXSdkLock.h"

namespace fbx {

std::recursive_mutex& sdkMutex() {
  // Built on first use rather than at load: static constructors of a plug-in
  // run nothing.
  static std::recursive_mutex mutex;
  return mutex;
}

} // namespace fbx
