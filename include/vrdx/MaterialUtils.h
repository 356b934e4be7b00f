//===- vrdx/MaterialUtils.h - Material helpers for extensions -------------===//
#ifndef VRDX_MATERIALUTILS_H
#define VRDX_MATERIALUTILS_H

#include "vrd/Export.h"

#include <string>
#include <vector>

namespace vrdx {

class Material;

namespace MaterialUtils {

/// The material as rules write it: attribute name, value text, name, value,
/// ...; with \p setOnly only the attributes set on the material itself (and
/// "shader" when it was renamed), else every attribute. \p material must be
/// made by the core.
VRD_API std::vector<std::wstring> getMaterialAsSRLStrings(const Material& material, bool setOnly);

} // namespace MaterialUtils
} // namespace vrdx

#endif // VRDX_MATERIALUTILS_H
