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
  root.evaluate(processor);
  if (SRTracker* tracker = processor.mSRTracker.get(); tracker && tracker->hasEditsBelow())
    throw std::runtime_error("not implemented: layout of a split pattern with local edits");
  root.mConstraint = SCALE_ABS;
  root.mSpace = root.mValue = extent;
  root.mSizeSet = true;
  for (int32_t pass = 0; pass <= 6; ++pass)
    root.layout(pass);
  return nullptr;
}

} // namespace GC
