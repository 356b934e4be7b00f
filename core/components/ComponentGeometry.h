//===- core/components/ComponentGeometry.h - Sources of a shape ----------===//
#ifndef VRD_CORE_COMPONENTS_COMPONENTGEOMETRY_H
#define VRD_CORE_COMPONENTS_COMPONENTGEOMETRY_H

#include "core/components/ComponentSource.h"

#include <memory>
#include <vector>

class Shape;

/// Replaces \p sources by one source per mesh of the shape's geometry, each
/// a copy in the scope frame; none when every mesh is empty. The shape is
/// not changed.
void applyComponentGeometry(const Shape& shape, std::vector<std::unique_ptr<ComponentSource>>& sources);

#endif // VRD_CORE_COMPONENTS_COMPONENTGEOMETRY_H
