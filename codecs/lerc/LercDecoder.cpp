//===- codecs/lerc/LercDecoder.cpp - LERC blobs read as float textures ----===//
#include "codecs/lerc/LercDecoder.h"

#include "codecs/common/MaterialTextures.h"
#include "codecs/common/StreamReading.h"
#include "codecs/common/TexturePixelLimit.h"
#include "codecs/lerc/LercInterface.h"

#include "vrdx/ResolveMap.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace lerc {

namespace {

/// More decoded values than the texture pixel limit (all bands counted) are
/// refused before anything is allocated: a header of a few bytes may declare
/// any size.
constexpr uint64_t kMaxDecodedValues = common::MAX_TEXTURE_PIXELS;

constexpr uint32_t kQuietNaNBits = 0x7FC00000u;

template <typename T>
void toFloats(const uint8_t* elements, const uint8_t* valid, uint32_t cols, uint32_t rows, uint32_t bands, bool flip,
              float* out) {
  const size_t n = static_cast<size_t>(cols) * rows;
  float nan;
  std::memcpy(&nan, &kQuietNaNBits, sizeof nan);
  for (uint32_t b = 0; b < bands; ++b)
    for (uint32_t j = 0; j < rows; ++j) {
      const size_t source = b * n + static_cast<size_t>(j) * cols;
      const size_t target = b * n + static_cast<size_t>(flip ? rows - 1 - j : j) * cols;
      const uint8_t* validRow = valid + static_cast<size_t>(j) * cols;
      for (uint32_t c = 0; c < cols; ++c) {
        // Elements of invalid pixels are never written by the decode.
        if (validRow[c] == 0) {
          out[target + c] = nan;
          continue;
        }
        T value;
        std::memcpy(&value, elements + (source + c) * sizeof(T), sizeof(T));
        out[target + c] = static_cast<float>(value);
      }
    }
}

/// Widens the elements at the start of \p block (n values of T per band,
/// band after band) to floats in place, NaN for invalid pixels. It runs from
/// the last element back: no element type taken here is wider than a float,
/// so a float written never reaches an element not read yet.
template <typename T> void widenInPlace(uint8_t* block, const uint8_t* valid, size_t n, uint32_t bands) {
  static_assert(sizeof(T) <= sizeof(float), "the widened float would overwrite unread elements");
  float nan;
  std::memcpy(&nan, &kQuietNaNBits, sizeof nan);
  for (uint32_t b = bands; b-- > 0;)
    for (size_t p = n; p-- > 0;) {
      uint8_t* target = block + (b * n + p) * sizeof(float);
      if (valid[p] == 0) {
        std::memcpy(target, &nan, sizeof nan);
        continue;
      }
      if constexpr (!std::is_same_v<T, float>) {
        T element;
        std::memcpy(&element, block + (b * n + p) * sizeof(T), sizeof(T));
        const auto value = static_cast<float>(element);
        std::memcpy(target, &value, sizeof value);
      }
    }
}

void flipRowsInPlace(float* values, uint32_t cols, uint32_t rows, uint32_t bands) {
  const size_t n = static_cast<size_t>(cols) * rows;
  for (uint32_t b = 0; b < bands; ++b)
    for (uint32_t j = 0; j < rows / 2; ++j) {
      float* top = values + b * n + static_cast<size_t>(j) * cols;
      std::swap_ranges(top, top + cols, values + b * n + static_cast<size_t>(rows - 1 - j) * cols);
    }
}

size_t elementSize(uint32_t type) {
  static const size_t sizes[8] = {1, 1, 2, 2, 4, 4, 4, 8};
  return sizes[type];
}

} // namespace

LercDecoder::~LercDecoder() = default;

void LercDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream,
                         vrd::Cache* /*cache*/, const std::wstring& key, const vrdx::ResolveMap* resolveMap,
                         std::wstring& /*warnings*/) {
  const std::shared_ptr<vrdx::URI> uri = vrdx::ResolveMap::resolveKeyWithURIFallback(resolveMap, key);
  const bool flip = common::isFlipHRequested(uri);
  const std::vector<uint8_t> block = common::readWholeStream(stream);
  if (block.size() > UINT32_MAX)
    throw std::runtime_error("lerc decoder: failed to decode metadata");
  const uint32_t size = static_cast<uint32_t>(block.size());

  uint32_t info[7] = {};
  double ranges[3] = {};
  if (LercNS::getLercBlobInfo(block.data(), size, info, ranges, 7, 3) != LercNS::LercResult::Success)
    throw std::runtime_error("lerc decoder: failed to decode metadata");
  const uint32_t type = info[1], cols = info[2], rows = info[3], bands = info[4];
  if (type == static_cast<uint32_t>(LercNS::Lerc2DataType::UInt16) || type > 7)
    throw std::runtime_error("lerc decoder: unsupported datatype");
  const uint64_t n = static_cast<uint64_t>(cols) * rows;
  const uint64_t total = n * bands;
  if (n == 0 || n > kMaxDecodedValues || total > kMaxDecodedValues)
    throw std::runtime_error("lerc decoder: image too large");

  // The texture builder takes the block over. Values narrower than a float
  // are decoded into it and widened in place, so no second block of the
  // image's size is touched; every float is written, so nothing is cleared
  // first.
  const size_t outBytes = static_cast<size_t>(bands == 0 ? n : total) * sizeof(float);
  std::unique_ptr<uint8_t[]> out(bands == 0 ? new uint8_t[outBytes]() : new uint8_t[outBytes]);
  if (bands > 0) {
    std::vector<uint8_t> valid(static_cast<size_t>(n), 0);
    const bool wide = elementSize(type) > sizeof(float);
    std::unique_ptr<uint8_t[]> wideBlock(wide ? new uint8_t[static_cast<size_t>(total) * elementSize(type)] : nullptr);
    uint8_t* elements = wide ? wideBlock.get() : out.get();
    if (LercNS::decodeLercBlob(block.data(), size, valid.data(), static_cast<int32_t>(cols), static_cast<int32_t>(rows),
                               static_cast<int32_t>(bands), type, elements) != LercNS::LercResult::Success)
      throw std::runtime_error("lerc decoder: failed to decode encoded lerc data");
    float* target = reinterpret_cast<float*>(out.get());
    const uint8_t* v = valid.data();
    switch (static_cast<LercNS::Lerc2DataType>(type)) {
    case LercNS::Lerc2DataType::Int8: widenInPlace<int8_t>(elements, v, n, bands); break;
    case LercNS::Lerc2DataType::UInt8: widenInPlace<uint8_t>(elements, v, n, bands); break;
    case LercNS::Lerc2DataType::Int16: widenInPlace<int16_t>(elements, v, n, bands); break;
    case LercNS::Lerc2DataType::Int32: widenInPlace<int32_t>(elements, v, n, bands); break;
    case LercNS::Lerc2DataType::UInt32: widenInPlace<uint32_t>(elements, v, n, bands); break;
    case LercNS::Lerc2DataType::Float32: widenInPlace<float>(elements, v, n, bands); break;
    default: toFloats<double>(elements, v, cols, rows, bands, flip, target); break;
    }
    if (!wide && flip)
      flipRowsInPlace(target, cols, rows, bands);
  }
  vrdx::TextureBuilder builder;
  results.push_back(builder.createTexture(uri, cols, rows, vrdx::Texture::FLOAT32, out.release()));
}

} // namespace lerc
