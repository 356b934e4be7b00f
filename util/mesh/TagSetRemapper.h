//===- util/mesh/TagSetRemapper.h - Tag sets into a compact new table -----===//
//
// Carries the tags of records copied out of a mesh into a new table that
// holds only the sets used, numbered in order of first use; equal sets share
// one entry. One remapper serves one new mesh, whose table becomes its
// mTable at the end.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_TAGSETREMAPPER_H
#define UTIL_MESH_TAGSETREMAPPER_H

#include "util/MeshFace.h"
#include "util/TagSetTable.h"

#include <cstdint>
#include <unordered_map>

namespace util {

class TagSetRemapper {
public:
  /// The new table, empty at first.
  TagSetTable mTable;
  /// The source table (not owned).
  const TagSetTable* mSource;
  /// Source index -> new index, filled on first use.
  std::unordered_map<uint32_t, uint32_t> mIndexMap;

  explicit TagSetRemapper(const TagSetTable& source) : mSource(&source) {}

  /// The new index of source set \p index: kNoIndex for kNoIndex, for an
  /// empty set and for an index past the source table.
  uint32_t mapTagSet(uint32_t index);
  /// Maps mTagSet and every value of the present layers 10 and 11.
  void remapFaceTags(MeshFace& record);
  /// Gives \p record the tag set and layers 10 and 11 of \p source (removing
  /// those \p source lacks), mapped.
  void copyFaceTags(MeshFace& record, const MeshFace& source);
};

/// Copies layer \p k of \p source into \p record, or removes it from
/// \p record when \p source lacks it.
void copyIndexLayer(MeshFace& record, const MeshFace& source, uint32_t k);

} // namespace util

#endif // UTIL_MESH_TAGSETREMAPPER_H
