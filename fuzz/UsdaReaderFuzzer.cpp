//===- fuzz/UsdaReaderFuzzer.cpp - USDA text into the layer model ----------===//
//
// Input: the bytes of a layer. The reader gives a layer or throws
// usdio::Error; anything else, or a crash, is a finding. An accepted layer
// is written, read and written again and the two texts must be equal, so a
// value the reader let through that the writer spells differently shows
// too. Texts rather than layers are compared: a NaN in layer metadata
// never equals itself.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/usd/usdio/UsdaReader.h"
#include "codecs/usd/usdio/UsdaWriter.h"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  usdio::Layer layer;
  try {
    layer = usdio::UsdaReader::read(text, "fuzz.usda");
  } catch (const usdio::Error&) {
    return 0;
  }
  const std::string written = usdio::UsdaWriter::write(layer);
  if (usdio::UsdaWriter::write(usdio::UsdaReader::read(written, "again.usda")) != written)
    __builtin_trap();
  return 0;
}
