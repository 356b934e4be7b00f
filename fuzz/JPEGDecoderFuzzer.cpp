//===- fuzz/JPEGDecoderFuzzer.cpp - JPEG files and JPGA blobs as textures -===//
//
// Input: a mode byte (bit 0: rows kept, "flipH=false"; bit 1: a JPGA blob
// whose JPEG byte count follows as four little-endian bytes), then the
// bytes. Decoding gives one texture or std::runtime_error with the decoder's
// warning line; anything else, or a crash, is a finding.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/jpeg/JPGDecoder.h"
#include "vrdx/Texture.h"

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  const uint8_t mode = data[0];
  ++data, --size;
  // No dot in the key: the world-file probes stay out of the run.
  std::wstring key = L"file:/fuzz?flipH=" + std::wstring((mode & 1) != 0 ? L"false" : L"true");
  if ((mode & 2) != 0) {
    if (size < 4)
      return 0;
    const uint32_t count = data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24;
    key += L"&alphaMaskOffset=" + std::to_wstring(count);
    data += 4, size -= 4;
  }
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  try {
    jpeg::JPGDecoder().decode(results, stream, nullptr, key, nullptr, warnings);
    const auto* texture = results.size() == 1 ? dynamic_cast<const vrdx::Texture*>(results[0].get()) : nullptr;
    if (texture == nullptr || texture->getBufferSize() != static_cast<size_t>(texture->getWidth()) *
                                                              texture->getHeight() *
                                                              vrdx::Texture::getBytesPerPixel(texture->getFormat()))
      __builtin_trap();
  } catch (const std::runtime_error&) {
    if (warnings.find(L" is not a valid JPEG file and cannot be read.\n") == std::wstring::npos)
      __builtin_trap();
  }
  return 0;
}
