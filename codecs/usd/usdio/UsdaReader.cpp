//===- codecs/usd/usdio/UsdaReader.cpp - USDA text into a layer -----------===//
#include "codecs/usd/usdio/UsdaReader.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>

namespace usdio {

namespace {

// Turns USDA text into a Layer in one forward pass, by recursive descent straight over the
// characters without a separate token list. UsdaReader::read makes a Parser and calls layer(),
// which checks the header, reads the optional metadata block and then root prims until the text
// ends. Prims, variants and their bodies recurse through primSpec, primBody and variantSet, and
// values are gathered as flat components before Value::make builds them. The helpers share the
// position, the line count, the nesting depth and the anchor for relative paths. A syntax error
// throws Error with identifier, line and column, while metadata without a field in the model is
// skipped with a warning.
bool isIdentStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isIdentChar(char c) {
  return isIdentStart(c) || (c >= '0' && c <= '9');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// The components of one value as they are read, before Value::make checks
// them against the type.
struct Components {
  // One value fills one of these vectors, chosen by its scalar kind, and the elements of an array
  // follow each other flat: two float3 elements make six floats. component and storageOf must
  // agree on which vector a scalar uses.
  std::vector<int64_t> ints;
  std::vector<uint64_t> uints;
  std::vector<uint16_t> halves;
  std::vector<float> floats;
  std::vector<double> doubles;
  std::vector<std::string> strings;
};

// On a miss the output is left as it was. Callers rely on this: an Edit set to Explicit stays
// Explicit when the word is no list keyword.
template <typename E, size_t N>
bool lookUp(std::string_view word, const std::pair<std::string_view, E> (&table)[N], E& out) {
  for (const auto& [text, value] : table)
    if (word == text) {
      out = value;
      return true;
    }
  return false;
}

// Serves for one text: the position moves forward and is not reset. Read functions stop right
// behind what they took, without eating the space that follows, so a caller can test for a "[]" or
// "." that touches the word.
class Parser {
public:
  Parser(std::string_view text, const std::string& identifier, std::vector<std::string>* warnings)
      : mText(text), mIdentifier(identifier), mWarnings(warnings) {}

  // Layer metadata is accepted only ahead of the first prim. Root prims must have distinct names;
  // a duplicate is noticed once its body has been read and is reported at its specifier.
  Layer layer() {
    Layer l;
    header();
    skipSpace();
    if (peek() == '(')
      layerMetadata(l);
    while (true) {
      // Space and comments are skipped before the end test, so a trailing comment is not taken for
      // the start of another prim.
      skipSpace();
      if (atEnd())
        break;
      const Mark at = mark();
      const std::string word = identifier("a prim");
      Specifier specifier;
      if (!specifierOf(word, specifier))
        fail(at, "expected 'def', 'over' or 'class', found '" + word + "'");
      PrimSpec prim = primSpec(specifier, Path::absoluteRoot());
      if (l.findRootPrim(prim.name) != nullptr)
        fail(at, "a second root prim '" + prim.name + "'");
      l.rootPrims.push_back(std::move(prim));
    }
    return l;
  }

private:
  struct Mark {
    size_t line;
    size_t column;
  };

  // --- characters -------------------------------------------------------

  bool atEnd() const { return mPos >= mText.size(); }
  // Past the end this gives a NUL, so lookahead needs no bounds check. A NUL byte in the text
  // looks the same, which is why loops that wait for a closing character also ask atEnd.
  char peek(size_t ahead = 0) const { return mPos + ahead < mText.size() ? mText[mPos + ahead] : '\0'; }
  // Lines and columns count from 1, and columns count bytes, so a tab or one byte of a UTF-8
  // sequence counts as one.
  Mark mark() const { return {mLine, mPos - mLineStart + 1}; }
  // Must not be called at the end of the text, as it reads the current character. It keeps the
  // line count, so code that moves mPos directly may do so only across text without a line break.
  void advance() {
    if (mText[mPos] == '\n') {
      ++mLine;
      mLineStart = mPos + 1;
    }
    ++mPos;
  }

  // The message reads like "a.usda:3:7: reason". Since it does not return, functions with a result
  // can end in it without a return statement.
  [[noreturn]] void fail(const Mark& at, const std::string& reason) const {
    throw Error(mIdentifier + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + reason);
  }
  [[noreturn]] void fail(const std::string& reason) const { fail(mark(), reason); }

  // Without a warnings list the message is dropped and parsing goes on.
  void warn(const Mark& at, const std::string& what) {
    if (mWarnings != nullptr)
      mWarnings->push_back(mIdentifier + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + what);
  }

  void skipSpace() {
    while (!atEnd()) {
      const char c = peek();
      // A carriage return is plain space; the newline alone starts a new line, so CRLF text is
      // counted correctly.
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        advance();
      } else if (c == '#' || (c == '/' && peek(1) == '/')) {
        while (!atEnd() && peek() != '\n')
          advance();
      } else if (c == '/' && peek(1) == '*') {
        const Mark at = mark();
        advance();
        advance();
        while (!(peek() == '*' && peek(1) == '/')) {
          if (atEnd())
            fail(at, "unterminated comment");
          advance();
        }
        advance();
        advance();
      } else {
        break;
      }
    }
  }

  // The magic has to start at the very first byte, so leading space or a byte order mark is
  // refused. The version must be exactly "1.0" up to the next blank or line end, and the rest of
  // that line is ignored.
  void header() {
    static constexpr std::string_view kMagic = "#usda ";
    if (mText.substr(0, kMagic.size()) != kMagic)
      fail("expected '#usda 1.0' as the first line");
    mPos = kMagic.size();
    const Mark at = mark();
    size_t end = mPos;
    while (end < mText.size() && mText[end] != '\n' && mText[end] != '\r' && mText[end] != ' ' && mText[end] != '\t')
      ++end;
    if (mText.substr(mPos, end - mPos) != "1.0")
      fail(at, "unsupported version '" + std::string(mText.substr(mPos, end - mPos)) + "'");
    while (!atEnd() && peek() != '\n')
      advance();
  }

  // --- nesting ----------------------------------------------------------

  struct Nest {
    // Held for the length of a nested construct to bound the recursion. If the limit is passed the
    // constructor throws, its destructor does not run and the count stays raised; that has no
    // effect because the error ends the parse.
    explicit Nest(Parser& p) : parser(p) {
      if (++parser.mDepth > UsdaReader::kMaxNesting)
        parser.fail("nested deeper than " + std::to_string(UsdaReader::kMaxNesting) + " levels");
    }
    ~Nest() { --parser.mDepth; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
    Parser& parser;
  };

  // --- tokens -----------------------------------------------------------

  bool accept(char c) {
    // Leading space is consumed even when the character does not match, so after a failed accept
    // the position is at the next meaningful character. Callers take their marks there.
    skipSpace();
    if (peek() != c)
      return false;
    advance();
    return true;
  }
  void expect(char c) {
    skipSpace();
    if (peek() != c)
      fail(std::string("expected '") + c + "'" + found());
    advance();
  }
  // The tail of an error message. Control and non-ASCII bytes are left out, so that no broken part
  // of a UTF-8 sequence gets into the text.
  std::string found() const {
    if (atEnd())
      return ", found the end of the text";
    const char c = peek();
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      return "";
    return std::string(", found '") + c + "'";
  }

  bool atIdentifier() {
    skipSpace();
    return isIdentStart(peek());
  }
  // A namespaced identifier ("a", "primvars:st:indices").
  std::string identifier(const char* what) {
    skipSpace();
    if (!isIdentStart(peek()))
      fail(std::string("expected ") + what + found());
    const size_t start = mPos;
    while (true) {
      while (isIdentChar(peek()))
        advance();
      // A colon joins two segments only when another segment follows: "primvars:st" is one name,
      // while "a: 1" stops before the colon and leaves it for the caller.
      if (peek() == ':' && isIdentStart(peek(1)))
        advance();
      else
        break;
    }
    return std::string(mText.substr(start, mPos - start));
  }
  // Matches whole words: "None" is not found in "Nonesuch", and a colon after the word makes it
  // part of a namespaced name. On a miss just the space before it has been consumed.
  bool acceptWord(std::string_view word) {
    skipSpace();
    if (mText.substr(mPos, word.size()) != word || isIdentChar(peek(word.size())) || peek(word.size()) == ':')
      return false;
    for (size_t i = 0; i < word.size(); ++i)
      advance();
    return true;
  }

  bool atString() {
    skipSpace();
    return peek() == '"' || peek() == '\'';
  }
  std::string quoted() {
    skipSpace();
    const Mark at = mark();
    const char quote = peek();
    if (quote != '"' && quote != '\'')
      fail(std::string("expected a string") + found());
    // Three quotes open a long string. For the empty string "" the third character is no quote, so
    // it is read as a short one that closes at once.
    const bool triple = peek(1) == quote && peek(2) == quote;
    for (int i = 0; i < (triple ? 3 : 1); ++i)
      advance();
    std::string out;
    while (true) {
      if (atEnd())
        fail(at, "unterminated string");
      const char c = peek();
      // Inside a long string one or two quotes are ordinary text, and the first run of three
      // closes it.
      if (c == quote && (!triple || (peek(1) == quote && peek(2) == quote))) {
        for (int i = 0; i < (triple ? 3 : 1); ++i)
          advance();
        return out;
      }
      // Only a long string may span lines, which reports a forgotten closing quote on its own line
      // instead of far below.
      if (c == '\n' && !triple)
        fail("line break in a string");
      if (c != '\\') {
        out += c;
        advance();
        continue;
      }
      advance();
      if (atEnd())
        fail(at, "unterminated string");
      const char e = peek();
      advance();
      switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'v': out += '\v'; break;
      // Takes one or two digits: "\x41" is 4 * 16 + 1 = 65, the letter A. A third hexadecimal
      // digit is ordinary text. Setting bit 0x20 folds upper case into lower, so F and f both give
      // 15.
      case 'x': {
        int v = 0;
        int digits = 0;
        while (digits < 2 && std::isxdigit(static_cast<unsigned char>(peek()))) {
          const char h = peek();
          v = v * 16 + (isDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
          advance();
          ++digits;
        }
        if (digits == 0)
          fail("expected hexadecimal digits after '\\x'");
        out += static_cast<char>(v);
        break;
      }
      default:
        // Octal takes up to three digits: "\101" is 64 + 1 = 65. Three digits can reach 511, so
        // the result is masked to one byte.
        if (e >= '0' && e <= '7') {
          int v = e - '0';
          for (int digits = 1; digits < 3 && peek() >= '0' && peek() <= '7'; ++digits) {
            v = v * 8 + (peek() - '0');
            advance();
          }
          out += static_cast<char>(v & 0xFF);
        } else {
          out += e; // \" \' \\ and any other character stand for themselves
        }
      }
    }
  }

  // Reads "@path@" or "@@@path@@@". The long form can hold single "@" characters and writes three
  // in a row as "\@@@". Two signs without a third are the empty path in the short form.
  std::string asset() {
    skipSpace();
    const Mark at = mark();
    if (peek() != '@')
      fail(std::string("expected an asset path") + found());
    std::string out;
    if (peek(1) == '@' && peek(2) == '@') {
      for (int i = 0; i < 3; ++i)
        advance();
      while (true) {
        if (atEnd())
          fail(at, "unterminated asset path");
        if (peek() == '\\' && peek(1) == '@' && peek(2) == '@' && peek(3) == '@') {
          out += "@@@";
          for (int i = 0; i < 4; ++i)
            advance();
        } else if (peek() == '@' && peek(1) == '@' && peek(2) == '@') {
          for (int i = 0; i < 3; ++i)
            advance();
          // "@@@@" ends with the last three: a path may end in "@".
          while (peek() == '@') {
            out += '@';
            advance();
          }
          return out;
        } else {
          // As in the single form: the writer picks the form by "@" alone.
          if (peek() == '\n')
            fail("line break in an asset path");
          out += peek();
          advance();
        }
      }
    }
    // The short form has no escapes: a backslash is part of the path and the next "@" ends it.
    advance();
    while (peek() != '@') {
      if (atEnd() || peek() == '\n')
        fail(at, "unterminated asset path");
      out += peek();
      advance();
    }
    advance();
    return out;
  }

  // A path "<…>", relative ones anchored at \p anchor.
  Path pathRef(const Path& anchor) {
    // "<>" gives the empty path. Text that starts with "/" is parsed as it stands, anything else
    // is first joined to the anchor; a rejection by Path is turned into an Error at the opening
    // bracket.
    skipSpace();
    const Mark at = mark();
    if (peek() != '<')
      fail(std::string("expected a path") + found());
    advance();
    std::string text;
    while (peek() != '>') {
      if (atEnd() || peek() == '\n')
        fail(at, "unterminated path");
      text += peek();
      advance();
    }
    advance();
    if (text.empty())
      return Path();
    try {
      return Path::parse(text[0] == '/' ? text : anchored(anchor, text));
    } catch (const std::invalid_argument& e) {
      fail(at, std::string("bad path: ") + e.what());
    }
  }

  // Makes absolute text by string joining. With the anchor /A/B, "C" gives /A/B/C, "../C" gives
  // /A/C, "../.x" gives /A.x and ".." gives /A. Throws std::invalid_argument for a step above the
  // root, which pathRef catches.
  static std::string anchored(const Path& anchor, std::string_view text) {
    Path base = anchor.getPrimPath();
    if (text.size() >= 1 && text[0] == '.' && (text.size() == 1 || text[1] != '.') &&
        !(text.size() >= 2 && text[1] == '/'))
      return base.getText() + std::string(text); // ".prop": a property of the anchor prim
    while (text.substr(0, 3) == "../" || text == "..") {
      base = base.getParentPath();
      if (base.isEmpty())
        throw std::invalid_argument("'..' above the root");
      // Takes "../" as three characters, or the closing ".." as two.
      text.remove_prefix(text.size() >= 3 ? 3 : 2);
    }
    while (text.substr(0, 2) == "./")
      text.remove_prefix(2);
    std::string prefix = base.getText();
    if (text.empty())
      return prefix;
    if (text[0] == '.')
      return prefix + std::string(text);
    // The root's text already ends in a slash, so a second one would make "//C".
    return (prefix == "/" ? prefix : prefix + "/") + std::string(text);
  }

  // A number's text: sign, digits, fraction, exponent, or inf and nan.
  std::string_view numberText() {
    // Finds the extent of a number and returns a view into the text; conversion is left to real
    // and integer. "5." and ".5" both pass, a lone "." or sign does not.
    skipSpace();
    const size_t start = mPos;
    if (peek() == '-' || peek() == '+')
      advance();
    if (mText.substr(mPos, 3) == "inf" || mText.substr(mPos, 3) == "nan") {
      for (int i = 0; i < 3; ++i)
        advance();
      // Refuses a longer word that merely starts with inf or nan.
      if (isIdentChar(peek()))
        fail("bad number");
      return mText.substr(start, mPos - start);
    }
    bool digits = false;
    while (isDigit(peek())) {
      advance();
      digits = true;
    }
    if (peek() == '.') {
      advance();
      while (isDigit(peek())) {
        advance();
        digits = true;
      }
    }
    if (!digits)
      fail(mark(), "expected a number" + found());
    // An exponent counts only when a digit follows, possibly after a sign. Otherwise the "e" stays
    // behind and the check below rejects "1e" as a bad number. The two advances take the "e" and
    // then the sign or first digit.
    if ((peek() == 'e' || peek() == 'E') &&
        (isDigit(peek(1)) || ((peek(1) == '-' || peek(1) == '+') && isDigit(peek(2))))) {
      advance();
      advance();
      while (isDigit(peek()))
        advance();
    }
    if (isIdentChar(peek()))
      fail("bad number");
    return mText.substr(start, mPos - start);
  }
  // A guess from the first characters, without consuming the number. skipValue asks this before it
  // tries an identifier, because inf and nan begin with letters.
  bool atNumber() {
    skipSpace();
    const char c = peek();
    return isDigit(c) || c == '-' || c == '+' || c == '.' || mText.substr(mPos, 3) == "inf" ||
           mText.substr(mPos, 3) == "nan";
  }

  // Converts what numberText found. The plus sign is removed because std::from_chars does not
  // accept one; a minus sign stays in the text it is given.
  template <typename T> T real(const Mark& at, std::string_view text) {
    if (!text.empty() && text[0] == '+')
      text.remove_prefix(1);
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view body = negative ? text.substr(1) : text;
    if (body == "inf")
      return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    if (body == "nan")
      return std::numeric_limits<T>::quiet_NaN();
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out of range: from_chars leaves the value; the text asks for infinity or zero.
    if (result.ec == std::errc::result_out_of_range) {
      // The sign of the exponent tells overflow from underflow: "1e400" as a double becomes
      // infinity and "1e-400" becomes zero. The number's own sign is put back afterwards.
      const bool tiny = body.find_first_of("eE") != std::string_view::npos && body[body.find_first_of("eE") + 1] == '-';
      value = tiny ? T(0) : std::numeric_limits<T>::infinity();
      return negative ? -value : value;
    }
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
      fail(at, "bad number '" + std::string(text) + "'");
    return value;
  }
  // The common plain number ("12", "-0.5", "1e-07") in one pass; false,
  // having read nothing, for anything else (signs, inf, nan, out of range,
  // a number running into a name), which the full path then reads or
  // refuses with its message. Callers have skipped the space before.
  template <typename T> bool quick() {
    // On success the value is left in the mQuick member for its type and must be picked up at
    // once, as the next call overwrites it. On failure the position has not moved, so the same
    // text can be read again the slow way.
    const char* p = mText.data() + mPos;
    const char* end = mText.data() + mText.size();
    const bool negative = p < end && *p == '-';
    // Demands a digit first, after an optional minus, which turns away the inf and nan that
    // std::from_chars would accept.
    if (!(p + negative < end && isDigit(p[negative])))
      return false;
    T value{};
    const auto r = std::from_chars(p, end, value);
    // A number must not run on into a letter or a dot. For an integer, "1.5" stops at the dot and
    // is handed to the full path, which reports it.
    if (r.ec != std::errc() || (r.ptr < end && (isIdentChar(*r.ptr) || *r.ptr == '.')))
      return false;
    if constexpr (std::is_same_v<T, float>)
      mQuickFloat = value;
    else if constexpr (std::is_same_v<T, double>)
      mQuickDouble = value;
    else
      mQuickInt = value;
    mPos += static_cast<size_t>(r.ptr - p); // a number holds no line break
    return true;
  }

  // Used for metadata numbers, layer offsets and sample times. Infinity and nan pass here, so a
  // caller that cannot take them has to check, as timeSamples does for nan.
  double number() {
    const Mark at = mark();
    return real<double>(at, numberText());
  }
  // Unlike real, this does not saturate: a value outside T, a fraction or an exponent is an error.
  // With an unsigned T a minus sign is refused too.
  template <typename T> T integer(const Mark& at, std::string_view text) {
    if (!text.empty() && text[0] == '+')
      text.remove_prefix(1);
    T value{};
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
      fail(at, "expected an integer, found '" + std::string(text) + "'");
    return value;
  }

  // --- values -----------------------------------------------------------

  void component(Scalar scalar, Components& c) {
    // Adds exactly one entry to one vector. The space is skipped first so that errors point at the
    // value and quick can start on its first character.
    skipSpace();
    const Mark at = mark();
    switch (scalar) {
    case Scalar::Bool:
      if (acceptWord("true")) {
        c.ints.push_back(1);
      } else if (acceptWord("false")) {
        c.ints.push_back(0);
      } else {
        const int64_t v = integer<int64_t>(at, numberText());
        if (v != 0 && v != 1)
          fail(at, "a bool is 0, 1, true or false");
        c.ints.push_back(v);
      }
      return;
    case Scalar::UChar:
    case Scalar::Int:
    case Scalar::UInt:
    // These kinds share the int64_t vector, and a literal only has to fit 64 bits here; the check
    // against the narrower type comes with Value::make.
    case Scalar::Int64: c.ints.push_back(quick<int64_t>() ? mQuickInt : integer<int64_t>(at, numberText())); return;
    // Unsigned 64-bit values need their own vector, since the upper half of their range does not
    // fit int64_t.
    case Scalar::UInt64: c.uints.push_back(integer<uint64_t>(at, numberText())); return;
    // Read as a float and then narrowed to half.
    case Scalar::Half: c.halves.push_back(floatToHalf(real<float>(at, numberText()))); return;
    case Scalar::Float: c.floats.push_back(quick<float>() ? mQuickFloat : real<float>(at, numberText())); return;
    case Scalar::Double:
    case Scalar::TimeCode: c.doubles.push_back(quick<double>() ? mQuickDouble : real<double>(at, numberText())); return;
    case Scalar::String:
    case Scalar::Token: c.strings.push_back(quoted()); return;
    case Scalar::Asset: c.strings.push_back(asset()); return;
    // typedValue takes dictionaries before it reaches components, so this case just completes the
    // switch.
    case Scalar::Dictionary: fail(at, "a dictionary cannot be a component");
    }
  }

  // A type of one component is written bare, others in parentheses: a float3 as "(1, 2, 3)", a 2
  // by 2 matrix as "((1, 0), (0, 1))". The numbers are stored in the order written, matrices row
  // by row. The count must match exactly and a trailing comma is refused.
  void element(const ValueType& type, Components& c) {
    if (type.components == 1) {
      component(type.scalar, c);
      return;
    }
    Nest nest(*this);
    expect('(');
    if (type.matrix) {
      // The component count gives the side of the square: 4 is 2 by 2, 9 is 3 by 3, and the
      // remaining case is 4 by 4.
      const uint32_t n = type.components == 4 ? 2 : type.components == 9 ? 3 : 4;
      for (uint32_t row = 0; row < n; ++row) {
        if (row != 0)
          expect(',');
        Nest inner(*this);
        expect('(');
        for (uint32_t col = 0; col < n; ++col) {
          if (col != 0)
            expect(',');
          component(type.scalar, c);
        }
        expect(')');
      }
    } else {
      for (uint32_t i = 0; i < type.components; ++i) {
        if (i != 0)
          expect(',');
        component(type.scalar, c);
      }
    }
    expect(')');
  }

  // Moves out the vector that component filled for this scalar, so the grouping of cases has to
  // stay the same in both. The components are spent afterwards.
  static Value::Storage storageOf(Scalar scalar, Components&& c) {
    switch (scalar) {
    case Scalar::Bool:
    case Scalar::UChar:
    case Scalar::Int:
    case Scalar::UInt:
    case Scalar::Int64: return std::move(c.ints);
    case Scalar::UInt64: return std::move(c.uints);
    case Scalar::Half: return std::move(c.halves);
    case Scalar::Float: return std::move(c.floats);
    case Scalar::Double:
    case Scalar::TimeCode: return std::move(c.doubles);
    case Scalar::String:
    case Scalar::Token:
    case Scalar::Asset: return std::move(c.strings);
    case Scalar::Dictionary: break;
    }
    return std::monostate();
  }

  // A value type as written in the text. The pointer is set once typeRef has returned, since an
  // unknown name throws there.
  struct TypeRef {
    const ValueType* type = nullptr;
    bool array = false;
    std::string name; ///< with "[]"
  };

  TypeRef typeName() {
    skipSpace();
    const Mark at = mark();
    return typeRef(identifier("a type name"), at);
  }
  // \p base read at \p at, and "[]" when it follows.
  TypeRef typeRef(const std::string& base, const Mark& at) {
    // Must be called directly after the base name was read: "[]" is recognised only when it
    // touches the name. It is separate from typeName because primBody has already taken the first
    // word of an attribute declaration.
    TypeRef t;
    t.type = findValueType(base);
    if (t.type == nullptr)
      fail(at, "unknown value type '" + base + "'");
    if (peek() == '[' && peek(1) == ']') {
      advance();
      advance();
      t.array = true;
    }
    if (t.array && t.type->scalar == Scalar::Dictionary)
      fail(at, "no arrays of dictionaries");
    t.name = base + (t.array ? "[]" : "");
    return t;
  }

  // A value of a known type; false (and nothing read into \p out) for None.
  bool typedValue(const TypeRef& t, Value& out) {
    // None is tested ahead of the type, so it works for scalars, arrays and dictionaries alike.
    // What it means is up to the caller: a blocked default, an empty sample or a dropped
    // dictionary entry.
    skipSpace();
    const Mark at = mark();
    if (acceptWord("None"))
      return false;
    if (t.type->scalar == Scalar::Dictionary) {
      out = Value::fromDictionary(dictionary());
      return true;
    }
    Components c;
    // "[]" gives an array value with no components, which is different from None. Elements are
    // separated by commas and one trailing comma is allowed.
    if (t.array) {
      Nest nest(*this);
      expect('[');
      if (!accept(']')) {
        do {
          if (peekAfterSpace() == ']')
            break; // a trailing comma
          element(*t.type, c);
        } while (accept(','));
        expect(']');
      }
    } else {
      element(*t.type, c);
    }
    // Value::make reports a mismatch without knowing the place, so its exception is turned into an
    // Error at the start of the value.
    try {
      out = Value::make(t.name, storageOf(t.type->scalar, std::move(c)));
    } catch (const std::invalid_argument& e) {
      fail(at, e.what());
    }
    return true;
  }
  char peekAfterSpace() {
    skipSpace();
    return peek();
  }

  // Entries have the form "type key = value", where the key may be quoted. Semicolons and commas
  // between entries are optional and may repeat. A repeated key takes the later value, and
  // dictionaries nest through typedValue.
  Dictionary dictionary() {
    Nest nest(*this);
    expect('{');
    Dictionary d;
    while (!accept('}')) {
      if (accept(';') || accept(','))
        continue;
      const Mark at = mark();
      const TypeRef t = typeName();
      std::string key = atString() ? quoted() : identifier("a key");
      expect('=');
      Value v;
      if (!typedValue(t, v))
        warn(at, "a None entry of a dictionary is left out");
      else
        d[std::move(key)] = std::move(v);
    }
    return d;
  }

  // Any value, read and dropped: metadata this model has no field for.
  void skipValue() {
    // Checks brackets and tokens but not meaning, so that parsing can go on behind a field it does
    // not know. The depth guard covers the recursion into brackets.
    Nest nest(*this);
    skipSpace();
    const char c = peek();
    if (c == '"' || c == '\'') {
      quoted();
    } else if (c == '@') {
      asset();
    } else if (c == '<') {
      pathRef(Path::absoluteRoot());
    } else if (c == '(' || c == '[') {
      const char close = c == '(' ? ')' : ']';
      advance();
      while (!accept(close)) {
        // Separators and "=" are passed over wherever they stand, so a group such as "(offset =
        // 10; scale = 2)" is skipped as a loose run of words and numbers.
        if (accept(',') || accept(';') || accept('='))
          continue;
        skipValue();
      }
    } else if (c == '{') {
      advance();
      while (!accept('}')) {
        // Braces also hold time samples, so the colon in "1: 0.5" is passed over as well.
        if (accept(',') || accept(';') || accept('=') || accept(':'))
          continue;
        skipValue();
      }
    } else if (atNumber()) {
      numberText();
    } else if (isIdentStart(c)) {
      // A bare word may be a type name in front of a dictionary key, hence the optional "[]". The
      // type, the key and the value are then skipped one after another.
      identifier("a value");
      if (peek() == '[' && peek(1) == ']') {
        advance();
        advance();
      }
    } else {
      fail("expected a value" + found());
    }
  }

  // Accepts the same spellings as a bool component: true, false, 1 and 0.
  bool boolean() {
    skipSpace();
    const Mark at = mark();
    if (acceptWord("true"))
      return true;
    if (acceptWord("false"))
      return false;
    const int64_t v = integer<int64_t>(at, numberText());
    if (v != 0 && v != 1)
      fail(at, "expected true or false");
    return v == 1;
  }

  // The block is optional; without it, or for a field it leaves out, the defaults of LayerOffset
  // stand. An example is "(offset = 10; scale = 2)". An unknown field is an error here, not a
  // warning.
  LayerOffset layerOffset() {
    LayerOffset o;
    skipSpace();
    if (peek() != '(')
      return o;
    Nest nest(*this);
    advance();
    while (!accept(')')) {
      if (accept(';'))
        continue;
      const Mark at = mark();
      const std::string key = identifier("'offset' or 'scale'");
      expect('=');
      const double v = number();
      if (key == "offset")
        o.offset = v;
      else if (key == "scale")
        o.scale = v;
      else
        fail(at, "unknown layer offset field '" + key + "'");
    }
    return o;
  }

  // --- list edits -------------------------------------------------------

  enum class Edit { Explicit, Add, Prepend, Append, Delete, Reorder };
  // Explicit has no keyword: it is what a statement means when none of these words comes first.
  static bool listEdit(const std::string& word, Edit& edit) {
    static const std::pair<std::string_view, Edit> kEdits[] = {{"add", Edit::Add},
                                                               {"prepend", Edit::Prepend},
                                                               {"append", Edit::Append},
                                                               {"delete", Edit::Delete},
                                                               {"reorder", Edit::Reorder}};
    return lookUp(word, kEdits, edit);
  }
  // A statement replaces the earlier list of its own kind and leaves the other kinds alone.
  // "prepend" [a], "append" [b] and then "prepend" [c] leave c prepended and b appended.
  template <typename T> static void applyEdit(ListOp<T>& op, Edit edit, std::vector<T> items) {
    switch (edit) {
    case Edit::Explicit: op.setExplicit(std::move(items)); return;
    case Edit::Add: op.addedItems = std::move(items); break;
    case Edit::Prepend: op.prependedItems = std::move(items); break;
    case Edit::Append: op.appendedItems = std::move(items); break;
    case Edit::Delete: op.deletedItems = std::move(items); break;
    case Edit::Reorder: op.orderedItems = std::move(items); break;
    }
    if (op.isExplicit) {
      // An edit after an explicit list turns the list into edits, as a
      // later statement of the same field replaces an earlier one.
      op.isExplicit = false;
      op.explicitItems.clear();
    }
  }

  // One item or a bracketed list of items; None is the empty list.
  template <typename Item> std::vector<Item> items(Item (Parser::*read)()) {
    // The item reader is a member pointer, so names, paths, references and payloads share one list
    // grammar. With no edit keyword, None thus becomes an explicit empty list, which still counts
    // as authored.
    std::vector<Item> out;
    if (acceptWord("None"))
      return out;
    skipSpace();
    if (peek() != '[') {
      out.push_back((this->*read)());
      return out;
    }
    Nest nest(*this);
    advance();
    while (!accept(']')) {
      // A comma is demanded before each item after the first, and the check below it lets the list
      // end after a trailing comma.
      if (!out.empty())
        expect(',');
      if (accept(']'))
        break;
      out.push_back((this->*read)());
    }
    return out;
  }

  // The prim from which relative paths start. It is a member because the readers passed to items
  // take no arguments; primMetadata and property set it and put the old value back.
  Path mAnchor = Path::absoluteRoot();
  Path anchoredPath() { return pathRef(mAnchor); }
  std::string stringItem() { return quoted(); }
  // Takes an asset path, a prim path or both, in that order, then an optional layer offset, as in
  // "@a.usda@</Model> (offset = 10)". A missing part stays empty.
  Reference reference() {
    Reference r;
    skipSpace();
    const Mark at = mark();
    if (peek() == '@')
      r.assetPath = asset();
    skipSpace();
    if (peek() == '<')
      r.primPath = pathRef(mAnchor);
    else if (r.assetPath.empty())
      fail("expected an asset path or a prim path" + found());
    // "@@<>" names nothing, and no text could say it again.
    if (r.assetPath.empty() && r.primPath.isEmpty())
      fail(at, "a reference or payload that names neither a layer nor a prim");
    r.layerOffset = layerOffset();
    return r;
  }
  // Payloads are written just like references, so they share the reader and its checks.
  Payload payload() {
    const Reference r = reference();
    return Payload{r.assetPath, r.primPath, r.layerOffset};
  }

  // "( … )" of metadata: ";" separates, a bare string is the
  // documentation, \p entry reads one field from its first word.
  template <typename Entry> void metadataBlock(std::string& documentation, Entry entry) {
    // The callback has to consume one complete field. It starts on the first character of that
    // field, because the tests before it have skipped the space, so its own mark is exact. A
    // repeated documentation string replaces the earlier one.
    Nest nest(*this);
    expect('(');
    while (!accept(')')) {
      if (accept(';'))
        continue;
      if (atString()) {
        documentation = quoted();
        continue;
      }
      entry();
    }
  }

  // --- layer ------------------------------------------------------------

  void layerMetadata(Layer& l) {
    // For a repeated plain field the last statement wins.
    metadataBlock(l.documentation, [&] {
      const Mark at = mark();
      const std::string key = identifier("a layer metadata field");
      expect('=');
      if (key == "doc") {
        l.documentation = quoted();
      } else if (key == "defaultPrim") {
        l.defaultPrim = quoted();
      } else if (key == "upAxis") {
        l.upAxis = quoted();
      } else if (key == "metersPerUnit") {
        l.metersPerUnit = number();
      } else if (key == "startTimeCode") {
        l.startTimeCode = number();
      } else if (key == "endTimeCode") {
        l.endTimeCode = number();
      } else if (key == "timeCodesPerSecond") {
        l.timeCodesPerSecond = number();
      } else if (key == "framesPerSecond") {
        l.framesPerSecond = number();
      } else if (key == "customLayerData") {
        l.customLayerData = dictionary();
      } else if (key == "subLayers") {
        Nest list(*this);
        expect('[');
        while (!accept(']')) {
          if (!l.subLayers.empty())
            expect(',');
          if (accept(']'))
            break;
          SubLayer s;
          s.assetPath = asset();
          s.layerOffset = layerOffset();
          l.subLayers.push_back(std::move(s));
        }
      } else {
        // The "=" is already consumed, so skipValue starts right at the value.
        warn(at, "layer metadata '" + key + "' is not kept");
        skipValue();
      }
    });
  }

  // --- prims ------------------------------------------------------------

  static bool specifierOf(const std::string& word, Specifier& s) {
    // Leaves the output unset for other words, so it may be read only after a true answer.
    static const std::pair<std::string_view, Specifier> kSpecifiers[] = {
        {"def", Specifier::Def}, {"over", Specifier::Over}, {"class", Specifier::Class}};
    return lookUp(word, kSpecifiers, s);
  }

  // After the specifier: "[Type] "name" [(metadata)] { body }".
  PrimSpec primSpec(Specifier specifier, const Path& parent) {
    // Builds the whole subtree before returning it, and the caller then checks the name for
    // duplicates and stores it. The metadata block is optional, the braces are not.
    Nest nest(*this);
    PrimSpec p;
    p.specifier = specifier;
    // The prim name is quoted, so a bare identifier at this place can only be the type.
    if (atIdentifier())
      p.typeName = identifier("a type name");
    const Mark at = mark();
    p.name = quoted();
    if (!isValidIdentifier(p.name))
      fail(at, "invalid prim name '" + p.name + "'");
    // The path is not stored in the spec; it is passed down to anchor relative paths and to build
    // the paths of children and variants.
    const Path path = parent.appendChild(p.name);
    skipSpace();
    if (peek() == '(')
      primMetadata(p, path);
    expect('{');
    primBody(p, path);
    return p;
  }

  void primMetadata(PrimSpec& p, const Path& path) {
    // Relative paths in this block start at the prim itself, so "<../Base>" on /A/B means /A/Base.
    // Variants use this function too, with their variant path as the anchor.
    const Path savedAnchor = mAnchor;
    mAnchor = path;
    metadataBlock(p.documentation, [&] {
      const Mark at = mark();
      std::string key = identifier("a prim metadata field");
      // An edit keyword comes before the field name, as in "prepend references = ...", so when the
      // first word is one the real key is the next word.
      Edit edit = Edit::Explicit;
      if (listEdit(key, edit))
        key = identifier("a list field");
      expect('=');
      const bool listField = key == "apiSchemas" || key == "references" || key == "payload" || key == "inherits" ||
                             key == "specializes" || key == "variantSets";
      // An edit keyword on an unknown field is an error as well, although the same field without
      // the keyword is skipped with a warning.
      if (edit != Edit::Explicit && !listField)
        fail(at, "'" + key + "' is not a list");
      if (key == "doc") {
        p.documentation = quoted();
      } else if (key == "kind") {
        p.kind = quoted();
      } else if (key == "active") {
        p.active = boolean();
      } else if (key == "instanceable") {
        p.instanceable = boolean();
      } else if (key == "hidden") {
        p.hidden = boolean();
      } else if (key == "customData") {
        p.customData = dictionary();
      } else if (key == "apiSchemas") {
        applyEdit(p.apiSchemas, edit, items(&Parser::stringItem));
      } else if (key == "variantSets") {
        applyEdit(p.variantSetNames, edit, items(&Parser::stringItem));
      } else if (key == "references") {
        applyEdit(p.references, edit, items(&Parser::reference));
      } else if (key == "payload") {
        applyEdit(p.payloads, edit, items(&Parser::payload));
      } else if (key == "inherits") {
        applyEdit(p.inherits, edit, items(&Parser::anchoredPath));
      } else if (key == "specializes") {
        applyEdit(p.specializes, edit, items(&Parser::anchoredPath));
      } else if (key == "variants") {
        // Holds the selections, in the form "string set = "name""; the variants themselves come
        // from variantSet in the body. A repeated set name keeps the last selection.
        Nest block(*this);
        expect('{');
        while (!accept('}')) {
          if (accept(';'))
            continue;
          const Mark entry = mark();
          const std::string type = identifier("'string'");
          if (type != "string")
            fail(entry, "a variant selection is a string");
          const std::string set = atString() ? quoted() : identifier("a variant set name");
          expect('=');
          p.variantSelections[set] = quoted();
        }
      } else {
        warn(at, "prim metadata '" + key + "' is not kept");
        skipValue();
      }
    });
    mAnchor = savedAnchor;
  }

  // After "{": properties, children and variant sets up to "}".
  void primBody(PrimSpec& p, const Path& path) {
    // Sorts statements by their first word: a specifier opens a child, "variantSet" a set, and
    // anything else a property, possibly after an edit keyword.
    while (!accept('}')) {
      if (accept(';'))
        continue;
      const Mark at = mark();
      std::string word = identifier("a prim, property or '}'");
      Specifier specifier;
      if (specifierOf(word, specifier)) {
        PrimSpec child = primSpec(specifier, path);
        // Checked once the child has been read completely, so an error inside a duplicate is
        // reported before the duplication. Sibling names have to be distinct.
        if (p.findChild(child.name) != nullptr)
          fail(at, "a second child '" + child.name + "'");
        p.children.push_back(std::move(child));
        continue;
      }
      if (word == "variantSet") {
        variantSet(p, path);
        continue;
      }
      Edit edit = Edit::Explicit;
      if (listEdit(word, edit)) {
        if (edit == Edit::Reorder) {
          // "reorder" has two uses. Before nameChildren or properties it gives the order of names
          // in this prim; before other words it is a list edit of the relationship or connection
          // that follows.
          const bool children = acceptWord("nameChildren");
          if (children || acceptWord("properties")) {
            expect('=');
            (children ? p.nameChildrenOrder : p.propertyOrder) = items(&Parser::stringItem);
            continue;
          }
        }
        // The edit keyword has been taken, so the declaration begins with the next word, as in
        // "prepend rel look = </A>".
        word = identifier("a property");
      }
      property(p, path, word, edit, at);
    }
  }

  // Reads one set with its variants. The set is complete before it is added to the prim, and a
  // second set of the same name is refused at that point.
  void variantSet(PrimSpec& p, const Path& path) {
    Nest nest(*this);
    VariantSetSpec set;
    const Mark at = mark();
    set.name = quoted();
    if (!isValidIdentifier(set.name))
      fail(at, "invalid variant set name '" + set.name + "'");
    expect('=');
    expect('{');
    while (!accept('}')) {
      const Mark vat = mark();
      VariantSpec v;
      v.name = quoted();
      for (const VariantSpec& existing : set.variants)
        if (existing.name == v.name)
          fail(vat, "a second variant '" + v.name + "'");
      // A variant's content is kept in a nameless PrimSpec, so primBody reads it like a prim,
      // including variant sets inside it. As an over it adds opinions without defining a prim.
      v.prim.specifier = Specifier::Over;
      Path variantPath;
      try {
        // The selection becomes part of the path, so children and relative paths inside the
        // variant are anchored within it. A name the path does not accept comes back as an Error
        // at the variant.
        variantPath = path.appendVariantSelection(set.name, v.name);
      } catch (const std::invalid_argument& e) {
        fail(vat, e.what());
      }
      skipSpace();
      if (peek() == '(')
        primMetadata(v.prim, variantPath);
      expect('{');
      primBody(v.prim, variantPath);
      set.variants.push_back(std::move(v));
    }
    for (const VariantSetSpec& existing : p.variantSets)
      if (existing.name == set.name)
        fail(at, "a second variant set '" + set.name + "'");
    p.variantSets.push_back(std::move(set));
  }

  // From after the list edit keyword, \p word the first word of the
  // declaration. One property may take several statements (its default,
  // its samples, its connections); they are merged into one spec.
  void property(PrimSpec& p, const Path& path, std::string word, Edit edit, const Mark& at) {
    bool custom = false;
    Variability variability = Variability::Varying;
    // Modifiers may come in either order before the type. A second "custom" leaves the loop and is
    // then rejected as an unknown type; of several variability words the last one counts.
    while (true) {
      if (word == "custom" && !custom) {
        custom = true;
      } else if (word == "uniform" || word == "varying" || word == "config") {
        variability = word == "uniform" ? Variability::Uniform : Variability::Varying;
      } else {
        break;
      }
      word = identifier("a type name or 'rel'");
    }
    // Targets and connections are relative to the prim that owns the property, not to the
    // property.
    const Path savedAnchor = mAnchor;
    mAnchor = path;
    if (word == "rel")
      relationship(p, custom, variability, edit, at);
    else
      attribute(p, word, custom, variability, edit, at);
    mAnchor = savedAnchor;
  }

  void relationship(PrimSpec& p, bool custom, Variability variability, Edit edit, const Mark& at) {
    const Mark nameAt = mark();
    const std::string name = identifier("a relationship name");
    if (!isValidNamespacedIdentifier(name))
      fail(nameAt, "invalid relationship name '" + name + "'");
    PropertySpec* existing = p.findProperty(name);
    if (existing != nullptr && !std::holds_alternative<RelationshipSpec>(*existing))
      fail(at, "'" + name + "' is an attribute already");
    // The spec is appended first and addressed afterwards. Later statements for the same name find
    // it through findProperty and edit it in place.
    if (existing == nullptr) {
      RelationshipSpec r;
      r.name = name;
      p.properties.emplace_back(std::move(r));
      existing = &p.properties.back();
    }
    RelationshipSpec& r = std::get<RelationshipSpec>(*existing);
    // Custom sticks once a statement has said it, whereas the variability is that of the latest
    // statement.
    r.custom = r.custom || custom;
    r.variability = variability;
    // A bare "rel name" declares the relationship without authoring targets. With an edit keyword
    // there must be a list to apply.
    if (accept('=')) {
      applyEdit(r.targets, edit, items(&Parser::anchoredPath));
    } else if (edit != Edit::Explicit) {
      fail("expected '='" + found());
    }
    skipSpace();
    if (peek() == '(')
      propertyMetadata(nullptr, &r);
  }

  void attribute(PrimSpec& p, const std::string& typeWord, bool custom, Variability variability, Edit edit,
                 const Mark& at) {
    // The type was read by the caller, so the array brackets are looked for before the name is
    // read.
    const TypeRef t = typeRef(typeWord, at);
    const Mark nameAt = mark();
    const std::string name = identifier("an attribute name");
    if (!isValidNamespacedIdentifier(name))
      fail(nameAt, "invalid attribute name '" + name + "'");
    std::string suffix;
    // An identifier cannot contain a dot, so one that touches the name starts a field:
    // "x.timeSamples" or "x.connect".
    if (peek() == '.') {
      advance();
      suffix = identifier("'timeSamples' or 'connect'");
      if (suffix != "timeSamples" && suffix != "connect")
        fail(nameAt, "unknown attribute field '" + suffix + "'");
    }
    if (edit != Edit::Explicit && suffix != "connect")
      fail(at, "only connections take list edits");

    PropertySpec* existing = p.findProperty(name);
    if (existing != nullptr) {
      const auto* a = std::get_if<AttributeSpec>(existing);
      if (a == nullptr)
        fail(at, "'" + name + "' is a relationship already");
      // The comparison includes the brackets, so "float" and "float[]" for the same name conflict.
      // Each statement about an attribute repeats the same type.
      if (a->typeName != t.name)
        fail(at, "'" + name + "' was declared as " + a->typeName);
    } else {
      AttributeSpec a;
      a.name = name;
      a.typeName = t.name;
      p.properties.emplace_back(std::move(a));
      existing = &p.properties.back();
    }
    AttributeSpec& a = std::get<AttributeSpec>(*existing);
    // The statement is merged: custom accumulates, and a statement for samples or connections
    // leaves the default as it was.
    a.custom = a.custom || custom;
    a.variability = variability;

    if (suffix == "timeSamples") {
      expect('=');
      timeSamples(t, a);
    } else if (suffix == "connect") {
      expect('=');
      applyEdit(a.connections, edit, items(&Parser::anchoredPath));
    } else if (accept('=')) {
      skipSpace();
      Value v;
      // Three states are kept apart: no "=" leaves the default unauthored, a value sets it, and
      // None records a block that hides weaker opinions. A later statement replaces the value or
      // the block.
      if (typedValue(t, v)) {
        a.defaultValue = std::move(v);
        a.defaultBlocked = false;
      } else {
        a.defaultValue = Value();
        a.defaultBlocked = true;
      }
    }
    skipSpace();
    if (peek() == '(')
      propertyMetadata(&a, nullptr);
  }

  // Reads "{ 1: 0.5, 2: None }". New samples join those already present, and a repeated time takes
  // the later value.
  void timeSamples(const TypeRef& t, AttributeSpec& a) {
    Nest nest(*this);
    expect('{');
    while (!accept('}')) {
      if (accept(','))
        continue;
      const Mark timeAt = mark();
      const double time = number();
      // NaN has no place in the ordered samples.
      if (std::isnan(time))
        fail(timeAt, "a time sample at nan");
      expect(':');
      Value v;
      // The result is ignored on purpose: None leaves the value empty, and the empty sample is
      // stored so that Attribute::get answers false from that time up to the next sample.
      typedValue(t, v);
      a.timeSamples[time] = std::move(v);
    }
  }

  void propertyMetadata(AttributeSpec* a, RelationshipSpec* r) {
    // Exactly one of the two pointers is set, and it decides which fields are known. A field of
    // the other kind, such as interpolation on a relationship, is skipped with a warning.
    metadataBlock(a != nullptr ? a->documentation : r->documentation, [&] {
      const Mark at = mark();
      const std::string key = identifier("a property metadata field");
      expect('=');
      if (key == "doc") {
        (a != nullptr ? a->documentation : r->documentation) = quoted();
      } else if (key == "customData") {
        (a != nullptr ? a->customData : r->customData) = dictionary();
      } else if (a != nullptr && key == "interpolation") {
        a->interpolation = quoted();
      } else if (a != nullptr && key == "elementSize") {
        // Read as 64 bits so that 3000000000 is reported as out of range instead of as no integer.
        // Zero is refused because the spec uses it for "not authored".
        const int64_t v = integer<int64_t>(at, numberText());
        if (v < 1 || v > INT32_MAX)
          fail(at, "elementSize out of range");
        a->elementSize = static_cast<int32_t>(v);
      } else if (a != nullptr && key == "hidden") {
        a->hidden = boolean();
      } else if (r != nullptr && key == "bindMaterialAs") {
        r->bindMaterialAs = quoted();
      } else {
        warn(at, "property metadata '" + key + "' is not kept");
        skipValue();
      }
    });
  }

  // A view and, below it, a reference: the caller's text and identifier must outlive the parser.
  std::string_view mText;
  const std::string& mIdentifier;
  std::vector<std::string>* mWarnings;
  // A byte offset into the text. The column comes from its distance to mLineStart, so the two must
  // move together over a line break.
  size_t mPos = 0;
  size_t mLine = 1;
  size_t mLineStart = 0;
  int mDepth = 0;
  // Results of quick, valid right after it has returned true.
  float mQuickFloat = 0;
  double mQuickDouble = 0;
  int64_t mQuickInt = 0;
};

} // namespace

// The parser lives for this one call, and the strings it reads are copied into the layer, so the
// text may go away afterwards. On an error no partial layer is returned.
Layer UsdaReader::read(std::string_view text, const std::string& identifier, std::vector<std::string>* warnings) {
  return Parser(text, identifier, warnings).layer();
}

// Loads the whole text and parses it with the path as the identifier in messages. Binary mode
// keeps the bytes as they are, so line ends are not translated.
Layer UsdaReader::readFile(const std::string& path, std::vector<std::string>* warnings) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw Error("cannot open '" + path + "'");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad())
    throw Error("cannot read '" + path + "'");
  return read(text, path, warnings);
}

} // namespace usdio
