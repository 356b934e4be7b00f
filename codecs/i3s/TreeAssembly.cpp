//===- codecs/i3s/TreeAssembly.cpp - Filling the nodes of a layer's tree --===//
//
// Contents reach the nodes that the store tree made for them; the final pass
// then fills interior nodes with the merged content of their children,
// bounds each node's geometry, collapses complete subtrees from the level
// limit on and inserts intermediate levels of detail.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/FeatureData.h"
#include "codecs/i3s/I3sMesh.h"
#include "codecs/i3s/IMergeableNodeContent.h"
#include "codecs/i3s/MaterialDefinition.h"
#include "codecs/i3s/SharedResource.h"
#include "codecs/i3s/Store.h"
#include "codecs/i3s/TreeNode.h"

#include "util/ToIntChecked.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace i3s {

namespace {

/// The nodes of the subtree below \p top, every node after its descendants.
std::vector<TreeNode*> postOrder(TreeNode& top) {
  std::vector<TreeNode*> order;
  // Each node is pushed twice: unexpanded, to schedule its children, and expanded, to be emitted
  // once they are done. A root with children A and B yields A, B, root.
  std::vector<std::pair<TreeNode*, bool>> pending{{&top, false}};
  while (!pending.empty()) {
    auto [node, expanded] = pending.back();
    pending.pop_back();
    if (expanded) {
      order.push_back(node);
      continue;
    }
    pending.emplace_back(node, true);
    // Pushed in reverse, so that the first child is popped first and siblings keep their order.
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child)
      pending.emplace_back(child->get(), false);
  }
  return order;
}

} // namespace

// Binds a piece to this node in both directions: mesh and material point back here, and the node
// shares ownership of both. Both pointers are checked before anything is changed.
void TreeNode::setContent(const NodeMesh& content) {
  if (content.mesh == nullptr || content.material == nullptr)
    throw std::invalid_argument("TreeNode::setContent: a content piece needs a mesh and a material definition");
  I3sMesh& mesh = *content.mesh;
  mesh.mOwner = this;
  content.material->node = this;
  // The box is computed once per mesh and kept with it; a mesh set again is not rescanned.
  if (!mesh.mBoxComputed) {
    std::vector<double> coords;
    mesh.collectVertexCoords(coords);
    for (size_t i = 0; i + 2 < coords.size(); i += 3)
      mesh.mBoundingBox.add(coords[i], coords[i + 1], coords[i + 2]);
    mesh.mBoxComputed = true;
  }
  // A mesh without vertices leaves its box unmodified, and such a box must not reach the
  // ancestors.
  if (mesh.mBoundingBox.isModified())
    extendAncestors(mesh.mBoundingBox);
  attributes = content.attributes;
  featureData = std::make_shared<FeatureData>(*this, content.mesh);
  // An existing shared resource is kept and only its material is replaced; the null passed here is
  // overwritten just below.
  if (sharedResource == nullptr)
    sharedResource = std::make_shared<SharedResource>(*this, nullptr);
  sharedResource->materialDefinition = content.material;
}

void TreeNode::finalize() {
  // Iterative: every node is finished after the nodes below it, whatever the
  // depth of the tree.
  for (TreeNode* node : postOrder(*this)) {
    node->mergeChildren();
    node->limitContent();
    node->insertLevels();
  }
}

// Gives an interior node without content the union of its direct children. Since finalize works
// upwards, those children already hold their own merged and limited content.
void TreeNode::mergeChildren() {
  if (featureData != nullptr || children.empty())
    return;
  const TreeNode* largest = nullptr;
  double largestVolume = 0.0;
  for (const std::unique_ptr<TreeNode>& child : children) {
    if (child->sharedResource == nullptr || child->sharedResource->materialDefinition == nullptr)
      continue;
    const double volume = boxVolume(child->box);
    // The strict comparison keeps the first of equally large children, and the null test admits a
    // first child of volume 0.
    if (largest == nullptr || volume > largestVolume) {
      largest = child.get();
      largestVolume = volume;
    }
  }
  // Children without content (an empty index leaf) give nothing to merge.
  if (largest == nullptr)
    return;
  // The child with the largest box supplies the definition to clone; the counter is incremented
  // first, so each clone gets a new number.
  sharedResource = std::make_shared<SharedResource>(
      *this, largest->sharedResource->materialDefinition->cloneForNode(*this, ++store->resourceCounter));
  MaterialDefinition& merged = *sharedResource->materialDefinition;
  for (const std::unique_ptr<TreeNode>& child : children) {
    if (child->sharedResource != nullptr && child->sharedResource->materialDefinition != nullptr) {
      const MaterialDefinition& own = *child->sharedResource->materialDefinition;
      // A texture made for fewer materials does not fit the grown list; SharedResource::serialize
      // calls prepareTexture before using it.
      merged.texture.reset();
      merged.materials.insert(merged.materials.end(), own.materials.begin(), own.materials.end());
      merged.meshes.insert(merged.meshes.end(), own.meshes.begin(), own.meshes.end());
      merged.opacityMapKind = MaterialDefinition::computeOpacityMapKind(merged.materials);
      merged.alphaBlend = merged.alphaBlend || own.alphaBlend;
    }
    if (child->featureData != nullptr && child->featureData->mMesh != nullptr) {
      if (featureData != nullptr) {
        featureData->mMesh->mergeFrom(*child->featureData->mMesh);
      } else {
        // Copied because the child keeps its own mesh, and the following siblings are merged into
        // this one.
        auto copy = std::make_shared<I3sMesh>(*child->featureData->mMesh);
        copy->mOwner = this;
        featureData = std::make_shared<FeatureData>(*this, std::move(copy));
      }
    }
    if (child->attributes != nullptr) {
      if (attributes != nullptr)
        attributes->merge(*child->attributes);
      else
        attributes = child->attributes->clone();
    }
  }
}

// Drops the groups of smallest diameter until the node's geometry fits the budget, then removes
// the children if they add no detail. Leaves are exempt and keep all their geometry.
void TreeNode::limitContent() {
  if (children.empty() || featureData == nullptr || featureData->mMesh == nullptr)
    return;
  I3sMesh& mesh = *featureData->mMesh;
  if (mesh.getLayout().getTotalBytes() > NODE_GEOMETRY_BUDGET) {
    struct Sized {
      GroupSize group;
      double diameter;
    };
    std::vector<Sized> groups;
    for (GroupSize& group : mesh.getGroupSizes()) {
      // Read before the group is moved from in the next statement.
      const double diameter = group.box.isModified() ? group.box.getDiameter() : 0.0;
      groups.push_back({std::move(group), diameter});
    }
    // Stable: groups of equal diameter keep their order, so runs repeat.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Sized& a, const Sized& b) { return a.diameter > b.diameter; });
    size_t tail = groups.size();
    uint64_t sum = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
      sum += groups[i].group.bytes;
      if (sum > NODE_GEOMETRY_BUDGET) {
        // With a budget of 100 and sorted sizes 60, 30 and 40, the sums 60, 90 and 130 put the
        // tail at 2, so the third group goes. The minimum of 1 keeps the largest group even if it
        // alone exceeds the budget.
        tail = std::max<size_t>(i, 1);
        break;
      }
    }
    if (tail < groups.size()) {
      // Groups are sorted by falling diameter, so this is the largest one dropped.
      featureData->droppedDiameter = groups[tail].diameter;
      for (size_t i = tail; i < groups.size(); ++i)
        mesh.removeGroup(groups[i].group.groupKey);
    }
    // Set even when a single oversized group left nothing to drop; it keeps this node and its
    // ancestors from collapsing.
    featureData->reduced = true;
  }
  // Children may go only from the level limit on, and only if nothing here or below was reduced,
  // because the merged content then replaces them.
  if (featureData->reduced || level < store->maxDepth)
    return;
  for (const std::unique_ptr<TreeNode>& child : children)
    if (child->isReducedBelow())
      return;
  children.clear();
}

void TreeNode::insertLevels() {
  const double a = getLodMetric();
  // A node metric of 0 or NaN has no finite ratio to any child's.
  if (!(a > 0.0))
    return;
  for (std::unique_ptr<TreeNode>& slot : children) {
    const double c = slot->getLodMetric();
    if (a >= c || std::isinf(c))
      continue;
    const double ratio = c / a;
    if (!std::isfinite(ratio))
      continue;
    // Metrics 1 and 8 give ratio 8 and k = 3, hence g = 2 and two inserted nodes. Ratio 2.5 rounds
    // to k = 1 and inserts none.
    const std::optional<uint32_t> rounded = util::toIntChecked<uint32_t>(std::round(std::log(ratio) / std::log(2.0)));
    if (!rounded.has_value())
      continue;
    // More levels than 32 would mean billions of nodes for one child.
    const uint32_t k = std::min(*rounded, MAXIMUM_INSERTED_LEVELS);
    if (k <= 1)
      continue;
    const double g = std::pow(ratio, 1.0 / k);
    for (uint32_t step = 1; step < k; ++step) {
      auto inserted = std::make_unique<TreeNode>(*store);
      inserted->level = level + 1;
      // Must be read before the slot is moved away in the next statement.
      inserted->minimumFeatureMetric = g / slot->getLodMetric();
      inserted->addChild(std::move(slot));
      inserted->mergeChildren();
      // The new node takes over the existing slot, so its parent is set by hand; children must not
      // grow while slot refers into it. The next step wraps this node in turn, building the chain
      // upwards.
      inserted->parent = this;
      extendAncestors(inserted->box);
      slot = std::move(inserted);
    }
  }
}

// Includes this node itself. The walk uses its own stack, so deep trees cost no recursion, and
// stops at the first reduced node.
bool TreeNode::isReducedBelow() const {
  std::vector<const TreeNode*> pending{this};
  while (!pending.empty()) {
    const TreeNode* node = pending.back();
    pending.pop_back();
    if (node->featureData != nullptr && node->featureData->reduced)
      return true;
    for (const std::unique_ptr<TreeNode>& child : node->children)
      pending.push_back(child.get());
  }
  return false;
}

} // namespace i3s
