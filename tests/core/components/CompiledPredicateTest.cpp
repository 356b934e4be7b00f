//===- tests/core/components/CompiledPredicateTest.cpp --------------------===//
//
// A pred entry whose value is a compiled function of the rule file
// CompPred: it runs on the asking processor with the component handed over
// as a CompBlindData and answers with a query of the current shape.
//
//===----------------------------------------------------------------------===//
#include "core/components/SplitNodeValues.h"

#include "core/components/ComponentRows.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/rules/SRBFixtures.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

using Vec = util::Vector3<double>;

/// The constant-pool index of the method reference named \p key.
int32_t methodRefIndex(const SRB& model, const std::wstring& key) {
  for (size_t i = 0; i < model.mCPEntries.size(); ++i) {
    const SRB::CPEntry* entry = model.mCPEntries[i].get();
    if (entry != nullptr && entry->mKind == SRB::CPEntry::METHOD && entry->methodRef().mKey == key)
      return static_cast<int32_t>(i);
  }
  return -1;
}

/// One quad facing \p up or down.
util::Mesh* quadFacing(bool up) {
  std::vector<Vec> coords{{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
  util::IndexList corners{0, 1, 2, 3};
  if (!up)
    corners = {3, 2, 1, 0};
  auto* mesh = new util::Mesh("q", coords, std::vector<util::MeshFace>{util::MeshFace(corners)});
  mesh->updateFaceNormals();
  return mesh;
}

// Test that the compiled predicate is called in the frame of the running
// rule, answers by the current shape, leaves the operand stack as it was and
// drops its hold on the shared component data when it returns.
TEST(CompiledPredicate, RunsOnTheCurrentShapeWithTheComponent) {
  static std::once_flag installed;
  std::call_once(installed, [] { components::installComponentRows(); });
  const std::shared_ptr<SRB> model = testsrb::decodeModel(testsrb::fixtureBytes("CompPred"), L"bin/CompPred.srb");
  ASSERT_NE(model, nullptr);
  vrdproc::TestProcessor processor(vrdproc::makeContext(model), nullptr);
  const std::shared_ptr<Object> instance = processor.instantiateRuleset();
  ASSERT_NE(instance, nullptr);
  const SRB::Method* lot = model->findMethod(L"Default$Lot()V");
  ASSERT_NE(lot, nullptr);

  GC::CSplitNode node;
  node.mValueFunction = methodRefIndex(*model, L"Default$Lot$pred0(Lcom/ostrell/gc/CompBlindData;)Z");
  ASSERT_GT(node.mValueFunction, 0);
  auto data = std::make_shared<ComponentData>();
  for (bool up : {true, false}) {
    auto shape = std::make_unique<Shape>();
    shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", quadFacing(up))));
    shape->fitScopeToGeometry(false);
    processor.mShapeStack.push(std::move(shape));
    processor.mOperandStack.pushObject(StackObject(instance));
    processor.callMethod(*lot);
    const size_t depth = processor.mOperandStack.depth();
    EXPECT_EQ(up, evaluatePredicate(node, processor, data, 3)) << up;
    EXPECT_EQ(depth, processor.mOperandStack.depth());
    EXPECT_EQ(1u, processor.mFrameStack.size()) << "back in the rule's frame";
    EXPECT_EQ(1, data.use_count()) << "the blind data went with the call";
    processor.returnFromMethod();
    processor.mShapeStack.pop();
  }
}

} // namespace
