//===- core/uri/UriGrammar.cpp - RFC 3986 "URI" recogniser -----------------===//
#include "core/uri/UriGrammar.h"

#include <array>
#include <cstdint>

namespace vrdx {

namespace {

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// dec-octet "." dec-octet "." dec-octet "." dec-octet, the whole text.
bool isIPv4Address(std::string_view s) {
  int octets = 0;
  size_t i = 0;
  while (true) {
    size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 4)
      ++i;
    size_t len = i - start;
    if (len == 0 || len > 3 || (len > 1 && s[start] == '0'))
      return false;
    int value = 0;
    for (size_t k = start; k < i; ++k)
      value = value * 10 + (s[k] - '0');
    if (value > 255)
      return false;
    if (++octets == 4)
      return i == s.size();
    if (i >= s.size() || s[i] != '.')
      return false;
    ++i;
  }
}

// Counts the 16-bit groups of "h16 *( ":" h16 )" and, when an IPv4 tail is
// allowed, a final IPv4 address as two groups. Answers -1 when malformed.
int countGroups(std::string_view s, bool ipv4TailAllowed) {
  if (s.empty())
    return 0;
  int groups = 0;
  size_t i = 0;
  while (true) {
    size_t end = s.find(':', i);
    std::string_view piece = s.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    if (end == std::string_view::npos && ipv4TailAllowed && piece.find('.') != std::string_view::npos)
      return isIPv4Address(piece) ? groups + 2 : -1;
    if (piece.empty() || piece.size() > 4)
      return -1;
    for (char c : piece)
      if (!isHexDigit(c))
        return -1;
    ++groups;
    if (end == std::string_view::npos)
      return groups;
    i = end + 1;
  }
}

// IPv6address of RFC 3986: eight groups, or fewer around one "::", with an
// optional IPv4 address in the last two groups.
bool isIPv6Address(std::string_view s) {
  size_t gap = s.find("::");
  if (gap == std::string_view::npos)
    return countGroups(s, true) == 8;
  std::string_view left = s.substr(0, gap);
  std::string_view right = s.substr(gap + 2);
  if (right.find("::") != std::string_view::npos)
    return false;
  int l = countGroups(left, false);
  int r = countGroups(right, true);
  return l >= 0 && r >= 0 && l + r <= 7;
}

// "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" ), checked by the grammar
// below; here only the structure.
bool isIPvFuture(std::string_view s) {
  if (s.size() < 4 || (s[0] != 'v' && s[0] != 'V'))
    return false;
  size_t dot = s.find('.');
  if (dot == std::string_view::npos || dot < 2 || dot + 1 >= s.size())
    return false;
  for (size_t i = 1; i < dot; ++i)
    if (!isHexDigit(s[i]))
      return false;
  return true;
}

// The RFC 3986 character classes, ASCII only.
constexpr bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

constexpr bool isUnreserved(char c) {
  return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

constexpr bool isSubDelim(char c) {
  switch (c) {
  case '!':
  case '$':
  case '&':
  case '\'':
  case '(':
  case ')':
  case '*':
  case '+':
  case ',':
  case ';':
  case '=': return true;
  default: return false;
  }
}

constexpr bool isPcharSingle(char c) {
  return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@';
}

// The sets of characters the reader runs over, one bit each in a table of
// all byte values: a run costs one look-up per character instead of a chain
// of comparisons.
enum CharacterSet : uint8_t {
  kSchemeCharacters = 1,   // ALPHA / DIGIT / "+" / "-" / "."
  kPcharSingles = 2,       // pchar but pct-encoded
  kPathCharacters = 4,     // pchar but pct-encoded, and "/"
  kUserInfoCharacters = 8, // unreserved / sub-delims / ":"
  kHostCharacters = 16,    // unreserved / sub-delims
  kQueryCharacters = 32,   // pchar but pct-encoded, "/" and "?"
};

constexpr std::array<uint8_t, 256> makeCharacterSets() {
  std::array<uint8_t, 256> sets{};
  for (size_t byte = 0; byte < sets.size(); ++byte) {
    const char c = static_cast<char>(byte);
    uint8_t in = 0;
    if (isAlpha(c) || isDigit(c) || c == '+' || c == '-' || c == '.')
      in |= kSchemeCharacters;
    if (isPcharSingle(c))
      in |= kPcharSingles | kPathCharacters | kQueryCharacters;
    if (c == '/')
      in |= kPathCharacters | kQueryCharacters;
    if (c == '?')
      in |= kQueryCharacters;
    if (isUnreserved(c) || isSubDelim(c))
      in |= kUserInfoCharacters | kHostCharacters;
    if (c == ':')
      in |= kUserInfoCharacters;
    sets[byte] = in;
  }
  return sets;
}

constexpr std::array<uint8_t, 256> kCharacterSets = makeCharacterSets();

bool isIn(char c, CharacterSet set) {
  return (kCharacterSets[static_cast<unsigned char>(c)] & set) != 0;
}

// A recursive-descent reader of the rule "URI". Every repetition is greedy and
// never gives back what it took, and an alternative is tried only when the
// one before it failed at its start, so one pass over the text decides.
class UriReader {
public:
  explicit UriReader(std::string_view text) : mText(text) {}

  UriRanges read() {
    UriRanges r;
    r.mValid = readScheme(r) && take(':') && readHierPart(r) && readQueryAndFragment(r) && mPos == mText.size();
    return r;
  }

private:
  bool at(char c) const { return mPos < mText.size() && mText[mPos] == c; }
  bool take(char c) {
    if (!at(c))
      return false;
    ++mPos;
    return true;
  }

  // The length of the pct-encoded triple at \p i, or 0.
  size_t pctEncodedAt(size_t i) const {
    return i + 2 < mText.size() && mText[i] == '%' && isHexDigit(mText[i + 1]) && isHexDigit(mText[i + 2]) ? 3 : 0;
  }

  // Skips characters for which \p single holds, and pct-encoded triples when
  // \p pctEncoded; answers the range skipped.
  template <typename Single> UriRange skip(Single single, bool pctEncoded) {
    const size_t begin = mPos;
    while (mPos < mText.size()) {
      if (single(mText[mPos]))
        ++mPos;
      else if (size_t n = pctEncoded ? pctEncodedAt(mPos) : 0)
        mPos += n;
      else
        break;
    }
    return UriRange{begin, mPos};
  }

  bool pcharAt(size_t i) const {
    return i < mText.size() && (isIn(mText[i], kPcharSingles) || pctEncodedAt(i) != 0);
  }

  bool readScheme(UriRanges& r) {
    if (mPos >= mText.size() || !isAlpha(mText[mPos]))
      return false;
    ++mPos;
    skip([](char c) { return isIn(c, kSchemeCharacters); }, false);
    r.mScheme = UriRange{0, mPos};
    return true;
  }

  // *( pchar / "/" ) from the current position: a path after its first
  // character has been decided on.
  UriRange skipPath(size_t begin) {
    skip([](char c) { return isIn(c, kPathCharacters); }, true);
    return UriRange{begin, mPos};
  }

  bool readHierPart(UriRanges& r) {
    if (mText.compare(mPos, 2, "//") == 0) {
      mPos += 2;
      readAuthority(r);
      // path-abempty
      r.mPath = at('/') ? skipPath(mPos) : UriRange{mPos, mPos};
      return true;
    }
    // path-absolute, path-rootless, path-empty. After a first "/" the next
    // character cannot be another "/" (that was the authority form), so both
    // paths are the same run of pchar and "/".
    if (at('/') || pcharAt(mPos))
      r.mPath = skipPath(mPos);
    else
      r.mPath = UriRange{mPos, mPos};
    return true;
  }

  void readAuthority(UriRanges& r) {
    // The user info counts only when its "@" follows.
    const size_t start = mPos;
    const UriRange userInfo = skip([](char c) { return isIn(c, kUserInfoCharacters); }, true);
    if (take('@'))
      r.mUserInfo = userInfo;
    else
      mPos = start;

    if (!readIpLiteral(r))
      r.mHost = skip([](char c) { return isIn(c, kHostCharacters); }, true);
    if (take(':'))
      r.mPort = skip(isDigit, false);
  }

  bool readIpLiteral(UriRanges& r) {
    if (!at('['))
      return false;
    const size_t start = mPos++;
    const UriRange body = skip([](char c) { return isIn(c, kUserInfoCharacters); }, false);
    const std::string_view inner = body.in(mText);
    if (!at(']') || !(isIPv6Address(inner) || isIPvFuture(inner))) {
      mPos = start;
      return false;
    }
    ++mPos;
    r.mHost = UriRange{start, mPos};
    return true;
  }

  bool readQueryAndFragment(UriRanges& r) {
    const auto queryChar = [](char c) { return isIn(c, kQueryCharacters); };
    if (take('?'))
      r.mQuery = skip(queryChar, true);
    if (take('#'))
      r.mFragment = skip(queryChar, true);
    return true;
  }

  const std::string_view mText;
  size_t mPos = 0;
};

} // namespace

UriRanges parseRfc3986Uri(std::string_view text) {
  return UriReader(text).read();
}

} // namespace vrdx
