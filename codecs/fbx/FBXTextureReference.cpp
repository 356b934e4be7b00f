//===- codecs/fbx/FBXTextureReference.cpp - Texture paths read from FBX files ===//
#include "codecs/fbx/FBXTextureReference.h"

#include "codecs/common/EncoderUtils.h"

namespace fbx {

namespace {

/// The folders above the key's own name: "assets/house.fbx" has one.
long folderDepth(const std::wstring& key) {
  long depth = 0;
  size_t start = 0;
  while (start < key.size()) {
    const size_t end = key.find_first_of(L"/\\", start);
    // The text after the last separator is the key's own name, so the loop stops without counting
    // it. A key without any separator has depth 0.
    if (end == std::wstring::npos)
      break;
    const std::wstring segment = key.substr(start, end - start);
    if (segment == L"..")
      --depth;
    else if (!segment.empty() && segment != L".")
      ++depth;
    start = end + 1;
  }
  return depth;
}

} // namespace

bool isContainedReference(const std::wstring& assetKey, const std::wstring& reference) {
  if (reference.empty() || reference[0] == L'/' || reference[0] == L'\\' || common::hasScheme(reference))
    return false;
  // With the key "assets/house.fbx" the walk starts at 1: "../tex/a.png" goes to 0 and is
  // accepted, while "../../a.png" reaches -1 and is refused.
  long depth = folderDepth(assetKey);
  size_t start = 0;
  while (start <= reference.size()) {
    size_t end = reference.find_first_of(L"/\\", start);
    // The last segment has no separator behind it; start then becomes size + 1, which ends the
    // loop.
    if (end == std::wstring::npos)
      end = reference.size();
    const std::wstring segment = reference.substr(start, end - start);
    if (segment == L"..") {
      // Tested at each step and not on the final depth, so a path that climbs out and descends
      // again is refused too.
      if (--depth < 0)
        return false;
    } else if (!segment.empty() && segment != L".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

} // namespace fbx
