//===- util/mesh/SameMaterial.h - When a new material run starts ----------===//
#ifndef UTIL_MESH_SAMEMATERIAL_H
#define UTIL_MESH_SAMEMATERIAL_H

#include "util/Material.h"

namespace util {

/// Material runs compare materials by their own values only: two materials
/// with equal own values and different defaults stay one run.
inline bool sameOwnValues(const Material& a, const Material& b) {
  return a.getValues() == b.getValues();
}

} // namespace util

#endif // UTIL_MESH_SAMEMATERIAL_H
