//===- tests/core/nested/MergeLeafAttributesTest.cpp - Attributes of a collapsed tree ===//
#include "core/nested/NestedDerivation.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/ShapeTree.h"
#include "core/shapes/Shape.h"

#include "support/ShapeOpsFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using SetPtr = AttributeStore::AttrIndexSetPtr;

/// A root with string x = "root" and float f = 1, and leaves below it whose
/// sets the cases write.
class MergeFixture {
public:
  MergeFixture() : mStore(fixture.processor().mDerivationContext->mAttributeStore) {
    mRootSet = mStore.setString(std::make_shared<AttributeStore::AttrIndexSet>(), L"x",
                                std::make_shared<std::wstring>(L"root"));
    mRootSet = withFloat(mRootSet, 1.0);
    auto root = std::make_unique<Shape>();
    root->setAttrIndexSet(mRootSet);
    mTree = std::make_unique<ShapeTree>(fixture.processor().mDerivationContext, root.release());
  }

  SetPtr withString(const SetPtr& set, const wchar_t* value) {
    return mStore.setString(set, L"x", std::make_shared<std::wstring>(value));
  }
  SetPtr withFloat(const SetPtr& set, double value) {
    std::unique_lock<ReaderWriterLock> lock(mStore.getLock());
    auto copy = std::make_shared<AttributeStore::AttrIndexSet>(*set);
    const int32_t id = mStore.getAttributeId(L"f", ATTRIBUTE_FLOAT);
    mStore.setFloat(copy->list(ATTRIBUTE_FLOAT), id, value);
    return copy;
  }
  /// A leaf below the root holding \p set.
  void leaf(const SetPtr& set) {
    auto shape = std::make_unique<Shape>(*mTree->getRoot(), true);
    shape->setAttrIndexSet(set);
    mTree->addShape(mTree->getRoot(), shape.get());
    mTree->addLeaf(shape.release());
  }

  std::wstring x(const SetPtr& set) const {
    int32_t id = 0;
    const int32_t position = mStore.lookupValueIndex(*set, L"x", id);
    return *mStore.getString(position);
  }
  double f(const SetPtr& set) const {
    int32_t id = 0;
    return mStore.getFloat(mStore.lookupValueIndex(*set, L"f", id));
  }
  SetPtr merge() { return nested::mergeLeafAttributes(fixture.processor(), *mTree); }

  vrdtest::ShapeOpsFixture fixture;
  AttributeStore& mStore;
  SetPtr mRootSet;
  std::unique_ptr<ShapeTree> mTree;
};

// Test a tree without leaves and one with a single leaf: the root's set,
// and the leaf's whole set (the very object).
TEST(MergeLeafAttributes, NoLeafAndSingleLeaf) {
  MergeFixture none;
  EXPECT_EQ(none.merge(), none.mRootSet);
  MergeFixture single;
  const SetPtr own = single.withString(single.mRootSet, L"leaf");
  single.leaf(own);
  EXPECT_EQ(single.merge(), own);
}

// Test the string cases: leaves agreeing in separate value slots, leaves
// that differ, and one leaf that set x beside one that kept the root's.
TEST(MergeLeafAttributes, StringValuesOfTheLeaves) {
  const struct {
    const wchar_t* mFirst;  // null: the root's value kept
    const wchar_t* mSecond;
    const wchar_t* mMerged;
  } cases[] = {{L"same", L"same", L"same"}, {L"one", L"two", L"root"}, {L"set", nullptr, L"set"},
               {nullptr, L"set", L"set"}};
  for (const auto& c : cases) {
    MergeFixture m;
    m.leaf(c.mFirst != nullptr ? m.withString(m.mRootSet, c.mFirst) : m.mRootSet);
    m.leaf(c.mSecond != nullptr ? m.withString(m.mRootSet, c.mSecond) : m.mRootSet);
    const SetPtr merged = m.merge();
    EXPECT_EQ(m.x(merged), c.mMerged);
    EXPECT_EQ(m.f(merged), 1.0);
    // The root's set is never written.
    EXPECT_EQ(m.x(m.mRootSet), L"root");
  }
}

// Test floats: two leaves setting NaN keep the root's value (NaN equals
// nothing); two setting 2.5 in separate slots take it.
TEST(MergeLeafAttributes, FloatValuesOfTheLeaves) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  MergeFixture m;
  m.leaf(m.withFloat(m.mRootSet, nan));
  m.leaf(m.withFloat(m.mRootSet, nan));
  EXPECT_EQ(m.f(m.merge()), 1.0);
  MergeFixture agree;
  agree.leaf(agree.withFloat(agree.mRootSet, 2.5));
  agree.leaf(agree.withFloat(agree.mRootSet, 2.5));
  EXPECT_EQ(agree.f(agree.merge()), 2.5);
}

} // namespace
