//===- support/SplitPatterns.h - Split patterns built as rules build them -===//
#ifndef VRD_TESTS_SUPPORT_SPLITPATTERNS_H
#define VRD_TESTS_SUPPORT_SPLITPATTERNS_H

#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/rules/SRB.h"
#include "core/splits/SplitNode.h"
#include "core/splits/SplitPatternRows.h"

#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace vrdtest {

/// A sized root group with three REL leaves (0.25, 0.5, 0.75), the second
/// with operation sequence 2, built through \p processor's builtin dispatch
/// with the construction rows (installed here once: the static core has no
/// vrd::init to install them).
inline std::shared_ptr<GC::SplitNode> buildThreeLeafPattern(Processor& processor) {
  static std::once_flag installed;
  std::call_once(installed, [] { splits::installSplitRows(); });
  OperandStack& stack = processor.mOperandStack;
  const auto callRow = [&](const char* name, const char* types) {
    processor.callBuiltin(stack, BuiltinDispatch::findRow(name, types));
  };
  auto rootScale = std::make_shared<SRB::Enum>();
  rootScale->mValue = GC::SCALE_ABS;
  stack.pushObject(StackObject(rootScale));
  stack.pushDouble(0.0);
  stack.pushInt(0);
  stack.pushInt(1);
  callRow("_$createSplitNode", "Scale,float,bool,int");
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

/// The records of \p pattern (a sized one) laid out by \p processor over
/// \p extent.
inline std::vector<SplitLeafRecord> layOutRecords(Processor& processor, GC::SplitNode& pattern, double extent) {
  auto& sized = dynamic_cast<GC::SSplitNode&>(pattern);
  const std::shared_ptr<GC::SSplitNode> replacement = GC::layoutSplitPattern(processor, sized, extent);
  std::vector<SplitLeafRecord> records;
  (replacement ? *replacement : sized).collectLeaves(records, nullptr);
  return records;
}

/// Records as (size, opSeq) pairs, for comparisons.
inline std::vector<std::pair<double, int32_t>> sizesAndSequences(const std::vector<SplitLeafRecord>& records) {
  std::vector<std::pair<double, int32_t>> out;
  for (const SplitLeafRecord& r : records)
    out.emplace_back(r.mSize, r.mOpSeq);
  return out;
}

/// \p n copies of \p v.
inline std::vector<double> repeated(int n, double v) {
  return std::vector<double>(static_cast<std::size_t>(n), v);
}

/// The lists of \p parts one after the other.
inline std::vector<double> concat(std::initializer_list<std::vector<double>> parts) {
  std::vector<double> all;
  for (const auto& p : parts)
    all.insert(all.end(), p.begin(), p.end());
  return all;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_SPLITPATTERNS_H
