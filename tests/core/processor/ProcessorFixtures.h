//===- tests/core/processor/ProcessorFixtures.h - Contexts, methods, stand-in interpreters ===//
#ifndef VRD_TESTS_CORE_PROCESSOR_PROCESSORFIXTURES_H
#define VRD_TESTS_CORE_PROCESSOR_PROCESSORFIXTURES_H

#include "core/derivation/DerivationContext.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vrdproc {

/// A derivation context over \p ruleClass (none when null) with \p settings.
inline std::shared_ptr<DerivationContext> makeContext(std::shared_ptr<SRB> ruleClass = nullptr,
                                                      const EnvironmentSettings& settings = {}) {
  auto context = std::make_shared<DerivationContext>();
  context->mRuleClass = std::move(ruleClass);
  context->mSettings = settings;
  return context;
}

/// A method record: \p argumentCount of \p kinds are arguments.
inline SRB::Method makeMethod(const std::wstring& name, int32_t argumentCount, std::vector<int32_t> kinds,
                              int32_t slots) {
  SRB::Method method;
  method.mName = name;
  method.mBaseName = methodBaseName(name);
  method.mArgumentCount = argumentCount;
  method.mLocalKinds = std::move(kinds);
  method.mLocalSlotCount = slots;
  return method;
}

/// A model whose constant-pool entry 1 is the op-seq method "Default$Lot$0";
/// the rule method "Default$Lot" takes one float argument, as the op-seq
/// method does.
struct OpSeqModel {
  OpSeqModel() {
    rule.mOwner = &model;
    opSeq.mOwner = &model;
    auto* ref = new SRB::MethodRef();
    ref->mResolved = &opSeq;
    model.mCPEntries.push_back(nullptr);
    model.mCPEntries.push_back(std::make_unique<SRB::CPEntry>(SRB::CPEntry::METHOD, ref));
  }
  SRB model;
  SRB::Method rule = makeMethod(L"Default$Lot", 1, {1}, 2);
  SRB::Method opSeq = makeMethod(L"Default$Lot$0", 1, {1}, 2);
};

/// A processor whose interpreter is a test function (none: the real one).
class TestProcessor : public Processor {
public:
  TestProcessor(std::shared_ptr<DerivationContext> context, std::function<void(Processor&)> interpret)
      : Processor(std::move(context), false, false, nullptr), mInterpret(std::move(interpret)) {}
  void interpret() override {
    if (mInterpret)
      mInterpret(*this);
    else
      Processor::interpret();
  }

private:
  std::function<void(Processor&)> mInterpret;
};

} // namespace vrdproc

/// A shape to run a rule for, with its stored rule arguments.
class ShapeHolder {
public:
  Shape* get() { return &mShape; }
  OperandStack& arguments() { return mShape.mStoredArguments; }

private:
  Shape mShape;
};

#endif // VRD_TESTS_CORE_PROCESSOR_PROCESSORFIXTURES_H
