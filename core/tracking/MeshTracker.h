//===- core/tracking/MeshTracker.h - Tracked meshes of a shape ------------===//
//
// Ties the current meshes of a tracked shape to the root geometry of the
// nearest subdivision node. Only what the shape record and the shape tree
// need exists yet: the per-mesh records, the current-to-tracker mesh map and
// the shared count; the vertex-level tracking (component trackers, vertex
// transforms) is still to come and fails with "not implemented".
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_TRACKING_MESHTRACKER_H
#define VRD_CORE_TRACKING_MESHTRACKER_H

#include <boost/container/small_vector.hpp>
#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace util {
class Mesh;
template <typename T> class Matrix;
} // namespace util

/// The per-vertex record of one tracked mesh. Empty until vertex tracking is
/// built; its presence is what marks a mesh as tracked vertex by vertex.
class ComponentTracker {};

/// Shared by the tracking nodes of the shapes that derive from one result,
/// through MeshTrackerPtr; the count is atomic, so holders on several worker
/// threads may add and drop references at once.
class MeshTracker {
public:
  struct MeshInfo {
    /// The mesh's index in the stored geometry of the subdivision node.
    uint32_t mRootMeshIndex = 0;
    /// Present when the mesh's vertices are tracked one by one.
    std::optional<ComponentTracker> mComponentTracker;
  };

  MeshTracker() = default;
  MeshTracker(const MeshTracker&) = delete;
  MeshTracker& operator=(const MeshTracker&) = delete;

  /// Whether the tracker holds per-vertex data: it has mesh records and the
  /// first one carries a component tracker.
  bool hasComponentTrackers() const { return !mMeshInfos.empty() && mMeshInfos.front().mComponentTracker.has_value(); }

  /// Writes the world position of every tracked vertex of current mesh
  /// \p meshIndex. Not built yet: throws std::logic_error
  /// "not implemented: MeshTracker::transformMeshVertices".
  static void transformMeshVertices(boost::intrusive_ptr<MeshTracker>& tracker, size_t meshIndex,
                                    const util::Mesh& mesh, const util::Matrix<double>& transform);

  /// Number of holders; the last one to let go deletes the tracker.
  std::atomic<uint32_t> mRefCount{0};
  std::vector<MeshInfo> mMeshInfos;
  /// Entry i: the index into mMeshInfos of current mesh i of the shape.
  boost::container::small_vector<uint32_t, 4> mCurrent2TrackerMeshIndexMap;
};

void intrusive_ptr_add_ref(MeshTracker* tracker);
void intrusive_ptr_release(MeshTracker* tracker);

/// A counted holder of a tracker.
using MeshTrackerPtr = boost::intrusive_ptr<MeshTracker>;

#endif // VRD_CORE_TRACKING_MESHTRACKER_H
