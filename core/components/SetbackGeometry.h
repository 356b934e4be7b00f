//===- core/components/SetbackGeometry.h - Face edges of the sources -----===//
#ifndef VRD_CORE_COMPONENTS_SETBACKGEOMETRY_H
#define VRD_CORE_COMPONENTS_SETBACKGEOMETRY_H

#include "core/components/ComponentSource.h"
#include "core/components/FaceEdgeRef.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace SetbackGeometry {

/// Replaces \p edges by one entry per corner of every face (holes included)
/// of every source, in global edge order.
void collectFaces(const std::vector<std::unique_ptr<ComponentSource>>& sources, uint64_t uvSet,
                  std::vector<FaceEdgeRef>& edges);

} // namespace SetbackGeometry

#endif // VRD_CORE_COMPONENTS_SETBACKGEOMETRY_H
