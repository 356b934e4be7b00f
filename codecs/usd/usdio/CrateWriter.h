//===- codecs/usd/usdio/CrateWriter.h - Layers as crate files -------------===//
#ifndef VRD_CODECS_USD_USDIO_CRATEWRITER_H
#define VRD_CODECS_USD_USDIO_CRATEWRITER_H

#include "codecs/usd/usdio/Layer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace usdio {

class CrateWriter {
public:
  /// The layer as crate bytes.
  static std::vector<uint8_t> write(const Layer& layer);
  /// Writes them to \p path; throws std::runtime_error naming the path when
  /// the file cannot be written completely.
  static void writeFile(const Layer& layer, const std::string& path);
};

} // namespace usdio

#endif // VRD_CODECS_USD_USDIO_CRATEWRITER_H
