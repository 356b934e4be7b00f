//===- util/mesh/MeshRemapper.h - Tag sets into a rebuilt mesh's table ----===//
//
// Faces derived from the faces of a source mesh (sides built over edges,
// copies) take their tags into a working table that starts as a copy of the
// source's and grows by the unions the derived faces need; it becomes the
// rebuilt mesh's table.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_MESHREMAPPER_H
#define UTIL_MESH_MESHREMAPPER_H

#include "util/MeshFace.h"
#include "util/TagSetTable.h"

#include <cstdint>
#include <unordered_map>

namespace util {

class MeshRemapper {
public:
  /// The working table: the source's sets at their indices, then merged ones.
  TagSetTable mTable;
  /// The source table (not owned).
  const TagSetTable* mSource;
  /// Entry i: the index in mTable of source set i.
  IndexList mRemap;

  /// A second mesh's table whose sets mapVertex carries into mTable (not
  /// owned), or null.
  const TagSetTable* mLinked = nullptr;
  /// Entry i of mLinked -> its index in mTable, filled on first use.
  std::unordered_map<uint32_t, uint32_t> mLinkedMap;

  /// Copies \p source into mTable; mRemap is the identity over its sets.
  explicit MeshRemapper(const TagSetTable& source);
  /// The same, linked to the table \p linked of a second mesh.
  MeshRemapper(const TagSetTable& source, const TagSetTable& linked);

  /// The index in mTable of set \p index of the linked table: kNoIndex
  /// stays kNoIndex (as does an index past the linked table or any index
  /// without a linked table); otherwise an equal set is found or added
  /// (TagSetTable::findOrAdd), once per index.
  uint32_t mapVertex(uint32_t index);
  /// Copies \p source into mTable without the tags matching \p query
  /// (sets that become equal are one set); mRemap maps every source set to
  /// its set in mTable (kNoIndex where nothing is left).
  MeshRemapper(const TagSetTable& source, const TagQuery& query);

  /// Gives \p face, built over edge \p edgeCorner of \p source (its corners
  /// 0 and 1 standing on the source corners \p cornerA and \p cornerB), its
  /// tags: the face tags of \p tagSource (or of \p source), the edge's tags
  /// on its edge 0 and merged into its face tags, the corners' vertex tags
  /// on its corners 0 and 1 and on the edges rising from them.
  void copyFaceLayers(MeshFace& face, const MeshFace& source, uint32_t edgeCorner, uint32_t cornerA, uint32_t cornerB,
                      const MeshFace* tagSource = nullptr);
  /// \p record takes the tag set and the layers 10 and 11 of \p source
  /// (removing those \p source lacks), mapped through mRemap.
  void copyFaceAttributes(MeshFace& record, const MeshFace& source);
  /// Maps mTagSet and every value of the present layers 10 and 11 through
  /// mRemap.
  void remapFaceIndices(MeshFace& record);

private:
  /// kNoIndex stays; an index past the source table becomes kNoIndex.
  uint32_t map(uint32_t index) const { return index < mRemap.size() ? mRemap[index] : kNoIndex; }
};

} // namespace util

#endif // UTIL_MESH_MESHREMAPPER_H
