//===- fuzz/GDALDecoderFuzzer.cpp - Raster images through the image library ===//
//
// Input: a mode byte (bit 0: rows kept, "flipH=false"; bits 1-3: the file
// extension the key names, which steers the library's driver guess), then
// the image bytes. Decoding gives one texture of consistent size,
// std::runtime_error with the decoder's failure line (or its text for a
// sample type it cannot read), or status 15 for an empty stream; anything else, a crash, or a memory file left behind
// in the library's "/vsimem/" is a finding.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/gdal/GDALDrivers.h"
#include "codecs/gdal/GDALTextureDecoder.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"

#include <cpl_string.h>
#include <cpl_vsi.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const wchar_t* const EXTENSIONS[8] = {L".png", L".tif", L".bmp", L".gif", L".tga", L".jpg", L".bin", L""};

bool memoryFilesLeft() {
  char** names = VSIReadDir("/vsimem/");
  const bool left = CSLCount(names) > 0;
  CSLDestroy(names);
  return left;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (GDAL::registerDriversIfNone(), true);
  (void)registered;
  if (size < 1)
    return 0;
  const uint8_t mode = data[0];
  ++data, --size;
  // Not a file URI: the bytes always take the stream route.
  const std::wstring key =
      std::wstring(L"fuzz:/input") + EXTENSIONS[(mode >> 1) & 7] + L"?flipH=" + ((mode & 1) != 0 ? L"false" : L"true");
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  try {
    GDAL::GDALTextureDecoder().decode(results, stream, nullptr, key, nullptr, warnings);
    const auto* texture = results.size() == 1 ? dynamic_cast<const vrdx::Texture*>(results[0].get()) : nullptr;
    if (texture == nullptr || texture->getBufferSize() != static_cast<size_t>(texture->getWidth()) *
                                                              texture->getHeight() *
                                                              vrdx::Texture::getBytesPerPixel(texture->getFormat()))
      __builtin_trap();
  } catch (const vrdx::StatusException& e) {
    if (size != 0 || e.getStatus() != vrd::STATUS_EMPTY_FILE)
      __builtin_trap();
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    if (what.rfind("Texture decoder failed to decode ", 0) != 0 &&
        what != "GDALCodec encountered unknown raster data type.")
      __builtin_trap();
  }
  if (memoryFilesLeft())
    __builtin_trap();
  return 0;
}
