//===- codecs/usd/usdio/CrateWriter.cpp - Layers as crate files -----------===//
#include "codecs/usd/usdio/CrateWriter.h"

#include <stdexcept>

namespace usdio {

std::vector<uint8_t> CrateWriter::write(const Layer& /*layer*/) {
  throw std::runtime_error("not implemented: CrateWriter::write");
}

void CrateWriter::writeFile(const Layer& layer, const std::string& /*path*/) {
  static_cast<void>(write(layer));
}

} // namespace usdio
