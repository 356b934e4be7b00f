//===- util/textures/PixelFormats.cpp - Texture pixel format table --------===//
#include "util/PixelFormats.h"

#include <stdexcept>

namespace util {

namespace {

// Answers size, channel and name queries for pixel format codes, which count from 1, out of one
// constant table. The lookups share a single range check derived from the table's length, so a row
// appended at the end becomes valid without further changes.
struct PixelFormatRow {
  uint8_t bytesPerPixel;
  uint8_t channels;
  const char* name;
};

// Indexed by format - 1.
constexpr PixelFormatRow kPixelFormats[] = {
    {1, 1, "GREY8"}, {2, 1, "GREY16"}, {3, 3, "RGB8"}, {4, 4, "RGBA8"}, {4, 1, "FLOAT32"},
};

constexpr int32_t kPixelFormatCount = static_cast<int32_t>(sizeof(kPixelFormats) / sizeof(kPixelFormats[0]));

const PixelFormatRow* findPixelFormat(int32_t format) {
  return format >= 1 && format <= kPixelFormatCount ? &kPixelFormats[format - 1] : nullptr;
}

const PixelFormatRow& getPixelFormat(int32_t format) {
  const PixelFormatRow* row = findPixelFormat(format);
  if (row == nullptr)
    throw std::invalid_argument("invalid pixel format");
  return *row;
}

} // namespace

uint8_t getPixelFormatBytesPerPixel(int32_t format) {
  return getPixelFormat(format).bytesPerPixel;
}

uint8_t getPixelFormatChannelCount(int32_t format) {
  return getPixelFormat(format).channels;
}

const char* findPixelFormatName(int32_t format) {
  const PixelFormatRow* row = findPixelFormat(format);
  return row != nullptr ? row->name : nullptr;
}

// The sides are widened first, so their product is not cut to 32 bits. A 2 x 3 texture of format 3
// takes 18 bytes; an unknown format throws even when a side is 0.
uint64_t computeTextureByteCount(uint32_t width, uint32_t height, int32_t format) {
  return uint64_t{width} * uint64_t{height} * getPixelFormatBytesPerPixel(format);
}

} // namespace util
