//===- core/occlusion/InterOccluder.h - Shapes of other initial shapes ----===//
#ifndef VRD_CORE_OCCLUSION_INTEROCCLUDER_H
#define VRD_CORE_OCCLUSION_INTEROCCLUDER_H

#include "core/occlusion/Occluder.h"
#include "core/occlusion/TriangleMeshCache.h"

#include "util/BBoxOctree.h"
#include "util/GeometryUtils.h"
#include "util/Mesh.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

/// The occluder over the registered shape trees of other initial shapes, one
/// per occlusion set. Each tree is stored in its initial shape's frame with
/// that shape's world origin and answers under a process-wide handle, so an
/// asking initial shape can skip its own tree and compare the others in
/// world coordinates.
///
/// Queries and writeXML share mMutex; registration and disposal hold it
/// exclusively, so many workers ask at once while registration waits.
class InterOccluder final : public Occluder {
public:
  /// One registered shape.
  struct ShapeEntry {
    util::Matrix<double> mTransform;
    util::Matrix<double> mBoxTransform;
    std::vector<util::TriangleMeshWithOffsets> mMeshes;
    double mArea = 0.0;
    Label mLabel;
  };
  /// One registered shape tree.
  struct ShapeTreeEntry {
    ShapeTreeEntry(uint32_t depth, const util::BoundingBox& box);
    /// The union of its shapes' world boxes.
    util::BoundingBox mBoundingBox;
    util::Vector3<double> mOrigin;
    /// Registration order.
    std::vector<std::unique_ptr<ShapeEntry>> mShapes;
    util::BBoxOctree<ShapeEntry*> mShapeIndex;
    uint64_t mHandle = 0;
    /// The registering initial shape's name, UTF-8.
    std::string mName;
  };

  using MeshLists = std::vector<std::vector<const util::Mesh*>>;
  using Transforms = std::vector<util::Matrix<double>>;

  /// The depth of the tree index (4681 node slots).
  static constexpr uint32_t kOctreeDepth = 5;

  /// \p triangulate replaces the triangulation of registered meshes (tests).
  explicit InterOccluder(TriangleMeshCache::Triangulate triangulate = {});
  ~InterOccluder() override;

  /// Registers one initial shape's tree: per shape (parallel lists) its
  /// meshes in its own coordinates, mesh transform, box transform, area and
  /// label (null: unlabelled); \p origin is the initial shape's world origin
  /// and \p name its name (UTF-8). Answers the tree's new handle, or 0 for no
  /// shapes (no handle drawn). A failure (the triangulator's, memory) passes
  /// through with the lock released and nothing registered. Lists of unequal
  /// length throw std::invalid_argument.
  uint64_t addShapeTree(const MeshLists& meshes, const Transforms& transforms, const Transforms& boxTransforms,
                        const std::vector<double>& areas, const std::vector<Label>& labels,
                        const util::Vector3<double>& origin, const std::string& name);

  /// Removes the trees with these handles; 0 is skipped, an unknown handle is
  /// logged at the error level once the lock is released.
  void dispose(const std::vector<uint64_t>& handles);

  /// The entry count attribute, then one entry (name, handle) per tree in
  /// the tree index's order.
  void writeXML(std::ostream& os) const;

  /// The levels of a tree's shape index for \p shapeCount shapes (1 to 4).
  static uint32_t shapeIndexDepth(size_t shapeCount);

  // Test accessors; not locked.
  const std::map<uint64_t, std::unique_ptr<ShapeTreeEntry>>& getShapeTrees() const { return mShapeTrees; }
  const util::Vector3<double>& getTreeIndexCenter() const { return mTreeIndex.mCenter; }
  double getTreeIndexHalfSize() const { return mTreeIndex.mHalfSize; }
  size_t getTriangleMeshCount() const { return mTriangleMeshCache.size(); }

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
  /// Calls \p visit(tree, shape) for every shape of every tree but the own
  /// one, ascending handle, then registration order.
  template <typename Visit> void forEachShape(uint64_t ownHandle, const Label& label, Visit visit) const;
  /// Whether \p test(tree, shape) holds for some candidate of \p box.
  template <typename Test>
  bool anyCandidate(const util::BoundingBox& box, uint64_t ownHandle, const Label& label, Test test) const;

  mutable std::shared_mutex mMutex;
  util::BBoxOctree<ShapeTreeEntry*> mTreeIndex;
  std::map<uint64_t, std::unique_ptr<ShapeTreeEntry>> mShapeTrees;
  TriangleMeshCache mTriangleMeshCache;
};

#endif // VRD_CORE_OCCLUSION_INTEROCCLUDER_H
