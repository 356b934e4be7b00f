//===- core/treeoccluders/IntraOcclusionBuild.cpp - Occluder from a tree --===//
#include "core/treeoccluders/IntraOcclusionBuild.h"

#include "core/derivation/ShapeTree.h"
#include "core/shapes/Shape.h"

std::unique_ptr<IntraOccluder> createIntraOccluder(const ShapeTree& tree) {
  const Shape& root = *tree.getRoot();
  return std::make_unique<IntraOccluder>(root.computeWorldBoundingBox(root.computeTrackingTransform()));
}

std::vector<Shape*> prepareIntraOcclusion(const ShapeTree& tree, IntraOccluder& /*occluder*/) {
  const std::vector<Shape*>& table = tree.getIdTable();
  std::vector<Shape*> askers;
  askers.reserve(tree.getOcclusionAskers().size());
  for (const int32_t id : tree.getOcclusionAskers()) {
    // Askers are recorded for shapes of the tree; an id without one would
    // leave nothing to derive again.
    if (id > 0 && static_cast<size_t>(id) < table.size() && table[static_cast<size_t>(id)] != nullptr)
      askers.push_back(table[static_cast<size_t>(id)]);
  }
  return askers;
}
