//===- tests/core/shapeviews/ShapeViewBlindDataTest.cpp - Host commands ---===//
#include "core/shapeviews/ShapeImpl.h"

#include "core/attributestore/AttributeStoreTestSupport.h"
#include "core/derivation/ShapeTreeExportSupport.h"
#include "core/derivation/ShapeTreeFixtures.h"
#include "core/shapeviews/RenderRequestFakes.h"
#include "support/FunctionEncoder.h"
#include "support/Thrown.h"

#include "vrdx/ShapeIterator.h"
#include "vrdx/ShapeTreeBlindData.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

std::wstring hexAddress(const void* p) {
  wchar_t buffer[32];
  std::swprintf(buffer, 32, L"%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
  return buffer;
}

// A tree whose derivation read "height" and "width".
struct TreeWithReads {
  TreeWithReads() {
    // Only names the rule class declares are answered.
    context->mRuleClass = std::make_shared<SRB>();
    context->mRuleClass->mAttributeTypes = {{L"height", 2}, {L"unread", 2}, {L"width", 2}};
    for (const wchar_t* name : {L"height", L"unread", L"width", L"undeclared"})
      vrdtest::writeFloat(context->mAttributeStore, nullptr, name, 1.0);
    tree = std::make_shared<ShapeTree>(context);
    tree->addReadAttribute(context->mAttributeStore.getAttributeIdOrThrow(L"height"));
    tree->addReadAttribute(context->mAttributeStore.getAttributeIdOrThrow(L"width"));
    tree->addReadAttribute(context->mAttributeStore.getAttributeIdOrThrow(L"undeclared"));
    view = std::make_shared<vrdx::ShapeImpl>(tree->getRoot(), context, tree);
  }

  std::shared_ptr<DerivationContext> context = vrdtest::makeDerivationContext();
  std::shared_ptr<ShapeTree> tree;
  std::shared_ptr<vrdx::ShapeImpl> view;
};

// Test that the attribute-usage command replaces the host's vector with the
// names the derivation read and answers null, whatever follows the command.
TEST(ShapeViewBlindData, ExtractAttributesUsage) {
  TreeWithReads f;
  std::vector<std::wstring> expected;
  f.tree->getReadAttributeNames(expected);
  ASSERT_EQ(expected, (std::vector<std::wstring>{L"height", L"width"}));
  for (const std::wstring& middle : {std::wstring(L"?"), std::wstring(L" X ")}) {
    std::vector<std::wstring> names{L"junk"};
    EXPECT_EQ(f.view->getBlindData(L"/PK/extractAttributesUsage" + middle + L"data=" + hexAddress(&names)), nullptr);
    EXPECT_EQ(names, expected);
  }
  std::vector<std::wstring> names{L"junk"};
  EXPECT_EQ(f.view->getBlindData(L"/PK/extractAttributesUsage?data=0x" + hexAddress(&names)), nullptr);
  EXPECT_EQ(names, expected);
}

// Test the failures of a command key: a view without a tree, a key that does
// not begin with a command, payloads without digits or beyond 64 bits (also
// for the commands not built yet), and keys that name no host object.
TEST(ShapeViewBlindData, Failures) {
  TreeWithReads f;
  std::vector<std::wstring> names{L"junk"};
  const std::wstring usage = L"/PK/extractAttributesUsage?data=" + hexAddress(&names);

  const vrdx::ShapeImpl initialShapeView(f.context->mRootShape.get(), f.context, nullptr);
  const std::string narrowUsage(usage.begin(), usage.end());
  EXPECT_EQ(vrdtest::thrownText<std::domain_error>([&] { initialShapeView.getBlindData(usage); }),
            "unknown blind data key '" + narrowUsage + "'");
  EXPECT_EQ(vrdtest::thrownText<std::domain_error>([&] { f.view->getBlindData(L"x" + usage); }),
            "unknown blind data key 'x" + narrowUsage + "'");

  for (const wchar_t* command : {L"/PK/addShapeTreeToRenderer", L"/PK/addShapesToRenderer", L"/PK/extractShapeTree",
                                 L"/PK/extractAttributesUsage"}) {
    const std::wstring key(command);
    EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([&] { f.view->getBlindData(key + L"?data="); }),
              "invalid stoull argument");
    EXPECT_EQ(vrdtest::thrownText<std::out_of_range>([&] { f.view->getBlindData(key + L"?data=10000000000000000"); }),
              "stoull argument out of range");
    for (const wchar_t* payload : {L"", L"?data=1f40zz", L"?data=0"}) {
      const std::wstring bad = key + payload;
      EXPECT_EQ(vrdtest::thrownText<std::domain_error>([&] { f.view->getBlindData(bad); }),
                "unknown blind data key '" + std::string(bad.begin(), bad.end()) + "'");
    }
  }
  EXPECT_EQ(names, std::vector<std::wstring>{L"junk"});
}

// Test that the decoration command reaches the view's tree: the origin
// axes for an empty selection.
TEST(ShapeViewBlindData, AddShapesToRenderer) {
  TreeWithReads f;
  const double origin[3] = {0, 0, 0};
  const std::vector<int32_t> ids;
  vrdtest::RecordingShapesRequest request;
  request.origin = origin;
  request.flags = vrdx::ShapesRenderRequest::ORIGIN_AXES;
  request.axisLength = 1.0f;
  request.shapeIds = &ids;
  EXPECT_EQ(f.view->getBlindData(L"/PK/addShapesToRenderer data=" + hexAddress(&request)), nullptr);
  EXPECT_EQ(request.mCalls.size(), 6u);
}

// Test the export command on a hand-built tree: it answers null, fills the
// host's structure, and refuses a structure without a reference point.
TEST(ShapeViewBlindData, ExtractShapeTree) {
  TreeWithReads f;
  vrdtest::addChild(*f.tree, f.tree->getRoot());
  const double reference[3] = {1, 2, 3};
  vrdx::ShapeTreeBlindData data;
  data.referencePoint = reference;
  EXPECT_EQ(f.view->getBlindData(L"/PK/extractShapeTree data=" + hexAddress(&data)), nullptr);
  EXPECT_EQ(data.recordOffsets.size(), 2u);
  EXPECT_EQ(data.attributeTable[0], 124 + 3);

  vrdx::ShapeTreeBlindData unset;
  EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>(
                [&] { f.view->getBlindData(L"/PK/extractShapeTree?data=" + hexAddress(&unset)); }),
            "ShapeTreeBlindData: referencePoint is null");
  EXPECT_TRUE(unset.floats.empty() && unset.records.empty());
}

// Test the export from an encoder inside vrd::generate, over a leaf view:
// the derived tree of the Derive rules, and a tracked run of the Handles
// rules with its split/repeat data; the usage command still answers beside
// it. The decoder oracle reads each result.
TEST(ShapeViewBlindData, ExtractShapeTreeInsideGenerate) {
  VRD_REQUIRE_PYTHON();
  struct Case {
    const wchar_t* encoderId;
    const char* fixture;
    const wchar_t* startRule;
    bool track;
  };
  const Case cases[] = {
      {L"com.ostrell.vrd.test.ExportDerive", "Derive", L"Default$Lot", false},
      {L"com.ostrell.vrd.test.ExportHandles", "Handles", L"Default$Tracked", true},
  };
  for (const Case& c : cases) {
    vrdtest::FunctionEncoderRun run(c.encoderId, c.fixture);
    ASSERT_TRUE(run.started());
    using Owned = std::unique_ptr<const vrd::AttributeMap, vrdx::VRDUtils::ObjectDestroyer>;
    std::unique_ptr<vrd::AttributeMapBuilder, vrdx::VRDUtils::ObjectDestroyer> builder(
        vrd::AttributeMapBuilder::create());
    EXPECT_EQ(builder->setBool(L"trackAttributeAccessLocations", c.track), vrd::STATUS_OK);
    const Owned options(builder->createAttributeMap());

    const double reference[3] = {0.5, 0, 0.5};
    vrdx::ShapeTreeBlindData data;
    data.referencePoint = reference;
    size_t shapes = 0;
    size_t leaves = 0;
    void* exportAnswer = &data;
    void* usageAnswer = &data;
    std::vector<std::wstring> readNames{L"junk"};
    const vrd::Status status = run.generate(
        c.startRule,
        [&](vrdx::GenerateContext& context, size_t index) {
          auto all = vrdx::DepthFirstIterator::create(context, index);
          while (all->getNext())
            ++shapes;
          auto leafIterator = vrdx::LeafIterator::create(context, index);
          const std::shared_ptr<vrdx::Shape> leaf = leafIterator->getNext();
          ASSERT_NE(leaf, nullptr);
          for (leaves = 1; leafIterator->getNext();)
            ++leaves;
          exportAnswer = leaf->getBlindData(L"/PK/extractShapeTree data=" + hexAddress(&data));
          usageAnswer = leaf->getBlindData(L"/PK/extractAttributesUsage data=" + hexAddress(&readNames));
        },
        options.get());
    EXPECT_EQ(status, vrd::STATUS_OK) << c.fixture;
    EXPECT_EQ(exportAnswer, nullptr);
    EXPECT_EQ(usageAnswer, nullptr);
    EXPECT_TRUE(std::find(readNames.begin(), readNames.end(), L"junk") == readNames.end());
    ASSERT_GT(shapes, 1u) << c.fixture;
    EXPECT_EQ(vrdtest::decodeWithOracle(data), "ok " + std::to_string(shapes) + "\n") << c.fixture;

    const vrdtest::ExportedTree read(data);
    EXPECT_EQ(read.stringOf(0, L"initialShape.name"), L"lot");
    EXPECT_EQ(read.stringOf(0, L"initialShape.startRule"), c.startRule);
    EXPECT_EQ(read.stringOf(1, L"_internal_mShapeSymbol").rfind(L"Default$", 0), 0u) << c.fixture;
    if (c.track) {
      EXPECT_EQ(read.stringOf(0, L".attributesCoverage").rfind(std::to_wstring(leaves) + L"|", 0), 0u);
      EXPECT_NE(read.stringOf(0, L".attributesUsageTree"), L"");
      EXPECT_NE(read.stringOf(0, L".attributesCoverage").find(L"Default$h:"), std::wstring::npos);
    } else {
      EXPECT_EQ(read.block(0, 5), read.block(1, 5));
    }
  }
}

} // namespace
