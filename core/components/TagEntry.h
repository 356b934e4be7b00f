//===- core/components/TagEntry.h - Tag sets found at one element --------===//
#ifndef VRD_CORE_COMPONENTS_TAGENTRY_H
#define VRD_CORE_COMPONENTS_TAGENTRY_H

#include "util/MeshFace.h"

#include <algorithm>
#include <cstdint>

/// The tag sets an edge or vertex carries: its own (from the edge or vertex
/// tag layer) and those of the records around it, each once.
struct TagEntry {
  uint32_t mOwn = util::kNoIndex;
  util::IndexList mSets;

  void addSet(uint32_t set) {
    if (std::find(mSets.begin(), mSets.end(), set) == mSets.end())
      mSets.push_back(set);
  }
};

/// The entry of an element without tags.
inline const TagEntry& emptyTagEntry() {
  static const TagEntry empty;
  return empty;
}

/// The value of a per-corner layer at corner i of a record, or kNoIndex when
/// the record has no value there.
inline uint32_t cornerLayerValue(const util::MeshFace& record, uint32_t layer, uint32_t i) {
  return record.mIndexLayers.hasLayer(layer) && i < record.mIndexLayers.mCount ? record.mIndexLayers.at(layer, i)
                                                                               : util::kNoIndex;
}

#endif // VRD_CORE_COMPONENTS_TAGENTRY_H
