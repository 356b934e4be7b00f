//===- util/Octree.h - Complete octree of lazily created nodes -------------===//
#ifndef UTIL_OCTREE_H
#define UTIL_OCTREE_H

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace util {

/// The node slots of a complete octree of mDepth levels in breadth-first
/// order: the root is node 0, the children of node k are 8k + 1 .. 8k + 8
/// (child 8k + 1 + o in octant o). Nodes are created on first use.
template <typename Node> class Octree {
public:
  uint32_t mDepth = 0;
  /// (8^mDepth - 1) / 7.
  uint64_t mNodeCount = 0;
  std::unique_ptr<std::unique_ptr<Node>[]> mNodeArray;

  /// Depths above 21 would overflow the slot count.
  explicit Octree(uint32_t depth) : mDepth(depth), mNodeCount(nodeCountForDepth(depth)) {
    mNodeArray.reset(new std::unique_ptr<Node>[mNodeCount]);
  }
  Octree(const Octree&) = delete;
  Octree& operator=(const Octree&) = delete;
  virtual ~Octree() = default;

  static uint64_t nodeCountForDepth(uint32_t depth) {
    if (depth > 21)
      throw std::length_error("util::Octree: depth too large");
    return ((uint64_t(1) << (3 * depth)) - 1) / 7;
  }

  /// Node k, created empty when missing. \pre k < mNodeCount
  Node& getNode(uint64_t k) {
    if (!mNodeArray[k])
      mNodeArray[k] = std::make_unique<Node>();
    return *mNodeArray[k];
  }
  /// Node k or null when it was never touched.
  Node* findNode(uint64_t k) const { return mNodeArray[k].get(); }
};

} // namespace util

#endif // UTIL_OCTREE_H
