//===- core/naming/FileNameRules.cpp - Reserved device names --------------===//
#include "core/naming/FileNameRules.h"

#include <unordered_set>

namespace vrdx {

bool isReservedDeviceName(const std::wstring& name) {
  // Every reserved name has three or four characters: most names are decided
  // without a look-up.
  if (name.size() != 3 && name.size() != 4)
    return false;
  // Built on first use, never by a static constructor: plug-ins may name
  // files while the core is still being loaded.
  static const std::unordered_set<std::wstring> reserved = [] {
    std::unordered_set<std::wstring> names{L"con", L"nul", L"prn"};
    for (wchar_t digit = L'1'; digit <= L'9'; ++digit) {
      names.insert(std::wstring(L"com") + digit);
      names.insert(std::wstring(L"lpt") + digit);
    }
    return names;
  }();
  return reserved.count(name) != 0;
}

} // namespace vrdx
