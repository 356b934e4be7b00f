//===- core/tracking/MeshTracker.h - Tracked meshes of a shape ------------===//
//
// Ties the current meshes of a tracked shape to the root geometry of the
// nearest subdivision node: which root mesh each current mesh comes from
// and, through one ComponentTracker per mesh, which root faces and vertices
// it covers and where its tracked vertices lie in world space.
//
// Trackers are shared by the tracking nodes of the shapes deriving from one
// result, on several worker threads, through MeshTrackerPtr with an atomic
// count, and are copied on write: every changing operation below first
// makes the caller's tracker private (detach), so a tracker is never
// written while another holder can see it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_TRACKING_MESHTRACKER_H
#define VRD_CORE_TRACKING_MESHTRACKER_H

#include "core/tracking/ComponentTracker.h"

#include "util/MeshFace.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <vector>

class EdgeSplitTracker;
struct SplitSlabRecord;

namespace util {
class Mesh;
struct FaceExtraction;
template <typename T> class Matrix;
} // namespace util

class MeshTracker {
public:
  struct MeshInfo {
    /// The mesh's index in the stored geometry of the subdivision node.
    uint32_t mRootMeshIndex = 0;
    /// Present when the mesh's vertices are tracked one by one.
    std::optional<ComponentTracker> mComponentTracker;
  };

  /// No mesh infos, count 0.
  MeshTracker() = default;
  /// Count 0; one mesh info per result mesh of \p record, with its root mesh
  /// index, and the map 0, 1, ..., n - 1. With vertex maps, every info gets
  /// a component tracker of its vertex map and root faces; the result
  /// meshes' layer 0 is then taken to be the identity, as the split kernels
  /// leave it. Throws std::invalid_argument when the record's lists differ
  /// in length.
  explicit MeshTracker(const SplitSlabRecord& record);
  /// The same from the record of faces cut out into meshes of their own:
  /// source mesh indices, vertex sources and face sources take the places
  /// of source indices, vertex maps and face indices.
  explicit MeshTracker(const util::FaceExtraction& extraction);
  MeshTracker(const MeshTracker&) = delete;
  MeshTracker& operator=(const MeshTracker&) = delete;
  /// Virtual so that a holder's own tracker class is deleted as itself.
  virtual ~MeshTracker();

  /// Whether the tracker holds per-vertex data: it has mesh records and the
  /// first one carries a component tracker.
  bool hasComponentTrackers() const { return !mMeshInfos.empty() && mMeshInfos.front().mComponentTracker.has_value(); }

  /// Gives up the count \p tracker holds (nothing for null) and nulls it;
  /// the last holder's release deletes the tracker.
  static void release(MeshTracker*& tracker);
  /// Copy on write: when \p tracker is shared (count above 1) it is replaced
  /// by a deep copy of its mesh infos and map held by \p tracker alone; the
  /// shared one is released only after the copy is complete. Null stays
  /// null.
  static void detach(boost::intrusive_ptr<MeshTracker>& tracker);
  /// Detaches, then writes M·(x, y, z, 1) (\p transform column-major) of
  /// every vertex of \p mesh, current mesh \p meshIndex of the shape, to the
  /// tracker vertex its layer-0 entry names. Nothing is written for a mesh
  /// without layer-0 values, entries util::kNoIndex or past the vertex
  /// infos, or a current mesh the tracker has no component tracker for
  /// (nor detached for the latter). Callers first test for component
  /// trackers.
  static void transformMeshVertices(boost::intrusive_ptr<MeshTracker>& tracker, size_t meshIndex,
                                    const util::Mesh& mesh, const util::Matrix<double>& transform);
  /// After an operation on current mesh \p meshIndex: unless layer 0 of
  /// \p mesh has one entry per vertex and none is util::kNoIndex, detaches
  /// and gives the vertices without a tracker vertex new ones
  /// (ComponentTracker::update). A current mesh the tracker has no component
  /// tracker for is left alone.
  static void updateMesh(boost::intrusive_ptr<MeshTracker>& tracker, size_t meshIndex, util::Mesh& mesh);
  /// Records the vertices that \p splits put on edges of \p mesh, current
  /// mesh \p meshIndex, as splits of the tracker vertices layer 0 names
  /// (t measured from the smaller tracker vertex). Nothing, no copy either,
  /// when \p splits holds no edge; after detaching nothing for a mesh
  /// without layer-0 values. Splits whose vertices lie past layer 0 are
  /// skipped.
  static void recordEdgeSplits(boost::intrusive_ptr<MeshTracker>& tracker, size_t meshIndex, const util::Mesh& mesh,
                               const EdgeSplitTracker& splits);
  /// The map becomes old map[list[k]] for k = 0, 1, ...: the current meshes
  /// are now the old ones that \p list names. The tracker must be private
  /// (detached). Throws std::out_of_range for an entry past the old map
  /// (the map unchanged then).
  void remapCurrentMeshes(const util::IndexList& list);
  /// Whether the map and mesh infos are consistent; the problems found are
  /// written to \p out, one indented line each, then a closing line when the
  /// answer is false. Duplicate map entries and infos of which only some
  /// carry a component tracker are reported without failing.
  bool check(std::ostream& out) const;

  /// Number of holders; the last one to let go deletes the tracker.
  std::atomic<uint32_t> mRefCount{0};
  std::vector<MeshInfo> mMeshInfos;
  /// Entry i: the index into mMeshInfos of current mesh i of the shape.
  util::IndexList mCurrent2TrackerMeshIndexMap;

private:
  /// The component tracker of current mesh \p meshIndex, or null.
  ComponentTracker* findComponentTracker(size_t meshIndex);
};

void intrusive_ptr_add_ref(MeshTracker* tracker);
void intrusive_ptr_release(MeshTracker* tracker);

/// A counted holder of a tracker.
using MeshTrackerPtr = boost::intrusive_ptr<MeshTracker>;

#endif // VRD_CORE_TRACKING_MESHTRACKER_H
