//===- codecs/unreal/UnrealNamePreparator.h - Names as Datasmith takes them ===//
#ifndef VRD_CODECS_UNREAL_UNREALNAMEPREPARATOR_H
#define VRD_CODECS_UNREAL_UNREALNAMEPREPARATOR_H

#include "vrdx/DefaultNamePreparator.h"

#include <cstdint>
#include <string>

namespace unreal {

/// The core's preparator with the Datasmith layer's name rules: kinds 0 to 4
/// and 6 (materials, meshes, actors, textures) through
/// FDatasmithUtils::SanitizeObjectName, kind 5 (file names) reduced to the
/// last path element whose stem goes through
/// FDatasmithUtils::SanitizeFileName, the extension kept; higher kinds as the
/// core does it. Making names unique stays the core's, with "_" before the
/// counter.
class UnrealNamePreparator : public vrdx::DefaultNamePreparator {
public:
  UnrealNamePreparator() : vrdx::DefaultNamePreparator(L"_", L"_") {}
  ~UnrealNamePreparator() override;

  void legalize(std::wstring& name, uint32_t entityKind) const override;
};

} // namespace unreal

#endif // VRD_CODECS_UNREAL_UNREALNAMEPREPARATOR_H
