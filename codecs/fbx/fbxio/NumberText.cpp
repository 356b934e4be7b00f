//===- codecs/fbx/fbxio/NumberText.cpp - Locale-free numbers of ASCII FBX --===//
#include "codecs/fbx/fbxio/NumberText.h"

#include <charconv>
#include <cmath>

namespace fbxio {

// Formats numbers with std::to_chars, which ignores the locale. Non-finite values are handled
// first, since "inf" has neither point nor exponent and would gain ".0"; 3.0 comes out as "3" and
// becomes "3.0".
std::string realText(double value) {
  if (std::isnan(value))
    return "nan";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  if (text.find_first_of(".e") == std::string::npos)
    text += ".0";
  return text;
}

std::string integerText(int64_t value) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end);
}

} // namespace fbxio
