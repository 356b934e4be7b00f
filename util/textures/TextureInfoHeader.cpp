//===- util/textures/TextureInfoHeader.cpp - The stored texture header ----===//
#include "util/TextureInfoHeader.h"

#include <algorithm>
#include <cstring>

namespace util {

// Creates, reads and writes a texture header kept as a flat byte array whose fields are addressed
// by byte offset. Integers are put together byte by byte in little-endian order, doubles are
// copied as they lie in memory, and texts fill fixed-size fields padded with zeros. Callers must
// pass offsets whose whole field lies inside the buffer.
std::unique_ptr<uint8_t[]> TextureInfoHeader::createDefault() {
  // Zero-filled, so the digest and both texts start empty.
  std::unique_ptr<uint8_t[]> header(new uint8_t[SIZE]());
  writeU32(header.get(), TAG, 3);
  writeI32(header.get(), FORMAT, 3);
  for (size_t i = 0; i < BAND_VALUES; ++i) {
    // Bands are consecutive 8-byte doubles: band 2 has its scale at SCALE + 16.
    writeDouble(header.get(), SCALE + 8 * i, 1.0);
    writeDouble(header.get(), NODATAVALUE + 8 * i, NODATAVALUE_NONE);
  }
  writeDouble(header.get(), GEOTRANSFORM + 8 * 1, 1.0);
  writeDouble(header.get(), GEOTRANSFORM + 8 * 5, 1.0);
  return header;
}

// Built on the first call and shared by later ones; the caller must not free it.
const uint8_t* TextureInfoHeader::getDefault() {
  static const std::unique_ptr<uint8_t[]> header = createDefault();
  return header.get();
}

uint32_t TextureInfoHeader::readU32(const uint8_t* header, size_t offset) {
  const uint8_t* p = header + offset;
  // Widened before shifting, as a byte of 128 or more shifted by 24 would not fit a signed int.
  // Bytes 1, 2, 0, 0 give 513.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

int32_t TextureInfoHeader::readI32(const uint8_t* header, size_t offset) {
  return static_cast<int32_t>(readU32(header, offset));
}

void TextureInfoHeader::writeU32(uint8_t* header, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    header[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void TextureInfoHeader::writeI32(uint8_t* header, size_t offset, int32_t value) {
  writeU32(header, offset, static_cast<uint32_t>(value));
}

// The stored doubles are little-endian, as the machine's own bytes are.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the stored header layout is little-endian");

double TextureInfoHeader::readDouble(const uint8_t* header, size_t offset) {
  double value;
  // memcpy works at offsets that are not aligned for a double.
  std::memcpy(&value, header + offset, sizeof(value));
  return value;
}

void TextureInfoHeader::writeDouble(uint8_t* header, size_t offset, double value) {
  std::memcpy(header + offset, &value, sizeof(value));
}

std::string TextureInfoHeader::readText(const uint8_t* header, size_t offset, size_t fieldSize) {
  const char* begin = reinterpret_cast<const char*>(header + offset);
  // Stops at the field's end when there is no terminator.
  return std::string(begin, std::find(begin, begin + fieldSize, '\0'));
}

void TextureInfoHeader::writeText(uint8_t* header, size_t offset, size_t fieldSize, const std::string& text) {
  // Keeps room for the terminator: ten characters in a field of 8 are cut to 7. fieldSize must be
  // at least 1, or the subtraction wraps.
  const size_t count = std::min(text.size(), fieldSize - 1);
  std::memcpy(header + offset, text.data(), count);
  // Clears the whole rest, so nothing of a longer earlier text remains.
  std::memset(header + offset + count, 0, fieldSize - count);
}

} // namespace util
