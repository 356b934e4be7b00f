//===- tests/core/generation/HandlesEndToEndTest.cpp - Compiled rules reading and writing attributes ===//
#include "core/derivation/DerivationContext.h"
#include "core/derivation/InitialShapeFixtures.h"
#include "core/derivation/SRData.h"
#include "core/derivation/ShapeTree.h"
#include "core/generation/ShapeTreeGeneration.h"
#include "core/materials/MaterialObjectSupport.h"
#include "core/processor/AttributeDependencyRecorder.h"
#include "core/shapes/Shape.h"

#include "util/BuiltinShaderKeyTable.h"
#include "util/threads/ThreadedExecutor.h"
#include "vrdx/SRLError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const auto* const gHandlesShaderEnvironment =
    ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

const std::vector<double> kQuad = {0, 0, 0, 4, 0, 0, 4, 0, 2, 0, 0, 2};
const std::wstring kEdits = L"/shapeTree/localEdits/";

class HandlesEndToEnd : public ::testing::Test {
protected:
  HandlesEndToEnd() : mWorld({"Handles", "InitTracked"}) {
    mShape.mRuleFile = L"rules/Handles.srb";
    mShape.mResolveMap = mWorld.map();
    mShape.mGeometry = vrdtest::makeFootprint(kQuad);
  }

  /// Derives the initial shape from \p startRule, tracking access locations
  /// when asked.
  std::unique_ptr<ShapeTree> derive(const wchar_t* startRule, bool trackLocations = false) {
    mShape.mStartRule = startRule;
    mContext =
        std::make_shared<DerivationContext>(mShape, nullptr, nullptr, std::vector<const vrd::OcclusionSet*>{}, 0, 0);
    mContext->initializeFromSRB(false);
    util::ThreadedExecutor executor(0);
    return generateShapeTree(executor, mContext, false, trackLocations);
  }

  /// The float \p name of \p shape; NaN when it has none.
  double floatOf(const Shape& shape, const std::wstring& name) {
    int32_t id = 0;
    const int32_t position = mContext->mAttributeStore.lookupValueIndex(*shape.mAttrIndexSet, name, id);
    return position < 0 ? std::numeric_limits<double>::quiet_NaN() : mContext->mAttributeStore.getFloat(position);
  }
  int32_t positionOf(const Shape& shape, const std::wstring& name) {
    int32_t id = 0;
    return mContext->mAttributeStore.lookupValueIndex(*shape.mAttrIndexSet, name, id);
  }

  /// The texts of a shape's error records without the method and builtin
  /// that made them.
  static std::vector<std::wstring> messages(const ShapeTree& tree, int32_t id) {
    std::vector<std::wstring> out;
    for (const auto& record : tree.getErrors(id)) {
      std::wstring text = record->message;
      const std::size_t method = text.find(L"] ");
      if (method != std::wstring::npos)
        text = text.substr(method + 2);
      const std::size_t builtin = text.find(L"(): ");
      out.push_back(builtin == std::wstring::npos ? text : text.substr(builtin + 4));
    }
    return out;
  }

  vrdtest::RuleFileWorld mWorld;
  vrdtest::TestInitialShape mShape;
  std::shared_ptr<DerivationContext> mContext;
};

// Test the start rule that reads h through its handle and writes every kind
// of attribute: the print, the final shape's values and the read-only
// warning.
TEST_F(HandlesEndToEnd, RuleReadsAndWritesAttributes) {
  const auto tree = derive(L"Default.Lot");
  const Shape* root = tree->getRoot();
  EXPECT_EQ(tree->getPrintOutput(root->mId), L"3\n");
  ASSERT_EQ(tree->getLeaves().size(), 1u);
  const Shape& final = *tree->getLeaves()[0];
  EXPECT_EQ(floatOf(final, L"Default$w"), 2.0);
  EXPECT_EQ(floatOf(*root, L"Default$w"), 1.0) << "the root keeps its own set";
  EXPECT_EQ(final.mScopeSize[0], 5.0);
  EXPECT_EQ(final.mMaterial.getFloatItem(util::BuiltinShaderKeyIds[util::ROW_OPACITY], 0), 0.5);
  const AttributeStore& store = mContext->mAttributeStore;
  ASSERT_GE(positionOf(final, L"Default$floats"), 0);
  EXPECT_EQ(store.getFloatArray(positionOf(final, L"Default$floats"))->elements(), (std::vector<double>{1, 2, 3}));
  ASSERT_GE(positionOf(final, L"Default$bools"), 0);
  EXPECT_EQ(store.getBoolArray(positionOf(final, L"Default$bools"))->size(), 2u);
  ASSERT_GE(positionOf(final, L"Default$strings"), 0);
  EXPECT_EQ(*store.getStringArray(positionOf(final, L"Default$strings"))->elements()[1], L"b");
  EXPECT_EQ(messages(*tree, root->mId),
            std::vector<std::wstring>{L"Can not set float attribute comp.index to 2.000000 (read-only)"});
}

// Test the street widths through map handles: the key 2 finds its width,
// the key 1 that the NaN element left out reads NaN.
TEST_F(HandlesEndToEnd, StreetWidthsThroughMapHandles) {
  mShape.mAttributes.setFloatArray(L"streetWidth", {3.0, std::nan(""), 5.0});
  const auto tree = derive(L"Default.Street");
  EXPECT_EQ(tree->getPrintOutput(tree->getRoot()->mId), L"5\nnan\n");
}

// Test that the host's local edits reach the shape they address: the root,
// or only the root's first successor; an edit of the wrong type warns.
TEST_F(HandlesEndToEnd, LocalEditsReachTheirShape) {
  mShape.mAttributes.setFloat(kEdits + L"0;Default$h", 7.0);
  auto tree = derive(L"Default.Edited");
  const Shape* root = tree->getRoot();
  EXPECT_EQ(tree->getPrintOutput(root->mId), L"7\n");

  mShape.mAttributes = vrdtest::FakeAttributeMap();
  mShape.mAttributes.setFloat(kEdits + L"0.0;Default$h", 7.0);
  tree = derive(L"Default.Edited");
  root = tree->getRoot();
  EXPECT_EQ(tree->getPrintOutput(root->mId), L"3\n");
  ASSERT_EQ(root->mChildren.size(), 2u);
  EXPECT_EQ(tree->getPrintOutput(root->mChildren[0]->mId), L"7\n");
  EXPECT_EQ(tree->getPrintOutput(root->mChildren[1]->mId), L"3\n");

  mShape.mAttributes = vrdtest::FakeAttributeMap();
  mShape.mAttributes.setString(kEdits + L"0;Default$h", L"x");
  tree = derive(L"Default.Edited");
  root = tree->getRoot();
  EXPECT_EQ(tree->getPrintOutput(root->mId), L"3\n");
  EXPECT_EQ(messages(*tree, root->mId),
            std::vector<std::wstring>{L"local edits attribute 'Default$h' has wrong type, ignoring local edit."});
}

// Test the run structure kept with "trackAttributeAccessLocations": the
// read at the root node, the write at the setter's node, the successor at
// the node after it; nothing without the option.
TEST_F(HandlesEndToEnd, TrackedRunsKeepTheirStructure) {
  auto tree = derive(L"Default.Tracked", true);
  const std::shared_ptr<SRData> data = tree->getSRData(tree->getRoot()->mId);
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->mEntries.size(), 3u);
  auto texts = [](const std::vector<std::shared_ptr<const std::wstring>>& names) {
    std::vector<std::wstring> out;
    for (const auto& name : names)
      out.push_back(*name);
    return out;
  };
  using Path = std::vector<uint32_t>;
  EXPECT_EQ(texts(data->mEntries[0].mReadNames), std::vector<std::wstring>{L"Default$h"});
  EXPECT_TRUE(data->mEntries[0].mWrittenNames.empty());
  EXPECT_EQ(data->mEntries[0].mPath, (Path{0}));
  EXPECT_EQ(texts(data->mEntries[1].mWrittenNames), std::vector<std::wstring>{L"Default$w"});
  EXPECT_EQ(data->mEntries[1].mPath, (Path{0, 0}));
  EXPECT_EQ(data->mEntries[2].mPath, (Path{0, 0, 0}));
  EXPECT_TRUE(data->mEntries[2].mReadNames.empty() && data->mEntries[2].mWrittenNames.empty());
  EXPECT_EQ(data->mShapePaths, (std::vector<Path>{{0, 0, 0}}));

  tree = derive(L"Default.Tracked", false);
  for (const Shape* shape : tree->getIdTable()) {
    if (shape != nullptr) {
      EXPECT_EQ(tree->getSRData(shape->mId), nullptr);
    }
  }
}

// Test that the attribute initialisation records what each value read
// through the real handle rows: the height lists the width, the width
// (a constant) nothing; untracked, nothing is kept.
TEST_F(HandlesEndToEnd, InitialisationRecordsItsDependencies) {
  mShape.mRuleFile = L"rules/InitTracked.srb";
  for (const bool tracking : {true, false}) {
    auto context =
        std::make_shared<DerivationContext>(mShape, nullptr, nullptr, std::vector<const vrd::OcclusionSet*>{}, 0, 0);
    context->initializeFromSRB(tracking);
    const int32_t width = context->mAttributeStore.getAttributeIdOrThrow(L"Default$width");
    const int32_t height = context->mAttributeStore.getAttributeIdOrThrow(L"Default$height");
    using Table = std::unordered_map<int32_t, std::vector<int32_t>>;
    const Table expected = tracking ? Table{{width, {}}, {height, {width}}} : Table{};
    EXPECT_EQ(context->mAttributeDependencies, expected) << tracking;
  }
}

} // namespace
