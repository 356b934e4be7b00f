//===- codecs/unreal/ds/String.cpp - The layer's text type and number texts ===//
#include "codecs/unreal/ds/String.h"

#include "util/StringConversion.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace unreal::ds {

namespace {

// Non-finite values have no digits; glibc's forms without the sign of a NaN.
const char* nonFiniteText(double value) {
  // NaN must be tested first: it compares false with 0 and would otherwise be written as "inf".
  if (std::isnan(value))
    return "nan";
  return value < 0 ? "-inf" : "inf";
}

} // namespace

// A null pointer gives the empty text, as in the constructor below.
FString::FString(const char* utf8) {
  if (utf8 != nullptr)
    mText = util::toUTF16FromUTF8(utf8);
}

FString::FString(const wchar_t* text) {
  if (text != nullptr)
    mText = text;
}

FString::FString(std::wstring text) : mText(std::move(text)) {}

std::string FString::toUTF8() const {
  return util::toUTF8FromUTF16(mText);
}

// Writes the shortest round-trip digits without an exponent, then pads with zeros. With a minimum
// of 1, the value 2 goes from "2" to "2." to "2.0"; with a minimum of 3, 0.5 gives "0.500".
FString FString::SanitizeFloat(double value, int32_t minFractionalDigits) {
  if (!std::isfinite(value))
    return FString(nonFiniteText(value));
  // Fixed notation of a double needs at most 309 integer digits and the
  // shortest round trip at most 17 significant ones after up to 324 zeros.
  char buffer[700];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (result.ec != std::errc())
    throw std::logic_error("SanitizeFloat: no room for the digits");
  std::string text(buffer, result.ptr);
  std::size_t point = text.find('.');
  // A whole number gets a point for now, so that the digits after it can be counted and padded
  // alike.
  if (point == std::string::npos) {
    point = text.size();
    text += '.';
  }
  const std::size_t fractional = text.size() - point - 1;
  // The test for a positive minimum comes before the cast, which would turn a negative one into a
  // huge count.
  if (minFractionalDigits > 0 && fractional < static_cast<std::size_t>(minFractionalDigits))
    text.append(static_cast<std::size_t>(minFractionalDigits) - fractional, '0');
  // Drops the point again when no digit followed it: 2 with a minimum of 0 stays "2".
  if (text.back() == '.')
    text.pop_back();
  return FString(text.c_str());
}

// Rounds to six decimals, so 0.1 gives "0.100000". The longest result has 317 characters: sign,
// 309 digits, point and six decimals.
std::string formatFixedSix(double value) {
  if (!std::isfinite(value))
    return nonFiniteText(value);
  char buffer[400];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  if (result.ec != std::errc())
    throw std::logic_error("PrintfImpl: no room for the digits");
  return std::string(buffer, result.ptr);
}

// Understands only %f and %%, and throws unless directives and values match in number. "%f%%" with
// 50 gives "50.000000%".
FString FString::printfDoubles(std::string_view format, std::initializer_list<double> values) {
  std::string text;
  auto next = values.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      text += format[i];
      continue;
    }
    if (i + 1 == format.size())
      throw std::invalid_argument("PrintfImpl: the format ends inside a directive");
    const char directive = format[++i];
    if (directive == '%') {
      text += '%';
    } else if (directive == 'f') {
      if (next == values.end())
        throw std::invalid_argument("PrintfImpl: more directives than arguments");
      text += formatFixedSix(*next++);
    } else {
      throw std::invalid_argument(std::string("PrintfImpl: unsupported directive %") + directive);
    }
  }
  if (next != values.end())
    throw std::invalid_argument("PrintfImpl: more arguments than directives");
  return FString(text.c_str());
}

} // namespace unreal::ds
