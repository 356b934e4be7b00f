//===- tests/core/shapeops/DynamicImportsTest.cpp - Counted import prefixes ===//
#include "core/shapeops/DynamicImports.h"

#include "support/ShapeOpsFixture.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/AttributeDependencyRecorder.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/shapes/Shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

namespace {

using vrdtest::ShapeOpsFixture;

std::wstring appendCount(ShapeOpsFixture& f, const wchar_t* prefix) {
  f.call("_$appendDynamicImportCount", "string", prefix);
  return *f.processor().mOperandStack.popObjectAs<std::wstring>();
}

// Test the counts: 0 outside a recursion; with a rule twice on the chain of
// ancestors the derivation's count for the argument, from 1 on, each
// argument counted apart; shapes without a rule do not make a recursion.
TEST(DynamicImports, CountsOnlyRecursiveDerivations) {
  ShapeOpsFixture f;
  EXPECT_EQ(appendCount(f, L"a."), L"a.0.");
  SRB::Method lot, building;
  const auto owner = std::make_shared<Object>(nullptr);
  Shape root, middle, leaf, bare1, bare2;
  root.mRule = &lot, root.mRuleOwner = owner;
  middle.mRule = &building, middle.mRuleOwner = owner, middle.mParent = &root;
  leaf.mRule = &lot, leaf.mRuleOwner = owner, leaf.mParent = &middle;
  bare2.mParent = &bare1;
  f.processor().mPredecessorShape = &middle;
  EXPECT_EQ(appendCount(f, L"a."), L"a.0.");
  f.processor().mPredecessorShape = &bare2;
  EXPECT_EQ(appendCount(f, L"a."), L"a.0.") << "no rule is no repeated rule";
  f.processor().mPredecessorShape = &leaf;
  EXPECT_EQ(appendCount(f, L"a."), L"a.1.");
  EXPECT_EQ(appendCount(f, L"a."), L"a.2.");
  EXPECT_EQ(appendCount(f, L"imp.1."), L"imp.1.1.") << "the argument keeps its own text";
  // The same rule of another rule-file object is another rule.
  const auto other = std::make_shared<Object>(nullptr);
  leaf.mRuleOwner = other;
  EXPECT_EQ(appendCount(f, L"a."), L"a.0.");
  f.processor().mPredecessorShape = nullptr;
  EXPECT_TRUE(f.messages().empty());
}

// Test the side effects: the attribute-name snapshot is filled once from
// the store, and tracked reads resume.
TEST(DynamicImports, FillsTheNameSnapshotAndResumesReads) {
  auto context = vrdproc::makeContext();
  (void)context->mAttributeStore.getAttributeId(L"imp.height", 2);
  (void)context->mAttributeStore.getAttributeId(L"imp.name", 3);
  ShapeOpsFixture f(context);
  f.processor().mAccessRecorder = std::make_unique<AttributeDependencyRecorder>();
  f.processor().mAccessRecorder->mCollectReads = true;
  EXPECT_EQ(appendCount(f, L"imp."), L"imp.0.");
  EXPECT_FALSE(f.processor().mAccessRecorder->mCollectReads);
  EXPECT_EQ(context->mPropagation.snapshotSize(), 2u);
  (void)context->mAttributeStore.getAttributeId(L"imp.later", 2);
  EXPECT_EQ(appendCount(f, L"imp."), L"imp.0.");
  EXPECT_EQ(context->mPropagation.snapshotSize(), 2u) << "filled once";
}

// Test the import round: the counted prefix, then the propagation of the
// root's user-set value under it. The current shape gets a new index set;
// a shape that shared the old one keeps its values. With tracking the
// propagation pauses the recorder and takes its table; the next count
// resumes it.
TEST(DynamicImports, PropagationAfterTheCount) {
  auto context = vrdproc::makeContext();
  context->mRootShape = std::make_unique<Shape>();
  auto rootSet = std::make_shared<AttributeStore::AttrIndexSet>();
  AttributeStore& store = context->mAttributeStore;
  {
    std::unique_lock<ReaderWriterLock> lock(store.getLock());
    const int32_t id = store.getAttributeId(L"Default$imp.height", 2);
    store.setFloat(rootSet->list(2), id, 7.5);
  }
  context->mRootShape->setAttrIndexSet(rootSet);
  context->mUserSetNames[2] = {L"Default$imp.height"};
  ShapeOpsFixture f(context);
  Processor& p = f.processor();
  p.mAccessRecorder = std::make_unique<AttributeDependencyRecorder>();
  p.mAccessRecorder->mDependencies[1] = {};
  Shape sibling(f.shape(), false);
  const AttributeStore::AttrIndexSetPtr shared = f.shape().mAttrIndexSet;
  ASSERT_EQ(sibling.mAttrIndexSet, shared);

  const std::wstring counted = appendCount(f, L"imp-");
  EXPECT_EQ(counted, L"imp-0.");
  p.propagateUserSetAttrs(counted);
  EXPECT_TRUE(p.mAccessRecorder->mCollectReads) << "paused";
  EXPECT_TRUE(p.mAccessRecorder->mDependencies.empty()) << "taken as the used attributes";
  EXPECT_NE(f.shape().mAttrIndexSet, shared) << "a new set";
  int32_t id = 0;
  const int32_t position = store.lookupValueIndex(*f.shape().mAttrIndexSet, L"Default$imp-0.height", id);
  ASSERT_GE(position, 0);
  EXPECT_EQ(store.getFloat(position), 7.5);
  EXPECT_EQ(sibling.mAttrIndexSet, shared);
  EXPECT_EQ(store.lookupValueIndex(*sibling.mAttrIndexSet, L"Default$imp-0.height", id), -1);
  EXPECT_EQ(appendCount(f, L"imp-"), L"imp-0.");
  EXPECT_FALSE(p.mAccessRecorder->mCollectReads) << "resumed";
}

} // namespace
