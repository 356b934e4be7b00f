//===- tests/core/shapeops/ImportCountRaceTest.cpp - Import counts at once ===//
//
// Eight processors of one derivation ask for the counted prefix of one
// import at once, each inside a recursion: every count is handed out once,
// and the attribute-name snapshot is filled once.
//
//===----------------------------------------------------------------------===//
#include "core/shapeops/DynamicImports.h"

#include "support/RunTogether.h"
#include "support/ShapeOpsFixture.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/shapes/Shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Test eight threads counting one import at once: the counts 1 to 8, each
// once, and one snapshot of the two registered names.
TEST(ImportCountRace, CountsAndSnapshotOnce) {
  constexpr int kThreads = 8;
  auto context = vrdproc::makeContext();
  (void)context->mAttributeStore.getAttributeId(L"imp.height", 2);
  (void)context->mAttributeStore.getAttributeId(L"imp.name", 3);
  SRB::Method rule;
  const auto owner = std::make_shared<Object>(nullptr);
  Shape parent, child;
  parent.mRule = &rule, parent.mRuleOwner = owner;
  child.mRule = &rule, child.mRuleOwner = owner, child.mParent = &parent;
  std::vector<std::unique_ptr<vrdtest::ShapeOpsFixture>> fixtures;
  for (int k = 0; k < kThreads; ++k) {
    fixtures.push_back(std::make_unique<vrdtest::ShapeOpsFixture>(context));
    fixtures.back()->processor().mPredecessorShape = &child;
  }
  std::vector<std::wstring> answers(kThreads);
  vrdtest::runTogether(kThreads, [&](size_t k) {
    answers[k] = ShapeOps::appendDynamicImportCount(fixtures[k]->processor(), L"imp-");
  });
  std::set<std::wstring> distinct(answers.begin(), answers.end());
  std::set<std::wstring> expected;
  for (int k = 1; k <= kThreads; ++k)
    expected.insert(L"imp-" + std::to_wstring(k) + L".");
  EXPECT_EQ(distinct, expected);
  EXPECT_EQ(context->mPropagation.snapshotSize(), 2u);
  for (auto& fixture : fixtures)
    fixture->processor().mPredecessorShape = nullptr;
}

} // namespace
