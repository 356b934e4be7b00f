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

#include <cstring>
#include <istream>
#include <memory>
#include <new>
#include <stdexcept>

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
        T value;
        std::memcpy(&value, elements + (source + c) * sizeof(T), sizeof(T));
        out[target + c] = validRow[c] != 0 ? static_cast<float>(value) : nan;
      }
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

  // The texture builder takes the block over.
  std::unique_ptr<uint8_t[]> out(new uint8_t[(bands == 0 ? n : total) * sizeof(float)]());
  if (bands > 0) {
    std::vector<uint8_t> valid(static_cast<size_t>(n), 0);
    std::vector<uint8_t> elements(static_cast<size_t>(total) * elementSize(type), 0);
    if (LercNS::decodeLercBlob(block.data(), size, valid.data(), static_cast<int32_t>(cols), static_cast<int32_t>(rows),
                               static_cast<int32_t>(bands), type, elements.data()) != LercNS::LercResult::Success)
      throw std::runtime_error("lerc decoder: failed to decode encoded lerc data");
    float* target = reinterpret_cast<float*>(out.get());
    const uint8_t* e = elements.data();
    const uint8_t* v = valid.data();
    switch (static_cast<LercNS::Lerc2DataType>(type)) {
    case LercNS::Lerc2DataType::Int8: toFloats<int8_t>(e, v, cols, rows, bands, flip, target); break;
    case LercNS::Lerc2DataType::UInt8: toFloats<uint8_t>(e, v, cols, rows, bands, flip, target); break;
    case LercNS::Lerc2DataType::Int16: toFloats<int16_t>(e, v, cols, rows, bands, flip, target); break;
    case LercNS::Lerc2DataType::Int32: toFloats<int32_t>(e, v, cols, rows, bands, flip, target); break;
    case LercNS::Lerc2DataType::UInt32: toFloats<uint32_t>(e, v, cols, rows, bands, flip, target); break;
    case LercNS::Lerc2DataType::Float32: toFloats<float>(e, v, cols, rows, bands, flip, target); break;
    default: toFloats<double>(e, v, cols, rows, bands, flip, target); break;
    }
  }
  vrdx::TextureBuilder builder;
  results.push_back(builder.createTexture(uri, cols, rows, vrdx::Texture::FLOAT32, out.release()));
}

} // namespace lerc
