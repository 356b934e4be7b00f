//===- codecs/gdal/GDALTextureDecoder.h - Textures from raster images -----===//
//
// One decoder for every raster format a qualifying image-library driver
// reads: size, pixel format, pixels (bottom row first unless the URI asks
// for "flipH=false") and the georeferencing the library reports.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GDAL_GDALTEXTUREDECODER_H
#define VRD_CODECS_GDAL_GDALTEXTUREDECODER_H

#include "vrdx/Texture.h"
#include "vrdx/TextureDecoder.h"

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class TextureBuilder;
class URI;
} // namespace vrdx

namespace GDAL {

class GDALTextureDecoder : public vrdx::TextureDecoder {
public:
  GDALTextureDecoder() = default;
  ~GDALTextureDecoder() override;
  /// Appends exactly one texture to \p results or throws; GDAL's warnings
  /// go to \p warnings, one per line. The cache is not used.
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;
};

/// The work of one decode: sets the metadata on \p builder and answers the
/// size, format and pixels. Throws vrdx::StatusException 15 for an empty
/// stream and std::runtime_error for an image the library cannot read or
/// one beyond common::MAX_TEXTURE_PIXELS.
void decodeWithGDAL(vrdx::TextureBuilder& builder, const std::shared_ptr<vrdx::URI>& uri, std::istream& stream,
                    uint32_t& width, uint32_t& height, vrdx::Texture::PixelFormat& format,
                    std::unique_ptr<uint8_t[]>& pixels, std::wstring& warnings, bool flip);

/// h, s, v in 0..1 to 8-bit R, G, B, in single precision. Non-finite input
/// leaves the bytes as they are.
void hsvToRgb8(float h, float s, float v, uint8_t& r, uint8_t& g, uint8_t& b);

/// A colour table as the library gives it: an interpretation (0 gray, 1 RGB,
/// 2 CMYK, 3 HLS) and entries of four 16-bit components.
struct Palette {
  struct Entry {
    int16_t c1, c2, c3, c4;
  };
  int interpretation = 1;
  std::vector<Entry> entries;
};

/// Replaces the 8-bit indices in \p pixels (\p count of them) by the
/// palette's colours; \p format becomes RGB8, RGBA8 or stays GREY8 (unknown
/// interpretation). An index beyond the table gives the index in every
/// colour channel.
void applyPalette(const Palette& palette, std::unique_ptr<uint8_t[]>& pixels, uint64_t count,
                  vrdx::Texture::PixelFormat& format);

} // namespace GDAL

#endif // VRD_CODECS_GDAL_GDALTEXTUREDECODER_H
