//===- core/decoders/TextReader.h - Bytes of a text file to clean text ----===//
#ifndef VRD_CORE_DECODERS_TEXTREADER_H
#define VRD_CORE_DECODERS_TEXTREADER_H

#include <cstddef>
#include <iosfwd>
#include <string>

namespace vrdx {

/// Reads \p stream's buffer to its end and answers the text, cleaned.
///
/// Encoding by the leading bytes: EF BB BF UTF-8, FF FE UTF-16LE, FE FF
/// UTF-16BE (each without the mark; a trailing odd byte of UTF-16 is ignored),
/// anything else UTF-8. UTF-8 is decoded strictly: an invalid sequence throws
/// boost::locale::conv::conversion_error ("Conversion failed").
///
/// Cleaning, by UTF-16 code unit: a surrogate becomes "?" and swallows a
/// surrogate right after it (so a pair, or a character above U+FFFF, gives one
/// "?"); CR LF becomes LF and a lone CR becomes LF; tab and LF stay; every
/// other unit below U+0020, and U+007F, becomes "?".
std::wstring readCleanText(std::istream& stream);

/// The cleaning and decoding of readCleanText over bytes already read.
std::wstring decodeCleanText(const std::string& bytes);

/// Reads \p stream's buffer to its end and answers the bytes as they are.
std::string readAllBytes(std::istream& stream);

/// The encoding readCleanText gives \p bytes and the length of the mark that
/// says so (0 for UTF-8 without one).
struct TextEncoding {
  enum Kind { UTF8, UTF16LE, UTF16BE };
  Kind kind;
  std::size_t markLength;
};
TextEncoding detectTextEncoding(const std::string& bytes);

/// Cleans the UTF-8 bytes of \p bytes from \p from on in place, as
/// readCleanText cleans them, and keeps them UTF-8: the bytes then hold, from
/// \p from, exactly the characters of decodeCleanText's answer, each in one
/// to three bytes (no CR, no control but tab and line feed, no character
/// above U+FFFF). Bytes before \p from are left alone. Invalid UTF-8 throws
/// boost::locale::conv::conversion_error as readCleanText does; \p bytes is
/// then unspecified.
void cleanUTF8InPlace(std::string& bytes, std::size_t from);

} // namespace vrdx

#endif // VRD_CORE_DECODERS_TEXTREADER_H
