//===- codecs/fbx/fbxio/BinaryLayout.h - Fixed bytes of binary FBX ---------===//
#ifndef VRD_CODECS_FBX_FBXIO_BINARYLAYOUT_H
#define VRD_CODECS_FBX_FBXIO_BINARYLAYOUT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fbxio {

/// "Kaydara FBX Binary", two blanks, NUL, 0x1a, NUL; the version follows as
/// a little-endian uint32.
inline constexpr std::string_view BINARY_MAGIC{"Kaydara FBX Binary  \x00\x1a\x00", 23};
inline constexpr size_t BINARY_HEADER_SIZE = BINARY_MAGIC.size() + 4;

/// From 7500 on, a record's end offset, property count and property-list
/// length are 64-bit; below, 32-bit.
inline constexpr uint32_t FIRST_WIDE_VERSION = 7500;

/// A record header: three offset-sized fields and the name length byte. The
/// null record that closes a child list is a header of zero bytes.
inline constexpr size_t recordHeaderSize(uint32_t version) {
  return version >= FIRST_WIDE_VERSION ? 25 : 13;
}

/// The footer after the top-level null record: FOOTER_ID, zero padding to the
/// next multiple of 16 (a full 16 when already aligned), the version, 120
/// zero bytes and FOOTER_MAGIC. Files of other writers pad differently;
/// readers do not depend on the footer.
inline constexpr std::string_view FOOTER_ID{"\xfa\xbc\xab\x09\xd0\xc8\xd4\x66\xb1\x76\xfb\x83\x1c\xf7\x26\x7e", 16};
inline constexpr std::string_view FOOTER_MAGIC{"\xf8\x5a\x8c\x6a\xde\xf5\xd9\x7e\xec\xe9\x0c\xe3\x75\x8f\x29\x0b", 16};
inline constexpr size_t FOOTER_ZERO_RUN = 120;

/// The padding after FOOTER_ID that ends at a multiple of 16.
inline constexpr size_t footerPadding(uint64_t offsetAfterId) {
  const size_t pad = static_cast<size_t>((16 - offsetAfterId % 16) % 16);
  return pad == 0 ? 16 : pad;
}

} // namespace fbxio

#endif
