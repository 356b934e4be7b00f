//===- core/resolvemap/KeyAnchoring.cpp - Keys relative to other keys -----===//
#include "core/resolvemap/KeyAnchoring.h"

#include "vrd/ResolveMap.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/StatusException.h"
#include "vrdx/URIUtils.h"

#include <algorithm>

namespace vrdx {

// Builds keys from an anchor key and a second key, working on the text alone. anchorRelativeKey
// puts the second key in place of the anchor's last segment, while anchorEmbeddedKey appends it to
// the whole anchor. Both turn backslashes into "/" before they collapse "." and ".." segments,
// because the collapse functions look for "/" alone.
static bool startsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

std::wstring toForwardSlashes(const std::wstring& text) {
  std::wstring result = text;
  std::replace(result.begin(), result.end(), L'\\', L'/');
  return result;
}

void collapseDotSegments(std::wstring& text) {
  // Erasing two characters leaves one "/", which can start another match, so the search begins
  // again: "a/././b" becomes "a/./b" and then "a/b".
  for (size_t at = text.find(L"/./"); at != std::wstring::npos; at = text.find(L"/./"))
    text.erase(at, 2);
  if (startsWith(text, L"./"))
    text.erase(0, 2);
}

// Text before start is settled and holds parent segments that had nothing to cancel. In "a/b/../c"
// the match is at 3 and the slash before it at 1, so five characters go and "a/c" remains.
void collapseParentSegments(std::wstring& text) {
  size_t start = 0;
  for (size_t at = text.find(L"/../", start); at != std::wstring::npos; at = text.find(L"/../", start)) {
    // Nothing lies above a leading slash, so "/../x" becomes "/x".
    if (at == 0) {
      text.erase(0, 3);
      continue;
    }
    const size_t slash = text.rfind(L'/', at - 1);
    if (slash != std::wstring::npos && slash >= start) {
      // Drops "/segment/.." and keeps the "/" after it.
      text.erase(slash, at + 3 - slash);
      continue;
    }
    // A parent step right after a colon is dropped and the prefix stays: "x:/../y" becomes "x:/y".
    if (text[at - 1] == L':') {
      text.erase(at, 3);
      continue;
    }
    // The first segment goes with its "/../" unless it is itself "..": a
    // two-character name such as "ab" collapses like any other.
    const bool firstIsParent = at == 2 && startsWith(text, L"..");
    if (slash == std::wstring::npos && !firstIsParent && !(at == 3 && startsWith(text, L"../"))) {
      text.erase(0, at + 4);
      continue;
    }
    // Keeps this ".." and moves to the slash after it, which may itself open the next "/../".
    // "../../a" therefore stays as it is.
    start = at + 3;
  }
}

void collapseKeySegments(std::wstring& text) {
  // The last "!" counts, so with several of them just the innermost entry path is collapsed.
  const size_t bang = text.rfind(L'!');
  if (bang == std::wstring::npos) {
    collapseDotSegments(text);
    collapseParentSegments(text);
    return;
  }
  // Only the entry path: ".." may not leave the container.
  std::wstring entry = text.substr(bang + 1);
  collapseDotSegments(entry);
  collapseParentSegments(entry);
  text.replace(bang + 1, std::wstring::npos, entry);
}

void rejectParentPrefix(const std::wstring& text) {
  if (startsWith(text, L".."))
    throw StatusException(vrd::STATUS_ILLEGAL_VALUE);
}

// Without a slash the whole key is the last segment and is replaced: "a/b" with "d" gives "a/d",
// and "b" gives "d".
std::wstring ResolveMap::replaceLastKeySegment(const std::wstring& key, const std::wstring& segment) {
  const size_t slash = key.rfind(L'/');
  if (slash == std::wstring::npos)
    return segment;
  return key.substr(0, slash + 1) + segment;
}

std::wstring ResolveMap::anchorRelativeKey(const vrd::ResolveMap* map, const std::wstring& anchorKey,
                                           const std::wstring& relativeKey) {
  const std::wstring anchor = toForwardSlashes(anchorKey);
  std::wstring relative = toForwardSlashes(relativeKey);
  if (startsWith(relative, L"/"))
    relative.erase(0, 1);

  std::wstring result;
  // Looks up the key as it was passed in, before its slashes were changed. With a null map or an
  // unknown key, the relative part is percent-encoded as for a URI.
  if (map != nullptr && map->hasKey(anchorKey.c_str(), nullptr)) {
    // A key: plain text, no encoding.
    const size_t slash = anchor.rfind(L'/');
    result = slash == std::wstring::npos ? relative : anchor.substr(0, slash + 1) + relative;
  } else {
    result = replaceLastKeySegment(anchor, URIUtils::percentEncode(relative));
  }
  // Comes after the join so that ".." can cancel anchor segments: "a/b/c" with "../d" gives
  // "a/b/../d" and then "a/d".
  collapseKeySegments(result);
  return result;
}

// Checks for a leading ".." after each step that can expose one: "./../x" shows it once the dot
// segment is gone, "a/../../x" once the parent segments are collapsed.
std::wstring ResolveMap::anchorEmbeddedKey(const std::wstring& anchorKey, const std::wstring& embeddedKey) {
  rejectParentPrefix(embeddedKey);
  std::wstring embedded = toForwardSlashes(embeddedKey);
  collapseDotSegments(embedded);
  rejectParentPrefix(embedded);
  collapseParentSegments(embedded);
  rejectParentPrefix(embedded);

  std::wstring anchor = toForwardSlashes(anchorKey);
  collapseKeySegments(anchor);

  std::wstring result = anchor;
  // Together with the offset below, this puts one slash at the joint: "c/p" with "/x" gives
  // "c/p/x". An empty anchor gets no slash.
  if (!result.empty() && result.back() != L'/')
    result += L'/';
  result.append(embedded, startsWith(embedded, L"/") ? 1 : 0, std::wstring::npos);
  return result;
}

} // namespace vrdx
