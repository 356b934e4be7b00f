//===- core/processor/SRTracker.h - Structure of a rule run ---------------===//
//
// While a rule runs, the tracker records the run's structure as a tree of
// nodes (operations, split elements, repetitions, branches, setter
// brackets, attribute groups), registers every successor at the node that
// made it and notes attribute reads and writes where they happen. A node's
// path together with the shape's path in the shape tree is how the host's
// local edits address one split element or repetition: whenever a node
// opens, the edits that match it are applied, so the rule goes on with the
// edited values. After the run the tree becomes the run's SRData.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_PROCESSOR_SRTRACKER_H
#define VRD_CORE_PROCESSOR_SRTRACKER_H

#include "core/values/Array.h"

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class Processor;
struct LocalEditNode;
struct SRData;

/// One node of a run's structure; owned by its tracker.
struct SRTrackerNode {
  int32_t mKind = 0;
  /// 1 once the node got a child or was left.
  int32_t mClosed = 0;
  SRTrackerNode* mParent = nullptr;
  /// In order; a slot may be empty.
  std::vector<SRTrackerNode*> mChildren;
  /// (name, 0 read through a handle / 1 write by a setter), in order.
  std::vector<std::pair<GC::StringPtr, int32_t>> mAccesses;
  /// Successor indices registered here (filled when the run finishes).
  std::vector<uint64_t> mShapeIndices;
};

class SRTracker {
public:
  /// Node kinds.
  static constexpr int32_t KIND_OPERATION = 0;
  static constexpr int32_t KIND_ATTRIBUTE_GROUP = 1;
  static constexpr int32_t KIND_PUSH = 2;
  static constexpr int32_t KIND_BRANCH = 3;
  static constexpr int32_t KIND_REPEAT = 4;
  static constexpr int32_t KIND_SETTER = 5;

  /// \p processor is the processor whose local edits the tracker applies,
  /// or null for a tracker that only records.
  SRTracker(Processor* processor, bool recording) : mProcessor(processor), mRecording(recording) {}
  SRTracker(const SRTracker&) = delete;
  SRTracker& operator=(const SRTracker&) = delete;

  /// One record of the shape table.
  struct ShapeEntry {
    uint64_t mIndex = 0;
    int32_t mDeleted = 0;
    SRTrackerNode* mNode = nullptr;
  };

  /// Starts a run: a new zeroed root of kind 0 becomes the root and the
  /// current node.
  SRTrackerNode* newRoot();
  /// Closes the current node, opens a child of \p kind and makes it current;
  /// then applies the local edits at it.
  SRTrackerNode* pushNode(int32_t kind);
  /// Closes the current node and goes up past attribute groups, to the
  /// parent, and past attribute groups again. At the root the root stays
  /// current.
  void popNode();
  /// Records (index, deleted flag, current node) as entry \p index of the
  /// shape table, growing it as needed.
  void registerShape(uint64_t index, int32_t deleted);
  /// Opens an attribute group (kind 1) when the current node is closed;
  /// then, when recording, notes the access at the current node.
  void recordAttributeAccess(const GC::StringPtr& name, int32_t kind);

  /// The next repetition of a repeat: clones the subtree of the nearest
  /// node at or above \p node whose parent is a repeat node, appends the
  /// clone to the repeat node and makes the clone's counterpart of \p node
  /// current, applying the local edits there when \p apply is set. Throws
  /// std::runtime_error "SRTracker: illegal node structure for repeat
  /// unrolling!" when there is no such node or the counterpart is missing.
  void unrollRepeat(SRTrackerNode* node, bool apply);
  /// Closes the current node, cuts or pads its children to \p index slots
  /// (cut subtrees are discarded) and opens child number \p index of kind 0;
  /// then applies the local edits at it.
  SRTrackerNode* pushChildAt(uint32_t index);
  /// Removes the current node's last child slot; its subtree is discarded.
  void popChild();
  /// Discards all children of the current node.
  void dropChildren();

  /// The repetition indices below \p count that local edits address at the
  /// current node: exact indices, every index of a range, all for "*".
  std::set<int32_t> getEditedRepetitions(int32_t count);
  /// Whether an edit that matches the current node has further levels.
  bool hasEditsBelow();

  /// Applies the local edits that match \p node: only when linked to a
  /// processor in derivation mode 1, with edits, not suppressed and not
  /// applying already.
  void applyLocalEdits(SRTrackerNode* node);

  /// Whether the run recorded anything: the root has children, accesses or
  /// shapes, or the shape table is not empty.
  bool hasRecords() const;
  /// The run's SRData (the tracker must be recording).
  std::shared_ptr<SRData> finish();
  /// Frees the tree and the discarded subtrees, empties the shape table and
  /// the shape path, and resets the counters.
  void clear();

  /// The child indices from \p stop (excluded; null: from the root, whose
  /// path is (0)) down to \p node. Throws std::runtime_error "illegal
  /// child!" for a node missing from its parent's children.
  static std::vector<uint32_t> getNodePath(const SRTrackerNode* node, const SRTrackerNode* stop = nullptr);
  /// The path of the processor's shape in the shape tree, computed once per
  /// run.
  const std::vector<uint32_t>& getShapePath();

  Processor* mProcessor; ///< not owned
  /// Attribute accesses are noted and SRData made only when set.
  bool mRecording;
  /// Set while local edits are applied: setters then open no nodes.
  bool mApplying = false;
  /// Raised while a locally edited repeat is rewritten; no edits apply then.
  int32_t mSuppressionDepth = 0;
  /// Nodes at which local edits were applied in this run.
  int32_t mAppliedRounds = 0;
  SRTrackerNode* mRoot = nullptr;
  SRTrackerNode* mCurrent = nullptr;
  /// Every node of the run, the discarded ones included.
  std::vector<std::unique_ptr<SRTrackerNode>> mNodes;
  /// Roots of subtrees taken out of the tree; freed by clear().
  std::vector<SRTrackerNode*> mDiscarded;
  std::vector<ShapeEntry> mShapes;

private:
  SRTrackerNode* makeNode(int32_t kind, SRTrackerNode* parent);
  SRTrackerNode* clone(const SRTrackerNode& node, SRTrackerNode* parent);
  void discard(SRTrackerNode* node) {
    if (node != nullptr)
      mDiscarded.push_back(node);
  }
  /// The local-edit nodes that match the current shape and \p node.
  bool matchEdits(const SRTrackerNode& node, std::vector<const LocalEditNode*>& matches);

  std::vector<uint32_t> mShapePath;
  bool mHasShapePath = false;
};

#endif // VRD_CORE_PROCESSOR_SRTRACKER_H
