//===- codecs/i3s/TreeNode.cpp - One node of a layer's spatial tree -------===//
#include "codecs/i3s/TreeNode.h"

#include "codecs/i3s/FeatureData.h"
#include "codecs/i3s/NotImplemented.h"

#include <algorithm>

namespace i3s {

namespace {

/// The diameter of dropped geometry per unit of feature metric.
constexpr double FEATURE_METRIC_DIVISOR = 45.0;

} // namespace

TreeNode::TreeNode(Store& store) : store(&store) {}

TreeNode::~TreeNode() = default;

void TreeNode::serialize(JsonWriter&, Writer&, StatisticsRecords&) {
  throwNotImplemented("TreeNode::serialize");
}

std::wstring TreeNode::getPath() const {
  return L"nodes/" + std::to_wstring(id) + L"/";
}

void TreeNode::addChild(std::unique_ptr<TreeNode> child) {
  TreeNode& attached = *child;
  attached.parent = this;
  children.push_back(std::move(child));
  attached.relevel(level + 1);
  extendAncestors(attached.box);
}

void TreeNode::extendAncestors(const vrdx::BoundingBox& added) {
  for (TreeNode* node = this; node != nullptr; node = node->parent)
    node->box.add(added);
}

void TreeNode::relevel(uint64_t newLevel) {
  // Iterative: a degenerate tree may be deeper than the stack allows.
  std::vector<std::pair<TreeNode*, uint64_t>> pending{{this, newLevel}};
  while (!pending.empty()) {
    const auto [node, nodeLevel] = pending.back();
    pending.pop_back();
    node->level = nodeLevel;
    for (const std::unique_ptr<TreeNode>& child : node->children)
      pending.emplace_back(child.get(), nodeLevel + 1);
  }
}

double TreeNode::getFeatureMetric() const {
  // Post-order without recursion: a degenerate tree may be deep.
  double metric = 0.0;
  std::vector<const TreeNode*> pending{this};
  while (!pending.empty()) {
    const TreeNode* node = pending.back();
    pending.pop_back();
    metric = std::max(metric, node->minimumFeatureMetric);
    if (node->featureData != nullptr)
      metric = std::max(metric, node->featureData->droppedDiameter / FEATURE_METRIC_DIVISOR);
    for (const std::unique_ptr<TreeNode>& child : node->children)
      pending.push_back(child.get());
  }
  return metric;
}

} // namespace i3s
