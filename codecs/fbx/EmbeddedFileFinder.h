//===- codecs/fbx/EmbeddedFileFinder.h - One embedded file of an FBX file --===//
#ifndef VRD_CODECS_FBX_EMBEDDEDFILEFINDER_H
#define VRD_CODECS_FBX_EMBEDDEDFILEFINDER_H

#include "codecs/fbx/FBXUtils.h"

#include <string>

namespace fbx {

/// Keeps the content of the Video records whose Filename, with "\" read as
/// "/", equals the name sought byte for byte; the last one read wins.
class EmbeddedFileFinder : public FBXUtils::CallbackHandler {
public:
  explicit EmbeddedFileFinder(std::string fileName) : mFileName(std::move(fileName)) {}
  bool acceptFile(const char* fileName) override;
  void onFileContent(const char* fileName, const char* data, size_t size) override;

  std::string mFileName;
  std::string mContent;
};

} // namespace fbx

#endif // VRD_CODECS_FBX_EMBEDDEDFILEFINDER_H
