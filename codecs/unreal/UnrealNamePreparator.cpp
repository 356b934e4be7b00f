//===- codecs/unreal/UnrealNamePreparator.cpp - Names as Datasmith takes them ===//
#include "codecs/unreal/UnrealNamePreparator.h"

#include "codecs/unreal/ds/DatasmithUtils.h"

#include "util/StringConversion.h"

namespace unreal {

namespace {

// Rewrites names in place to fit the Datasmith layer, with the rule chosen by entity kind.
// legalize() hands kind 5 to legalizeFileName(), the other kinds up to 6 to the object-name rule,
// and anything higher to the base class. No state is kept between calls.
constexpr uint32_t FILE_NAME = 5;
constexpr uint32_t LAST_DATASMITH_KIND = 6;

// Path elements split by hand at both separators: std::filesystem on Linux
// does not split at "\".
void legalizeFileName(std::wstring& name) {
  // With both separators in the set, "a\b/c.png" and "b/a\c.png" both give "c.png".
  const std::size_t separator = name.find_last_of(L"/\\");
  const std::wstring element = separator == std::wstring::npos ? name : name.substr(separator + 1);
  std::wstring stem = element;
  std::wstring extension;
  // The last dot splits the name: "a.b.png" gives stem "a.b" and extension ".png". "." and ".."
  // stay whole as stems, since a split would leave "." with an empty stem.
  const std::size_t dot = element.rfind(L'.');
  if (dot != std::wstring::npos && element != L"." && element != L"..") {
    stem = element.substr(0, dot);
    extension = element.substr(dot);
  }
  // Only the stem passes through the sanitizer; the extension is put back exactly as it came.
  const std::string narrow = util::toUTF8FromUTF16(stem);
  name = ds::FDatasmithUtils::SanitizeFileName(ds::FString(narrow.c_str())).wide() + extension;
}

} // namespace

UnrealNamePreparator::~UnrealNamePreparator() = default;

void UnrealNamePreparator::legalize(std::wstring& name, uint32_t entityKind) const {
  if (entityKind > LAST_DATASMITH_KIND)
    vrdx::DefaultNamePreparator::legalize(name, entityKind);
  else if (entityKind == FILE_NAME)
    legalizeFileName(name);
  else
    name = ds::FDatasmithUtils::SanitizeObjectName(ds::FString(name)).wide();
}

} // namespace unreal
