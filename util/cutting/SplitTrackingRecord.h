//===- util/cutting/SplitTrackingRecord.h - What a tracked split cut off --===//
//
// Filled by the axis and uv splits while geometry is tracked: per mesh of
// the split geometry its vertices and, in recording order, every piece cut
// from it as faces of its own; per slab which pieces it holds. The split
// operation builds its tracking nodes from it afterwards.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_CUTTING_SPLITTRACKINGRECORD_H
#define UTIL_CUTTING_SPLITTRACKINGRECORD_H

#include "util/Mesh.h"
#include "util/mesh/MeshPartRecord.h"
#include "util/mesh/SplitSlabRecord.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SplitTrackingRecord {
  /// One per mesh of the split geometry, in mesh order: its coordinates
  /// (vertices the cuts create appended), its tracking vertex map, and the
  /// recorded pieces' primitives as faces with their holes and tag sets.
  std::vector<MeshPartRecord> mSources;
  /// One per slab: the pieces it received.
  std::vector<SplitSlabRecord> mSlabs;

  /// Prepares the record for one split into \p cutCount + 1 slabs: one
  /// fresh source per mesh with a copy of its coordinates and of its
  /// per-vertex layer 0 (empty without one), whose layer 0 then becomes
  /// the identity, so that the pieces cut from it map to its vertices.
  void reset(std::vector<std::unique_ptr<util::Mesh>>& meshes, uint32_t cutCount);
  /// Records \p piece, cut from mesh \p source, as a piece of slab
  /// \p slab: its points, else lines, else faces are appended to the
  /// source as faces over the source's vertices (tag sets mapped to the
  /// source's table, kNoIndex where it has no equal set), its holes
  /// shifted with them; the slab notes the source, the piece's vertex map
  /// and the new faces. The piece's layer 0 becomes the identity. A piece
  /// without records is ignored. \pre source and slab are in range
  void addPiece(util::Mesh& piece, uint32_t source, uint32_t slab);
};

#endif // UTIL_CUTTING_SPLITTRACKINGRECORD_H
