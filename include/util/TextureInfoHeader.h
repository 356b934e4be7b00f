//===- util/TextureInfoHeader.h - The stored 1208-byte texture header -----===//
//
// The header is a stored format (the host cache keeps it as a persistent blob
// beside the pixels), so fields sit at fixed little-endian offsets and are read
// and written with memcpy; cache bytes need not be aligned for any field type.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_TEXTUREINFOHEADER_H
#define UTIL_TEXTUREINFOHEADER_H

#include "vrd/Export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace util {

/// Offsets and accessors of the texture info header. Every accessor takes
/// the first byte of a block of at least SIZE bytes.
class VRD_API TextureInfoHeader {
public:
  static constexpr size_t SIZE = 1208;
  static constexpr size_t TAG = 0;
  static constexpr size_t DIGEST = 4;
  static constexpr size_t DIGEST_SIZE = 16;
  static constexpr size_t WIDTH = 20;
  static constexpr size_t HEIGHT = 24;
  static constexpr size_t FORMAT = 28;
  static constexpr size_t OFFSET = 32;
  static constexpr size_t SCALE = 56;
  static constexpr size_t NODATAVALUE = 80;
  static constexpr size_t UNIT = 104;
  static constexpr size_t UNIT_SIZE = 32;
  static constexpr size_t GEOTRANSFORM = 136;
  static constexpr size_t PROJECTIONREF = 184;
  static constexpr size_t PROJECTIONREF_SIZE = 1024;
  /// Value count of the offset, scale and noDataValue fields.
  static constexpr size_t BAND_VALUES = 3;
  static constexpr size_t GEOTRANSFORM_VALUES = 6;
  /// The largest finite double: a band without a no-data value.
  static constexpr double NODATAVALUE_NONE = 1.7976931348623157e308;

  /// A new header with the first-built values (tag 3, zero digest, sizes 0,
  /// format 3, offsets 0, scales 1, no no-data values, geo transform 0 1 0 0 0
  /// 1, empty texts), allocated with new[].
  static std::unique_ptr<uint8_t[]> createDefault();
  /// The one default header of the process (read-only, never freed): what a
  /// texture without a header answers.
  static const uint8_t* getDefault();

  static uint32_t readU32(const uint8_t* header, size_t offset);
  static int32_t readI32(const uint8_t* header, size_t offset);
  static void writeU32(uint8_t* header, size_t offset, uint32_t value);
  static void writeI32(uint8_t* header, size_t offset, int32_t value);
  static double readDouble(const uint8_t* header, size_t offset);
  static void writeDouble(uint8_t* header, size_t offset, double value);

  /// The NUL-terminated UTF-8 text of a field of \p fieldSize bytes; the field
  /// may lack the NUL.
  static std::string readText(const uint8_t* header, size_t offset, size_t fieldSize);
  /// Copies at most fieldSize - 1 bytes of \p text into the field and fills
  /// the rest with zero bytes, so the last byte is always NUL.
  static void writeText(uint8_t* header, size_t offset, size_t fieldSize, const std::string& text);
};

} // namespace util

#endif // UTIL_TEXTUREINFOHEADER_H
