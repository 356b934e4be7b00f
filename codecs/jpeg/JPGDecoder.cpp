//===- codecs/jpeg/JPGDecoder.cpp - JPEG files and JPGA blobs as textures -===//
#include "codecs/jpeg/JPGDecoder.h"

#include "codecs/common/AlphaMaskOffset.h"
#include "codecs/common/MaterialTextures.h"
#include "codecs/common/StreamReading.h"
#include "codecs/jpeg/JPEGDecompression.h"
#include "codecs/jpeg/WorldFile.h"

#include "util/StringConversion.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include <zlib.h>

namespace jpeg {

namespace {

// Turns a JPEG stream, optionally followed by a compressed alpha plane, into one texture. The
// alpha offset in the key's URI splits the bytes: the first part is decoded to pixels, and the
// rest is inflated into their fourth bytes. Both steps get the same flip, or the alphas would land
// on the wrong rows. Metadata and a world file's geotransform are set on the builder before it
// creates the texture.
constexpr double kNoDataValue = -1.0e10;

/// Inflates the alpha plane after a JPGA blob's JPEG into byte 3 of each
/// pixel; plane row j belongs to scanline j. A plane shorter than the image
/// leaves the remaining alphas 0.
void mergeAlphaPlane(const uint8_t* compressed, size_t size, DecodedJPEG& image, bool flip) {
  const size_t width = image.width, height = image.height;
  std::vector<uint8_t> plane(width * height, 0);
  // Passed in as the plane's capacity: a stream that inflates to more than width times height
  // bytes makes uncompress fail and is reported as corrupt.
  uLongf length = static_cast<uLongf>(plane.size());
  if (uncompress(plane.data(), &length, compressed, static_cast<uLong>(size)) != Z_OK)
    throw std::runtime_error("JPEGA file has corrupt alpha data.");
  for (size_t j = 0; j < height; ++j) {
    // With flip and a height of 3, plane row 0 goes to pixel row 2, matching the reversed
    // scanlines.
    uint8_t* row = image.pixels.get() + (flip ? height - 1 - j : j) * width * 4;
    const uint8_t* alphas = plane.data() + j * width;
    for (size_t k = 0; k < width; ++k)
      row[k * 4 + 3] = alphas[k];
  }
}

} // namespace

JPGDecoder::~JPGDecoder() = default;

void JPGDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream,
                        vrd::Cache* /*cache*/, const std::wstring& key, const vrdx::ResolveMap* resolveMap,
                        std::wstring& warnings) {
  const std::shared_ptr<vrdx::URI> uri = vrdx::ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  const bool flip = common::isFlipHRequested(uri);
  DecodedJPEG image;
  try {
    const std::vector<uint8_t> bytes = common::readWholeStream(stream);
    // A query that is not a number leaves decode without the warning.
    const std::optional<uint64_t> alpha = uri != nullptr ? common::getAlphaMaskOffset(*uri) : std::nullopt;
    // The offset comes from the URI and may exceed the data: 5000 for a file of 3000 bytes is cut
    // to 3000, and the merge below is skipped.
    const size_t jpegSize = alpha ? static_cast<size_t>(std::min<uint64_t>(*alpha, bytes.size())) : bytes.size();
    // mergeAlphaPlane steps four bytes per pixel, so the last argument must ask for that layout
    // whenever there is an offset.
    image = decodeJPEGPixels(bytes.data(), jpegSize, flip, alpha.has_value());
    if (!image.warning.empty())
      warnings += L"JPEG file is corrupt: " + util::toUTF16FromUTF8(image.warning) + L"\n";
    if (alpha && *alpha < bytes.size())
      mergeAlphaPlane(bytes.data() + *alpha, bytes.size() - *alpha, image, flip);
  } catch (const std::runtime_error& error) {
    warnings += key + L" is not a valid JPEG file and cannot be read.\n";
    // The warning names the key, while the new exception carries only the cause's message.
    // Exceptions not derived from std::runtime_error pass through without the warning.
    throw std::runtime_error(error.what());
  }

  vrdx::TextureBuilder builder;
  builder.setFloatArray(vrdx::Texture::METADATA_KEY_NODATAVALUE, {kNoDataValue, kNoDataValue, kNoDataValue});
  builder.setString(vrdx::Texture::METADATA_KEY_UNIT, image.format == vrdx::Texture::RGB8 ? L";;;" : L";");
  applyWorldFile(key, resolveMap, builder, warnings);
  // release() gives up ownership of the pixel buffer, so image must not be used for its pixels
  // afterwards.
  results.push_back(
      builder.createTextureAndReset(uri, image.width, image.height, image.format, image.pixels.release()));
}

} // namespace jpeg
