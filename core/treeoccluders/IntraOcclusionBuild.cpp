//===- core/treeoccluders/IntraOcclusionBuild.cpp - Occluder from a tree --===//
#include "core/treeoccluders/IntraOcclusionBuild.h"

#include "core/derivation/ShapeTree.h"
#include "core/shapes/Shape.h"
#include "core/treeoccluders/OccluderRecords.h"
#include "core/treeoccluders/OcclusionVisitors.h"

#include <deque>
#include <unordered_map>
#include <unordered_set>

// Prepares the occluder that lets shapes of a tree be tested against the tree itself. An empty
// occluder is sized from the root's world box, then filled with records of leaves and labelled
// copies under their shape ids, and asking shapes get exclusion lists of such ids. Those lists
// depend on which shapes gave a record, so they are built after the registration.
std::unique_ptr<IntraOccluder> createIntraOccluder(const ShapeTree& tree) {
  const Shape& root = *tree.getRoot();
  return std::make_unique<IntraOccluder>(root.computeWorldBoundingBox(root.computeTrackingTransform()));
}

std::vector<Shape*> prepareIntraOcclusion(const ShapeTree& tree, IntraOccluder& occluder) {
  PrepareIntraOcclusionVisitor visitor;
  const std::vector<Shape*>& table = tree.getIdTable();
  std::vector<Shape*> askers;
  askers.reserve(tree.getOcclusionAskers().size());
  for (const int32_t id : tree.getOcclusionAskers()) {
    // Askers are recorded for shapes of the tree; an id without one would
    // leave nothing to derive again.
    if (id > 0 && static_cast<size_t>(id) < table.size() && table[static_cast<size_t>(id)] != nullptr) {
      askers.push_back(table[static_cast<size_t>(id)]);
      visitor.visit(askers.back());
    }
  }
  // Discards the askers collected above; otherwise they would come back at the front of the list
  // of leaves.
  visitor.takeShapes();
  visitor.visitLeaves(tree);
  const std::vector<const Shape*> leaves = visitor.takeShapes();
  visitor.visitLabelledCopies(tree);
  const std::vector<const Shape*> copies = visitor.takeShapes();

  WeldedMeshes welded;
  OccluderRecord record;
  std::unordered_set<const Shape*> occluderLeaves;
  std::unordered_map<const Shape*, std::vector<int64_t>> copiesByParent;
  for (const Shape* leaf : leaves)
    if (makeOccluderRecord(tree, *leaf, false, welded, record)) {
      // Only leaves that gave a record are remembered, so an exclusion list names no leaf that was
      // not registered.
      occluderLeaves.insert(leaf);
      occluder.addShape(leaf->mId, record.mMeshes, record.mTransform, record.mBoxTransform, record.mArea,
                        record.mLabel);
    }
  for (const Shape* copy : copies)
    if (makeOccluderRecord(tree, *copy, true, welded, record)) {
      copiesByParent[copy->mParent].push_back(copy->mId);
      occluder.addShape(copy->mId, record.mMeshes, record.mTransform, record.mBoxTransform, record.mArea,
                        record.mLabel);
    }

  const auto appendCopiesOf = [&](const Shape* maker, std::vector<int64_t>& out) {
    const auto found = copiesByParent.find(maker);
    if (found != copiesByParent.end())
      out.insert(out.end(), found->second.begin(), found->second.end());
  };
  std::deque<const Shape*> pending;
  for (const Shape* asker : askers) {
    std::vector<int64_t> excluded;
    const bool withCopies = !copiesByParent.empty();
    // Starts at the parent: the copies made by the asker itself are appended further down, through
    // its children, whose mParent is the asker.
    if (withCopies)
      for (const Shape* ancestor = asker->mParent; ancestor != nullptr; ancestor = ancestor->mParent)
        appendCopiesOf(ancestor, excluded);
    pending.assign(asker->mChildren.begin(), asker->mChildren.end());
    // Breadth first over the whole subtree. Copies are looked up by each descendant's parent, so a
    // parent with two children contributes its copies twice and the list can hold repeats.
    while (!pending.empty()) {
      const Shape* descendant = pending.front();
      pending.pop_front();
      if (withCopies)
        appendCopiesOf(descendant->mParent, excluded);
      if (descendant->mChildren.empty() && occluderLeaves.count(descendant) != 0)
        excluded.push_back(descendant->mId);
      pending.insert(pending.end(), descendant->mChildren.begin(), descendant->mChildren.end());
    }
    if (!excluded.empty())
      occluder.setExclusions(asker->mId, std::move(excluded));
  }
  return askers;
}
