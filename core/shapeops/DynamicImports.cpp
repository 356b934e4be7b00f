//===- core/shapeops/DynamicImports.cpp - Counted prefixes of dynamic imports ===//
//
// A rule file imported dynamically may start itself again further down its
// own derivation; each such start needs attribute names of its own, so its
// prefix gets a count ("imp.1.", "imp.2."). A derivation that is not
// recursive keeps the count 0.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/DynamicImports.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/AttributeDependencyRecorder.h"
#include "core/processor/Processor.h"
#include "core/shapeops/ShapeOpRow.h"
#include "core/shapes/Shape.h"

#include <charconv>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace ShapeOps {
namespace {

/// Whether a rule occurs twice on the chain from \p shape up to the root.
/// Shapes that were given no rule do not count.
bool ruleRepeatsOnChain(const Shape* shape) {
  std::vector<std::pair<const Object*, const SRB::Method*>> rules;
  for (; shape != nullptr; shape = shape->mParent) {
    if (shape->mRule == nullptr)
      continue;
    const std::pair<const Object*, const SRB::Method*> rule(shape->mRuleOwner.get(), shape->mRule);
    for (const auto& seen : rules)
      if (seen == rule)
        return true;
    rules.push_back(rule);
  }
  return false;
}

const ShapeOpRow kDynamicImportRows[] = {
    VRD_SHAPE_OP_ROW("_$appendDynamicImportCount", "string", {
      const std::shared_ptr<std::wstring> prefix = a.as<std::wstring>(0);
      result.mObject =
          StackObject(std::make_shared<std::wstring>(appendDynamicImportCount(p, prefix ? *prefix : std::wstring())));
    }),
};

} // namespace

std::wstring appendDynamicImportCount(Processor& processor, const std::wstring& prefix) {
  DerivationContext& context = *processor.mDerivationContext;
  uint64_t count = 0;
  if (ruleRepeatsOnChain(processor.mPredecessorShape))
    count = context.nextDynamicImportCount(prefix);
  char digits[24];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, count);
  std::wstring counted = prefix;
  counted.append(digits, written.ptr);
  counted.push_back(L'.');
  context.mPropagation.fillNameSnapshot(context.mAttributeStore);
  // Reads count again: the propagation of the import's values paused them.
  if (processor.mAccessRecorder != nullptr)
    processor.mAccessRecorder->mCollectReads = false;
  return counted;
}

void installDynamicImportRows() {
  installRowTable(kDynamicImportRows, std::size(kDynamicImportRows));
}

} // namespace ShapeOps
