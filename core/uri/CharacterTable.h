//===- core/uri/CharacterTable.h - ASCII character classes of URI text ----===//
#ifndef VRD_CORE_URI_CHARACTERTABLE_H
#define VRD_CORE_URI_CHARACTERTABLE_H

#include <array>
#include <string_view>

namespace vrdx {

/// One flag per ASCII character: letters, digits and \p others are set.
using CharacterTable = std::array<bool, 128>;

inline CharacterTable makeCharacterTable(std::string_view others) {
  CharacterTable t{};
  for (char c : others)
    t[static_cast<unsigned char>(c)] = true;
  for (int c = 'a'; c <= 'z'; ++c)
    t[c] = t[c - 'a' + 'A'] = true;
  for (int c = '0'; c <= '9'; ++c)
    t[c] = true;
  return t;
}

/// Whether the byte \p c is an ASCII character flagged in \p table.
inline bool inCharacterTable(const CharacterTable& table, char c) {
  auto u = static_cast<unsigned char>(c);
  return u < 128 && table[u];
}

} // namespace vrdx

#endif // VRD_CORE_URI_CHARACTERTABLE_H
