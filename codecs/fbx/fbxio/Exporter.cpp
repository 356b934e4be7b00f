//===- codecs/fbx/fbxio/Exporter.cpp - Writes a scene as an FBX file -------===//
#include "codecs/fbx/fbxio/Exporter.h"

#include "codecs/fbx/fbxio/AsciiWriter.h"
#include "codecs/fbx/fbxio/FormatError.h"
#include "codecs/fbx/fbxio/FormatRegistry.h"

namespace fbxio {

// Exports a scene in two steps: initialize opens the stream and records the targets, then
// exportScene builds a Document, writes it through a sink and closes the stream. Stream and
// settings are kept as pointers, so both must outlive the export. Failures return false with the
// reason in mStatus.
bool Exporter::initialize(Stream& stream, const std::string& outputName, int writerId, const IOSettings& settings) {
  if (writerId != FormatRegistry::WRITER_BINARY && writerId != FormatRegistry::WRITER_ASCII) {
    mStatus = "unknown writer id " + std::to_string(writerId);
    return false;
  }
  if (!stream.open(nullptr)) {
    mStatus = "the output stream could not be opened";
    return false;
  }
  mStream = &stream;
  mOutputName = outputName;
  mWriterId = writerId;
  mSettings = &settings;
  mStatus.clear();
  return true;
}

bool Exporter::exportScene(const Scene& scene) {
  if (mStream == nullptr) {
    mStatus = "the exporter is not initialized";
    return false;
  }
  bool written = true;
  const ByteSink sink = [this, &written](std::string_view part) {
    // After the first short write, later parts are skipped while the writer runs on; the failure
    // is reported once it finishes.
    if (written && mStream->write(part.data(), part.size()) != part.size())
      written = false;
  };
  try {
    const Document document = writeScene(scene, *mSettings, mClock);
    // The ASCII setting overrides a binary writer id.
    if (mWriterId == FormatRegistry::WRITER_ASCII || mSettings->getBool(IOSettings::EXPORT_ASCII))
      writeAsciiDocument(document, sink);
    else
      writeBinaryDocument(document, sink, mBinary);
  } catch (const FormatError& error) {
    mStatus = error.what();
    mStream->close();
    return false;
  }
  // Flushed before closing so that a late write error still counts.
  const bool flushed = mStream->flush();
  mStream->close();
  if (!written || !flushed) {
    mStatus = "writing \"" + mOutputName + "\" failed";
    return false;
  }
  return true;
}

} // namespace fbxio
