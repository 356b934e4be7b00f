//===- util/cutting/CutVertices.h - Telling a part record of new vertices -===//
//
// A mesh cut while its part record collects the pieces (geometry tracking)
// links its vertices to the record's through per-vertex layer 0. Vertices
// the cut creates are unknown to the record until they are registered.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_CUTTING_CUTVERTICES_H
#define UTIL_CUTTING_CUTVERTICES_H

#include "util/MeshFace.h"
#include "util/Vector.h"

#include <cstdint>
#include <vector>

class EdgeSplitTracker;
struct MeshPartRecord;

namespace util {

/// Appends to \p record every vertex from \p first on that \p layer0 does
/// not link yet (kNoIndex; a layer shorter than the coordinates counts as
/// unlinked there and grows) and links it; then a non-empty tracking map of
/// the record is brought to the record's vertex count (new entries
/// kNoIndex).
void registerCutVertices(MeshPartRecord& record, const std::vector<Vector3<double>>& coords, IndexList& layer0,
                         uint32_t first);

/// Copies every split of \p splits into the record's split tracker when
/// the record tracks vertices, the vertices mapped through \p layer0 when it
/// is not empty.
void copySplitsToRecord(const EdgeSplitTracker& splits, const IndexList& layer0, MeshPartRecord& record);

} // namespace util

#endif // UTIL_CUTTING_CUTVERTICES_H
