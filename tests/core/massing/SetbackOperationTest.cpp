//===- tests/core/massing/SetbackOperationTest.cpp - The operation body ---===//
#include "core/massing/SetbackOperation.h"

#include "SetbackFixture.h"

#include "core/components/RunningRuleFixture.h"
#include "core/splits/SplitNode.h"

#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

class SetbackOperation : public RunningRuleFixture {
protected:
  void setGeometry(std::unique_ptr<util::Mesh> mesh) {
    shape().setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("lot", {mesh.release()})));
    shape().fitScopeToGeometry(false);
  }

  static std::shared_ptr<GC::CSplitNode> entry(int32_t selector) {
    auto node = std::make_shared<GC::CSplitNode>();
    node->mSelector = selector;
    return node;
  }
};

// Test that a kernel failure is reported once as "Setback failed." and the
// exception still leaves the operation, with no successor made.
TEST_F(SetbackOperation, KernelFailureIsReportedAndRethrown) {
  // Beyond the integer grid (|c| <= 131064 units).
  setGeometry(massingtest::flatFace({{0, 0}, {4e5, 0}, {4e5, 4e5}, {0, 4e5}}));
  GC::CSplitNode pattern;
  pattern.mSelector = -1;
  pattern.addChild(entry(massing::kSetbackSelectorAll));
  pattern.addChild(entry(massing::kSetbackSelectorRemainder));
  massing::SetbackParams params;
  params.mDefaultDistance = 2.0;
  const size_t depth = mProcessor.mShapeStack.size();
  EXPECT_THROW(massing::setbackOperation(mProcessor, params, 0, pattern), std::runtime_error);
  ASSERT_EQ(warnings().size(), 1u);
  EXPECT_EQ(warnings()[0], L"Setback failed.");
  EXPECT_EQ(depth, mProcessor.mShapeStack.size());
}

// Test that a pattern whose entries select nothing makes no successor and
// reports nothing.
TEST_F(SetbackOperation, NothingSelectedIsQuiet) {
  setGeometry(massingtest::flatFace(massingtest::kSquare));
  GC::CSplitNode pattern;
  pattern.mSelector = -1;
  pattern.addChild(entry(massing::kSetbackSelectorAll));
  massing::SetbackParams params; // every distance 0: no strip
  massing::setbackOperation(mProcessor, params, 0, pattern);
  EXPECT_TRUE(messages().empty());
}

} // namespace
