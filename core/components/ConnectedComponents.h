//===- core/components/ConnectedComponents.h - Touching components -------===//
#ifndef VRD_CORE_COMPONENTS_CONNECTEDCOMPONENTS_H
#define VRD_CORE_COMPONENTS_CONNECTEDCOMPONENTS_H

#include "util/MeshFace.h"

#include <cstdint>
#include <memory>
#include <vector>

class Component;

/// Replaces \p groups by the connected sets of the components that
/// \p selected names (indices into \p components): two touch when they share
/// an undirected edge (faces, their hole faces included) or a vertex (lines
/// and points) of one source mesh. Each group lists component indices in the
/// order of their positions in \p selected; groups come in the order of
/// their first position. For the CompSelector values g and h every selected
/// component is a group of its own.
void groupConnectedComponents(int32_t selector, const std::vector<std::unique_ptr<Component>>& components,
                              const util::IndexList& selected, std::vector<util::IndexList>& groups);

#endif // VRD_CORE_COMPONENTS_CONNECTEDCOMPONENTS_H
