//===- codecs/fbx/fbxio/AsciiReader.cpp - ASCII FBX 7.x --------------------===//
#include "codecs/fbx/fbxio/AsciiReader.h"

#include "codecs/fbx/fbxio/Base64.h"
#include "codecs/fbx/fbxio/FormatError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace fbxio {

namespace {

constexpr std::string_view VERSION_COMMENT = "; FBX ";

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}
bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '|' ||
         c == '-' || c == '.';
}
// The first letters of "nan" and "inf" are not included; callers test for 'n' and 'i' themselves.
bool startsNumber(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
}
// Deliberately loose: it only finds where the text of a number ends, and number() rejects runs
// such as "1-2".
bool isNumberChar(char c) {
  return startsNumber(c) || c == 'e' || c == 'E' || c == 'i' || c == 'n' || c == 'f' || c == 'a';
}

// When integral is true the value is in integer and real stays 0; otherwise only real counts.
struct Number {
  bool integral = false;
  int64_t integer = 0;
  double real = 0.0;
};

class AsciiCursor {
public:
  explicit AsciiCursor(std::string_view text) : mText(text) {}

  bool atEnd() const { return mAt >= mText.size(); }
  // A NUL byte in the text looks the same as the end, so loops that must stop at the end test
  // atEnd() as well.
  char peek() const { return atEnd() ? '\0' : mText[mAt]; }
  // Must not be called at the end. All movement goes through here, which keeps mLine right for the
  // error messages.
  void advance() {
    if (mText[mAt] == '\n')
      ++mLine;
    ++mAt;
  }

  [[noreturn]] void fail(const std::string& what) const {
    throw FormatError(what + " in line " + std::to_string(mLine));
  }

  void skipBlanks() {
    while (!atEnd() && isBlank(peek()))
      advance();
  }

  /// Blanks, line ends and ';' comments.
  void skipSpace() {
    // The line end after a comment is left for the next turn, which skips it like any other.
    while (!atEnd()) {
      if (peek() == ';') {
        while (!atEnd() && peek() != '\n')
          advance();
      } else if (isBlank(peek()) || peek() == '\n') {
        advance();
      } else {
        break;
      }
    }
  }

  // Returns an empty view and does not move when no name character follows; callers use that to
  // report the character found. The view points into the text being read.
  std::string_view word() {
    const size_t start = mAt;
    while (!atEnd() && isNameChar(peek()))
      advance();
    return mText.substr(start, mAt - start);
  }

  std::string quoted() {
    // A string may span lines, so an unterminated one is reported where it began and not at the
    // end of the file.
    const size_t startLine = mLine;
    advance();
    std::string out;
    while (true) {
      if (atEnd())
        throw FormatError("unterminated string from line " + std::to_string(startLine));
      const char c = peek();
      advance();
      if (c == '"')
        break;
      out += c;
    }
    std::string unquoted;
    for (size_t i = 0; i < out.size(); ++i) {
      // Turns a&quot;b into a"b. The skip of 5 and the loop's own step pass the six characters
      // together. Near the end compare sees a shorter piece, which does not match.
      if (out.compare(i, 6, "&quot;") == 0) {
        unquoted += '"';
        i += 5;
      } else {
        unquoted += out[i];
      }
    }
    return unquoted;
  }

  Number number() {
    const size_t start = mAt;
    while (!atEnd() && isNumberChar(peek()))
      advance();
    std::string_view text = mText.substr(start, mAt - start);
    Number n;
    // Handled apart from the digits so that only these spellings pass. The last letter tells the
    // two kinds apart: 'n' for nan, whose sign is dropped, 'f' for inf.
    if (text == "nan" || text == "-nan" || text == "inf" || text == "-inf" || text == "+inf") {
      n.real = text.back() == 'n' ? std::numeric_limits<double>::quiet_NaN()
                                  : (text[0] == '-' ? -1.0 : 1.0) * std::numeric_limits<double>::infinity();
      return n;
    }
    // std::from_chars does not accept a leading '+'.
    std::string_view digits = text.substr(!text.empty() && text[0] == '+' ? 1 : 0);
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    // Without a point or exponent the text is tried as int64 first. A whole number too large for
    // that, such as 9223372036854775808, falls through and becomes a double.
    if (digits.find_first_of(".eE") == std::string_view::npos) {
      auto [end, error] = std::from_chars(first, last, n.integer);
      if (error == std::errc() && end == last && !digits.empty()) {
        n.integral = true;
        return n;
      }
    }
    // Parsing must use up the whole text: "1-2" stops after the 1, so end differs from last and
    // the number is refused.
    auto [end, error] = std::from_chars(first, last, n.real);
    if (digits.empty() || error != std::errc() || end != last)
      fail("number \"" + std::string(text) + "\" does not parse");
    return n;
  }

private:
  std::string_view mText;
  size_t mAt = 0;
  size_t mLine = 1;
};

Property arrayProperty(AsciiCursor& cursor) {
  cursor.advance(); // '*'
  const Number declared = cursor.number();
  if (!declared.integral || declared.integer < 0)
    cursor.fail("array length is not a count");
  cursor.skipSpace();
  if (cursor.peek() != '{')
    cursor.fail("array without '{'");
  cursor.advance();
  cursor.skipSpace();
  std::vector<Number> values;
  // The "a:" part may be missing, as in "*0 { }"; the count check below then accepts only a
  // declared length of 0.
  if (cursor.peek() == 'a') {
    cursor.advance();
    if (cursor.peek() != ':')
      cursor.fail("array without \"a:\"");
    cursor.advance();
    while (true) {
      cursor.skipSpace();
      if (cursor.peek() == '}')
        break;
      if (cursor.atEnd())
        cursor.fail("unterminated array");
      if (!startsNumber(cursor.peek()) && cursor.peek() != 'n' && cursor.peek() != 'i')
        cursor.fail("unexpected character in an array");
      // Blanks or line ends alone also separate elements, and a comma before the '}' is accepted.
      values.push_back(cursor.number());
      cursor.skipSpace();
      if (cursor.peek() == ',')
        cursor.advance();
    }
  }
  if (cursor.peek() != '}')
    cursor.fail("array without '}'");
  cursor.advance();
  // The declared length is only compared, never used to reserve memory, so a huge count in a short
  // file costs nothing.
  if (static_cast<uint64_t>(declared.integer) != values.size())
    cursor.fail("array declares " + std::to_string(declared.integer) + " elements and holds " +
                std::to_string(values.size()));
  // Picks the narrowest type that holds every element: 1, 2 gives int32; 1, 3000000000 gives
  // int64; 1, 2.5 gives double, with the 1 converted. An empty array ends up as int32.
  bool integral = true;
  bool narrow = true;
  for (const Number& n : values) {
    integral = integral && n.integral;
    narrow = narrow && n.integral && n.integer >= std::numeric_limits<int32_t>::min() &&
             n.integer <= std::numeric_limits<int32_t>::max();
  }
  if (narrow) {
    std::vector<int32_t> out;
    out.reserve(values.size());
    for (const Number& n : values)
      out.push_back(static_cast<int32_t>(n.integer));
    return Property(std::move(out));
  }
  if (integral) {
    std::vector<int64_t> out;
    out.reserve(values.size());
    for (const Number& n : values)
      out.push_back(n.integer);
    return Property(std::move(out));
  }
  std::vector<double> out;
  out.reserve(values.size());
  for (const Number& n : values)
    out.push_back(n.integral ? static_cast<double>(n.integer) : n.real);
  return Property(std::move(out));
}

Property scalarProperty(AsciiCursor& cursor) {
  const char c = cursor.peek();
  if (c == '"')
    return Property(cursor.quoted());
  if (c == '*')
    return arrayProperty(cursor);
  if (startsNumber(c) || c == 'n' || c == 'i') {
    const Number n = cursor.number();
    if (!n.integral)
      return Property(n.real);
    // The same rule as for arrays: int32 when the value fits, int64 otherwise. A value written
    // with a point, such as 1.0, stays a double.
    if (n.integer >= std::numeric_limits<int32_t>::min() && n.integer <= std::numeric_limits<int32_t>::max())
      return Property(static_cast<int32_t>(n.integer));
    return Property(n.integer);
  }
  const std::string_view word = cursor.word();
  if (word == "T" || word == "Y")
    return Property(true);
  if (word == "F" || word == "N")
    return Property(false);
  // An empty word means nothing was consumed, so c is still the offending character.
  if (word.empty())
    cursor.fail(std::string("unexpected character '") + c + "'");
  cursor.fail("unexpected word \"" + std::string(word) + "\"");
}

/// Long content comes as several strings, each its own base64 text.
void joinContent(Record& record, Document& document) {
  // The parts are gathered apart from the record, so when one is not a string or does not decode,
  // the properties stay exactly as read.
  std::string bytes;
  for (const Property& property : record.properties) {
    if (property.type() != PropertyType::String)
      return;
    std::optional<std::string> part = decodeBase64(property.asString());
    if (!part) {
      document.warnings.push_back("Content is not base64 text; kept as text");
      return;
    }
    bytes += *part;
  }
  // Reached only after every part has decoded; clearing earlier would destroy the strings being
  // looped over.
  record.properties.clear();
  record.properties.push_back(Property::raw(std::move(bytes)));
}

void readRecords(AsciiCursor& cursor, size_t depth, bool inBraces, std::vector<Record>& records, Document& document);

void readRecord(AsciiCursor& cursor, size_t depth, Record& record, Document& document) {
  record.name = std::string(cursor.word());
  if (record.name.empty())
    cursor.fail(std::string("expected a record name, found '") + cursor.peek() + "'");
  if (cursor.peek() != ':')
    cursor.fail("record \"" + record.name + "\" without ':'");
  cursor.advance();
  // While this is true, line ends and comments are skipped before the next value; otherwise a line
  // end closes the record. So "P: 1," followed by a line with 2 has two properties, but without
  // that comma the record ends after the 1.
  bool afterComma = record.name == "Content"; // "Content: ," continues on the next line
  bool first = true;
  while (true) {
    if (afterComma)
      cursor.skipSpace();
    else
      cursor.skipBlanks();
    const char c = cursor.peek();
    // Nothing is consumed here: a '}' belongs to the enclosing block and is left for the
    // readRecords call that opened it.
    if (cursor.atEnd() || c == '\n' || c == ';' || c == '}')
      break;
    if (c == '{') {
      cursor.advance();
      // The nested call consumes the closing brace as well, and the block ends the record: what
      // follows it is read as a new one.
      readRecords(cursor, depth + 1, true, record.children, document);
      break;
    }
    if (c == ',') {
      cursor.advance();
      afterComma = true;
      continue;
    }
    if (!first && !afterComma)
      cursor.fail("properties of \"" + record.name + "\" without a comma between them");
    record.properties.push_back(scalarProperty(cursor));
    first = false;
    afterComma = false;
  }
  if (record.name == "Content")
    joinContent(record, document);
}

void readRecords(AsciiCursor& cursor, size_t depth, bool inBraces, std::vector<Record>& records, Document& document) {
  // readRecords and readRecord call each other once per brace level, so this limit also bounds the
  // use of the call stack. The top level counts as 1.
  if (depth > MAX_RECORD_DEPTH)
    cursor.fail("records nest deeper than " + std::to_string(MAX_RECORD_DEPTH) + " levels");
  while (true) {
    cursor.skipSpace();
    if (cursor.atEnd()) {
      // The end of the text is a proper finish only at the top level; inside braces it means a '}'
      // is missing.
      if (inBraces)
        cursor.fail("unbalanced braces: a '{' is not closed");
      return;
    }
    if (cursor.peek() == '}') {
      if (!inBraces)
        cursor.fail("unbalanced braces: '}' without '{'");
      cursor.advance();
      return;
    }
    Record record;
    readRecord(cursor, depth, record, document);
    records.push_back(std::move(record));
  }
}

std::optional<uint32_t> commentVersion(std::string_view text) {
  const size_t at = text.find(VERSION_COMMENT);
  // Only blanks, line ends and the bytes of a UTF-8 byte order mark may come before the comment,
  // so the same text further down the file does not count.
  if (at == std::string_view::npos ||
      text.substr(0, at).find_first_not_of(" \t\r\n\xef\xbb\xbf") != std::string_view::npos)
    return std::nullopt;
  std::string_view rest = text.substr(at + VERSION_COMMENT.size());
  unsigned major = 0, minor = 0, patch = 0;
  auto r1 = std::from_chars(rest.data(), rest.data() + rest.size(), major);
  if (r1.ec != std::errc() || r1.ptr == rest.data() + rest.size() || *r1.ptr != '.')
    return std::nullopt;
  auto r2 = std::from_chars(r1.ptr + 1, rest.data() + rest.size(), minor);
  if (r2.ec != std::errc())
    return std::nullopt;
  // The third number is optional: "7.4" and "7.4.0" both give 7400.
  if (r2.ptr != rest.data() + rest.size() && *r2.ptr == '.')
    std::from_chars(r2.ptr + 1, rest.data() + rest.size(), patch);
  // The limits keep the parts from running into each other: 7.9.99 gives 7999, still below 8000.
  if (major > 100 || minor > 9 || patch > 99)
    return std::nullopt;
  return major * 1000 + minor * 100 + patch;
}

} // namespace

bool looksLikeAsciiFbx(std::string_view bytes) {
  // Skips the same leading characters as commentVersion. A file without the comment is recognised
  // by its first record name.
  const size_t start = bytes.find_first_not_of(" \t\r\n\xef\xbb\xbf");
  if (start == std::string_view::npos)
    return false;
  std::string_view rest = bytes.substr(start);
  return rest.substr(0, VERSION_COMMENT.size()) == VERSION_COMMENT || rest.substr(0, 19) == "FBXHeaderExtension:";
}

Document readAsciiDocument(std::string_view text) {
  Document document;
  AsciiCursor cursor(text);
  readRecords(cursor, 1, false, document.records, document);
  std::optional<uint32_t> version = commentVersion(text);
  // The record takes precedence over the comment, which stays the fallback when the record is
  // missing or not an integer. The clamp keeps the cast from wrapping: 4294974696 would otherwise
  // turn into 7400 and pass the range check.
  if (const Record* header = document.record("FBXHeaderExtension"))
    if (const Record* fbxVersion = header->child("FBXVersion"))
      if (!fbxVersion->properties.empty() && fbxVersion->properties[0].isInteger())
        version = static_cast<uint32_t>(std::clamp<int64_t>(fbxVersion->properties[0].asInt64(), 0, UINT32_MAX));
  // Checked after the whole text has been read, so a syntax error is reported before a missing or
  // unsupported version.
  if (!version)
    throw FormatError("ASCII FBX without a version");
  if (*version < MIN_READ_VERSION || *version > MAX_READ_VERSION)
    throw FormatError("ASCII FBX version " + std::to_string(*version) + " is not supported (7100 to 7700 are)");
  document.version = *version;
  return document;
}

} // namespace fbxio
