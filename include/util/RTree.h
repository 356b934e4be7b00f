//===- util/RTree.h - R-trees whose node capacity is a weight -------------===//
//
// Nodes hold either entries or nodes. A node weighs a quarter of the sum of
// its children's weights, and a node is split when a new child would take
// that sum above the maximum weight. Seeds of a split are the pair whose
// common box wastes most area; the rest goes one by one to the node it
// enlarges less until one node needs all that is left to reach the minimum
// weight. Every "best" replaces only on strictly better, so the earliest
// candidate wins ties.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_RTREE_H
#define UTIL_RTREE_H

#include "util/AABBox.h"
#include "vrd/Export.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace util {

class INode;

/// An element of an R-tree: an entry of the stored values or a node.
class VRD_API IEntry {
public:
  virtual ~IEntry();
  virtual bool isSame(const IEntry& other) const { return this == &other; }
  virtual void setParent(INode* node) = 0;
  /// 0 for an entry; 1 for a node of entries (or none), one more per level.
  virtual uint64_t height() const = 0;
  virtual uint64_t weight() const = 0;
  virtual const AABBox& getBox() const = 0;
  /// This element as a node; null for an entry.
  virtual INode* asNode() { return nullptr; }
};

/// The operations of an R-tree node beyond those of an element.
class VRD_API INode {
public:
  virtual ~INode();
  virtual void addChild(std::unique_ptr<IEntry> element) = 0;
  /// Destroys the first child that isSame as \p element; nothing without one.
  virtual void removeChild(const IEntry& element) = 0;
  virtual const std::vector<std::unique_ptr<IEntry>>& children() const = 0;
  virtual std::vector<IEntry*> childList() const = 0;
  /// The sum of the children's weights.
  virtual uint64_t weightSum() const = 0;
  /// Called by setParent once the parent is stored.
  virtual void onParentSet() {}
};

/// The box of an entry.
template <typename Box> class SimpleEntry {
public:
  SimpleEntry() = default;
  explicit SimpleEntry(const Box& box) : mBox(box) {}
  Box mBox;
};

/// What a node keeps: parent, children and, behind the dirty flag, its box
/// and weight sum (recomputed only after a change below).
template <typename Box> class SimpleNode {
public:
  INode* mParent = nullptr;
  std::vector<std::unique_ptr<IEntry>> mChildren;
  mutable bool mDirty = true;
  mutable Box mCachedBox;
  mutable uint64_t mCachedWeightSum = 0;
};

/// The tree. \p Node derives INode and IEntry and offers parentNode(),
/// takeChildren() and weight(); \p Entry derives IEntry.
template <typename Node, typename Entry, typename Box> class RTree {
public:
  RTree() = default;
  RTree(const RTree&) = delete;
  RTree& operator=(const RTree&) = delete;
  virtual ~RTree() = default;

  virtual std::unique_ptr<Node> createNode() { return std::make_unique<Node>(); }

  /// From the root down while the node is higher than \p level, into the
  /// child whose box the element enlarges least (the earlier on equal).
  virtual Node* chooseNode(const IEntry& element, uint64_t level) {
    Node* node = mRoot.get();
    while (node->height() > level) {
      Node* best = nullptr;
      double bestEnlargement = 0.0;
      for (const std::unique_ptr<IEntry>& child : node->children()) {
        const double enlargement = child->getBox().enlargement(element.getBox());
        if (best == nullptr || enlargement < bestEnlargement) {
          best = static_cast<Node*>(child->asNode());
          bestEnlargement = enlargement;
        }
      }
      if (best == nullptr)
        break;
      node = best;
    }
    return node;
  }

  virtual Node* find(const Entry& entry) { return findLeaf(entry); }

  /// The leaf holding \p entry, searched through the nodes whose box
  /// contains the entry's; null when none does.
  virtual Node* findLeaf(const IEntry& entry) { return findLeafBelow(*mRoot, entry); }

  /// Adds \p element below a node of height \p level + 1, splitting that
  /// node when the element would take it above the maximum weight.
  virtual void insert(std::unique_ptr<IEntry> element, uint64_t level) {
    Node* node = chooseNode(*element, level + 1);
    if (node->weightSum() + element->weight() > maximumWeight())
      split(*node, std::move(element));
    else
      node->addChild(std::move(element));
  }

  virtual uint64_t minimumWeight() const = 0;
  virtual uint64_t maximumWeight() const = 0;

  Node& getRootNode() const { return *mRoot; }

  /// The pair i < j of \p elements whose common box wastes most x-z area.
  static std::pair<size_t, size_t> pickSeeds(const std::vector<std::unique_ptr<IEntry>>& elements) {
    std::pair<size_t, size_t> seeds{0, 1};
    double largest = -1.0;
    for (size_t i = 0; i < elements.size(); ++i) {
      const Box& a = elements[i]->getBox();
      const double areaA = a.area();
      for (size_t j = i + 1; j < elements.size(); ++j) {
        const Box& b = elements[j]->getBox();
        Box united = a;
        united.extend(b);
        double waste = united.area() - areaA - b.area();
        if (!(waste >= 0.0))
          waste = 0.0;
        if (waste > largest) {
          largest = waste;
          seeds = {i, j};
        }
      }
    }
    return seeds;
  }

  /// The element whose enlargements of \p first and \p second differ most,
  /// and whether it prefers \p first.
  static std::pair<size_t, bool> pickNext(const std::vector<std::unique_ptr<IEntry>>& elements, const Node& first,
                                          const Node& second) {
    size_t picked = 0;
    bool toFirst = true;
    double largest = -1.0;
    const Box& boxFirst = first.getBox();
    const Box& boxSecond = second.getBox();
    for (size_t i = 0; i < elements.size(); ++i) {
      const double dFirst = boxFirst.enlargement(elements[i]->getBox());
      const double dSecond = boxSecond.enlargement(elements[i]->getBox());
      const double difference = std::fabs(dFirst - dSecond);
      if (difference > largest) {
        largest = difference;
        picked = i;
        toFirst = dFirst < dSecond;
      }
    }
    return {picked, toFirst};
  }

  /// Splits \p node, which is to take \p element, into itself and a new
  /// sibling, and hands the sibling to the parent (or a new root).
  void split(Node& node, std::unique_ptr<IEntry> element) {
    std::vector<std::unique_ptr<IEntry>> rest = node.takeChildren();
    rest.push_back(std::move(element));
    const auto [i, j] = pickSeeds(rest);
    std::unique_ptr<IEntry> seedI = std::move(rest[i]);
    std::unique_ptr<IEntry> seedJ = std::move(rest[j]);
    rest.erase(rest.begin() + j);
    rest.erase(rest.begin() + i);
    std::unique_ptr<Node> sibling = createNode();
    node.addChild(std::move(seedI));
    sibling->addChild(std::move(seedJ));

    uint64_t total = 0;
    for (const std::unique_ptr<IEntry>& e : rest)
      total += e->weight();
    const uint64_t minimum = minimumWeight();
    if (!rest.empty() && total != 0) {
      auto [picked, toFirst] = pickNext(rest, node, *sibling);
      uint64_t w = rest[picked]->weight();
      for (;;) {
        const uint64_t remaining = total - w;
        if (node.weightSum() + remaining < minimum || sibling->weightSum() + remaining < minimum)
          break;
        std::unique_ptr<IEntry> moved = std::move(rest[picked]);
        rest.erase(rest.begin() + picked);
        (toFirst ? static_cast<Node&>(node) : *sibling).addChild(std::move(moved));
        if (remaining == 0)
          break;
        total = remaining;
        std::tie(picked, toFirst) = pickNext(rest, node, *sibling);
        w = rest[picked]->weight();
      }
    }
    if (!rest.empty()) {
      Node& smaller = node.weightSum() < sibling->weightSum() ? node : *sibling;
      for (std::unique_ptr<IEntry>& e : rest)
        smaller.addChild(std::move(e));
    }

    if (Node* parent = node.parentNode()) {
      if (parent->weightSum() + sibling->weight() > maximumWeight())
        split(*parent, std::move(sibling));
      else
        parent->addChild(std::move(sibling));
      return;
    }
    std::unique_ptr<Node> newRoot = createNode();
    newRoot->addChild(std::move(mRoot));
    newRoot->addChild(std::move(sibling));
    mRoot = std::move(newRoot);
  }

protected:
  std::unique_ptr<Node> mRoot;

private:
  Node* findLeafBelow(Node& node, const IEntry& entry) {
    if (node.height() == 1) {
      for (const std::unique_ptr<IEntry>& child : node.children())
        if (child->isSame(entry))
          return &node;
      return nullptr;
    }
    for (const std::unique_ptr<IEntry>& child : node.children())
      if (child->getBox().contains(entry.getBox()))
        if (Node* found = findLeafBelow(*static_cast<Node*>(child->asNode()), entry))
          return found;
    return nullptr;
  }
};

} // namespace util

#endif // UTIL_RTREE_H
