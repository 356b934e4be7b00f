//===- codecs/unreal/ds/DatasmithUtils.cpp - Element and file name rules --===//
#include "codecs/unreal/ds/DatasmithUtils.h"

#include <string_view>

namespace unreal::ds {

namespace {

// Cleans names by turning each unwanted character into one underscore, so the length stays the
// same. Both sanitizers share one loop and differ in their character list and in whether white
// space goes too: "Wall 1/A" becomes "Wall_1_A" as an object name but "Wall 1_A" as a file name.
bool isControl(wchar_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool isWhiteSpace(wchar_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

FString replaced(const FString& name, std::wstring_view listed, bool whiteSpace) {
  std::wstring text = name.wide();
  for (wchar_t& c : text)
    if (isControl(c) || (whiteSpace && isWhiteSpace(c)) || listed.find(c) != std::wstring_view::npos)
      c = L'_';
  return FString(std::move(text));
}

} // namespace

FString FDatasmithUtils::SanitizeObjectName(const FString& name) {
  // Different names can come out equal: "a.b" and "a b" both give "a_b".
  return replaced(name, L".,:;'\"/\\|?*<>&%$#@!^()[]{}~", true);
}

FString FDatasmithUtils::SanitizeFileName(const FString& name) {
  return replaced(name, L"/\\:*?\"<>|", false);
}

FString FDatasmithUtils::GetEnterpriseVersionAsString(bool /*withBuild*/) {
  return FString(SCENE_FORMAT_VERSION_TEXT);
}

} // namespace unreal::ds
