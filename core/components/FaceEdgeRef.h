//===- core/components/FaceEdgeRef.h - One edge of one face --------------===//
#ifndef VRD_CORE_COMPONENTS_FACEEDGEREF_H
#define VRD_CORE_COMPONENTS_FACEEDGEREF_H

#include <cstdint>

class ComponentSource;

/// The edge from corner mCorner of face mFace to the next corner, as the
/// setback family walks them; its position in the list is the global edge
/// index.
struct FaceEdgeRef {
  ComponentSource* mSource = nullptr;
  uint32_t mFace = 0;
  uint32_t mCorner = 0;
  uint64_t mUVSet = 0;
};

#endif // VRD_CORE_COMPONENTS_FACEEDGEREF_H
