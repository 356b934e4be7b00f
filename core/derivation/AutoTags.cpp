//===- core/derivation/AutoTags.cpp - The tags operations put on by themselves ===//
#include "core/derivation/AutoTags.h"

#include "core/derivation/TagUtils.h"
#include "core/rules/EnumRegistry.h"

#include "util/RuntimeErrorST.h"

#include <algorithm>
#include <map>

namespace {

// Turns the constants of one enumeration into the fixed tag list: getNames copies the enumeration
// out of the registry once, and build sorts its constants by value and parses each name into a
// tag.
const wchar_t* const kEnumeration = L"AutoTag";

[[noreturn]] void missing() {
  throw util::RuntimeErrorST("No enum 'AutoTag' found in map!");
}

} // namespace

const AutoTags& AutoTags::getNames() {
  static const AutoTags names = [] {
    AutoTags built;
    Enumerations enumerations;
    for (const auto& [name, constants] : EnumRegistry::instance().getEnums())
      if (name == kEnumeration)
        enumerations.emplace(name, std::unordered_map<std::wstring, int32_t>(constants.begin(), constants.end()));
    build(built, enumerations);
    return built;
  }();
  return names;
}

void AutoTags::build(AutoTags& into, const Enumerations& enumerations) {
  const auto found = enumerations.find(kEnumeration);
  if (found == enumerations.end())
    missing();
  // The enumeration is keyed by name, so it is turned round here; when two names share a value,
  // emplace keeps the one met first.
  std::map<int32_t, const std::wstring*> byValue;
  for (const auto& [name, value] : found->second)
    byValue.emplace(value, &name);
  into.mTags.clear();
  into.mTags.reserve(kCount);
  // Going through the values in order without gaps is what makes a tag's position equal its value.
  for (int32_t value = 0; value < kCount; ++value) {
    const auto constant = byValue.find(value);
    if (constant == byValue.end())
      missing();
    std::wstring text = *constant->second;
    // A constant named extrude$top, for example, gives the text extrude.top.
    std::replace(text.begin(), text.end(), L'$', L'.');
    util::Tag tag;
    TagUtils::parseTag(into.mNames, text, tag, TagUtils::kAutoTag, nullptr);
    into.mTags.push_back(std::move(tag));
  }
}
