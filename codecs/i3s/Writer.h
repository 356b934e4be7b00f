//===- codecs/i3s/Writer.h - Where the files of a scene layer go ----------===//
//
// A layer hands every file it produces, by its path relative to the layer's
// root, to one writer: separate outputs under a folder prefix, entries of a
// package, or either of them behind gzip compression.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_I3S_WRITER_H
#define VRD_CODECS_I3S_WRITER_H

#include "vrd/ContentType.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
}

namespace i3s {

/// The encoder id under which the layer's outputs are opened and logged.
constexpr const wchar_t* I3S_ENCODER_ID = L"com.ostrell.vrd.codecs.I3SEncoder";

/// Statistics that accompany one file: handed to the host's logStats once
/// the file is written.
struct StatisticsRecord {
  std::vector<uint64_t> initialShapeIndices;
  vrd::ContentType contentType = vrd::CT_GEOMETRY;
  std::shared_ptr<const vrd::AttributeMap> attributes;
};

using StatisticsRecords = std::vector<StatisticsRecord>;

/// The output of one layer's files; begin before the first file, finish
/// after the last.
class Writer {
public:
  virtual ~Writer() = default;

  virtual void begin() = 0;
  virtual void finish() = 0;

  /// Writes the document \p text (UTF-8) under \p path; true when all of it
  /// was written.
  virtual bool writeText(const std::wstring& path, const std::string& text, const StatisticsRecords& records) = 0;
  bool writeText(const std::wstring& path, const std::string& text) { return writeText(path, text, {}); }

  /// Writes \p size bytes under \p path, compressed when \p compress and the
  /// writer compresses; the number of bytes written.
  virtual uint64_t writeBinary(const std::wstring& path, const uint8_t* data, uint64_t size, bool compress,
                               const StatisticsRecords& records) = 0;
  uint64_t writeBinary(const std::wstring& path, const uint8_t* data, uint64_t size, bool compress) {
    return writeBinary(path, data, size, compress, {});
  }

  /// The "writeLog" option the writer was made with.
  virtual bool getWriteLog() const = 0;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_WRITER_H
