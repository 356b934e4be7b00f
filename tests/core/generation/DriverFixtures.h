//===- tests/core/generation/DriverFixtures.h - Contexts over Driver.srb --===//
#ifndef VRD_TESTS_CORE_GENERATION_DRIVERFIXTURES_H
#define VRD_TESTS_CORE_GENERATION_DRIVERFIXTURES_H

#include "core/derivation/DerivationContext.h"
#include "core/derivation/RuleNames.h"
#include "core/derivation/ShapeTree.h"
#include "core/processor/Processor.h"
#include "core/rules/SRBFixtures.h"
#include "core/shapes/Shape.h"
#include "vrdx/SRLError.h"

#include <memory>
#include <sstream>
#include <string>

namespace vrddrv {

/// The driver's rule file, linked once.
inline const std::shared_ptr<SRB>& driverModel() {
  static const std::shared_ptr<SRB> model = testsrb::decodeModel(testsrb::fixtureBytes("Driver"), L"rules/Driver.srb");
  return model;
}

/// A context over the driver's rules whose root shape starts with \p rule
/// ("Default$Rec()V"), seeded with \p seed. (The tree's root is a copy
/// without stored arguments, so start rules take none.)
inline std::shared_ptr<DerivationContext> makeContext(const std::wstring& rule,
                                                      const EnvironmentSettings& settings = {}, uint32_t seed = 1234) {
  auto context = std::make_shared<DerivationContext>();
  context->mRuleClass = driverModel();
  context->mSettings = settings;
  {
    Processor initialiser(context, false, false, nullptr);
    context->mRuleSet = initialiser.instantiateRuleset();
  }
  context->mRootShape = std::make_unique<Shape>();
  const SRB::Method* method = driverModel()->findMethod(rule);
  context->mRootShape->setRule(DerivationContext::uncountedReference(context->mRuleSet), method);
  context->mRootShape->mRandom.seed(seed);
  return context;
}

/// The tree as text, breadth first: per shape its id, parent id, rule,
/// state, seed, print output and error texts; then the leaf ids.
inline std::string dumpTree(const ShapeTree& tree) {
  std::ostringstream out;
  auto narrow = [](const std::wstring& text) { return std::string(text.begin(), text.end()); };
  for (const Shape* shape : tree.getIdTable()) {
    if (shape == nullptr)
      continue;
    out << shape->mId << " parent " << (shape->mParent != nullptr ? shape->mParent->mId : 0) << ' '
        << narrow(formatRuleName(*shape)) << " state " << shape->mState << " seed " << shape->mRandom.mSeed;
    const std::wstring& print = tree.getPrintOutput(shape->mId);
    if (!print.empty())
      out << " print [" << narrow(print) << ']';
    for (const auto& error : tree.getErrors(shape->mId))
      out << " error [" << error->level << ' ' << error->methodId << ' ' << error->pc << ' ' << narrow(error->message)
          << ']';
    out << '\n';
  }
  out << "leaves";
  for (const Shape* leaf : tree.getLeaves())
    out << ' ' << leaf->mId;
  out << '\n';
  return out.str();
}

} // namespace vrddrv

#endif // VRD_TESTS_CORE_GENERATION_DRIVERFIXTURES_H
