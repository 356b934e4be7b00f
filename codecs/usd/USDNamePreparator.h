//===- codecs/usd/USDNamePreparator.h - Names USD layers can hold ---------===//
#ifndef VRD_CODECS_USD_USDNAMEPREPARATOR_H
#define VRD_CODECS_USD_USDNAMEPREPARATOR_H

#include "vrdx/AsciiFileNamePreparator.h"

#include <cstdint>
#include <string>

namespace usd {

/// Entity kinds of the USD encoder's names; each has its own namespace.
enum EntityKind : uint32_t {
  MATERIAL_NAME = 0,
  MESH_NAME = 1,
  SHAPE_NAME = 2,
  UNKNOWN_NAME = 3,
  TEXTURE_NAME = 4,
  FILE_NAME = 5,
  INITIAL_SHAPE_NAME = 6,
  PATH_NAME = 7
};

/// "_", the 52 ASCII letters and the ten digits: the characters of a USD
/// identifier.
const std::wstring& legalNameCharacters();
/// legalNameCharacters() and ".-": file names.
const std::wstring& legalFileNameCharacters();
/// legalFileNameCharacters() and ":/": relative paths.
const std::wstring& legalPathCharacters();
/// "_", which takes the place of every character outside a set.
wchar_t identifierReplacementCharacter();

/// Legalizes by kind (below); uniquifying is the base's (the delimiter and a
/// decimal counter).
class USDNamePreparator : public vrdx::AsciiFileNamePreparator {
public:
  USDNamePreparator() : vrdx::AsciiFileNamePreparator(L"_", L"_") {}

  /// A kind above 7 leaves \p name alone; an empty name becomes the kind's
  /// word ("material", "mesh", "shape", "unknown", "texture", "file",
  /// "initial_shape", "path"). Otherwise one trailing "." goes, every
  /// character outside the kind's set becomes "_" (one per wchar_t, so a
  /// character beyond the Basic Multilingual Plane gives one "_"), and a
  /// leading digit gets "_" in front.
  void legalize(std::wstring& name, uint32_t entityKind) const override;
};

} // namespace usd

#endif // VRD_CODECS_USD_USDNAMEPREPARATOR_H
