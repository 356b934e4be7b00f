//===- core/splits/LocallyEditedSplit.h - Patterns rewritten for local edits ===//
//
// When the host edited single parts of a split, a repeat group cannot stay
// a repeat: an edited repetition may need another length. The layout then
// works on a copy of the pattern made of these nodes, lays it out, unrolls
// every repetition an edit reaches into explicit parts in front of its
// repeat and lays it out again, until nothing changes. Each node keeps the
// shape its size functions ran on, so the parts derive from the shapes the
// edits were applied to.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_SPLITS_LOCALLYEDITEDSPLIT_H
#define VRD_CORE_SPLITS_LOCALLYEDITEDSPLIT_H

#include "core/splits/SplitNode.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

namespace GC {

class SSplitNodeLE2;

/// Per repeat node, the repetitions already unrolled because of an edit.
using DoneRepetitions = std::map<const SSplitNodeLE2*, std::set<int32_t>>;

/// A node of the locally edited copy of a sized pattern.
class SSplitNodeLE2 : public SSplitNode {
public:
  SSplitNodeLE2() = default;
  /// The scalar fields of \p source (see the SSplitNode copy constructor),
  /// no children, no shapes, both flags clear.
  explicit SSplitNodeLE2(const SSplitNode& source) : SSplitNode(source) {}
  /// As above, keeping whether \p source is the wrapper.
  SSplitNodeLE2(const SSplitNodeLE2& source) : SSplitNode(source), mIsWrapper(source.mIsWrapper) {}
  ~SSplitNodeLE2() override;

  void evaluate(Processor& processor) override;
  void collectLeaves(std::vector<SplitLeafRecord>& records, SplitTracking* tracking) override;
  /// A fresh copy of this subtree, without shapes and not unrolled.
  virtual std::shared_ptr<SSplitNodeLE2> clone() const;

  /// Unrolls the first repetition below this node that an edit affects;
  /// answers whether it did (the pattern must then be laid out again).
  bool rewrite(Processor& processor, DoneRepetitions& done);
  /// Puts \p parts in front of \p repeat, one of this node's children, as
  /// unrolled repetitions of it.
  void insertUnrolled(const std::vector<std::shared_ptr<SSplitNodeLE2>>& parts, SSplitNodeLE2& repeat);
  /// Drops the tracker node of every unrolled repeat left without parts.
  void finishUnrolled(Processor& processor);
  /// Frees the evaluation and part shapes of this subtree.
  void clearEvaluationShapes();
  /// Appends \p child without the cycle check of addChild: the child is new.
  void adopt(const std::shared_ptr<SSplitNodeLE2>& child);

  /// Child position -> the repeat whose unrolled repetition that child is
  /// part of; not owned.
  std::map<int32_t, SSplitNodeLE2*> mUnrolledFrom;
  /// The copy of the current shape this node's size functions ran on; null
  /// before evaluation. While it is on the shape stack the stack owns it,
  /// else mOwnedEvaluationShape does.
  Shape* mEvaluationShape = nullptr;
  std::unique_ptr<Shape> mOwnedEvaluationShape;
  /// The artificial group around a repeat root; it opens no tracker node.
  bool mIsWrapper = false;
  /// A repetition of this repeat has been unrolled.
  bool mUnrolled = false;
  /// One shape per remainder leaf, made by collectLeaves.
  std::vector<std::unique_ptr<Shape>> mPartShapes;
};

/// A leaf of the locally edited copy.
class SNLeafLE2 : public SSplitNodeLE2 {
public:
  explicit SNLeafLE2(const SSplitNode& source) : SSplitNodeLE2(source) {}
  SNLeafLE2(const SNLeafLE2& source) = default;
  ~SNLeafLE2() override;

  void layout(int32_t pass) override;
  void collectLeaves(std::vector<SplitLeafRecord>& records, SplitTracking* tracking) override;
  double fillRemainder(std::vector<std::unique_ptr<SSplitNode>>& list, double rest) override;
  std::shared_ptr<SSplitNodeLE2> clone() const override;
  int64_t countRecords() const override;
};

/// The locally edited copy of \p source and its subtree.
std::shared_ptr<SSplitNodeLE2> convertToLocallyEdited(const SSplitNode& source);
/// The wrapper group around the repeat root \p repeat, which becomes a
/// RATIO node.
std::shared_ptr<SSplitNodeLE2> wrapRepeatRoot(const std::shared_ptr<SSplitNodeLE2>& repeat);

} // namespace GC

#endif // VRD_CORE_SPLITS_LOCALLYEDITEDSPLIT_H
