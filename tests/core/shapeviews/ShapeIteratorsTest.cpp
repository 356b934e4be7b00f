//===- tests/core/shapeviews/ShapeIteratorsTest.cpp - The create functions ===//
#include "vrdx/ShapeIterator.h"

#include "core/derivation/InitialShapeFixtures.h"
#include "core/generation/DriverFixtures.h"
#include "core/generation/GenerateContextImpl.h"
#include "support/Thrown.h"
#include "util/RuntimeErrorST.h"
#include "util/threads/ThreadedExecutorPool.h"

#include "vrdx/GenerateContext.h"
#include "vrdx/SRLError.h"
#include "vrdx/Shape.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// A generate call over \p shapes initial shapes whose derivation contexts
/// start with \p rule of the driver's rule file; counts derivations.
class OneShapeCall {
public:
  explicit OneShapeCall(const std::wstring& rule, size_t shapes = 1) : mShapes(shapes) {
    for (const vrdtest::TestInitialShape& shape : mShapes)
      mPointers.push_back(&shape);
    mContext = std::make_unique<vrdx::GenerateContextImpl>(mPointers.data(), nullptr, mPointers.size(), nullptr,
                                                           nullptr, nullptr, nullptr);
    mContext->setExecutor(&mPool, mPool.acquire(0));
    mContext->setTestHooks({[rule](size_t) { return vrddrv::makeContext(rule); }, [this](size_t) { ++mDerivations; }});
  }
  vrdx::GenerateContextImpl& context() { return *mContext; }
  int mDerivations = 0;

private:
  std::vector<vrdtest::TestInitialShape> mShapes;
  std::vector<const vrd::InitialShape*> mPointers;
  util::ThreadedExecutorPool mPool;
  std::unique_ptr<vrdx::GenerateContextImpl> mContext;
};

std::vector<int32_t> ids(vrdx::ShapeIterator& iterator) {
  std::vector<int32_t> out;
  while (const std::shared_ptr<vrdx::Shape> shape = iterator.getNext())
    out.push_back(shape->getID());
  return out;
}

// Test that the initial-shape iterator derives nothing, and that the tree
// iterators of one initial shape share one derivation and hand out its
// shapes: four children that printed, none with errors or reports.
TEST(ShapeIterators, CreateDerivesOncePerInitialShape) {
  OneShapeCall call(L"Default$Four()V");
  const auto initial = vrdx::InitialShapeIterator::create(call.context(), 0);
  const std::shared_ptr<vrdx::Shape> view = initial->getNext();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->getID(), 0);
  EXPECT_EQ(initial->getNext(), nullptr);
  EXPECT_EQ(call.mDerivations, 0);

  const auto prints = vrdx::SRLPrintIterator::create(call.context(), 0);
  const std::shared_ptr<vrdx::Shape> first = prints->getNext();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getID(), 2);
  EXPECT_EQ(first->getParentID(), 1);
  EXPECT_EQ(first->getPrintOutput(), L"final\n");
  EXPECT_EQ(ids(*prints), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_TRUE(ids(*vrdx::SRLErrorIterator::create(call.context(), 0)).empty());
  EXPECT_TRUE(ids(*vrdx::SRLReportIterator::create(call.context(), 0)).empty());
  EXPECT_EQ(call.mDerivations, 1);
}

// Test that a failed run's record reaches the error iterator on its shape
// and that the print it made before failing is gone with the run.
TEST(ShapeIterators, FailedRunThroughTheErrorIterator) {
  OneShapeCall call(L"Default$Fail()V");
  const auto errors = vrdx::SRLErrorIterator::create(call.context(), 0);
  const std::shared_ptr<vrdx::Shape> shape = errors->getNext();
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(shape->getID(), 1);
  ASSERT_EQ(shape->getErrors().size(), 1u);
  EXPECT_EQ(shape->getErrors()[0]->message.rfind(L"Generation failed: ", 0), 0u);
  EXPECT_EQ(errors->getNext(), nullptr);
  EXPECT_TRUE(ids(*vrdx::SRLPrintIterator::create(call.context(), 0)).empty());
  // The failed shape is a leaf like any other.
  EXPECT_EQ(ids(*vrdx::LeafIterator::create(call.context(), 0)), std::vector<int32_t>{1});
  EXPECT_EQ(ids(*vrdx::DepthFirstIterator::create(call.context(), 0)), std::vector<int32_t>{1});
}

// Test that create passes on what the generate context throws, and refuses
// a generate context that is not the core's.
TEST(ShapeIterators, CreateFailures) {
  OneShapeCall call(L"Default$Four()V");
  vrdx::GenerateContext foreign(nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr);
  const std::vector<std::pair<std::string, std::function<void(vrdx::GenerateContext&, size_t)>>> creates{
      {"initial", [](vrdx::GenerateContext& c, size_t i) { vrdx::InitialShapeIterator::create(c, i); }},
      {"print", [](vrdx::GenerateContext& c, size_t i) { vrdx::SRLPrintIterator::create(c, i); }},
      {"error", [](vrdx::GenerateContext& c, size_t i) { vrdx::SRLErrorIterator::create(c, i); }},
      {"report", [](vrdx::GenerateContext& c, size_t i) { vrdx::SRLReportIterator::create(c, i); }},
      {"leaf", [](vrdx::GenerateContext& c, size_t i) { vrdx::LeafIterator::create(c, i); }},
      {"breadth first", [](vrdx::GenerateContext& c, size_t i) { vrdx::BreadthFirstIterator::create(c, i); }},
      {"depth first", [](vrdx::GenerateContext& c, size_t i) { vrdx::DepthFirstIterator::create(c, i); }},
      {"selected", [](vrdx::GenerateContext& c, size_t i) { vrdx::SelectedShapesIterator::create(c, i, {1}); }},
  };
  for (const auto& create : creates) {
    EXPECT_THROW(create.second(call.context(), 1), std::out_of_range) << create.first;
    EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([&] { create.second(foreign, 0); }),
              "shape iterators walk the trees of the core's generate context only")
        << create.first;
  }
  EXPECT_EQ(call.mDerivations, 0);
}

// Test the walking iterators over a generated tree: one derivation for all
// of them, and an illegal selected id fails create after generating.
TEST(ShapeIterators, WalksShareOneDerivation) {
  OneShapeCall call(L"Default$Four()V");
  const auto leaves = vrdx::LeafIterator::create(call.context(), 0);
  const auto again = vrdx::LeafIterator::create(call.context(), 0);
  // The root's four children each end in one leaf below them.
  EXPECT_EQ(ids(*leaves), (std::vector<int32_t>{6, 7, 8, 9}));
  EXPECT_EQ(ids(*again), (std::vector<int32_t>{6, 7, 8, 9}));
  EXPECT_EQ(ids(*vrdx::BreadthFirstIterator::create(call.context(), 0)),
            (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(ids(*vrdx::DepthFirstIterator::create(call.context(), 0)),
            (std::vector<int32_t>{1, 2, 6, 3, 7, 4, 8, 5, 9}));
  EXPECT_EQ(ids(*vrdx::SelectedShapesIterator::create(call.context(), 0, {5, 0, 1})), (std::vector<int32_t>{5, 1}));
  EXPECT_EQ(
      vrdtest::thrownText<util::RuntimeErrorST>([&] { vrdx::SelectedShapesIterator::create(call.context(), 0, {10}); }),
      "ShapeTree::visitSelectedShapes : illegal id 10");
  EXPECT_EQ(call.mDerivations, 1);
}

// Test that a view stays readable once its iterator is gone and the
// generate context has let go of its tree for another initial shape.
TEST(ShapeIterators, ViewOutlivesIteratorAndTreeSlot) {
  OneShapeCall call(L"Default$Four()V", 2);
  const std::shared_ptr<vrdx::Shape> view = vrdx::SelectedShapesIterator::create(call.context(), 0, {2})->getNext();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(ids(*vrdx::DepthFirstIterator::create(call.context(), 1)).size(), 9u);
  EXPECT_EQ(call.mDerivations, 2);
  EXPECT_EQ(view->getID(), 2);
  EXPECT_EQ(view->getParentID(), 1);
  EXPECT_EQ(view->getPrintOutput(), L"final\n");
}

} // namespace
