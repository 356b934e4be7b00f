//===- codecs/fbx/fbxio/Importer.h - Reads an FBX file into a scene --------===//
#ifndef VRD_CODECS_FBX_FBXIO_IMPORTER_H
#define VRD_CODECS_FBX_FBXIO_IMPORTER_H

#include "codecs/fbx/fbxio/Document.h"
#include "codecs/fbx/fbxio/DocumentReader.h"
#include "codecs/fbx/fbxio/IOSettings.h"
#include "codecs/fbx/fbxio/Scene.h"
#include "codecs/fbx/fbxio/Stream.h"
#include "codecs/fbx/fbxio/VideoScan.h"

#include <functional>
#include <string>

namespace fbxio {

/// Reads one file: initialise from a stream (the format is detected), then
/// import into a scene. Failures answer false and leave their reason in
/// status().
class Importer {
public:
  explicit Importer(std::string name = {}) : mName(std::move(name)) {}

  /// Reads the whole stream into memory (the buffer grows as bytes arrive,
  /// up to the stream's length when it can tell one) and checks that it is
  /// FBX 7.1 to 7.7 in either form. fileFormat -1 detects; 0 is the reader
  /// id of "FBX (*.fbx)". False, with the reason in status(), for data that
  /// is not such a file; FBX 6.x and binary files below 7100 say so.
  bool initialize(Stream& stream, int fileFormat = -1, const IOSettings* settings = nullptr);

  /// Called during import for every Video record with content, with its
  /// names and bytes (nothing is written to disk).
  void setEmbeddedFileCallback(std::function<void(const VideoEntry&)> callback) { mEmbedded = std::move(callback); }

  /// Reads the records and fills the scene. A structural error answers
  /// false with its reason; unknown records, out-of-range indices and the
  /// like are warnings() (the scene's and the reader's).
  bool importScene(Scene& scene);

  const std::string& status() const { return mStatus; }
  const std::vector<std::string>& warnings() const { return mWarnings; }
  FileForm form() const { return mForm; }
  uint32_t fileVersion() const { return mVersion; }

private:
  std::string mName;
  std::string mBytes;
  std::string mStatus;
  std::vector<std::string> mWarnings;
  FileForm mForm = FileForm::NotFbx;
  uint32_t mVersion = 0;
  bool mInitialized = false;
  bool mImportAnimation = true;
  std::function<void(const VideoEntry&)> mEmbedded;
};

/// Reads a stream to its end into memory, growing as bytes arrive, never
/// past the length the stream reports (when it reports one).
std::string readWholeStream(Stream& stream);

/// The Video scan over a stream's bytes.
void scanVideos(Stream& stream, const VideoHandler& handler);

} // namespace fbxio

#endif
