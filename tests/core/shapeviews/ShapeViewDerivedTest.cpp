//===- tests/core/shapeviews/ShapeViewDerivedTest.cpp - A rule file's attributes ===//
#include "core/shapeviews/ShapeImpl.h"

#include "core/derivation/DerivationContext.h"
#include "core/derivation/InitialShapeFixtures.h"
#include "core/derivation/ShapeTree.h"
#include "core/generation/ShapeTreeGeneration.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/Thrown.h"

#include "util/threads/ThreadedExecutor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const auto* const gDerivedShaderEnvironment =
    ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

// Test the attributes of all six kinds that a compiled rule file declares,
// set by the host and by the rule's initialiser, read through the view of
// the derived tree's root: listed in store order with the row key of the
// three-row array only, typed by their declared kinds, and valued as set.
TEST(ShapeViewDerived, AttributesOfAllKinds) {
  vrdtest::RuleFileWorld world({"InitAttrs"});
  vrdtest::TestInitialShape shape;
  shape.mRuleFile = L"rules/InitAttrs.srb";
  shape.mStartRule = L"Default.Lot";
  shape.mResolveMap = world.map();
  shape.mGeometry = vrdtest::makeFootprint({0, 0, 0, 4, 0, 0, 4, 0, 2, 0, 0, 2});
  // The host's values are registered first, then those the initialiser
  // sets (height and name).
  shape.mAttributes = vrdtest::FakeAttributeMap();
  shape.mAttributes.setBool(L"Default$flag", true)
      .setBoolArray(L"Default$flags", {true, false})
      .setFloatArray(L"Default$widths", {1, 2, 3, 4, 5, 6})
      .setInt(L"/arrayDimRows/Default$widths", 3)
      .setStringArray(L"Default$labels", {L"a", L"b"});
  const auto context =
      std::make_shared<DerivationContext>(shape, nullptr, nullptr, std::vector<const vrd::OcclusionSet*>{}, 0, 0);
  context->initializeFromSRB(false);
  util::ThreadedExecutor executor(0);
  const std::shared_ptr<ShapeTree> tree(generateShapeTree(executor, context, false, false));
  const auto view = std::make_shared<vrdx::ShapeImpl>(tree->getRoot(), context, tree);

  const auto& keys = view->getKeys();
  ASSERT_GE(keys.size(), 115u + 4u);
  EXPECT_EQ(std::vector<std::wstring>(keys.begin() + 115, keys.end()),
            (std::vector<std::wstring>{L"Default$flag", L"Default$flags", L"Default$widths",
                                       L"/arrayDimRows/Default$widths", L"Default$labels", L"Default$height",
                                       L"Default$name", L".ID", L".parentID", L".shapeSymbol0", L".shapeSymbol1"}));

  const std::vector<std::pair<std::wstring, uint8_t>> types{{L"Default$flag", 3},
                                                            {L"Default$height", 2},
                                                            {L"Default$name", 1},
                                                            {L"Default$flags", 7},
                                                            {L"Default$widths", 6},
                                                            {L"Default$labels", 5},
                                                            {L"/arrayDimRows/Default$widths", 4}};
  for (const auto& [key, type] : types)
    EXPECT_EQ(view->getType(key), type) << std::string(key.begin(), key.end());
  EXPECT_EQ(vrdtest::thrownText<std::domain_error>([&] { view->getType(L"/arrayDimRows/Default$labels"); }),
            "Unknown key '/arrayDimRows/Default$labels'");
  // Declared, but neither the host nor the rule gave it a value.
  EXPECT_EQ(view->getType(L"Default$h"), 1);
  EXPECT_EQ(vrdtest::thrownText<std::domain_error>([&] { view->getString(L"Default$h"); }),
            "unknown string key 'Default$h'");

  EXPECT_EQ(view->getBool(L"Default$flag"), 1);
  EXPECT_EQ(view->getFloat(L"Default$height"), 10.0);
  EXPECT_EQ(view->getString(L"Default$name"), L"unnamed");
  EXPECT_EQ(view->getBoolArray(L"Default$flags"), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(view->getFloatArray(L"Default$widths"), (std::vector<double>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(view->getStringArray(L"Default$labels"), (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(view->getInt(L"/arrayDimRows/Default$widths"), 3);
  EXPECT_EQ(view->getInt(L".ID"), 1);
  EXPECT_EQ(view->getInt(L".parentID"), 0);
  EXPECT_EQ(view->getShapeSymbol(), -1);
  EXPECT_EQ(view->getPrintOutput(), L"Lot\n");
  EXPECT_EQ(view->getString(L"initialShape.startRule"), L"Default$Lot");
}

} // namespace
