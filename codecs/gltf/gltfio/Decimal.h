//===- codecs/gltf/gltfio/Decimal.h - Integers in message texts ------------===//
#ifndef VRD_CODECS_GLTF_GLTFIO_DECIMAL_H
#define VRD_CODECS_GLTF_GLTFIO_DECIMAL_H

#include <charconv>
#include <string>
#include <type_traits>

namespace gltfio {

/// Decimal digits of an integer, whatever the locale.
template <typename Integer> std::string decimal(Integer value) {
  static_assert(std::is_integral_v<Integer>);
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, result.ptr);
}

} // namespace gltfio

#endif // VRD_CODECS_GLTF_GLTFIO_DECIMAL_H
