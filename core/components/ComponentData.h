//===- core/components/ComponentData.h - Sources and their components ----===//
#ifndef VRD_CORE_COMPONENTS_COMPONENTDATA_H
#define VRD_CORE_COMPONENTS_COMPONENTDATA_H

#include "core/components/Component.h"
#include "core/components/ComponentSource.h"
#include "core/components/FaceEdgeRef.h"

#include <memory>
#include <vector>

/// What a component operation took apart: one source per mesh, the
/// extracted components (comp) or the face edges (the setback family).
/// Shared with the rule values that pred selector functions hold.
struct ComponentData {
  std::vector<std::unique_ptr<ComponentSource>> mSources;
  std::vector<std::unique_ptr<Component>> mComponents;
  std::vector<FaceEdgeRef> mEdges;
};

#endif // VRD_CORE_COMPONENTS_COMPONENTDATA_H
