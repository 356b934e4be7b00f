//===- codecs/unreal/ds/DatasmithUtils.h - Element and file name rules ----===//
#ifndef VRD_CODECS_UNREAL_DS_DATASMITHUTILS_H
#define VRD_CODECS_UNREAL_DS_DATASMITHUTILS_H

#include "codecs/unreal/ds/String.h"

namespace unreal::ds {

/// The layer's name rules. Both replace one character by one "_" and keep
/// every other character, non-ASCII included; an empty name stays empty.
class FDatasmithUtils {
public:
  /// Replaces . , : ; ' " / \ | ? * < > & % $ # @ ! ^ ( ) [ ] { } ~, white
  /// space (U+0009-U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000-U+200A,
  /// U+2028, U+2029, U+202F, U+205F, U+3000) and control characters
  /// (U+0000-U+001F, U+007F-U+009F).
  static FString SanitizeObjectName(const FString& name);
  /// Replaces / \ : * ? " < > | and control characters, so no path
  /// separator survives.
  static FString SanitizeFileName(const FString& name);

  /// The layer's scene format and its version, "vrd-datasmith-scene 1"
  /// (SCENE_FORMAT_VERSION_TEXT), which every scene file's root carries: our
  /// files are not an engine's, so the text names our format. \p withBuild
  /// is ignored; the layer has no build numbers.
  static FString GetEnterpriseVersionAsString(bool withBuild);
};

/// The text GetEnterpriseVersionAsString answers.
inline constexpr const wchar_t* SCENE_FORMAT_VERSION_TEXT = L"vrd-datasmith-scene 1";

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_DATASMITHUTILS_H
