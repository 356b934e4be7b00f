//===- util/MaterialRuns.h - Material runs from per-face materials ---------===//
#ifndef UTIL_MATERIALRUNS_H
#define UTIL_MATERIALRUNS_H

#include "util/Material.h"
#include "util/MeshFace.h"
#include "vrd/Export.h"

#include <vector>

namespace util {

/// The material list and starts of faces whose materials are
/// \p materials[\p faceMaterials[i]]: a face opens a run only when its index
/// differs from that of the face at the last start and its material's own
/// values differ from the last run's. Both outputs are emptied first.
/// \pre every entry of \p faceMaterials is below the size of \p materials
VRD_API void buildMaterialRuns(const std::vector<Material>& materials, const IndexList& faceMaterials,
                               std::vector<Material>& outMaterials, IndexList& outStarts);

} // namespace util

#endif // UTIL_MATERIALRUNS_H
