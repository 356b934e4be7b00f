//===- support/HexText.h - Bytes as hexadecimal text ----------------------===//
#ifndef VRD_TESTS_SUPPORT_HEXTEXT_H
#define VRD_TESTS_SUPPORT_HEXTEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vrdtest {

/// Lower-case hexadecimal of \p count bytes, as Python's hexdigest() prints.
inline std::string lowerHex(const void* data, size_t count) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = static_cast<const uint8_t*>(data)[i];
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_HEXTEXT_H
