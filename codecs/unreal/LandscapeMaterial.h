//===- codecs/unreal/LandscapeMaterial.h - The material of a terrain ------===//
//
// A terrain's material as a graph material under "M_LandscapeMaster": the
// colour texture sampled at the landscape's coordinates divided by its size,
// roughness 1.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_LANDSCAPEMATERIAL_H
#define VRD_CODECS_UNREAL_LANDSCAPEMATERIAL_H

#include "codecs/unreal/MaterialExpressions.h"

#include <memory>
#include <string>

namespace unreal {

class UnrealPBRMaterialConverter;

/// The landscape material \p name of \p material's first valid colour
/// texture ("defaultDiffuseTex" without one), exported through
/// \p converter with the extra flag set; the sizes are passed on as they are
/// ("LandscapeSizeX", "LandscapeSizeY"). The caller adds it to the scene.
PbrMaterialRef createLandscapeMaterial(UnrealPBRMaterialConverter& converter, const std::wstring& name,
                                       const std::shared_ptr<vrdx::Material>& material, double sizeX, double sizeY);

} // namespace unreal

#endif // VRD_CODECS_UNREAL_LANDSCAPEMATERIAL_H
