//===- codecs/obj/OBJNamePreparator.cpp - Names as OBJ files carry them ---===//
#include "codecs/obj/OBJNamePreparator.h"

namespace obj {

bool isWideSpace(wchar_t c) {
  const auto u = static_cast<uint32_t>(c);
  return (u >= 0x09 && u <= 0x0D) || u == 0x20 || u == 0x85 || u == 0xA0 || u == 0x1680 ||
         (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}

void replaceStatementBreakers(std::wstring& name) {
  for (wchar_t& c : name)
    if (isWideSpace(c) || c == L'"' || c == L'#' || c == L'\'')
      c = L'_';
}

void OBJNamePreparator::legalize(std::wstring& name, uint32_t entityKind) const {
  static const wchar_t* const EMPTY_NAMES[] = {L"material", L"mesh", L"shape", L"group", L"texture"};
  const bool ownKind = entityKind <= TEXTURE_NAME;
  if (name.empty() && ownKind) {
    name = EMPTY_NAMES[entityKind];
    return;
  }
  vrdx::DefaultNamePreparator::legalize(name, entityKind);
  if (ownKind)
    replaceStatementBreakers(name);
}

} // namespace obj
