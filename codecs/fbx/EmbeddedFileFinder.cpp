//===- codecs/fbx/EmbeddedFileFinder.cpp - One embedded file of an FBX file ===//
#include "codecs/fbx/EmbeddedFileFinder.h"

#include <algorithm>

namespace fbx {

bool EmbeddedFileFinder::acceptFile(const char* fileName) {
  std::string name = fileName != nullptr ? fileName : "";
  std::replace(name.begin(), name.end(), '\\', '/');
  return name == mFileName;
}

void EmbeddedFileFinder::onFileContent(const char* /*fileName*/, const char* data, size_t size) {
  mContent.assign(data, size);
}

} // namespace fbx
