//===- core/occlusion/IntraOccluder.h - Shapes of the derivation itself ---===//
#ifndef VRD_CORE_OCCLUSION_INTRAOCCLUDER_H
#define VRD_CORE_OCCLUSION_INTRAOCCLUDER_H

#include "core/occlusion/Occluder.h"

#include "util/BBoxOctree.h"
#include "util/GeometryUtils.h"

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
///
/// Registering geometry and the seven queries are not built yet: the
/// occluder holds no geometry, and every query throws
/// vrdx::StatusException 1 "not implemented: IntraOccluder::<query>".
class IntraOccluder final : public Occluder {
public:
  /// The depth of the shape index (4681 node slots).
  static constexpr uint32_t kOctreeDepth = 5;

  /// One registered shape.
  struct ShapeEntry {
    /// False while the shape is disabled: mesh queries then skip it.
    bool mEnabled = true;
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

  /// Tests only: registers an enabled entry without geometry under
  /// \p shapeId (an existing entry stays).
  ShapeEntry& addShapeForTesting(int64_t shapeId);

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

  util::BBoxOctree<ShapeEntry*> mShapeIndex;
  std::map<int64_t, std::vector<int64_t>> mExclusions;
  std::map<int64_t, std::unique_ptr<ShapeEntry>> mShapes;
};

#endif // VRD_CORE_OCCLUSION_INTRAOCCLUDER_H
