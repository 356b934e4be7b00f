//===- tests/core/shapeops/ReadersTreeTest.cpp - The tree the Readers rule derives ===//
//
// What ends the Readers rule's branch: NIL's successor has no rule to run,
// and the shape tree drops such a successor when it comes to derive it, so
// the branch ends with nothing: no leaf, where a rule without successors
// would have left its final form as one.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/DerivationContext.h"
#include "core/derivation/InitialShapeFixtures.h"
#include "core/derivation/ShapeTree.h"
#include "core/generation/ShapeTreeGeneration.h"
#include "core/shapeops/ShapeOps.h"
#include "core/shapes/Shape.h"

#include "util/threads/ThreadedExecutor.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace {

/// Every shape below \p shape, depth first.
void collect(const Shape* shape, std::vector<const Shape*>& out) {
  out.push_back(shape);
  for (const Shape* child : shape->mChildren)
    collect(child, out);
}

// Test that the start rule's NIL leaves the tree without a leaf and without
// a rule-less shape.
TEST(ReadersTree, NilEndsTheBranch) {
  static std::once_flag installed;
  std::call_once(installed, [] { ShapeOps::installRows(); });
  vrdtest::RuleFileWorld world({"Readers"});
  vrdtest::TestInitialShape initial;
  initial.mRuleFile = L"rules/Readers.srb";
  initial.mResolveMap = world.map();
  initial.mGeometry = vrdtest::makeFootprint({0, 0, 0, 0, 0, 6, 4, 0, 6, 4, 0, 0});
  initial.mStartRule = L"Default.Lot";
  const auto context =
      std::make_shared<DerivationContext>(initial, nullptr, nullptr, std::vector<const vrd::OcclusionSet*>{}, 0, 0);
  context->initializeFromSRB(false);
  util::ThreadedExecutor executor(0);
  const std::unique_ptr<ShapeTree> tree = generateShapeTree(executor, context, false, false);
  ASSERT_NE(nullptr, tree->getRoot());
  EXPECT_TRUE(tree->getErrors(tree->getRoot()->mId).empty());
  EXPECT_TRUE(tree->getLeaves().empty());
  std::vector<const Shape*> shapes;
  collect(tree->getRoot(), shapes);
  for (const Shape* shape : shapes)
    EXPECT_NE(0, shape->getRuleCode()) << shape->mId;
}

} // namespace
