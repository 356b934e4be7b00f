//===- core/uri/UriGrammar.h - RFC 3986 "URI" recogniser ------------------===//
#ifndef VRD_CORE_URI_URIGRAMMAR_H
#define VRD_CORE_URI_URIGRAMMAR_H

#include <cstddef>
#include <string_view>

namespace vrdx {

/// Where one component lies in the parsed text. A component that the text
/// does not have is empty (begin == end).
struct UriRange {
  size_t mBegin = 0;
  size_t mEnd = 0;

  std::string_view in(std::string_view text) const { return text.substr(mBegin, mEnd - mBegin); }
  bool empty() const { return mBegin == mEnd; }
};

/// The verdict of the RFC 3986 rule "URI" over a whole text and the raw
/// (still percent-encoded) ranges of its components. When mValid is false the
/// ranges are unspecified.
struct UriRanges {
  bool mValid = false;
  UriRange mScheme, mUserInfo, mHost, mPort, mPath, mQuery, mFragment;
};

/// Matches \p text against the rule "URI" of RFC 3986
/// (scheme ":" hier-part ["?" query] ["#" fragment]) as a whole. Thread-safe.
UriRanges parseRfc3986Uri(std::string_view text);

} // namespace vrdx

#endif // VRD_CORE_URI_URIGRAMMAR_H
