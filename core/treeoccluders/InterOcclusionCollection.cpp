//===- core/treeoccluders/InterOcclusionCollection.cpp - Trees into sets --===//
#include "core/treeoccluders/InterOcclusionCollection.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/occlusion/InterOccluder.h"
#include "core/treeoccluders/OccluderRecords.h"
#include "core/treeoccluders/OcclusionVisitors.h"

// Turns a finished tree into one entry of an occluder: the tree is walked for leaves and then for
// labelled copies, each shape is made into a record, and the records are spread over parallel
// lists that are registered in a single call. Leaves come before copies in those lists.
uint64_t collectInterOccluders(const ShapeTree& tree, InterOccluder& occluder, const std::string& name) {
  PrepareInterOcclusionVisitor visitor;
  visitor.visitLeaves(tree);
  const std::vector<const Shape*> leaves = visitor.takeShapes();
  visitor.visitLabelledCopies(tree);
  const std::vector<const Shape*> copies = visitor.takeShapes();

  WeldedMeshes welded;
  InterOccluder::MeshLists meshes;
  InterOccluder::Transforms transforms, boxTransforms;
  std::vector<double> areas;
  std::vector<Occluder::Label> labels;
  OccluderRecord record;
  const auto take = [&](const Shape* shape, bool labelledCopy) {
    // A shape without a record adds to none of the five lists, so index i means the same shape in
    // each: three leaves with one refused and two accepted copies give lists of four.
    if (!makeOccluderRecord(tree, *shape, labelledCopy, welded, record))
      return;
    meshes.push_back(record.mMeshes);
    transforms.push_back(record.mTransform);
    boxTransforms.push_back(record.mBoxTransform);
    areas.push_back(record.mArea);
    labels.push_back(record.mLabel);
  };
  for (const Shape* leaf : leaves)
    take(leaf, false);
  for (const Shape* copy : copies)
    take(copy, true);
  const double* o = tree.getDerivationContext()->mOriginPosition;
  // The occluder keeps triangle meshes of the welded copies, not the copies:
  // they go with this call.
  return occluder.addShapeTree(meshes, transforms, boxTransforms, areas, labels,
                               util::Vector3<double>(o[0], o[1], o[2]), name);
}
