//===- core/shapeops/FixedText.h - Numbers in rule messages ---------------===//
//
// Rule messages print rejected values as C's "%f" does, in the "C" locale
// whatever the host's locale is.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SHAPEOPS_FIXEDTEXT_H
#define VRD_CORE_SHAPEOPS_FIXEDTEXT_H

#include <charconv>
#include <string>

namespace ShapeOps {

/// \p x with six decimals; a buffer of 400 holds every finite double so.
inline std::wstring fixedText(double x) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 6);
  return std::wstring(buffer, result.ptr);
}

} // namespace ShapeOps

#endif // VRD_CORE_SHAPEOPS_FIXEDTEXT_H
