//===- codecs/vob/VOBNamePreparator.cpp - Names as VOB files carry them ---===//
#include "codecs/vob/VOBNamePreparator.h"

namespace vob {

void VOBNamePreparator::legalize(std::wstring& name, uint32_t entityKind) const {
  vrdx::AsciiFileNamePreparator::legalize(name, entityKind);
  if (entityKind > 4)
    return;
  for (wchar_t& c : name)
    if (c == L'\t' || c == L'\n')
      c = L'_';
}

} // namespace vob
