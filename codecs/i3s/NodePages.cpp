//===- codecs/i3s/NodePages.cpp - The node pages of a scene layer ---------===//
#include "codecs/i3s/NodePages.h"

#include "codecs/i3s/Layer.h"
#include "codecs/i3s/TreeNode.h"

#include <deque>

namespace i3s {

namespace {

/// One page file; the nodes write their own entries.
class NodePageSerializer : public JsonElement {
public:
  NodePageSerializer(const NodePage& page, Layer& layer) : mPage(&page), mLayer(&layer) {}

  void serialize(JsonWriter& json, Writer&, StatisticsRecords&) override {
    json.startObject();
    json.writeString("nodes");
    json.startArray();
    for (TreeNode* node : mPage->nodes)
      node->writePageEntry(json);
    json.endArray();
    json.endObject();
  }
  std::wstring getPath() const override { return mLayer->getPath() + L"nodepages/"; }
  std::wstring getFileName() const override { return std::to_wstring(mPage->index) + L".json"; }

private:
  const NodePage* mPage;
  Layer* mLayer;
};

} // namespace

void NodePageLayout::openPage() {
  NodePage page;
  page.index = mPages.size();
  mPages.push_back(std::move(page));
}

void NodePageLayout::append(TreeNode& node) {
  if (mPages.empty() || mPages.back().nodes.size() >= NODES_PER_PAGE)
    openPage();
  mPages.back().nodes.push_back(&node);
}

void NodePageLayout::layoutNodePages() {
  mPages.clear();
  append(*mRoot);
  std::deque<TreeNode*> queue;
  // The root's children are never held back: they fill the pages they need.
  for (const std::unique_ptr<TreeNode>& child : mRoot->children) {
    append(*child);
    if (!child->children.empty())
      queue.push_back(child.get());
  }
  const auto freeSlots = [this] { return NODES_PER_PAGE - mPages.back().nodes.size(); };
  while (!queue.empty()) {
    // A node with more children than a page holds spreads them over pages,
    // starting in the page before when its remainder fits there.
    TreeNode& front = *queue.front();
    if (front.children.size() > NODES_PER_PAGE && mPages.back().nodes.empty()) {
      if (mPages.size() >= 2 &&
          NODES_PER_PAGE - mPages[mPages.size() - 2].nodes.size() >= front.children.size() % NODES_PER_PAGE)
        mPages.pop_back();
      for (const std::unique_ptr<TreeNode>& child : front.children) {
        append(*child);
        if (!child->children.empty())
          queue.push_back(child.get());
      }
      queue.pop_front();
    }
    // Whole sibling groups, breadth first from each queued node, while they
    // fit into the last page.
    while (!queue.empty()) {
      TreeNode& next = *queue.front();
      if (next.children.size() > freeSlots())
        break;
      std::deque<TreeNode*> local{&next};
      while (!local.empty()) {
        TreeNode& parent = *local.front();
        if (parent.children.size() > freeSlots())
          break;
        for (const std::unique_ptr<TreeNode>& child : parent.children) {
          append(*child);
          if (!child->children.empty())
            local.push_back(child.get());
        }
        local.pop_front();
      }
      queue.pop_front();
      if (!local.empty()) {
        queue.insert(queue.end(), local.begin(), local.end());
        break;
      }
    }
    if (queue.empty())
      break;
    openPage();
  }
}

void NodePageLayout::numberNodes() {
  for (const NodePage& page : mPages)
    for (size_t position = 0; position < page.nodes.size(); ++position)
      page.nodes[position]->id = NODES_PER_PAGE * page.index + position;
}

void writeNodePage(const NodePage& page, Layer& layer, Writer& writer) {
  NodePageSerializer(page, layer).write(writer);
}

} // namespace i3s
