//===- fuzz/GDALDecoderFuzzer.cpp - Raster images through the image library ===//
//
// Input: a mode byte (bit 0: rows kept, "flipH=false"; bits 1-3: the file
// extension the key names, which steers the library's driver guess; bit 4:
// decoded as a file as well), then the image bytes. Decoding gives one
// texture of consistent size, std::runtime_error with the decoder's failure
// line (or its text for a sample type it cannot read), or status 15 for an
// empty stream; anything else, a crash, or a memory file left behind in the
// library's "/vsimem/" is a finding. Decoded as a file (a scratch file alone
// in its folder, rows in the default order), the outcome has to be the one of
// the bytes: a texture that differs read some other file of the host.
//
//===----------------------------------------------------------------------===//
#include "FuzzTarget.h"

#include "codecs/gdal/GDALDrivers.h"
#include "codecs/gdal/GDALTextureDecoder.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"

#include <cpl_string.h>
#include <cpl_vsi.h>

#include <cwchar>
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

// What one decode gave: the texture's size, format and pixels, or which of
// the documented failures.
struct Outcome {
  enum Kind { TEXTURE, EMPTY_STREAM, FAILURE } kind = FAILURE;
  uint32_t width = 0, height = 0;
  int format = -1;
  std::string pixels;
  bool operator==(const Outcome& o) const {
    return kind == o.kind && width == o.width && height == o.height && format == o.format && pixels == o.pixels;
  }
};

Outcome decode(const std::string& bytes, const std::wstring& key) {
  std::istringstream stream(bytes);
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  Outcome outcome;
  try {
    GDAL::GDALTextureDecoder().decode(results, stream, nullptr, key, nullptr, warnings);
    const auto* texture = results.size() == 1 ? dynamic_cast<const vrdx::Texture*>(results[0].get()) : nullptr;
    if (texture == nullptr || texture->getBufferSize() != static_cast<size_t>(texture->getWidth()) *
                                                              texture->getHeight() *
                                                              vrdx::Texture::getBytesPerPixel(texture->getFormat()))
      __builtin_trap();
    outcome.kind = Outcome::TEXTURE;
    outcome.width = texture->getWidth();
    outcome.height = texture->getHeight();
    outcome.format = texture->getFormat();
    outcome.pixels.assign(reinterpret_cast<const char*>(texture->getBuffer()), texture->getBufferSize());
  } catch (const vrdx::StatusException& e) {
    if (!bytes.empty() || e.getStatus() != vrd::STATUS_EMPTY_FILE)
      __builtin_trap();
    outcome.kind = Outcome::EMPTY_STREAM;
  } catch (const std::runtime_error& e) {
    const std::string what = e.what();
    if (what.rfind("Texture decoder failed to decode ", 0) != 0 &&
        what != "GDALCodec encountered unknown raster data type.")
      __builtin_trap();
  }
  return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = (GDAL::registerDriversIfNone(), true);
  (void)registered;
  if (size < 1)
    return 0;
  const uint8_t mode = data[0];
  ++data, --size;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const wchar_t* extension = EXTENSIONS[(mode >> 1) & 7];
  // Not a file URI: the bytes take the stream route.
  const bool rowsKept = (mode & 1) != 0;
  const Outcome ofBytes =
      decode(bytes, std::wstring(L"fuzz:/input") + extension + L"?flipH=" + (rowsKept ? L"false" : L"true"));
  if ((mode & 0x10) != 0 && !rowsKept) {
    // A file URI takes no query, so its rows come in the default order.
    const vrdfuzz::ScratchFile file(std::string(extension, extension + std::wcslen(extension)));
    file.write(bytes);
    if (!(decode(bytes, L"file:" + file.path().wstring()) == ofBytes))
      __builtin_trap();
  }
  if (memoryFilesLeft())
    __builtin_trap();
  return 0;
}
