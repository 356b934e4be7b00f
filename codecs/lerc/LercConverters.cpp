//===- codecs/lerc/LercConverters.cpp - Textures to LERC1 and LERC2 blobs -===//
#include "codecs/lerc/LercConverters.h"

#include "codecs/lerc/Lerc1Writer.h"
#include "codecs/lerc/LercEncoderOptions.h"
#include "codecs/lerc/LercInterface.h"

#include "util/ToIntChecked.h"
#include "vrdx/Texture.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <stdexcept>

namespace lerc {

namespace {

// Turns a one-channel texture into a LERC1 or LERC2 blob. Both converters first check format, size
// and buffer, then ask computeValidPixels for a mask in the order of the texture's own rows. LERC1
// copies pixel by pixel into a float image, while LERC2 hands the raw elements and the mask to the
// C interface. Each one sizes the blob first, encodes into a buffer of that size, and fails here
// if the bytes written differ from the prediction.
[[noreturn]] void failEncoding() {
  throw std::runtime_error("lerc encoder: failed to encode texture");
}

/// Bytes per pixel of the formats a blob can hold; throws for the others.
size_t checkedBytesPerPixel(const vrdx::Texture& texture) {
  switch (texture.getFormat()) {
  case vrdx::Texture::GREY8: return 1;
  case vrdx::Texture::GREY16: return 2;
  case vrdx::Texture::FLOAT32: return 4;
  case vrdx::Texture::RGB8:
  case vrdx::Texture::RGBA8: throw std::invalid_argument("Multi band textures are not (yet) supported.");
  default: throw std::invalid_argument("No way to convert texture to lerc format");
  }
}

/// The pixel count, after checking that the buffer holds every pixel.
size_t checkedPixelCount(const vrdx::Texture& texture, size_t bytesPerPixel) {
  // The product is formed in 64 bits so that two large sides do not wrap. Dividing the buffer size
  // instead of multiplying the pixel count keeps the comparison free of overflow: a GREY16 texture
  // of 3 by 2 passes with 12 bytes (12 / 2 = 6), but not with 11 (11 / 2 = 5). The INT32_MAX
  // bounds are what let the converters narrow both sides to int32_t.
  const uint64_t pixels = static_cast<uint64_t>(texture.getWidth()) * texture.getHeight();
  if (texture.getWidth() == 0 || texture.getHeight() == 0 || texture.getWidth() > INT32_MAX ||
      texture.getHeight() > INT32_MAX || texture.getBuffer() == nullptr ||
      texture.getBufferSize() / bytesPerPixel < pixels)
    failEncoding();
  return static_cast<size_t>(pixels);
}

/// The first no-data value of the texture's metadata; none when the key is
/// missing, empty, or holds the core's "no value" marker.
std::optional<double> noDataValue(const vrdx::Texture& texture) {
  const std::wstring& key = vrdx::Texture::METADATA_KEY_NODATAVALUE;
  if (!texture.hasKey(key) || texture.getType(key) != vrdx::Attributable::PT_FLOAT_ARRAY)
    return std::nullopt;
  const std::vector<double>& values = texture.getFloatArray(key);
  if (values.empty() || values[0] == vrdx::Texture::METADATA_NODATAVALUE_NONE)
    return std::nullopt;
  return values[0];
}

} // namespace

Converter::~Converter() = default;

std::vector<uint8_t> computeValidPixels(const vrdx::Texture& texture) {
  const size_t bytesPerPixel = checkedBytesPerPixel(texture);
  const size_t n = checkedPixelCount(texture, bytesPerPixel);
  // Every pixel starts valid, so a missing or unusable marker leaves an integer texture fully
  // valid.
  std::vector<uint8_t> valid(n, 1);
  const std::optional<double> noData = noDataValue(texture);
  const uint8_t* buffer = texture.getBuffer();
  switch (texture.getFormat()) {
  case vrdx::Texture::GREY8:
  case vrdx::Texture::GREY16: {
    // The low 8 or 16 bits of the truncated value; a value outside int64 (or
    // NaN) marks no pixel.
    const std::optional<int64_t> whole =
        noData ? util::toIntChecked<int64_t>(std::trunc(*noData)) : std::optional<int64_t>();
    if (!whole)
      break;
    if (bytesPerPixel == 1) {
      // The marker wraps to the pixel width: -1 becomes 255, and 256.5 is truncated to 256 and
      // becomes 0.
      const uint8_t marker = static_cast<uint8_t>(static_cast<uint64_t>(*whole) & 0xFF);
      for (size_t k = 0; k < n; ++k)
        valid[k] = buffer[k] != marker;
    } else {
      const uint16_t marker = static_cast<uint16_t>(static_cast<uint64_t>(*whole) & 0xFFFF);
      for (size_t k = 0; k < n; ++k) {
        uint16_t v;
        std::memcpy(&v, buffer + 2 * k, 2);
        valid[k] = v != marker;
      }
    }
    break;
  }
  default: {
    const bool hasMarker = noData.has_value();
    // The marker is narrowed to the pixels' own precision; a double 0.1 would otherwise never
    // equal a stored 0.1f.
    const float marker = hasMarker ? static_cast<float>(*noData) : 0.0f;
    for (size_t k = 0; k < n; ++k) {
      float v;
      std::memcpy(&v, buffer + 4 * k, 4);
      // NaN compares unequal even to itself, so it needs its own test, which also covers a NaN
      // marker. Checking hasMarker keeps real zeros valid when there is no marker and the
      // placeholder 0.0f is in use.
      valid[k] = !(std::isnan(v) || (hasMarker && v == marker));
    }
  }
  }
  return valid;
}

namespace V1 {

std::vector<uint8_t> Lerc1Converter::convert(const vrdx::Texture& texture, const LercEncoderOptions& options) {
  const size_t bytesPerPixel = checkedBytesPerPixel(texture);
  // Called for its checks alone; they must pass before the sides are narrowed to int32_t below.
  checkedPixelCount(texture, bytesPerPixel);
  const std::vector<uint8_t> valid = computeValidPixels(texture);
  const int32_t width = static_cast<int32_t>(texture.getWidth());
  const int32_t height = static_cast<int32_t>(texture.getHeight());
  LercNS::writer::CntZImage image;
  if (!image.resize(width, height))
    failEncoding();
  const uint8_t* buffer = texture.getBuffer();
  for (int32_t r = 0; r < height; ++r) {
    // Only the destination row is mirrored: with height 3, source row 0 lands in image row 2. The
    // index k stays in source order, which is also the order of the mask.
    const int32_t row = options.flipH ? height - 1 - r : r;
    for (int32_t c = 0; c < width; ++c) {
      const size_t k = static_cast<size_t>(r) * width + c;
      LercNS::CntZ& pixel = image(row, c);
      if (!valid[k]) {
        // A zero count marks the pixel as invalid; valid ones get a count of 1.
        pixel = LercNS::CntZ{0.0f, 0.0f};
        continue;
      }
      float value;
      if (bytesPerPixel == 1) {
        // Values of 8 and 16 bits convert to float exactly.
        value = buffer[k];
      } else if (bytesPerPixel == 2) {
        uint16_t v;
        std::memcpy(&v, buffer + 2 * k, 2);
        value = v;
      } else {
        std::memcpy(&value, buffer + 4 * k, 4);
      }
      pixel = LercNS::CntZ{1.0f, value};
    }
  }
  const uint32_t n = image.computeNumBytesNeededToWrite(options.maxError);
  if (n == 0)
    failEncoding();
  // The writer stores whole words: 3 spare bytes past the blob, kept zero.
  std::vector<uint8_t> blob(static_cast<size_t>(n) + 3, 0);
  // The writer moves the cursor, so comparing it with the predicted end catches a blob that came
  // out shorter or longer than computed.
  LercNS::Byte* cursor = blob.data();
  if (!image.write(&cursor, options.maxError, true, false) || cursor != blob.data() + n)
    failEncoding();
  return blob;
}

} // namespace V1

namespace V2 {

std::vector<uint8_t> Lerc2Converter::convert(const vrdx::Texture& texture, const LercEncoderOptions& options) {
  const size_t bytesPerPixel = checkedBytesPerPixel(texture);
  checkedPixelCount(texture, bytesPerPixel);
  // The byte width alone identifies the element type, because checkedBytesPerPixel has let through
  // just one format for each width.
  const LercNS::Lerc2DataType type = bytesPerPixel == 1   ? LercNS::Lerc2DataType::UInt8
                                     : bytesPerPixel == 2 ? LercNS::Lerc2DataType::UInt16
                                                          : LercNS::Lerc2DataType::Float32;
  const int32_t width = static_cast<int32_t>(texture.getWidth());
  const int32_t height = static_cast<int32_t>(texture.getHeight());
  const uint8_t* pixels = texture.getBuffer();
  // Must outlive the encode call, since pixels points into it when rows are flipped. The texture's
  // own buffer is left unchanged.
  std::vector<uint8_t> flipped;
  if (options.flipH) {
    const size_t rowBytes = static_cast<size_t>(width) * bytesPerPixel;
    flipped.resize(rowBytes * static_cast<size_t>(height));
    for (int32_t r = 0; r < height; ++r)
      std::memcpy(flipped.data() + static_cast<size_t>(height - 1 - r) * rowBytes, pixels + r * rowBytes, rowBytes);
    pixels = flipped.data();
  }
  // The mask comes from the unflipped texture, so it has to be mirrored separately to stay aligned
  // with the flipped pixels.
  std::vector<uint8_t> valid = computeValidPixels(texture);
  if (options.flipH) {
    // Swapping stops at half the height, or the rows would be swapped back. With height 5, rows 0
    // and 4 and rows 1 and 3 trade places while row 2 stays.
    for (int32_t r = 0; r < height / 2; ++r)
      std::swap_ranges(valid.begin() + static_cast<ptrdiff_t>(r) * width,
                       valid.begin() + static_cast<ptrdiff_t>(r + 1) * width,
                       valid.begin() + static_cast<ptrdiff_t>(height - 1 - r) * width);
  }
  uint32_t n = 0;
  // The pixels, type, sides, mask and error bound must be the same here as in the encode call,
  // because n becomes the exact capacity of the blob.
  if (LercNS::computeLercBlobSize(pixels, static_cast<uint32_t>(type), width, height, 1, valid.data(), options.maxError,
                                  &n) != LercNS::LercResult::Success ||
      n == 0)
    failEncoding();
  std::vector<uint8_t> blob(n, 0);
  uint32_t written = 0;
  if (LercNS::encodeLercBlob(pixels, static_cast<uint32_t>(type), width, height, 1, valid.data(), options.maxError,
                             blob.data(), n, &written) != LercNS::LercResult::Success ||
      written != n)
    failEncoding();
  return blob;
}

} // namespace V2

std::unique_ptr<Converter> createConverter(bool useLerc2) {
  if (useLerc2)
    return std::make_unique<V2::Lerc2Converter>();
  return std::make_unique<V1::Lerc1Converter>();
}

} // namespace lerc
