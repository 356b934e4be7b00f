//===- codecs/usd/USDNamePreparator.cpp - Names USD layers can hold -------===//
#include "codecs/usd/USDNamePreparator.h"

namespace usd {

namespace {

// The words stand in the order of EntityKind, so 6 gives "initial_shape"; a new kind needs a word
// here and a new bound below. Null marks an unknown kind.
const wchar_t* kindWord(uint32_t entityKind) {
  static const wchar_t* const words[] = {L"material", L"mesh", L"shape",         L"unknown",
                                         L"texture",  L"file", L"initial_shape", L"path"};
  return entityKind < 8 ? words[entityKind] : nullptr;
}

const std::wstring& allowedCharacters(uint32_t entityKind) {
  switch (entityKind) {
  case TEXTURE_NAME:
  case FILE_NAME: return legalFileNameCharacters();
  case PATH_NAME: return legalPathCharacters();
  // Material, mesh, shape, unknown and initial-shape names become prim identifiers and get the
  // strictest set.
  default: return legalNameCharacters();
  }
}

// 0-9 only: the result must not depend on the process locale.
bool isDecimalDigit(wchar_t c) {
  return c >= L'0' && c <= L'9';
}

// The order matters: the trailing dot goes first, or it could survive or turn into "_", and the
// digit test comes last, on the final first character. The file name "3d wood." becomes "3d wood",
// then "3d_wood", then "_3d_wood".
void replaceIllegalCharacters(std::wstring& name, const std::wstring& allowed) {
  if (!name.empty() && name.back() == L'.')
    name.pop_back();
  for (wchar_t& c : name)
    if (allowed.find(c) == std::wstring::npos)
      c = identifierReplacementCharacter();
  if (!name.empty() && isDecimalDigit(name.front()))
    name.insert(name.begin(), L'_');
}

} // namespace

const std::wstring& legalNameCharacters() {
  static const std::wstring value(L"_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
  return value;
}
const std::wstring& legalFileNameCharacters() {
  static const std::wstring value(legalNameCharacters() + L".-");
  return value;
}
const std::wstring& legalPathCharacters() {
  static const std::wstring value(legalFileNameCharacters() + L":/");
  return value;
}
wchar_t identifierReplacementCharacter() {
  return L'_';
}

void USDNamePreparator::legalize(std::wstring& name, uint32_t entityKind) const {
  const wchar_t* word = kindWord(entityKind);
  if (word == nullptr)
    return;
  // The word needs no further pass, since its characters are in every set.
  if (name.empty()) {
    name = word;
    return;
  }
  replaceIllegalCharacters(name, allowedCharacters(entityKind));
}

} // namespace usd
