//===- tests/core/components/RunningRuleFixture.h - A rule's processor ---===//
#ifndef VRD_TESTS_CORE_COMPONENTS_RUNNINGRULEFIXTURE_H
#define VRD_TESTS_CORE_COMPONENTS_RUNNINGRULEFIXTURE_H

#include "core/processor/ProcessorFixtures.h"
#include "core/shapes/Shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/// A processor whose current shape (the unit cube) runs rule "Lot$Start"
/// of \p rules, so that messages and errors name that rule.
class RunningRuleFixture : public ::testing::Test {
protected:
  explicit RunningRuleFixture(std::shared_ptr<SRB> rules = nullptr)
      : mProcessor(vrdproc::makeContext(std::move(rules)), nullptr) {
    mRule.mName = L"Lot$Start";
    mRule.mDescriptor = L"()V";
    auto shape = std::make_unique<Shape>();
    shape->mRule = &mRule;
    mProcessor.mPredecessorShape = shape.get();
    mProcessor.mShapeStack.push(std::move(shape));
  }

  Shape& shape() { return *mProcessor.mShapeStack.top(false); }

  /// The texts the processor reported, in order.
  std::vector<std::wstring> messages() const {
    std::vector<std::wstring> out;
    for (const auto& record : mProcessor.mErrors)
      out.push_back(record->message);
    return out;
  }

  /// The reported texts without the rule context in front of them.
  std::vector<std::wstring> warnings() const {
    std::vector<std::wstring> out;
    for (const std::wstring& text : messages())
      out.push_back(text.substr(text.find(L"] ") + 2));
    return out;
  }

  SRB::Method mRule;
  vrdproc::TestProcessor mProcessor;
};

#endif // VRD_TESTS_CORE_COMPONENTS_RUNNINGRULEFIXTURE_H
