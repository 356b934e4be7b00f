//===- codecs/usd/usdio/CrateFormat.h - Constants of the crate layout -----===//
//
// The numbers both crate directions share: value-type numbers, the bits of
// a value word (array, inlined, compressed, the 48-bit payload), spec
// types, the bootstrap and the section names.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDIO_CRATEFORMAT_H
#define VRD_CODECS_USD_USDIO_CRATEFORMAT_H

#include <cstdint>

namespace usdio::crate {

enum CrateType : uint8_t {
  T_BOOL = 1,
  T_UCHAR = 2,
  T_INT = 3,
  T_UINT = 4,
  T_INT64 = 5,
  T_UINT64 = 6,
  T_HALF = 7,
  T_FLOAT = 8,
  T_DOUBLE = 9,
  T_STRING = 10,
  T_TOKEN = 11,
  T_ASSET = 12,
  T_MATRIX2D = 13,
  T_MATRIX3D = 14,
  T_MATRIX4D = 15,
  T_QUATD = 16,
  T_QUATF = 17,
  T_QUATH = 18,
  T_VEC2D = 19,
  T_VEC2F = 20,
  T_VEC2H = 21,
  T_VEC2I = 22,
  T_VEC3D = 23,
  T_VEC3F = 24,
  T_VEC3H = 25,
  T_VEC3I = 26,
  T_VEC4D = 27,
  T_VEC4F = 28,
  T_VEC4H = 29,
  T_VEC4I = 30,
  T_DICTIONARY = 31,
  T_TOKEN_LIST_OP = 32,
  T_STRING_LIST_OP = 33,
  T_PATH_LIST_OP = 34,
  T_REFERENCE_LIST_OP = 35,
  T_INT_LIST_OP = 36,
  T_INT64_LIST_OP = 37,
  T_UINT_LIST_OP = 38,
  T_UINT64_LIST_OP = 39,
  T_PATH_VECTOR = 40,
  T_TOKEN_VECTOR = 41,
  T_SPECIFIER = 42,
  T_PERMISSION = 43,
  T_VARIABILITY = 44,
  T_VARIANT_SELECTION_MAP = 45,
  T_TIME_SAMPLES = 46,
  T_PAYLOAD = 47,
  T_DOUBLE_VECTOR = 48,
  T_LAYER_OFFSET_VECTOR = 49,
  T_STRING_VECTOR = 50,
  T_VALUE_BLOCK = 51,
  T_VALUE = 52,
  T_UNREGISTERED_VALUE = 53,
  T_UNREGISTERED_VALUE_LIST_OP = 54,
  T_PAYLOAD_LIST_OP = 55,
  T_TIME_CODE = 56
};

enum SpecType : int32_t {
  S_ATTRIBUTE = 1,
  S_CONNECTION = 2,
  S_EXPRESSION = 3,
  S_MAPPER = 4,
  S_MAPPER_ARG = 5,
  S_PRIM = 6,
  S_PSEUDO_ROOT = 7,
  S_RELATIONSHIP = 8,
  S_RELATIONSHIP_TARGET = 9,
  S_VARIANT = 10,
  S_VARIANT_SET = 11
};

constexpr uint64_t ARRAY_BIT = uint64_t(1) << 63;
constexpr uint64_t INLINE_BIT = uint64_t(1) << 62;
constexpr uint64_t COMPRESSED_BIT = uint64_t(1) << 61;
constexpr uint64_t PAYLOAD_MASK = (uint64_t(1) << 48) - 1;
constexpr uint32_t NO_INDEX = 0xFFFFFFFFu;

/// The bootstrap: magic, three version bytes (five zero), the offset of the
/// table of contents, reserved words.
constexpr char MAGIC[8] = {'P', 'X', 'R', '-', 'U', 'S', 'D', 'C'};
constexpr uint64_t BOOTSTRAP_SIZE = 88;
constexpr uint64_t TOC_OFFSET_AT = 16;
/// Section names are NUL-padded to this size in the table of contents.
constexpr uint64_t SECTION_NAME_SIZE = 16;

constexpr const char* SECTION_TOKENS = "TOKENS";
constexpr const char* SECTION_STRINGS = "STRINGS";
constexpr const char* SECTION_FIELDS = "FIELDS";
constexpr const char* SECTION_FIELDSETS = "FIELDSETS";
constexpr const char* SECTION_PATHS = "PATHS";
constexpr const char* SECTION_SPECS = "SPECS";

/// Arrays of integers and reals shorter than this are never compressed.
constexpr uint64_t MIN_COMPRESSED_ARRAY_SIZE = 16;

/// The bits of a list-op header byte.
constexpr uint8_t LISTOP_EXPLICIT = 1;
constexpr uint8_t LISTOP_HAS_EXPLICIT = 2;
constexpr uint8_t LISTOP_HAS_ADDED = 4;
constexpr uint8_t LISTOP_HAS_DELETED = 8;
constexpr uint8_t LISTOP_HAS_ORDERED = 16;
constexpr uint8_t LISTOP_HAS_PREPENDED = 32;
constexpr uint8_t LISTOP_HAS_APPENDED = 64;

} // namespace usdio::crate

#endif // VRD_CODECS_USD_USDIO_CRATEFORMAT_H
