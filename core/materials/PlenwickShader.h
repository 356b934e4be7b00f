//===- core/materials/PlenwickShader.h - The built-in material shader -----===//
#ifndef VRD_CORE_MATERIALS_PLENWICKSHADER_H
#define VRD_CORE_MATERIALS_PLENWICKSHADER_H

#include <cstddef>
#include <memory>

namespace util {
class Texture;
}

namespace vrd {

/// Builds the built-in shader "PlenwickShader", its default values and the
/// material attribute tables, and installs them as the process defaults.
/// Start-up calls it once per process; later calls change nothing.
void definePlenwickShader();

/// The empty texture every built-in texture default holds (not the pad that
/// array writes fill with).
const std::shared_ptr<const util::Texture>& getBuiltinEmptyTexture();

/// How often definePlenwickShader ran in this process (for tests).
size_t getDefinePlenwickShaderCallCount();

} // namespace vrd

#endif // VRD_CORE_MATERIALS_PLENWICKSHADER_H
