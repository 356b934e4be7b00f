//===- codecs/fbx/fbxio/Document.h - The record tree of one FBX file -------===//
#ifndef VRD_CODECS_FBX_FBXIO_DOCUMENT_H
#define VRD_CODECS_FBX_FBXIO_DOCUMENT_H

#include "codecs/fbx/fbxio/Record.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fbxio {

/// A whole file at the record level: its version (7400 for "7.4") and its
/// top-level records in file order.
struct Document {
  uint32_t version = 7400;
  std::vector<Record> records;
  /// Non-fatal findings of the reader (unknown or odd records, ...).
  std::vector<std::string> warnings;

  const Record* record(std::string_view name) const;

  /// Equal version and record trees; warnings do not count.
  friend bool operator==(const Document& a, const Document& b) {
    return a.version == b.version && a.records == b.records;
  }
};

/// Versions the readers take: 7.1 to 7.7.
inline constexpr uint32_t MIN_READ_VERSION = 7100;
inline constexpr uint32_t MAX_READ_VERSION = 7700;

/// Records nest at most this deep; real files stay below ten levels, and the
/// readers recurse once per level.
inline constexpr size_t MAX_RECORD_DEPTH = 64;

} // namespace fbxio

#endif
