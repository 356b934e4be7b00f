//===- core/processor/SRTracker.h - Structure of a rule run ---------------===//
//
// The least of the split and repeat tracker: the node tree of one run and
// its shape table. Recording of attribute accesses, repeat unrolling, the
// run's result record and the application of local edits come with the
// derivation's local edits.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_PROCESSOR_SRTRACKER_H
#define VRD_CORE_PROCESSOR_SRTRACKER_H

#include "core/values/Array.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Processor;

/// One node of a run's structure; owned by its tracker.
struct SRTrackerNode {
  int32_t mKind = 0;
  /// 1 once the node got a child or was left.
  int32_t mClosed = 0;
  SRTrackerNode* mParent = nullptr;
  std::vector<SRTrackerNode*> mChildren;
  /// (name, 0 read through a handle / 1 write by a setter), in order.
  std::vector<std::pair<GC::StringPtr, int32_t>> mAccesses;
};

class SRTracker {
public:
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
  /// then, when linked to a processor in derivation mode 1 and not
  /// suppressed, applies the local edits at it.
  SRTrackerNode* pushNode(int32_t kind);
  /// Records (index, deleted flag, current node) as entry \p index of the
  /// shape table, growing it as needed.
  void registerShape(uint64_t index, int32_t deleted);
  /// Opens an attribute group (kind 1) when the current node is closed;
  /// then, when recording, notes the access at the current node.
  void recordAttributeAccess(const GC::StringPtr& name, int32_t kind);
  /// Nothing without a linked processor in derivation mode 1; otherwise
  /// throws std::runtime_error "not implemented: SRTracker local edits".
  void applyLocalEdits(SRTrackerNode* node);
  /// Frees the tree and empties the shape table; the counters become 0.
  void clear();

  Processor* mProcessor; ///< not owned
  bool mRecording;
  bool mApplying = false;
  /// Raised while a locally edited repeat is rewritten; no edits apply then.
  int32_t mSuppressionDepth = 0;
  /// Nodes at which local edits were applied in this run.
  int32_t mAppliedRounds = 0;
  SRTrackerNode* mRoot = nullptr;
  SRTrackerNode* mCurrent = nullptr;
  std::vector<std::unique_ptr<SRTrackerNode>> mNodes;
  std::vector<ShapeEntry> mShapes;
};

#endif // VRD_CORE_PROCESSOR_SRTRACKER_H
