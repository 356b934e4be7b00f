//===- codecs/obj/OBJTextReader.h - Tokens and lines of OBJ and MTL text --===//
//
// OBJ and MTL files are read statement by statement: a keyword token, then
// its arguments as a token, a physical line or a logical line (lines joined
// by a trailing backslash). The reader keeps a block of the stream in memory
// so that a 100 MB file is scanned without a stream call per character.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_OBJ_OBJTEXTREADER_H
#define VRD_CODECS_OBJ_OBJTEXTREADER_H

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace obj {

/// Reads tokens and lines with the semantics of std::istream's ">>" and
/// std::getline in the classic locale. The views it answers stay valid until
/// the next read.
class OBJTextReader {
public:
  explicit OBJTextReader(std::istream& stream);

  /// False once a read has reached the end of the stream (or the stream was
  /// not good to begin with).
  bool good() const { return !mAtEnd; }

  /// The next token of non-white-space characters, after skipping white
  /// space (line breaks included); empty at the end.
  std::string_view readToken();
  /// Consumes up to and including the next line feed.
  void skipLine();
  /// Consumes one character, if any.
  void skipCharacter();
  /// The rest of the physical line, without its line feed (consumed).
  std::string_view readPhysicalLine();
  /// The next logical line: a physical line trimmed of white space at both
  /// ends; while it ends with a backslash and the stream is not at its end,
  /// the backslash is replaced by the next physical line and trailing white
  /// space is trimmed again.
  std::string_view readLogicalLine();

private:
  bool fill();

  std::streambuf* mSource;
  std::vector<char> mBuffer;
  size_t mPosition = 0;
  size_t mSize = 0;
  bool mAtEnd = false;
  std::string mToken;
  std::string mLine;
};

/// Whether \p c is white space as the classic locale classifies it.
inline bool isTextSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// Parses the first \p count of the fields of \p line (split at every single
/// blank or tab, so two separators make an empty field) as doubles into
/// \p values. An empty line or fewer fields throw std::runtime_error
/// "illegal format"; see parseNumber for the fields.
void parseNumbers(std::string_view line, double* values, size_t count, const char* decoderName);

/// The number at the start of \p field (a minus sign, digits, a fraction and
/// an exponent; text after it is ignored). Throws std::system_error with
/// the conversion's error code and "<decoderName>: invalid number '<field>'"
/// when nothing converts or the value is out of range, and
/// std::runtime_error "illegal format" for infinities and NaN.
double parseNumber(std::string_view field, const char* decoderName);

} // namespace obj

#endif // VRD_CODECS_OBJ_OBJTEXTREADER_H
