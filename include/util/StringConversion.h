//===- util/StringConversion.h - Text conversions and small text helpers --===//
//
// "UTF16" in the names means the platform's wide encoding: a wchar_t holds one
// Unicode code point here. The "OS narrow" encoding is UTF-8 whatever the
// process locale says, so these functions never depend on setlocale or LANG.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_STRINGCONVERSION_H
#define UTIL_STRINGCONVERSION_H

#include "vrd/Export.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace util {

/// Converts wide text to UTF-8. The text ends at its first NUL. Invalid code
/// points (lone surrogates, values above U+10FFFF) are dropped and the
/// conversion goes on, so valid text never fails. Throws std::runtime_error
/// "WideCharToMultiByte failed." only if the converter itself reports an error.
VRD_API std::string toOSNarrowFromUTF16(std::wstring_view text);

/// Converts UTF-8 to wide text. The text ends at its first NUL. Invalid,
/// overlong and incomplete sequences are dropped and the conversion goes on.
/// Throws std::runtime_error "MultiByteToWideChar() failed." only if the
/// converter itself reports an error.
VRD_API std::wstring toUTF16FromOSNarrow(std::string_view text);

/// Converts wide text to UTF-8 over its whole length: an embedded NUL is kept
/// like any other character. Invalid code points are dropped as in
/// toOSNarrowFromUTF16. For data (URI components, keys) whose every character
/// counts; file names on their way to the C library need a NUL check first.
VRD_API std::string toUTF8FromUTF16(std::wstring_view text);

/// Converts UTF-8 to wide text over its whole length, an embedded NUL kept.
/// Invalid, overlong and incomplete sequences are dropped.
VRD_API std::wstring toUTF16FromUTF8(std::string_view text);

/// Keeps the low 8 bits of every wide character (U+0161 becomes 'a'); the
/// result has the same length as the input. Never fails.
VRD_API std::string toNarrowByTruncation(std::wstring_view text);

/// "0123456789ABCDEF". The reference stays valid for the life of the process.
VRD_API const std::string& getHexDigits();

/// The low byte of value as two upper-case hexadecimal digits (10 gives "0A").
VRD_API std::string toHexByte(uint32_t value);

/// L"0123456789". The reference stays valid for the life of the process.
VRD_API const std::wstring& getDecimalDigits();

/// One shared empty wide string, for getters that have nothing to answer. The
/// reference stays valid for the life of the process.
VRD_API const std::wstring& getEmptyWString();

/// Parses an unsigned 64-bit number by the rules of wcstoull: leading white
/// space, an optional sign ("-" negates modulo 2^64, so "-1" gives
/// 18446744073709551615), a "0x" prefix in base 16, base 0 choosing 8, 10 or 16
/// from the prefix. Answers 0 when characters are left after the number.
/// Throws std::invalid_argument "invalid stoull argument" when no digit could
/// be read (or base is not 0 or 2-36), std::out_of_range "stoull argument out
/// of range" when the value does not fit in 64 bits. When \p used is given it
/// receives the number of characters read (white space, sign and prefix
/// included), so that "0" and "0a" can be told apart.
VRD_API uint64_t parseUInt64(std::wstring_view text, int base, std::size_t* used = nullptr);

/// Parses a signed 32-bit decimal number by the rules of std::stoi: leading
/// white space (the set of parseUInt64), an optional sign, at least one digit;
/// characters after the number are ignored. Throws std::invalid_argument
/// "invalid stoi argument" when no digit could be read, std::out_of_range "stoi
/// argument out of range" when the value does not fit in 32 bits.
VRD_API int32_t parseInt32(std::wstring_view text);

/// RFC 4648 base64 (standard alphabet, "=" padding, no line breaks) of count
/// bytes at data; data may be null when count is 0.
VRD_API std::string encodeBase64(const uint8_t* data, std::size_t count);

} // namespace util

#endif // UTIL_STRINGCONVERSION_H
