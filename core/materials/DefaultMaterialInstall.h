//===- core/materials/DefaultMaterialInstall.h - Installing the defaults --===//
#ifndef VRD_CORE_MATERIALS_DEFAULTMATERIALINSTALL_H
#define VRD_CORE_MATERIALS_DEFAULTMATERIALINSTALL_H

namespace util {
class Material;
class Shader;
} // namespace util

namespace vrd {

/// Start-up step: the process-wide default shader takes \p shader's
/// definition. The default shader object itself stays (references to it that
/// plug-ins hold remain valid and name the new definition).
void installDefaultShader(const util::Shader& shader);

/// Start-up step: \p material's own values become the process-wide default
/// value set, which materials constructed from now on take as defaults.
/// Materials constructed before keep theirs.
void installDefaultValues(const util::Material& material);

} // namespace vrd

#endif // VRD_CORE_MATERIALS_DEFAULTMATERIALINSTALL_H
