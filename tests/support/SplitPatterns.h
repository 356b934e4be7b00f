//===- support/SplitPatterns.h - Split patterns built as rules build them -===//
#ifndef VRD_TESTS_SUPPORT_SPLITPATTERNS_H
#define VRD_TESTS_SUPPORT_SPLITPATTERNS_H

#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/rules/SRB.h"
#include "core/splits/SplitNode.h"
#include "core/splits/SplitPatternRows.h"

#include <memory>
#include <mutex>

namespace vrdtest {

/// A root with three REL leaves (0.25, 0.5, 0.75), the second with
/// operation sequence 2, built through \p processor's builtin dispatch with
/// the construction rows (installed here once: the static core has no
/// vrd::init to install them).
inline std::shared_ptr<GC::SplitNode> buildThreeLeafPattern(Processor& processor) {
  static std::once_flag installed;
  std::call_once(installed, [] { splits::installSplitRows(); });
  OperandStack& stack = processor.mOperandStack;
  const auto callRow = [&](const char* name, const char* types) {
    processor.callBuiltin(stack, BuiltinDispatch::findRow(name, types));
  };
  stack.pushInt(0);
  callRow("_$createSplitRoot", "int");
  const auto root = stack.popObjectAs<GC::SplitNode>();
  for (int k = 0; k < 3; ++k) {
    auto scale = std::make_shared<SRB::Enum>();
    scale->mValue = GC::SCALE_REL;
    stack.pushObject(StackObject(root));
    stack.pushObject(StackObject(scale));
    stack.pushDouble(0.25 * (k + 1));
    stack.pushInt(0);
    stack.pushInt(0);
    callRow("_$createSplitNode", "Scale,float,bool,int");
    if (k == 1) {
      const StackObject entry = stack.popObject();
      stack.pushObject(entry);
      stack.pushObject(entry);
      stack.pushInt(2);
      callRow("_$addOpSeq", "SplitNode,int");
    }
    callRow("_$addSplitNode", "SplitNode,SplitNode");
  }
  return root;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_SPLITPATTERNS_H
