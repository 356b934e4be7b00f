//===- codecs/usd/usdio/CrateReader.h - Crate files into a layer ----------===//
//
// Reads crate files of versions 0.4.0 to 0.9.0 into the model the writers
// take: the bootstrap, the table of contents and the sections TOKENS,
// STRINGS, FIELDS, FIELDSETS, PATHS and SPECS, then the values the fields
// name. Versions differ in three places: array element counts are 32-bit
// before 0.7.0, integer arrays are compressed from 0.5.0 and real arrays
// from 0.6.0, and payloads carry a layer offset (and come as list edits)
// from 0.8.0. Older and newer versions are refused with an error naming
// them.
//
// The bytes come from outside. Every count, size and offset is checked
// against the bytes that remain, and against what a compressed block can
// decode to, before anything is allocated; indices into the tables are
// bounds-checked; the path tree is walked without recursion and paths
// nest at most kMaxPathDepth elements; dictionaries nest at most
// kMaxNesting levels; and the elements decoded in all are bounded by the
// file's size, so shared values cannot multiply the work.
//
// What the model does not hold (value blocks, integer list edits, fields
// it has no place for, reference custom data) is left out with a warning
// line; nothing else is dropped silently.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_CRATEREADER_H
#define VRD_CODECS_USD_USDIO_CRATEREADER_H

#include "codecs/usd/usdio/Error.h"
#include "codecs/usd/usdio/Layer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace usdio {

class CrateReader {
public:
  static constexpr int kMaxNesting = 64;
  static constexpr size_t kMaxPathDepth = 1024;

  /// True when \p bytes begin with the crate bootstrap's magic.
  static bool hasCrateMagic(std::string_view bytes);
  /// Reads the crate in \p bytes; \p identifier names the layer in errors
  /// and warnings. Throws usdio::Error "<identifier>: <reason>" on the first
  /// fault. Warnings, when \p warnings is given, are appended to it.
  static Layer read(std::string_view bytes, const std::string& identifier,
                    std::vector<std::string>* warnings = nullptr);
  /// Reads the file at \p path; throws usdio::Error when it cannot be read.
  static Layer readFile(const std::string& path, std::vector<std::string>* warnings = nullptr);
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_CRATEREADER_H
