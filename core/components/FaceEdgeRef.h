//===- core/components/FaceEdgeRef.h - One edge of one face --------------===//
#ifndef VRD_CORE_COMPONENTS_FACEEDGEREF_H
#define VRD_CORE_COMPONENTS_FACEEDGEREF_H

#include "util/TagSetTable.h"

#include <cstdint>

class ComponentSource;
class Processor;

/// The edge from corner mCorner of face mFace to the next corner, as the
/// setback family walks them; its position in the list is the global edge
/// index.
struct FaceEdgeRef {
  ComponentSource* mSource = nullptr;
  uint32_t mFace = 0;
  uint32_t mCorner = 0;
  uint64_t mUVSet = 0;

  /// Whether the edge carries a tag the query matches: its edge tag set at
  /// mCorner, the sets around the edge, and with \p subcomponentSelector v
  /// those of its two vertices.
  bool isTagged(Processor& processor, const util::TagQuery& query, int32_t subcomponentSelector) const;
};

#endif // VRD_CORE_COMPONENTS_FACEEDGEREF_H
