//===- util/FaceHoleMap.h - Views on a mesh's hole list --------------------===//
#ifndef UTIL_FACEHOLEMAP_H
#define UTIL_FACEHOLEMAP_H

#include "util/MeshFace.h"
#include "vrd/Export.h"

#include <map>
#include <vector>

namespace util {

/// Outer face -> its holes and hole -> its outer face, read from a hole list
/// (groups: outer, holes, kNoIndex). An outer face named twice collects the
/// holes of both groups; a hole named twice keeps the later outer face.
class VRD_API FaceHoleMap {
public:
  std::map<uint32_t, IndexList> mHolesOf;
  std::map<uint32_t, uint32_t> mOuterOf;

  explicit FaceHoleMap(const IndexList& holes);

  /// The holes of an outer face, or null when it has none.
  const IndexList* getHoles(uint32_t outer) const;
  bool isHole(uint32_t face) const { return mOuterOf.count(face) != 0; }
  /// The outer face of a hole, or kNoIndex.
  uint32_t getOuterFace(uint32_t hole) const;

  /// Empties \p out, then writes per outer face in ascending order the
  /// face, its holes in list order and kNoIndex.
  static void writeHoleList(const std::map<uint32_t, IndexList>& holesOf, IndexList& out);
};

/// One group of the hole list, with a working copy that compaction edits
/// (kNoIndex entries are dropped when written back).
struct VRD_API HoleGroup {
  uint32_t mOuter = kNoIndex;
  IndexList mHoles;
  uint32_t mNewOuter = kNoIndex;
  IndexList mNewHoles;
};

VRD_API std::vector<HoleGroup> buildHoleGroups(const IndexList& holes);
/// Rewrites \p holes from the working copies; groups left without an outer
/// face or without holes disappear.
VRD_API void writeHoleGroups(const std::vector<HoleGroup>& groups, IndexList& holes);

} // namespace util

#endif // UTIL_FACEHOLEMAP_H
