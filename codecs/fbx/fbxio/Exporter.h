//===- codecs/fbx/fbxio/Exporter.h - Writes a scene as an FBX file ---------===//
#ifndef VRD_CODECS_FBX_FBXIO_EXPORTER_H
#define VRD_CODECS_FBX_FBXIO_EXPORTER_H

#include "codecs/fbx/fbxio/BinaryWriter.h"
#include "codecs/fbx/fbxio/IOSettings.h"
#include "codecs/fbx/fbxio/Scene.h"
#include "codecs/fbx/fbxio/SceneWriter.h"
#include "codecs/fbx/fbxio/Stream.h"

#include <string>

namespace fbxio {

/// Writes one scene: initialise with a stream, the output name, a writer id
/// (FormatRegistry) and the settings, then export. The ASCII form is written
/// for the ASCII writer id or with "…|AsciiFbx" set. Failures answer false
/// with the reason in status().
class Exporter {
public:
  explicit Exporter(std::string name = {}) : mName(std::move(name)) {}

  bool initialize(Stream& stream, const std::string& outputName, int writerId, const IOSettings& settings);
  /// Writes the file through the stream and closes it.
  bool exportScene(const Scene& scene);

  void setClock(Clock clock) { mClock = std::move(clock); }
  /// For tests: the 64-bit layout even for small files.
  void setBinaryOptions(const BinaryWriteOptions& options) { mBinary = options; }

  const std::string& status() const { return mStatus; }
  const std::string& outputName() const { return mOutputName; }

private:
  std::string mName;
  Stream* mStream = nullptr;
  std::string mOutputName;
  int mWriterId = -1;
  const IOSettings* mSettings = nullptr;
  Clock mClock = sourceDateClock;
  BinaryWriteOptions mBinary;
  std::string mStatus;
};

} // namespace fbxio

#endif
