//===- core/naming/AsciiFileNamePreparator.cpp - ASCII file names ------===//
#include "vrdx/AsciiFileNamePreparator.h"

#include "core/naming/FileNameRules.h"

namespace vrdx {

AsciiFileNamePreparator::AsciiFileNamePreparator(const std::wstring& delimiter, const std::wstring& filenameDelimiter)
    : DefaultNamePreparator(delimiter, filenameDelimiter) {}

AsciiFileNamePreparator::AsciiFileNamePreparator(const AsciiFileNamePreparator& other) = default;

AsciiFileNamePreparator::~AsciiFileNamePreparator() = default;

void AsciiFileNamePreparator::legalize(std::wstring& name, uint32_t entityKind) const {
  if (entityKind == kFileNameKind)
    for (wchar_t& c : name)
      if (c < L' ' || c > L'~')
        c = L'_';
  DefaultNamePreparator::legalize(name, entityKind);
}

} // namespace vrdx
