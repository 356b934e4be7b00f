//===- core/materials/DefaultMaterialInstall.cpp - Installing the defaults ===//
#include "core/materials/DefaultMaterialInstall.h"

#include "util/Material.h"
#include "util/Shader.h"

namespace vrd {

void installDefaultShader(const util::Shader& shader) {
  util::installDefaultShaderDefinition(shader);
}

void installDefaultValues(const util::Material& material) {
  // Only the handle of the value set is passed on; the default shader is installed by the separate
  // function above.
  util::detail::installDefaultValueSet(material.getValuesHandle());
}

} // namespace vrd
