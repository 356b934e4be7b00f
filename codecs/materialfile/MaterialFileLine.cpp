//===- codecs/materialfile/MaterialFileLine.cpp - One record of a material file ===//
#include "codecs/materialfile/MaterialFileLine.h"

namespace materialfile {

namespace {

// The table decoder's delimiter candidates and its quote.
const std::wstring kNeedsQuotes = L",; \t=\"";

} // namespace

std::wstring formatMaterialFileLine(const std::wstring& name, const std::wstring& value) {
  std::wstring flat = value;
  for (wchar_t& c : flat)
    if (c == L'\n' || c == L'\r')
      c = L' ';
  std::wstring line = name + L",";
  if (flat.find_first_of(kNeedsQuotes) == std::wstring::npos) {
    line += flat;
  } else {
    line += L'"';
    for (const wchar_t c : flat) {
      if (c == L'"')
        line += L'"';
      line += c;
    }
    line += L'"';
  }
  line += L'\n';
  return line;
}

bool isTextureMapName(const std::wstring& name) {
  return name.size() >= 3 && name.compare(name.size() - 3, 3, L"map") == 0;
}

} // namespace materialfile
