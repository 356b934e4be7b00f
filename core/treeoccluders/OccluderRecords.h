//===- core/treeoccluders/OccluderRecords.h - Records of tree shapes ------===//
//
// Which meshes of a tree's shape an occluder takes and with which
// transforms, area and label. Unlabelled shapes (leaves, copies without a
// label) count only as closed volumes and answer no context queries of
// their own; labelled copies take every mesh and carry their scope box.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_TREEOCCLUDERS_OCCLUDERRECORDS_H
#define VRD_CORE_TREEOCCLUDERS_OCCLUDERRECORDS_H

#include "core/occlusion/Occluder.h"
#include "util/Matrix.h"
#include "util/Mesh.h"

#include <memory>
#include <unordered_map>
#include <vector>

class Shape;
class ShapeTree;

/// One shape as an occluder sees it.
struct OccluderRecord {
  std::vector<const util::Mesh*> mMeshes;
  util::Matrix<double> mTransform;
  util::Matrix<double> mBoxTransform;
  double mArea = 0.0;
  Occluder::Label mLabel;
};

/// The welded meshes of one builder call: shared between shapes with the
/// same mesh, freed with the call.
struct WeldedMeshes {
  std::unordered_map<const util::Mesh*, const util::Mesh*> mCache;
  std::vector<std::unique_ptr<util::Mesh>> mOwned;
};

/// The record of \p shape of \p tree: \p labelled selects the lenient rule
/// (every mesh) and the copy's box, area and label (the tree's label of the
/// shape; a copy without one takes the strict rule). No meshes: false.
bool makeOccluderRecord(const ShapeTree& tree, const Shape& shape, bool labelledCopy, WeldedMeshes& welded,
                        OccluderRecord& out);

#endif // VRD_CORE_TREEOCCLUDERS_OCCLUDERRECORDS_H
