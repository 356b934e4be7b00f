//===- util/text/StringConversion.cpp - UTF-8 and wide text ---------------===//
#include "util/StringConversion.h"

#include <boost/locale/encoding_utf.hpp>

#include <stdexcept>

namespace util {

// Both directions skip what cannot be converted, so valid text always
// converts and the result is sized by the conversion itself (a wide character
// may need four UTF-8 bytes).
template <typename To, typename From>
static std::basic_string<To> convertWholeUTF(std::basic_string_view<From> text, const char* failureText) {
  try {
    return boost::locale::conv::utf_to_utf<To>(text.data(), text.data() + text.size(), boost::locale::conv::skip);
  } catch (const boost::locale::conv::conversion_error&) {
    throw std::runtime_error(failureText);
  }
}

// The code-page conversions hand back a NUL-terminated text, so the result
// ends at the first NUL.
template <typename To, typename From>
static std::basic_string<To> convertUTF(std::basic_string_view<From> text, const char* failureText) {
  const typename std::basic_string_view<From>::size_type end = text.find(From());
  if (end != std::basic_string_view<From>::npos)
    text = text.substr(0, end);
  return convertWholeUTF<To>(text, failureText);
}

std::string toOSNarrowFromUTF16(std::wstring_view text) {
  return convertUTF<char>(text, "WideCharToMultiByte failed.");
}

std::wstring toUTF16FromOSNarrow(std::string_view text) {
  return convertUTF<wchar_t>(text, "MultiByteToWideChar() failed.");
}

std::string toUTF8FromUTF16(std::wstring_view text) {
  return convertWholeUTF<char>(text, "WideCharToMultiByte failed.");
}

std::wstring toUTF16FromUTF8(std::string_view text) {
  return convertWholeUTF<wchar_t>(text, "MultiByteToWideChar() failed.");
}

std::string toNarrowByTruncation(std::wstring_view text) {
  std::string result(text.size(), '\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    result[i] = static_cast<char>(static_cast<uint32_t>(text[i]) & 0xFFu);
  return result;
}

const std::string& getHexDigits() {
  static const std::string digits("0123456789ABCDEF");
  return digits;
}

std::string toHexByte(uint32_t value) {
  const std::string& digits = getHexDigits();
  return {digits[(value >> 4) & 0xFu], digits[value & 0xFu]};
}

const std::wstring& getDecimalDigits() {
  static const std::wstring digits(L"0123456789");
  return digits;
}

const std::wstring& getEmptyWString() {
  static const std::wstring empty;
  return empty;
}

} // namespace util
