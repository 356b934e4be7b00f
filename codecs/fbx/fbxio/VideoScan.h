//===- codecs/fbx/fbxio/VideoScan.h - Embedded media of an FBX file --------===//
#ifndef VRD_CODECS_FBX_FBXIO_VIDEOSCAN_H
#define VRD_CODECS_FBX_FBXIO_VIDEOSCAN_H

#include <functional>
#include <string>
#include <string_view>

namespace fbxio {

/// One Video record of the Objects section as the scan sees it.
struct VideoEntry {
  std::string filename;
  std::string relativeFilename;
  std::string content;
  bool hasContent = false;
};

using VideoHandler = std::function<void(const VideoEntry&)>;

/// Calls the handler for every Objects/Video record, in file order, with its
/// Filename, RelativeFilename and Content. In binary files every other
/// record is skipped by its end offset, unread; ASCII files are read whole.
/// Throws FormatError for malformed input (entries before the fault have
/// been handed over).
void scanVideos(std::string_view bytes, const VideoHandler& handler);

} // namespace fbxio

#endif
