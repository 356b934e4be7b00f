//===- core/treeoccluders/OccluderRecords.cpp - Records of tree shapes ----===//
#include "core/treeoccluders/OccluderRecords.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/shapes/Shape.h"
#include "core/treeoccluders/OcclusionVisitors.h"

// Picks the shapes an occluder takes and turns each into a record of meshes, transforms, area and
// label. Both walks feed the same collector, so a builder that wants leaves and copies apart must
// take the list between them. makeOccluderRecord then works on one shape at a time, and a copy's
// label decides how strictly its meshes are chosen.
void OcclusionShapesVisitor::visitLeaves(const ShapeTree& tree) {
  tree.visitLeaves(*this);
}

void OcclusionShapesVisitor::visitLabelledCopies(const ShapeTree& tree) {
  for (const Shape* copy : tree.getOccluderShapes())
    visit(copy);
}

bool makeOccluderRecord(const ShapeTree& tree, const Shape& shape, bool labelledCopy, WeldedMeshes& welded,
                        OccluderRecord& out) {
  Occluder::Label label = Occluder::emptyLabel();
  if (labelledCopy) {
    const auto found = tree.getLabels().find(static_cast<uint32_t>(shape.mId));
    if (found != tree.getLabels().end() && found->second && !found->second->empty())
      label = found->second;
  }
  // A copy whose label is missing, null or empty still holds emptyLabel() here and is handled like
  // a leaf.
  const bool lenient = label != Occluder::emptyLabel();
  out.mMeshes.clear();
  shape.collectOcclusionMeshes(out.mMeshes, welded.mCache, welded.mOwned, !lenient);
  if (out.mMeshes.empty())
    return false;
  const util::Matrix<double>& rotation = tree.getDerivationContext()->mPivotTransform;
  util::multiplyMatrix4(out.mTransform, rotation, shape.computeTrackingTransform());
  // Callers reuse one record for many shapes, so box and area are reset here; a leaf after a
  // labelled copy would otherwise keep that copy's values.
  out.mBoxTransform = util::Matrix<double>();
  out.mArea = 0.0;
  if (lenient) {
    util::Matrix<double> pivotScope;
    util::multiplyMatrix4(pivotScope, shape.getPivotMatrix(), shape.getScopeMatrix());
    util::Matrix<double> placed;
    util::multiplyMatrix4(placed, rotation, pivotScope);
    util::multiplyMatrix4(out.mBoxTransform, placed, shape.getBoxScale());
    out.mArea = shape.getGeometryArea();
  }
  out.mLabel = std::move(label);
  return true;
}
