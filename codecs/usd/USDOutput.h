//===- codecs/usd/USDOutput.h - Packing and delivering a run's files ------===//
//
// At the end of a run every layer file is complete on disk; these steps pack
// them into one USDZ package and hand files to the host's output callbacks.
// Failures are logged and thrown as vrdx::StatusException; files delivered
// before a failure stay delivered.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDOUTPUT_H
#define VRD_CODECS_USD_USDOUTPUT_H

#include "codecs/usd/usdio/UsdzWriter.h"

#include "vrd/ContentType.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class SimpleOutputCallbacks;
} // namespace vrd

namespace usd {

/// A produced file: its absolute path and what it holds (1 geometry for
/// layers and packages, 2 the materials layer, 3 textures).
struct OutputFile {
  std::wstring path;
  vrd::ContentType contentType = vrd::CT_GEOMETRY;
};

/// The buffer every delivered file is copied through: allocated once per
/// run, never cleared (it is always filled before it is read).
class StreamChunk {
public:
  static constexpr size_t kDefaultSize = size_t(128) << 20;
  /// Tests lower \p size to see a file split into several writes.
  explicit StreamChunk(size_t size = kDefaultSize) : mData(new uint8_t[size]), mSize(size) {}
  uint8_t* data() { return mData.get(); }
  size_t size() const { return mSize; }

private:
  std::unique_ptr<uint8_t[]> mData;
  size_t mSize;
};

/// \p target relative to the folder \p base, both made weakly canonical
/// first (so links in either resolve alike), with "/" separators; UTF-8.
std::string relativePath(const std::string& base, const std::string& target);

/// Packs \p files, in their order, into a new package at \p packagePath, each
/// under its path relative to \p stagingDir. Throws status 8 when the package
/// cannot be created, 10 when a file cannot be added or the package saved.
/// Tests pass \p sizeProbe to make entries too large for the format.
void writeUSDZ(const std::wstring& packagePath, const std::wstring& stagingDir, const std::vector<OutputFile>& files,
               const usdio::UsdzWriter::SizeProbe& sizeProbe = usdio::UsdzWriter::SizeProbe());

/// Delivers \p file to \p callbacks under its path relative to
/// \p outputRoot, through \p chunk: a file of n whole chunks ends with a
/// write of 0 bytes. Throws status 11 when the file cannot be read, or the
/// status a callback answered.
void streamFileToCallbacks(vrd::SimpleOutputCallbacks& callbacks, const OutputFile& file,
                           const std::wstring& outputRoot, StreamChunk& chunk);

} // namespace usd

#endif // VRD_CODECS_USD_USDOUTPUT_H
