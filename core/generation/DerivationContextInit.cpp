//===- core/generation/DerivationContextInit.cpp - Attribute initialisation ===//
//
// Running the attribute initialiser needs an interpreter, which lives above
// the derivation context; so this member of the context is defined here.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"

#include "vrdx/LogFwd.h"

#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

/// Logs \p text with the interpreter's state after it and throws it.
[[noreturn]] void fail(const Processor& processor, const std::string& text) {
  std::wostringstream dump;
  // A new stream takes the global locale, which could put digit grouping or a decimal comma into
  // the dump.
  dump.imbue(std::locale::classic());
  processor.dump(dump);
  vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>((text + "\n%ls").c_str()) % dump.str();
  throw std::runtime_error(text);
}

} // namespace

void DerivationContext::initializeFromSRB(bool trackReadAttributes) {
  const bool tracking = trackReadAttributes || recordsDependencies();
  // shared_from_this() needs a shared_ptr that already owns this context, so the method cannot run
  // from the constructor; createDerivationContext calls it after make_shared.
  Processor processor(shared_from_this(), tracking, false, nullptr);
  mRuleSet = processor.instantiateRuleset();
  if (processor.mError != 0)
    fail(processor, "DerivationContext::initializeFromSRB() : instantiating ruleset failed.");

  // The initialiser is optional. Without one, the root shape keeps its attribute index set and the
  // steps below still run.
  if (const SRB::Method* initializer = mRuleClass->findMethod(L"_$init()V")) {
    processor.run(mRootShape.get(), initializer, mRuleSet, nullptr, 0);
    if (processor.mError != 0)
      fail(processor, "DerivationContext::initializeFromSRB() : initializing DC failed.");
    // The shape left on top of the stack carries the attribute index set that the run ended with;
    // the root shape takes it over. An empty stack leaves the root's set unchanged.
    if (!processor.mShapeStack.empty())
      mRootShape->setAttrIndexSet(processor.mShapeStack.top(false)->mAttrIndexSet);
  }

  if (!processor.mPrintText.empty())
    mInitPrints = processor.mPrintText;
  // Errors are added to those already held, whereas print text replaces the earlier text, and only
  // when there is some.
  mInitErrors.insert(mInitErrors.end(), processor.mErrors.begin(), processor.mErrors.end());
  if (tracking && processor.mAccessRecorder)
    mAttributeDependencies = processor.mAccessRecorder->mDependencies;

  if (!mStartRule.empty()) {
    // The lookup needs the rule set instantiated above. A start rule that is not found raises no
    // error here and leaves the root shape's rule as it was.
    const auto startRule = mRuleClass->findStartRule(mRuleSet, mStartRule);
    if (startRule.second != nullptr)
      mRootShape->setRule(uncountedReference(startRule.first), startRule.second);
  }
}
