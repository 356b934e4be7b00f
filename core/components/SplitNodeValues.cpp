//===- core/components/SplitNodeValues.cpp - Values of component entries -===//
#include "core/components/SplitNodeValues.h"

#include "core/components/CompBlindData.h"
#include "core/processor/Processor.h"
#include "core/splits/SplitNode.h"

namespace {

// Puts the innermost frame's arguments on the operand stack for the function about to be called;
// with no frame, nothing is pushed.
void pushFrameArguments(Processor& processor) {
  if (!processor.mFrameStack.empty())
    processor.mOperandStack.pushFrameArguments(*processor.mFrameStack.back());
}

} // namespace

double evaluateValue(const GC::SplitNode& node, Processor& processor) {
  // An index of -1 means the node has no function, and the operand stack stays untouched.
  if (node.mValueFunction == -1)
    return node.mValueConstant;
  pushFrameArguments(processor);
  return processor.callFloatFunction(node.mValueFunction);
}

bool evaluatePredicate(const GC::SplitNode& node, Processor& processor, const std::shared_ptr<ComponentData>& data,
                       int32_t index) {
  if (node.mValueFunction == -1)
    return node.mValueConstant != 0.0;
  pushFrameArguments(processor);
  // The component goes on after the frame's arguments, so it is the last operand pushed; swapping
  // the two pushes would change what the function receives.
  processor.mOperandStack.pushObject(StackObject(std::make_shared<GC::CompBlindData>(index, data)));
  return processor.callBoolFunction(node.mValueFunction);
}
