//===- core/uri/UriGrammar.cpp - RFC 3986 "URI" recogniser on Spirit Qi ---===//
#include "core/uri/UriGrammar.h"

#include <boost/range/iterator_range.hpp>
#include <boost/spirit/include/qi.hpp>

namespace vrdx {

namespace {

namespace qi = boost::spirit::qi;
using Iterator = const char*;
using Rule = qi::rule<Iterator>;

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

// Stores a raw range relative to the start of the text being parsed.
struct RecordRange {
  UriRange UriRanges::*mField;
  const char* const* mBase;
  UriRanges* const* mOut;

  template <typename Context> void operator()(const boost::iterator_range<Iterator>& r, Context&, bool&) const {
    (*mOut)->*mField = UriRange{static_cast<size_t>(r.begin() - *mBase), static_cast<size_t>(r.end() - *mBase)};
  }
};

// The user info is matched together with its "@" so that it is recorded only
// when the "@" is really there.
struct RecordUserInfo {
  const char* const* mBase;
  UriRanges* const* mOut;

  template <typename Context> void operator()(const boost::iterator_range<Iterator>& r, Context&, bool&) const {
    (*mOut)->mUserInfo = UriRange{static_cast<size_t>(r.begin() - *mBase), static_cast<size_t>(r.end() - 1 - *mBase)};
  }
};

struct CheckIpLiteral {
  template <typename Context> void operator()(const boost::iterator_range<Iterator>& r, Context&, bool& pass) const {
    std::string_view inner(r.begin(), static_cast<size_t>(r.end() - r.begin()));
    pass = isIPv6Address(inner) || isIPvFuture(inner);
  }
};

// The rules hold no per-parse state except the two pointers below, so one
// grammar per thread serves every parse on that thread.
class Rfc3986Grammar {
public:
  Rfc3986Grammar()
      : mRecordScheme{&UriRanges::mScheme, &mBase, &mOut}, mRecordHost{&UriRanges::mHost, &mBase, &mOut},
        mRecordPort{&UriRanges::mPort, &mBase, &mOut}, mRecordPath{&UriRanges::mPath, &mBase, &mOut},
        mRecordQuery{&UriRanges::mQuery, &mBase, &mOut}, mRecordFragment{&UriRanges::mFragment, &mBase, &mOut},
        mRecordUserInfo{&mBase, &mOut} {
    // ASCII classes: the standard ones follow the C library's locale.
    using qi::lit;
    using qi::raw;
    using qi::ascii::alnum;
    using qi::ascii::alpha;
    using qi::ascii::char_;
    using qi::ascii::digit;
    using qi::ascii::xdigit;

    unreserved = alnum | char_("-._~");
    subDelims = char_("!$&'()*+,;=");
    pctEncoded = lit('%') >> xdigit >> xdigit;
    pchar = unreserved | pctEncoded | subDelims | char_(":@");
    scheme = alpha >> *(alnum | char_("+-."));
    userInfo = *(unreserved | pctEncoded | subDelims | char_(':'));
    ipLiteralBody = *(unreserved | subDelims | char_(':'));
    ipLiteral = lit('[') >> raw[ipLiteralBody][CheckIpLiteral()] >> lit(']');
    regName = *(unreserved | pctEncoded | subDelims);
    host = ipLiteral | regName;
    segment = *pchar;
    segmentNz = +pchar;
    pathAbempty = *(lit('/') >> segment);
    pathAbsolute = lit('/') >> -(segmentNz >> *(lit('/') >> segment));
    pathRootless = segmentNz >> *(lit('/') >> segment);
    authority = -raw[userInfo >> lit('@')][mRecordUserInfo] >> raw[host][mRecordHost] //
                >> -(lit(':') >> raw[*digit][mRecordPort]);
    hierPart = (lit("//") >> authority >> raw[pathAbempty][mRecordPath]) | raw[pathAbsolute][mRecordPath] |
               raw[pathRootless][mRecordPath] | raw[qi::eps][mRecordPath];
    queryOrFragment = *(pchar | char_("/?"));
    uri = raw[scheme][mRecordScheme] >> lit(':') >> hierPart   //
          >> -(lit('?') >> raw[queryOrFragment][mRecordQuery]) //
          >> -(lit('#') >> raw[queryOrFragment][mRecordFragment]) >> qi::eoi;
  }

  UriRanges parse(std::string_view text) {
    UriRanges result;
    Iterator first = text.data();
    Iterator last = text.data() + text.size();
    mBase = first;
    mOut = &result;
    result.mValid = qi::parse(first, last, uri) && first == last;
    mOut = nullptr;
    return result;
  }

private:
  const char* mBase = nullptr;
  UriRanges* mOut = nullptr;
  RecordRange mRecordScheme, mRecordHost, mRecordPort, mRecordPath, mRecordQuery, mRecordFragment;
  RecordUserInfo mRecordUserInfo;
  Rule unreserved, subDelims, pctEncoded, pchar, scheme, userInfo, ipLiteralBody, ipLiteral, regName, host, segment,
      segmentNz, pathAbempty, pathAbsolute, pathRootless, authority, hierPart, queryOrFragment, uri;
};

} // namespace

UriRanges parseRfc3986Uri(std::string_view text) {
  thread_local Rfc3986Grammar grammar;
  return grammar.parse(text);
}

} // namespace vrdx
