//===- core/materials/PlenwickShader.h - The built-in material shader -----===//
#ifndef VRD_CORE_MATERIALS_PLENWICKSHADER_H
#define VRD_CORE_MATERIALS_PLENWICKSHADER_H

#include <cstddef>

namespace vrd {

/// Builds the definition of the built-in material shader; start-up calls it
/// once per process. So far it only logs "definePlenwickShader: not
/// implemented" at warning level.
void definePlenwickShader();

/// How often definePlenwickShader ran in this process (for tests).
size_t getDefinePlenwickShaderCallCount();

} // namespace vrd

#endif // VRD_CORE_MATERIALS_PLENWICKSHADER_H
