//===- tests/core/shapes/ShapeIteratorsTest.cpp - The create functions ----===//
#include "vrdx/ShapeIterator.h"

#include "core/derivation/InitialShapeFixtures.h"
#include "core/generation/DriverFixtures.h"
#include "core/generation/GenerateContextImpl.h"
#include "support/Thrown.h"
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

/// A generate call over one initial shape whose derivation context starts
/// with \p rule of the driver's rule file; counts derivations.
class OneShapeCall {
public:
  explicit OneShapeCall(const std::wstring& rule) {
    mContext = std::make_unique<vrdx::GenerateContextImpl>(mPointers.data(), nullptr, mPointers.size(), nullptr,
                                                           nullptr, nullptr, nullptr);
    mContext->setExecutor(&mPool, mPool.acquire(0));
    mContext->setTestHooks({[rule](size_t) { return vrddrv::makeContext(rule); }, [this](size_t) { ++mDerivations; }});
  }
  vrdx::GenerateContextImpl& context() { return *mContext; }
  int mDerivations = 0;

private:
  vrdtest::TestInitialShape mShape;
  std::vector<const vrd::InitialShape*> mPointers{&mShape};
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
  };
  for (const auto& create : creates) {
    EXPECT_THROW(create.second(call.context(), 1), std::out_of_range) << create.first;
    EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([&] { create.second(foreign, 0); }),
              "shape iterators walk the trees of the core's generate context only")
        << create.first;
  }
  EXPECT_EQ(call.mDerivations, 0);
}

} // namespace
