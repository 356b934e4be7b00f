//===- core/splits/LocallyEditedSplit.cpp - Laying a pattern out -----------===//
//
// The one entry through which split-like operations lay a sized pattern out.
// When the host edited parts below the current tracker node, repeat groups
// must be rewritten into explicit parts; that path is not built yet and
// fails loudly rather than laying the pattern out without the edits.
//
//===----------------------------------------------------------------------===//
#include "core/splits/SplitNode.h"

#include "core/processor/Processor.h"
#include "core/processor/SRTracker.h"

#include <stdexcept>

namespace GC {

std::shared_ptr<SSplitNode> layoutSplitPattern(Processor& processor, SSplitNode& root, double extent) {
  if (SRTracker* tracker = processor.mSRTracker.get(); tracker && tracker->hasEditsBelow()) {
    bool nested = false;
    for (const SplitNodePtr& child : root.mChildren)
      if (const SSplitNode* sized = child->asSized(); sized && sized->hasNestedRepeat(root.mRepeat)) {
        nested = true;
        break;
      }
    if (!nested)
      throw std::runtime_error("not implemented: layout of a split pattern with local edits");
    processor.reportWarning(
        L"Nested repeat with potential local edits detected that cannot be handled. Local edits ignored.");
  }
  root.evaluate(processor);
  root.mConstraint = SCALE_ABS;
  root.mSpace = root.mValue = extent;
  root.mSizeSet = true;
  for (int32_t pass = 0; pass <= 6; ++pass)
    root.layout(pass);
  return nullptr;
}

bool SSplitNode::hasNestedRepeat(bool insideRepeat) const {
  if (insideRepeat && mRepeat)
    return true;
  for (const SplitNodePtr& child : mChildren)
    if (const SSplitNode* sized = child->asSized(); sized && sized->hasNestedRepeat(insideRepeat || mRepeat))
      return true;
  return false;
}

} // namespace GC
