//===- util/BBoxOctree.h - Octree of axis-aligned boxes with values -------===//
//
// Every entry lives in exactly one node: the deepest one whose cube holds its
// box on one side of every centre plane (a box touching a plane counts as on
// that side). Every node counts the entries of its whole subtree, so that
// searches skip empty branches; searches never create nodes. A box with a
// NaN coordinate or a minimum above its maximum counts as contained, is
// stored and is never returned by query. The tree has no lock: owners
// serialise changes, and any number of searches may run between changes.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_BBOXOCTREE_H
#define UTIL_BBOXOCTREE_H

#include "util/GeometryUtils.h"
#include "util/Octree.h"
#include "util/Vector.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace util {

template <typename T> class BBoxOctreeNode {
public:
  struct Entry {
    /// Min x, y, z, max x, y, z.
    BoundingBox mBox;
    T mValue;
  };

  virtual ~BBoxOctreeNode() = default;

  /// The entries stored in this node, in insertion order.
  std::vector<Entry> mEntries;
  /// Entries stored in this node and all its descendants.
  uint64_t mCount = 0;
};

/// True when the box has a NaN coordinate or a minimum above its maximum.
inline bool isDegenerateBox(const BoundingBox& b) {
  for (int a = 0; a < 3; ++a)
    if (!(b[a] <= b[a + 3]))
      return true;
  return false;
}

/// Closed overlap of two boxes (touching counts); false for degenerate ones.
inline bool boxesOverlap(const BoundingBox& q, const BoundingBox& e) {
  for (int a = 0; a < 3; ++a)
    if (!(q[a] <= e[a + 3] && e[a] <= q[a + 3]))
      return false;
  return !isDegenerateBox(e) && !isDegenerateBox(q);
}

template <typename T, typename Coord = double> class BBoxOctree : public Octree<BBoxOctreeNode<T>> {
  static_assert(std::is_same<Coord, double>::value, "boxes are doubles");

public:
  using Node = BBoxOctreeNode<T>;
  using Entry = typename Node::Entry;
  using Base = Octree<Node>;

  class IOctreeVisitor {
  public:
    virtual ~IOctreeVisitor() = default;
    /// A node the search passes on its way down.
    virtual void visitPath(uint64_t index, Node& node) = 0;
    /// The node where the search stops.
    virtual void visitTarget(uint64_t index, Node& node) = 0;
  };
  class CNull : public IOctreeVisitor {
  public:
    void visitPath(uint64_t, Node&) override {}
    void visitTarget(uint64_t, Node&) override {}
  };
  class CAdder : public IOctreeVisitor {
  public:
    void visitPath(uint64_t, Node& node) override { ++node.mCount; }
    void visitTarget(uint64_t, Node& node) override { ++node.mCount; }
  };
  class CRemover : public IOctreeVisitor {
  public:
    void visitPath(uint64_t, Node& node) override { --node.mCount; }
    void visitTarget(uint64_t, Node& node) override { --node.mCount; }
  };

  CNull mNullVisitor;
  CAdder mAdder;
  CRemover mRemover;
  Vector3<double> mCenter;
  double mHalfSize = 0.0;

  /// Depth 0 gives a tree without nodes that holds nothing: it answers every
  /// search with nothing and refuses entries.
  BBoxOctree(uint32_t depth, const Vector3<double>& center, double halfSize)
      : Base(depth), mCenter(center), mHalfSize(halfSize) {}

  /// The index of the node for \p box, visiting every node on the way (each
  /// created when missing). \throws std::logic_error on a tree of depth 0
  uint64_t locate(const BoundingBox& box, IOctreeVisitor& visitor) {
    if (this->mDepth == 0)
      throw std::logic_error("util::BBoxOctree: a tree of depth 0 holds no entries");
    uint64_t index = 0;
    Vector3<double> c = mCenter;
    double h = mHalfSize;
    for (uint32_t level = 0; level + 1 < this->mDepth; ++level) {
      uint32_t octant = 0;
      bool straddles = false;
      for (uint32_t a = 0; a < 3 && !straddles; ++a) {
        if (c[a] >= box[a + 3])
          continue;
        if (c[a] <= box[a])
          octant |= 1u << a;
        else
          straddles = true; // NaN lands here too
      }
      if (straddles)
        break;
      visitor.visitPath(index, this->getNode(index));
      h *= 0.5;
      c = offsetByOctant(c, h, octant);
      index = 8 * index + octant + 1;
    }
    visitor.visitTarget(index, this->getNode(index));
    return index;
  }

  /// Stores (box, value) in its node, counting it on the path. The root cube
  /// must hold the box (ensureContains).
  void add(const BoundingBox& box, const T& value) {
    const uint64_t index = locate(box, mAdder);
    this->getNode(index).mEntries.push_back(Entry{box, value});
  }
  void addAll(const std::vector<Entry>& entries) {
    for (const Entry& e : entries)
      add(e.mBox, e.mValue);
  }

  /// Forgets the first entry of \p value in the node of \p box, keeping the
  /// order of the others; a node left without entries in its subtree is
  /// deleted. The path is counted down only when that node holds the value,
  /// so a stray remove leaves every count as it was.
  void remove(const BoundingBox& box, const T& value) {
    if (this->mDepth == 0)
      return;
    const uint64_t index = locate(box, mNullVisitor);
    std::vector<Entry>& entries = this->getNode(index).mEntries;
    auto it = std::find_if(entries.begin(), entries.end(), [&value](const Entry& e) { return e.mValue == value; });
    if (it != entries.end()) {
      entries.erase(it);
      locate(box, mRemover);
    }
    // Nodes left at 0 on the path (or made by the look-up) hold nothing.
    for (uint64_t k = index;; k = (k - 1) / 8) {
      const Node* node = this->findNode(k);
      if (node != nullptr && node->mCount == 0)
        this->mNodeArray[k].reset();
      if (k == 0)
        break;
    }
  }

  /// Recentres the root cube on the union of the entries' boxes (degenerate
  /// boxes skipped); the half size only grows. Without entries the cube
  /// becomes centre (0, 0, 0), half size 32. The entries go back in the
  /// order extractAll gives.
  void refit() {
    if (this->mDepth == 0)
      return;
    std::vector<Entry> entries = extractAll();
    if (entries.empty()) {
      mCenter = Vector3<double>(0.0, 0.0, 0.0);
      mHalfSize = 32.0;
      return;
    }
    bool any = false;
    BoundingBox u{};
    for (const Entry& e : entries) {
      if (isDegenerateBox(e.mBox))
        continue;
      if (!any) {
        u = e.mBox;
        any = true;
        continue;
      }
      for (int a = 0; a < 3; ++a) {
        u[a] = std::min(u[a], e.mBox[a]);
        u[a + 3] = std::max(u[a + 3], e.mBox[a + 3]);
      }
    }
    if (any)
      recentreOn(u);
    addAll(entries);
  }

  /// True when the root cube holds the box (closed bounds) or the box is
  /// degenerate.
  bool contains(const BoundingBox& box) const {
    if (isDegenerateBox(box))
      return true;
    for (int a = 0; a < 3; ++a)
      if (box[a + 3] > mCenter[a] + mHalfSize || box[a] < mCenter[a] - mHalfSize)
        return false;
    return true;
  }

  /// Makes the root cube hold \p box: all entries are taken out, the cube is
  /// recentred on the union of their boxes and \p box and its half size
  /// doubled until it covers half the union's largest extent (never shrunk),
  /// and the entries go back in the order they were taken out. The doubling
  /// starts from that half extent when the half size is 0, and stops when
  /// the half size is no longer finite or after 2100 doublings, so
  /// unbounded boxes cannot hang it.
  void ensureContains(const BoundingBox& box) {
    if (contains(box) || this->mDepth == 0)
      return;
    std::vector<Entry> entries = extractAll();
    BoundingBox u = box;
    for (const Entry& e : entries) {
      if (isDegenerateBox(e.mBox))
        continue;
      for (int a = 0; a < 3; ++a) {
        u[a] = std::min(u[a], e.mBox[a]);
        u[a + 3] = std::max(u[a + 3], e.mBox[a + 3]);
      }
    }
    recentreOn(u);
    addAll(entries);
  }

  /// Every entry, taken out of the tree: nodes in collectNonEmptyNodes order,
  /// entries in insertion order; the listed nodes are deleted.
  std::vector<Entry> extractAll() {
    std::vector<Entry> out;
    std::vector<uint64_t> nodes;
    collectNonEmptyNodes(nodes);
    for (uint64_t index : nodes) {
      Node* node = this->findNode(index);
      out.insert(out.end(), node->mEntries.begin(), node->mEntries.end());
      this->mNodeArray[index].reset();
    }
    return out;
  }

  /// Depth first (node before its children, children in octant order) the
  /// indices of the nodes whose subtree holds entries.
  void collectNonEmptyNodes(std::vector<uint64_t>& out) const {
    if (this->mDepth != 0)
      collectNonEmpty(0, 0, out);
  }

  /// Depth first the indices of the nodes that hold entries themselves and
  /// whose cubes overlap \p box (closed); the caller tests their entries.
  void collectOverlappingNodes(const BoundingBox& box, std::vector<uint64_t>& out) const {
    if (this->mDepth != 0)
      collectOverlapping(box, 0, 0, mCenter, mHalfSize, out);
  }

  /// Appends the value of every entry whose box overlaps \p box (closed),
  /// nodes in collectOverlappingNodes order, entries in insertion order.
  void query(const BoundingBox& box, std::vector<T>& out) const {
    std::vector<uint64_t> nodes;
    collectOverlappingNodes(box, nodes);
    for (uint64_t index : nodes)
      for (const Entry& e : this->findNode(index)->mEntries)
        if (boxesOverlap(box, e.mBox))
          out.push_back(e.mValue);
  }

  /// Appends the values of all entries, nodes in collectNonEmptyNodes order.
  void collectAll(std::vector<T>& out) const {
    std::vector<uint64_t> nodes;
    collectNonEmptyNodes(nodes);
    for (uint64_t index : nodes)
      for (const Entry& e : this->findNode(index)->mEntries)
        out.push_back(e.mValue);
  }

private:
  /// Centre on the middle of \p u; the half size doubles until it covers
  /// half the largest extent, starting from that half extent when it is 0,
  /// and stops when no longer finite or after 2100 doublings.
  void recentreOn(const BoundingBox& u) {
    double s = 0.0;
    for (int a = 0; a < 3; ++a) {
      mCenter[a] = u[a] + (u[a + 3] - u[a]) * 0.5;
      s = std::max(s, u[a + 3] - u[a]);
    }
    s *= 0.5;
    if (!(mHalfSize > 0.0))
      mHalfSize = s;
    for (int doublings = 0; mHalfSize < s && std::isfinite(mHalfSize) && doublings < 2100; ++doublings)
      mHalfSize = mHalfSize + mHalfSize;
  }

  uint64_t countOf(uint64_t index) const {
    const Node* node = this->findNode(index);
    return node != nullptr ? node->mCount : 0;
  }

  void collectNonEmpty(uint64_t index, uint32_t level, std::vector<uint64_t>& out) const {
    if (countOf(index) != 0)
      out.push_back(index);
    if (level + 1 >= this->mDepth)
      return;
    for (uint64_t o = 0; o < 8; ++o)
      if (countOf(8 * index + o + 1) != 0)
        collectNonEmpty(8 * index + o + 1, level + 1, out);
  }

  void collectOverlapping(const BoundingBox& box, uint64_t index, uint32_t level, const Vector3<double>& c, double h,
                          std::vector<uint64_t>& out) const {
    for (int a = 0; a < 3; ++a)
      if (std::min(c[a] + h, box[a + 3]) < std::max(c[a] - h, box[a]))
        return;
    const Node* node = this->findNode(index);
    if (node != nullptr && !node->mEntries.empty())
      out.push_back(index);
    if (level + 1 >= this->mDepth)
      return;
    const double half = h * 0.5;
    for (uint32_t o = 0; o < 8; ++o)
      if (countOf(8 * index + o + 1) != 0)
        collectOverlapping(box, 8 * index + o + 1, level + 1, offsetByOctant(c, half, o), half, out);
  }
};

} // namespace util

#endif // UTIL_BBOXOCTREE_H
