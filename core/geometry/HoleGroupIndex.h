//===- core/geometry/HoleGroupIndex.h - Hole groups of a face, found once -===//
#ifndef VRD_CORE_GEOMETRY_HOLEGROUPINDEX_H
#define VRD_CORE_GEOMETRY_HOLEGROUPINDEX_H

#include "util/MeshFace.h"

#include <cstdint>
#include <vector>

/// The hole group of every outer face of a hole list (groups of an outer
/// face, its hole faces and 0xFFFFFFFF), read in one pass. Each face gets
/// the answer of searching the list from its start for the first group the
/// face begins, so converting a mesh face by face stays linear. The list
/// must outlive the index.
class HoleGroupIndex {
public:
  HoleGroupIndex(const util::IndexList& holes, size_t faceCount);

  /// The hole faces of the first group that \p face begins and their count;
  /// null and 0 when no group begins with it.
  const uint32_t* findHoles(uint32_t face, uint32_t& count) const;

private:
  const util::IndexList& mHoles;
  /// Per face the position of its first group's first hole and the count;
  /// empty when the list is.
  std::vector<uint32_t> mFirstHole;
  std::vector<uint32_t> mHoleCount;
};

#endif // VRD_CORE_GEOMETRY_HOLEGROUPINDEX_H
