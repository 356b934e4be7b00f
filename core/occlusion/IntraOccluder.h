//===- core/occlusion/IntraOccluder.h - Shapes of the derivation itself ---===//
#ifndef VRD_CORE_OCCLUSION_INTRAOCCLUDER_H
#define VRD_CORE_OCCLUSION_INTRAOCCLUDER_H

#include "core/occlusion/Occluder.h"
#include "core/occlusion/TriangleMeshCache.h"

#include "util/BBoxOctree.h"
#include "util/GeometryUtils.h"
#include "util/Mesh.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

/// The occluder over the shapes of the initial shape being derived. It is
/// built from the first, complete derivation and then asked while the shapes
/// that asked intra-shape questions are derived a second time; while one of
/// them is derived again, the shapes listed for it are disabled so it does
/// not find its own earlier geometry.
///
/// Filled and switched only by the thread that derives the tree, while no
/// worker runs; workers only query it. No lock.
class IntraOccluder final : public Occluder {
public:
  /// The depth of the shape index (4681 node slots).
  static constexpr uint32_t kOctreeDepth = 5;

  /// One registered shape.
  struct ShapeEntry {
    /// False while the shape is disabled: mesh queries then skip it.
    bool mEnabled = true;
    util::Matrix<double> mTransform;
    util::Matrix<double> mBoxTransform;
    /// Per mesh of the shape, in order: its triangle mesh and, for a closed
    /// mesh under a usable scale, its offset directions.
    std::vector<util::TriangleMeshWithOffsets> mMeshes;
    double mArea = 0.0;
    Label mLabel;
  };

  /// An empty occluder whose shape index is centred on \p rootBox (the world
  /// box of the tree root's geometry, min x, y, z, max x, y, z) with a half
  /// size of 0.55 times the box's largest extent. A box without extent
  /// (inverted, as for a root without geometry, or with a NaN) gives the
  /// centre 0 and half size 0; the index then grows around what is added.
  explicit IntraOccluder(const util::BoundingBox& rootBox);
  ~IntraOccluder() override;

  const util::Vector3<double>& getCenter() const { return mShapeIndex.mCenter; }
  double getHalfSize() const { return mShapeIndex.mHalfSize; }

  /// The shapes to disable while the shape \p askerId is derived again
  /// (duplicates allowed); replaces an earlier list. An empty list removes
  /// the asker's entry.
  void setExclusions(int64_t askerId, std::vector<int64_t> shapeIds);
  const std::map<int64_t, std::vector<int64_t>>& getExclusions() const { return mExclusions; }

  /// Disables (enables) every registered shape listed for \p askerId, in list
  /// order. An asker without a list and listed ids without an entry change
  /// nothing.
  void disable(int64_t askerId) { setEnabled(askerId, false); }
  void enable(int64_t askerId) { setEnabled(askerId, true); }

  /// The registered shapes, ascending by id.
  const std::map<int64_t, std::unique_ptr<ShapeEntry>>& getShapes() const { return mShapes; }
  /// Whether the shape \p shapeId is registered and enabled.
  bool isEnabled(int64_t shapeId) const;

  /// Registers the shape \p shapeId with its meshes (in its own
  /// coordinates), placed by \p transform; its box (the unit cube under
  /// \p boxTransform), geometry area and label (null: unlabelled) serve the
  /// context queries. Its index box holds its triangle meshes' vertices under
  /// the transform. An empty mesh list registers nothing; a shape id met
  /// again replaces the earlier entry. A triangulation failure passes
  /// through with nothing registered.
  void addShape(int64_t shapeId, const std::vector<const util::Mesh*>& meshes, const util::Matrix<double>& transform,
                const util::Matrix<double>& boxTransform, double area, const Label& label);

  /// The index box of a registered shape (tests).
  const util::BoundingBox* findIndexBox(int64_t shapeId) const;

  bool inside(const util::TriangleMesh& query, const util::Vector3<double>& origin, double tolerance,
              uint64_t ownHandle, const Label& label) const override;
  bool overlaps(const util::TriangleMesh& query, bool queryClosed, const util::Vector3<double>& origin,
                double tolerance, uint64_t ownHandle, const Label& label) const override;
  bool touches(const util::TriangleMesh& query, const util::Vector3<double>& origin, double tolerance,
               uint64_t ownHandle, const Label& label) const override;
  double minimumDistance(const util::Matrix<double>& boxTransform, const util::Vector3<double>& origin,
                         uint64_t ownHandle, const Label& label) const override;
  void collectContextShapes(std::vector<double>& areas, uint64_t ownHandle, const Label& label) const override;
  void getContextValues(std::vector<double>& values, int32_t axis, bool useMaximum, const util::Vector3<double>& origin,
                        uint64_t ownHandle, const Label& label) const override;
  int64_t contextCount(uint64_t ownHandle, const Label& label) const override;

private:
  void setEnabled(int64_t askerId, bool enabled);

  TriangleMeshCache mTriangleMeshCache{TriangleMeshCache::kIntraKind};
  util::BBoxOctree<ShapeEntry*> mShapeIndex;
  std::map<int64_t, util::BoundingBox> mIndexBoxes;
  std::map<int64_t, std::vector<int64_t>> mExclusions;
  std::map<int64_t, std::unique_ptr<ShapeEntry>> mShapes;
};

#endif // VRD_CORE_OCCLUSION_INTRAOCCLUDER_H
