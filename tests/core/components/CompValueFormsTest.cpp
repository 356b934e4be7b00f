//===- tests/core/components/CompValueFormsTest.cpp -----------------------===//
//
// The value forms of comp: per component the value of the selecting
// entry's compiled function on the component's child, with stand-in
// functions that answer by their identity and by the child they run on.
//
//===----------------------------------------------------------------------===//
#include "core/components/CompSplit.h"

#include "core/processor/InlineContext.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"
#include "support/MeshFixtures.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace compvaluetest {

using Vec = util::Vector3<double>;

constexpr int32_t kF = 4, kE = 2, kH = 7, kTop = 5, kBottom = 6, kAll = 12;

/// A rule method in whose frame the value functions at constant-pool
/// entries 1 ("one") and 2 ("two") are found; the stand-in interpreter
/// answers 1 or 2, as a float, a bool (one: true, two: false) or a string.
class ValueFormFixture : public ::testing::Test {
protected:
  explicit ValueFormFixture(const EnvironmentSettings& settings = {})
      : mProcessor(vrdproc::makeContext(nullptr, settings), [this](Processor& p) { answer(p); }) {
    for (SRB::Method* method : {&mCaller, &mOne, &mTwo, &mPred}) {
      method->mOwner = &mModel;
    }
    mModel.mCPEntries.push_back(nullptr);
    for (SRB::Method* method : {&mOne, &mTwo, &mPred}) {
      auto* ref = new SRB::MethodRef();
      ref->mResolved = method;
      mModel.mCPEntries.push_back(std::make_unique<SRB::CPEntry>(SRB::CPEntry::METHOD, ref));
    }
    auto shape = std::make_unique<Shape>();
    shape->setGeometryProxy(
        GeometryAssetProxyRef(new GeometryAssetProxy("g", new util::Mesh(vrdtest::boxMesh({0, 0, 0}, {1, 1, 1})))));
    shape->fitScopeToGeometry(false);
    mProcessor.mShapeStack.push(std::move(shape));
    mProcessor.callMethod(mCaller);
  }

  void answer(Processor& p) {
    if (p.mFrameStack.back()->mMethod == &mPred) {
      mPredicateSeeds.push_back(p.mShapeStack.top(false)->mRandom.mSeed);
      p.mOperandStack.pushInt(0);
      p.returnFromMethod();
      return;
    }
    const bool one = p.mFrameStack.back()->mMethod == &mOne;
    mSeen.push_back(p.mShapeStack.top(false));
    if (mKind == 0)
      p.mOperandStack.pushDouble(one ? 1.0 : 2.0);
    else if (mKind == 1)
      p.mOperandStack.pushInt(one ? 1 : 0);
    else
      p.mOperandStack.pushObject(StackObject(std::make_shared<std::wstring>(one ? L"one" : L"two")));
    p.returnFromMethod();
  }

  /// A pattern of (selector, combine operator, function) entries.
  static std::shared_ptr<GC::CSplitNode> pattern(const std::vector<std::array<int32_t, 3>>& entries) {
    auto root = std::make_shared<GC::CSplitNode>();
    for (const auto& [selector, combine, function] : entries) {
      auto node = std::make_shared<GC::CSplitNode>();
      node->mSelector = selector;
      node->mCombineOperator = combine;
      node->mOpSeq = function;
      root->addChild(node);
    }
    return root;
  }

  SRB mModel;
  SRB::Method mCaller = vrdproc::makeMethod(L"Default$Lot", 0, {}, 0);
  SRB::Method mOne = vrdproc::makeMethod(L"Default$Lot$one", 0, {}, 0);
  SRB::Method mTwo = vrdproc::makeMethod(L"Default$Lot$two", 0, {}, 0);
  /// At entry 3: a predicate of one object argument that selects nothing.
  SRB::Method mPred = vrdproc::makeMethod(L"Default$Lot$pred", 1, {OperandStack::OBJECT}, 1);
  std::vector<uint32_t> mPredicateSeeds;
  int mKind = 0;
  std::vector<const Shape*> mSeen;
  vrdproc::TestProcessor mProcessor;
};

// Test the float form: top 1, bottom 2, the sides 0 in face order, each
// function run on a child of its own; then a COMBINE entry's one value for
// every face.
TEST_F(ValueFormFixture, FloatValuesInComponentOrder) {
  const Shape* current = mProcessor.mShapeStack.top(false);
  const GC::FloatArrayPtr values =
      compFloatArray(mProcessor, kF, true, *pattern({{kTop, GC::COMBINE_SEPARATE, 1}, {kBottom, 0, 2}}));
  ASSERT_EQ(6u, values->size());
  EXPECT_EQ(1u, values->rows());
  int ones = 0, twos = 0, zeros = 0;
  for (double v : values->elements())
    (v == 1.0 ? ones : v == 2.0 ? twos : zeros) += 1;
  EXPECT_EQ(1, ones);
  EXPECT_EQ(1, twos);
  EXPECT_EQ(4, zeros);
  ASSERT_EQ(2u, mSeen.size());
  EXPECT_NE(current, mSeen[0]) << "run on the child";
  EXPECT_EQ(current, mProcessor.mShapeStack.top(false));
  EXPECT_TRUE(mProcessor.mOccluderShapes.empty()) << "the value forms label nothing";
  EXPECT_EQ(1u, mProcessor.mFrameStack.size());

  mSeen.clear();
  const GC::FloatArrayPtr combined =
      compFloatArray(mProcessor, kF, false, *pattern({{kAll, GC::COMBINE_COMBINE, 2}}));
  EXPECT_EQ(std::vector<double>(6, 2.0), combined->elements());
  EXPECT_EQ(1u, mSeen.size()) << "one child for the group";
}

// Test the bool and string forms and their defaults.
TEST_F(ValueFormFixture, BoolAndStringValues) {
  mKind = 1;
  const GC::BoolArrayPtr flags = compBoolArray(mProcessor, kF, true, *pattern({{kTop, 0, 1}, {kBottom, 0, 2}}));
  int set = 0;
  for (unsigned char v : flags->elements())
    set += v;
  EXPECT_EQ(6u, flags->size());
  EXPECT_EQ(1, set);

  mKind = 2;
  const GC::StringArrayPtr texts = compStringArray(mProcessor, kF, true, *pattern({{kTop, 0, 2}}));
  ASSERT_EQ(6u, texts->size());
  int named = 0, empty = 0;
  for (const GC::StringPtr& text : texts->elements())
    (*text == L"two" ? named : text->empty() ? empty : named) += 1;
  EXPECT_EQ(1, named);
  EXPECT_EQ(5, empty);
}

// Test that the value forms take holes apart inside a nested derivation
// that selects, where comp(h) itself refuses: one value per hole, no
// warning, and the strategy left as it was.
TEST_F(ValueFormFixture, HolesAnsweredWhenSelectingInline) {
  const util::Mesh holed = vrdtest::meshOf({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0}, {3, 0, 3}, {7, 0, 3},
                                            {7, 0, 7}, {3, 0, 7}},
                                           {{0, 1, 2, 3}, {4, 5, 6, 7}}, {0, 1, util::kNoIndex});
  Shape& shape = *mProcessor.mShapeStack.top(false);
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("h", new util::Mesh(holed))));
  shape.fitScopeToGeometry(false);
  InlineContext batch(&shape, 2, 1, 0);
  mProcessor.mBatch = &batch;
  mKind = 1;
  const GC::BoolArrayPtr flags = compBoolArray(mProcessor, kH, true, *pattern({{kAll, 0, 1}}));
  mProcessor.mBatch = nullptr;
  EXPECT_EQ(std::vector<unsigned char>{1}, flags->elements());
  EXPECT_TRUE(mProcessor.mErrors.empty());
  EXPECT_EQ(2, batch.mMode);
}

// Test no components: an empty array of dimension 0.
TEST_F(ValueFormFixture, NoComponentsGiveAnEmptyArray) {
  util::Mesh points("p", std::vector<Vec>{{0, 0, 0}}, std::vector<util::MeshFace>{});
  points.mPoints = {util::MeshFace(0u, Vec(0, 1, 0))};
  Shape& shape = *mProcessor.mShapeStack.top(false);
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("p", new util::Mesh(points))));
  mKind = 2;
  const GC::StringArrayPtr texts = compStringArray(mProcessor, kE, true, *pattern({{kAll, 0, 1}}));
  EXPECT_EQ(0u, texts->size());
  EXPECT_EQ(0u, texts->rows());
}

// Test the seed of the shape pred components are made from: from state
// 700000, (700000 * 16807 + 42) wraps in 32 bits to 3174965450, which is
// 410300 modulo 714025; the first component's shape then draws its seed
// (4096 * 410300 + 150889) mod 714025 = 638864, plus 188179: 113018. A pred
// selecting nothing advances the current shape's generator once.
TEST_F(ValueFormFixture, PredicateShapeSeed) {
  Shape& shape = *mProcessor.mShapeStack.top(false);
  shape.mRandom.mSeed = shape.mRandom.mState = 700000;
  auto root = std::make_shared<GC::CSplitNode>();
  auto pred = std::make_shared<GC::CSplitNode>();
  pred->mSelector = 48;
  pred->mValueFunction = 3;
  pred->mOpSeq = 1;
  root->addChild(pred);
  const GC::FloatArrayPtr values = compFloatArray(mProcessor, kF, true, *root);
  EXPECT_EQ(std::vector<double>(6, 0.0), values->elements());
  ASSERT_EQ(6u, mPredicateSeeds.size());
  EXPECT_EQ(113018u, mPredicateSeeds[0]);
  EXPECT_EQ((4096u * 700000u + 150889u) % 714025u, shape.mRandom.mState);
  EXPECT_TRUE(mSeen.empty());
}

class SmallArrays : public ValueFormFixture {
protected:
  static EnvironmentSettings limited() {
    EnvironmentSettings settings;
    settings.maxArraySize = 5;
    return settings;
  }
  SmallArrays() : ValueFormFixture(limited()) {}
};

// Test the array limit: six faces do not fit in five.
TEST_F(SmallArrays, MoreComponentsThanMaxArraySizeThrow) {
  try {
    compFloatArray(mProcessor, kF, true, *pattern({{kAll, 0, 1}}));
    ADD_FAILURE() << "no throw";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Array size 6 exceeds maximum size 5", e.what());
  }
  EXPECT_TRUE(mSeen.empty());
}

} // namespace compvaluetest
