//===- core/splits/SplitNode.h - Nodes of split patterns ------------------===//
//
// A rule builds the pattern of a split-like operation node by node at run
// time and hands its root to the operation. Nodes are held by shared
// pointers: a parent keeps its children alive, a child's parent pointer is a
// plain back pointer.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SPLITS_SPLITNODE_H
#define VRD_CORE_SPLITS_SPLITNODE_H

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

class Processor;
class Shape;
class SRTracker;
struct SRTrackerNode;

/// One laid-out part of a sized split pattern, in the order the operation
/// derives them.
struct SplitLeafRecord {
  double mSize = 0.0;
  int32_t mOpSeq = -1;
  double mValue2 = 0.0;
  int32_t mValue2Function = -1;
};

/// Per part, where the child comes from and which tracker node is current
/// while its successor runs; made only when the processor tracks splits.
struct SplitTracking {
  std::vector<Shape*> mShapes;
  std::vector<SRTrackerNode*> mTrackerNodes;
  Processor* mProcessor = nullptr;
  SRTracker* mTracker = nullptr;
  Shape* mCurrentShape = nullptr;
  int32_t mRepeatDepth = 0;
};

namespace GC {

class SplitNode;
class SSplitNode;
using SplitNodePtr = std::shared_ptr<SplitNode>;

/// Values of the rule language's Scale enumeration: how a sized node's size
/// is meant.
enum SplitScale : int32_t { SCALE_ABS = 0, SCALE_REL = 1, SCALE_FLT = 2, SCALE_RATIO = 3 };
/// Values of the rule language's CombineOperator enumeration.
enum CombineOperator : int32_t { COMBINE_SEPARATE = 0, COMBINE_COMBINE = 1, COMBINE_CONNECT = 2 };

/// Base of every pattern node.
class SplitNode {
public:
  virtual ~SplitNode();
  /// Makes this node \p child's parent and appends \p child to its children.
  virtual void addChild(const SplitNodePtr& child) = 0;
  /// This node as a sized one, or null. The layout asks it of every child
  /// in every pass; a dynamic_cast there cost more than the passes.
  virtual SSplitNode* asSized() { return nullptr; }
  const SSplitNode* asSized() const { return const_cast<SplitNode*>(this)->asSized(); }

  /// Index of the rule class's float function that computes the size; -1:
  /// the size is mValueConstant.
  int32_t mValueFunction = -1;
  double mValueConstant = 0.0;
  /// Index of the operation sequence run on each piece; -1: none.
  int32_t mOpSeq = -1;
  /// The tracker's node of the last evaluation; not owned.
  SRTrackerNode* mTrackerNode = nullptr;
  /// The node this one was added to; not owned, null for a root.
  SplitNode* mParent = nullptr;

protected:
  SplitNode() = default;
};

/// A node of a component-style pattern: roots, component, inner-rectangle,
/// setback and shape-L/U/O entries.
class CSplitNode : public SplitNode {
public:
  ~CSplitNode() override;
  void addChild(const SplitNodePtr& child) override;

  /// Ordinal of the entry's Comp, InnerRectangle, Setback or ShapeLUO
  /// constant; -1 for a root.
  int32_t mSelector = -1;
  /// A CombineOperator value.
  int32_t mCombineOperator = COMBINE_SEPARATE;
  std::vector<SplitNodePtr> mChildren;
};

/// A sized node of a split pattern; a group when it has children.
class SSplitNode : public SplitNode {
public:
  SSplitNode() = default;
  /// Copies every scalar field, the parent and tracker node included; the
  /// copy starts without children and without remainder leaves.
  SSplitNode(const SSplitNode& source);
  SSplitNode& operator=(const SSplitNode&) = delete;
  ~SSplitNode() override;
  void addChild(const SplitNodePtr& child) override;
  SSplitNode* asSized() override { return this; }

  /// Computes mValue for this node and its subtree, opens their tracker
  /// nodes and resets the layout state (the remainder leaves are freed).
  virtual void evaluate(Processor& processor);
  /// One of the seven sizing passes on this node, then on its children.
  virtual void layout(int32_t pass);
  /// Appends the laid-out parts in derivation order.
  virtual void collectLeaves(std::vector<SplitLeafRecord>& records, SplitTracking* tracking);
  virtual void print(std::ostream& out, int32_t indent) const;
  virtual void setEmpty();
  virtual double getFixedSpace() const;
  virtual double getFloatingSpace() const;
  virtual void scaleFloating(double factor);
  /// Fills \p rest with clipped leaf copies appended to \p list; answers
  /// what is left.
  virtual double fillRemainder(std::vector<std::unique_ptr<SSplitNode>>& list, double rest);
  /// The node or a descendant is floating.
  bool hasFloating() const;
  /// A repeat lies inside a repeat at or below this node (\p insideRepeat:
  /// an ancestor repeats).
  bool hasNestedRepeat(bool insideRepeat) const;
  /// How many records collectLeaves would append, saturated at INT64_MAX.
  virtual int64_t countRecords() const;

  std::vector<SplitNodePtr> mChildren;
  /// A SplitScale value.
  int32_t mConstraint = SCALE_ABS;
  /// A repeat group: its children repeat as often as they fit.
  bool mRepeat = false;
  /// Index of the float function that computes the second value handed to
  /// every piece; -1: the second value is mValue2.
  int32_t mValue2Function = -1;
  double mValue2 = 0.0;

  // Layout state, reset by every evaluation.
  double mSpace = 0.0;
  double mValue = 0.0;
  double mUsedSpace = 0.0;
  /// The node's length is fixed (it takes part in no further sizing).
  bool mSizeSet = false;
  int32_t mRepetitions = 1;
  double mFloatingSpace = 0.0;
  double mRatioSpace = 0.0;
  /// Clipped leaf copies that fill the rest of a repeat group.
  std::vector<std::unique_ptr<SSplitNode>> mRemainderLeaves;
  /// Repetition counts are capped at this (maxDerivationWidth + 1 of the
  /// laying-out processor): a count beyond the width is refused anyway,
  /// and a tiny content over a long extent would otherwise ask for
  /// billions of parts.
  int64_t mRepetitionCap = 2147483647;

protected:
  /// mValue from the constant or the size function, and the repetition cap.
  void evaluateValue(Processor& processor);
  /// Clears what a layout left: lengths, counts and remainder leaves.
  void resetLayoutState();
  /// The whole repetitions of the children, in order.
  void collectRepetitions(std::vector<SplitLeafRecord>& records, SplitTracking* tracking);
  /// A leaf's records: one per repetition.
  void collectLeafRepetitions(std::vector<SplitLeafRecord>& records, SplitTracking* tracking);
  /// A repeat that got no whole repetition: the tracker nodes its children
  /// opened in evaluate belong to no part and are discarded.
  void discardUnusedRepetitionNodes(SplitTracking& tracking);
  /// The sizing of a leaf: its own length in pass 0, nothing after.
  void layoutAsLeaf(int32_t pass);
  /// A leaf's share of a remainder: \p copy of the leaf, clipped to
  /// \p rest, appended to \p list; answers what is left.
  static double appendClippedCopy(std::unique_ptr<SSplitNode> copy, std::vector<std::unique_ptr<SSplitNode>>& list,
                                  double rest);
};

/// A sized leaf of a split pattern.
class SNLeaf : public SSplitNode {
public:
  SNLeaf() = default;
  /// A leaf copy of \p source (see the SSplitNode copy constructor).
  explicit SNLeaf(const SSplitNode& source) : SSplitNode(source) {}
  ~SNLeaf() override;

  void layout(int32_t pass) override;
  void collectLeaves(std::vector<SplitLeafRecord>& records, SplitTracking* tracking) override;
  void print(std::ostream& out, int32_t indent) const override;
  double fillRemainder(std::vector<std::unique_ptr<SSplitNode>>& list, double rest) override;
  int64_t countRecords() const override;
};

/// Layout tolerance: lengths below it count as zero.
constexpr double kLayoutEpsilon = 1e-8;

/// Lays \p root out over \p extent: evaluates it, makes it an absolute node
/// of that length and runs the seven passes. Answers the rewritten copy the
/// caller collects instead of \p root when local edits forced one, else
/// null.
std::shared_ptr<SSplitNode> layoutSplitPattern(Processor& processor, SSplitNode& root, double extent);

/// The children of \p node in the order they were added.
const std::vector<SplitNodePtr>& childrenOf(const SplitNode& node);

} // namespace GC

#endif // VRD_CORE_SPLITS_SPLITNODE_H
