//===- codecs/usd/usdio/CrateWriter.h - Layers as crate files -------------===//
//
// Crate version 0.8.0: the 88-byte bootstrap ("PXR-USDC", the version bytes
// 0 8 0, the table-of-contents offset), the out-of-line values, then the
// sections TOKENS, STRINGS, FIELDS, FIELDSETS, PATHS and SPECS and the table
// of contents. Tokens are numbered in first use: the empty token, then the
// path elements depth first, then field names and values as the specs are
// packed; every path a value names is in the path tree. Fields and field
// sets are shared between specs that have equal ones.
//
// Inlined in the value word: bools, 8-, 16- and 32-bit integers, floats,
// halves, tokens, strings, asset paths, specifiers and variabilities, and
// doubles a float holds exactly. Arrays are never compressed (the writer's
// choice): an element count (uint64) and the raw little-endian elements, or
// token and string indices; an empty array is the value word alone. Time
// codes have no representation in this version and are refused.
//
// Equal layers give equal bytes.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_CRATEWRITER_H
#define VRD_CODECS_USD_USDIO_CRATEWRITER_H

#include "codecs/usd/usdio/Layer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace usdio {

class CrateWriter {
public:
  /// The layer as crate bytes; throws std::invalid_argument for a value the
  /// version cannot hold.
  static std::vector<uint8_t> write(const Layer& layer);
  /// Writes them to \p path; throws std::runtime_error naming the path when
  /// the file cannot be written completely.
  static void writeFile(const Layer& layer, const std::string& path);
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_CRATEWRITER_H
