//===- core/naming/FileNameRules.h - What a portable file name avoids -----===//
#ifndef VRD_CORE_NAMING_FILENAMERULES_H
#define VRD_CORE_NAMING_FILENAMERULES_H

#include <cstdint>
#include <string>

namespace vrdx {

/// The entity kind of file names.
constexpr uint32_t kFileNameKind = 5;

/// Control characters and < > : " / \ | ? * # [ ] @ !: output written here
/// must open on every platform, so Windows' rules hold everywhere.
inline bool isIllegalInFileNames(wchar_t c) {
  if (c < 32)
    return true;
  switch (c) {
  case L'<':
  case L'>':
  case L':':
  case L'"':
  case L'/':
  case L'\\':
  case L'|':
  case L'?':
  case L'*':
  case L'#':
  case L'[':
  case L']':
  case L'@':
  case L'!': return true;
  default: return false;
  }
}

/// Replaces every character that is illegal in file names by "_".
inline void replaceIllegalFileNameCharacters(std::wstring& text) {
  for (wchar_t& c : text)
    if (isIllegalInFileNames(c))
      c = L'_';
}

/// Whether \p name is one of the device names no file may have (con, nul,
/// prn, com1-com9, lpt1-lpt9), compared exactly.
bool isReservedDeviceName(const std::wstring& name);

} // namespace vrdx

#endif // VRD_CORE_NAMING_FILENAMERULES_H
