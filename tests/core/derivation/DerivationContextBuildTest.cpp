//===- tests/core/derivation/DerivationContextBuildTest.cpp - Contexts from initial shapes ===//
#include "EdgeFacades.h"
#include "InitialShapeFixtures.h"

#include "core/derivation/DerivationContext.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/materials/MaterialObjectSupport.h"
#include "core/occlusion/OcclusionSetImpl.h"
#include "support/Thrown.h"

#include "util/Mesh.h"
#include "util/MeshFace.h"
#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrdx/DataBackend.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using vrdtest::TestInitialShape;
using vrdtest::thrownStatus;
using vrdtest::thrownText;

const auto* const gBuildShaderEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

const wchar_t* const kRules = L"rules/InitAttrs.srb";

// A 4 x 2 footprint in the xz plane around (12, 5, 21).
const std::vector<double> kQuad = {10, 5, 20, 14, 5, 20, 14, 5, 22, 10, 5, 22};

class ContextBuild : public ::testing::Test {
protected:
  ContextBuild() : mWorld({"InitAttrs", "NoAnnotations", "unchecked/NoCode"}) {
    mShape.mRuleFile = kRules;
    mShape.mResolveMap = mWorld.map();
    mShape.mGeometry = vrdtest::makeFootprint(kQuad);
  }

  std::unique_ptr<DerivationContext> build() {
    return std::make_unique<DerivationContext>(mShape, nullptr, nullptr, std::vector<const vrd::OcclusionSet*>{}, 0, 0);
  }

  vrdtest::RuleFileWorld mWorld;
  TestInitialShape mShape;
};

/// The position of the root's value of \p name, or -1.
int32_t valueIndex(const DerivationContext& context, const std::wstring& name) {
  int32_t id = 0;
  return context.mAttributeStore.lookupValueIndex(*context.mRootShape->mAttrIndexSet, name, id);
}

std::vector<std::wstring> problemTexts(const DerivationContext& context) {
  std::vector<std::wstring> texts;
  for (const auto& p : context.mAssetProblems)
    texts.push_back(std::to_wstring(p->level) + L"|" + p->key + L"|" + p->uri->wstring() + L"|" + p->message);
  return texts;
}

// Test the rule file's failures: an empty key fails with 31 and the error
// line before anything is resolved, a key the map lacks fails with the data
// backend's own status and text, and a rule file the linker refused fails
// with 33 and the loader's error text.
TEST_F(ContextBuild, RuleFileFailures) {
  vrdtest::RecordingLogHandler handler({vrd::LOG_ERROR});
  {
    vrdtest::ScopedLogHandler scope(handler);
    mShape.mRuleFile = L"";
    EXPECT_EQ(thrownStatus([&] { build(); }), vrd::STATUS_NO_RULEFILE);
  }
  EXPECT_EQ(handler.texts(), std::vector<std::wstring>{L"InitialShape attribute 'ruleFile' not specified, aborting."});

  mShape.mRuleFile = L"rules/Missing.srb";
  const auto resolve = [&] { vrdx::DataBackend::resolveSRB(nullptr, L"rules/Missing.srb", mWorld.map()); };
  EXPECT_NE(thrownText<std::exception>(resolve), "nothing thrown");
  EXPECT_EQ(thrownText<std::exception>([&] { build(); }), thrownText<std::exception>(resolve));
  const auto typeOf = [](const auto& f) -> std::string {
    try {
      f();
    } catch (const std::exception& e) {
      return typeid(e).name();
    }
    return "";
  };
  EXPECT_EQ(typeOf([&] { build(); }), typeOf(resolve));

  mShape.mRuleFile = L"rules/unchecked/NoCode.srb";
  const std::shared_ptr<SRB> refused = testsrb::decodeModel(testsrb::fixtureBytes("unchecked/NoCode"), L"x.srb");
  ASSERT_FALSE(refused->mDecodeError.empty());
  EXPECT_EQ(thrownStatus([&] { build(); }), vrd::STATUS_SRB_ERROR);
  EXPECT_EQ(thrownText<vrdx::StatusException>([&] { build(); }),
            "SRB error. " + util::toUTF8FromUTF16(refused->mDecodeError));
}

// Test that the loader's messages become warnings under the rule file's key,
// with the empty URI, in their order.
TEST_F(ContextBuild, LoadingMessagesAreProblems) {
  mShape.mRuleFile = L"rules/NoAnnotations.srb";
  const std::shared_ptr<SRB> model = testsrb::decodeModel(testsrb::fixtureBytes("NoAnnotations"), L"x.srb");
  ASSERT_FALSE(model->mWarnings.empty());
  const auto context = build();
  std::vector<std::wstring> expected;
  for (const std::wstring& warning : model->mWarnings)
    expected.push_back(L"1|rules/NoAnnotations.srb||" + warning);
  EXPECT_EQ(problemTexts(*context), expected);
}

// Test one map with a key for every row of the classification: each key ends
// up in the settings, the local edits, the row counts, the edge arrays, the
// street widths or the attribute store, or nowhere, as its type and key say;
// the typed passes run bool to string array and list the names they set per
// type in order.
TEST_F(ContextBuild, EveryKeyEndsWhereItsTypeAndKeySay) {
  mShape.mAttributes.setFloatArray(L"Default$widths", {1, 2, 3, 4})
      .setBool(L"/srlenv/generateTrimPlanes", false)
      .setBool(L"/shapeTree/localEdits/0;Default$flag", true)
      .setBool(L"Default$flag", true)
      .setFloat(L"/srlenv/touchesMaxDist", 0.25)
      .setFloat(L"/shapeTree/localEdits/0;Default$height", 7)
      .setFloat(L"Default$height", 12.5)
      .setInt(L"/srlenv/maxArraySize", 50)
      .setInt(L"/arrayDimRows/Default$widths", 2)
      .setInt(L"Default$count", 3)
      .setString(L"/shapeTree/localEdits/0;Default$name", L"edited")
      .setString(L"/cache/key", L"k")
      .setString(L"Default$name", L"lot 7")
      .setStringArray(L"/edgeattr/side", {L"front", L"left"})
      .setStringArray(L"Default$labels", {L"a", L"b"})
      .setFloatArray(L"/edgeattr/w", {3, 4})
      .setFloatArray(L"streetWidth", {6})
      .setBoolArray(L"/edgeattr/open", {true, false})
      .setBoolArray(L"Default$flags", {true, false, true})
      .setType(L"ints", vrd::Attributable::PT_INT_ARRAY);
  const auto context = build();

  EXPECT_FALSE(context->mSettings.generateTrimPlanes);
  EXPECT_EQ(context->mSettings.touchesMaxDist, 0.25);
  EXPECT_EQ(context->mSettings.maxArraySize, 50);

  std::wstring name;
  LocalEditNode* node = LocalEdits::decodeKey(context->mLocalEdits, L"/shapeTree/localEdits/0;x", name);
  ASSERT_NE(node, nullptr);
  ASSERT_NE(node->mValues, nullptr);
  EXPECT_EQ(node->mValues->mBoolEdits, (std::vector<std::pair<std::wstring, uint8_t>>{{L"Default$flag", 1}}));
  EXPECT_EQ(node->mValues->mFloatEdits, (std::vector<std::pair<std::wstring, double>>{{L"Default$height", 7}}));
  EXPECT_EQ(node->mValues->mStringEdits,
            (std::vector<std::pair<std::wstring, std::wstring>>{{L"Default$name", L"edited"}}));

  const AttributeStore& store = context->mAttributeStore;
  EXPECT_TRUE(store.getBool(valueIndex(*context, L"Default$flag")));
  EXPECT_EQ(store.getFloat(valueIndex(*context, L"Default$height")), 12.5);
  EXPECT_EQ(*store.getString(valueIndex(*context, L"Default$name")), L"lot 7");
  const GC::FloatArrayPtr widths = store.getFloatArray(valueIndex(*context, L"Default$widths"));
  EXPECT_EQ(widths->elements(), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_EQ(widths->rows(), 2u);
  EXPECT_EQ(store.getBoolArray(valueIndex(*context, L"Default$flags"))->elements(),
            (std::vector<unsigned char>{1, 0, 1}));
  const GC::StringArrayPtr labels = store.getStringArray(valueIndex(*context, L"Default$labels"));
  ASSERT_EQ(labels->size(), 2u);
  EXPECT_EQ(*(*labels)[1], L"b");
  for (const wchar_t* ignored : {L"Default$count", L"/cache/key", L"ints", L"/edgeattr/w", L"streetWidth",
                                 L"/srlenv/maxArraySize", L"/arrayDimRows/Default$widths"})
    EXPECT_EQ(store.getAttributeType(ignored), 0) << util::toUTF8FromUTF16(ignored);

  EXPECT_EQ(context->mUserSetNames[ATTRIBUTE_BOOL], std::vector<std::wstring>{L"Default$flag"});
  EXPECT_EQ(context->mUserSetNames[ATTRIBUTE_FLOAT], std::vector<std::wstring>{L"Default$height"});
  EXPECT_EQ(context->mUserSetNames[ATTRIBUTE_STRING], std::vector<std::wstring>{L"Default$name"});
  EXPECT_EQ(context->mUserSetNames[ATTRIBUTE_BOOL_ARRAY], std::vector<std::wstring>{L"Default$flags"});
  EXPECT_EQ(context->mUserSetNames[ATTRIBUTE_FLOAT_ARRAY], std::vector<std::wstring>{L"Default$widths"});
  EXPECT_EQ(context->mUserSetNames[ATTRIBUTE_STRING_ARRAY], std::vector<std::wstring>{L"Default$labels"});
  // The passes run by type, so ids follow the type order, not the map's.
  std::vector<std::wstring> names;
  store.collectAttributeNames(names);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Default$flag", L"Default$height", L"Default$name", L"Default$flags",
                                              L"Default$widths", L"Default$labels"}));

  const EdgeAttributes& edges = *context->mEdgeAttributes;
  EXPECT_EQ(edges.mRoot, context->mRootShape.get());
  ASSERT_TRUE(edges.mBools && edges.mFloats && edges.mStrings);
  EXPECT_EQ(edges.mBools->at(L"open"), (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(edges.mFloats->at(L"w"), (std::vector<double>{3, 4}));
  EXPECT_EQ(edges.mStrings->at(L"side"), (std::vector<std::wstring>{L"front", L"left"}));
  // The root lies in its footprint's plane: the edge under its first edge.
  EXPECT_EQ(edges.getString(*context->mRootShape, L"side"), L"front");

  EXPECT_TRUE(context->mHasStreetWidths);
  EXPECT_TRUE(context->mAssetProblems.empty());
}

// Test the failures of the classification: a type code no map should have,
// and array reads whose status is not success, in a kept array and in an
// edge array.
TEST_F(ContextBuild, ClassificationFailures) {
  mShape.mAttributes.setType(L"k", 9);
  EXPECT_EQ(thrownText<util::RuntimeErrorST>([&] { build(); }), "attribute 'k' has type 9 - not supported");

  for (const wchar_t* key : {L"Default$widths", L"/edgeattr/w", L"streetWidth"}) {
    TestInitialShape& shape = mShape;
    shape.mAttributes = vrdtest::FakeAttributeMap();
    shape.mAttributes.setFloatArray(key, {1}).failArrayReads(key, vrd::STATUS_ILLEGAL_VALUE);
    EXPECT_EQ(thrownStatus([&] { build(); }), vrd::STATUS_ILLEGAL_VALUE) << util::toUTF8FromUTF16(key);
  }
}

// Test the rule-class check of the typed passes: undeclared names are
// skipped silently, "/pk/style" strings are stored without a declaration,
// and a value of another type than declared is refused with a warning while
// the rule's own value stays.
TEST_F(ContextBuild, TypedPassesCheckTheRuleClass) {
  mShape.mAttributes.setFloat(L"Default$h", 2.5)
      .setFloat(L"Undeclared", 1)
      .setBoolArray(L"Default$widths", {true})
      .setString(L"/pk/style_1", L"Modern")
      .setString(L"/pk/styl", L"short");
  const auto context = build();
  EXPECT_EQ(problemTexts(*context),
            (std::vector<std::wstring>{
                L"1|<initial shape attributes>||SRL Attribute Default$h has wrong type (expected STRING, got FLOAT) "
                L"- ignoring.",
                L"1|<initial shape attributes>||SRL Attribute Default$widths has wrong type (expected FLOATARRAY, got "
                L"BOOLARRAY) - ignoring."}));
  for (const wchar_t* skipped : {L"Default$h", L"Undeclared", L"Default$widths", L"/pk/styl"})
    EXPECT_EQ(valueIndex(*context, skipped), -1) << util::toUTF8FromUTF16(skipped);
  EXPECT_EQ(*context->mAttributeStore.getString(valueIndex(*context, L"/pk/style_1")), L"Modern");
  EXPECT_EQ(context->mUserSetNames[ATTRIBUTE_STRING], std::vector<std::wstring>{L"/pk/style_1"});
}

// Test the array limit (a limit below 1 counting as 0) and the row counts a
// host gives for a 6-element array: only counts that divide the size are
// kept, a negative one or one above the size means all elements in one
// column.
TEST_F(ContextBuild, ArrayLimitAndRowCounts) {
  const std::vector<double> six = {1, 2, 3, 4, 5, 6};
  const std::pair<int32_t, std::string> limits[] = {{5, "Array size 6 exceeds maximum size 5"},
                                                    {-5, "Array size 6 exceeds maximum size 0"}};
  for (const auto& [limit, text] : limits) {
    mShape.mAttributes = vrdtest::FakeAttributeMap();
    mShape.mAttributes.setFloatArray(L"Default$widths", six).setInt(L"/srlenv/maxArraySize", limit);
    EXPECT_EQ(thrownText<std::runtime_error>([&] { build(); }), text);
  }

  struct Case {
    const char* given;
    int32_t rows; // -100: no row attribute
    uint64_t expected;
  };
  for (const Case& c : {Case{"none", -100, 1}, Case{"2", 2, 2}, Case{"3", 3, 3}, Case{"6", 6, 6}, Case{"7", 7, 6},
                        Case{"-1", -1, 6}, Case{"0", 0, 1}, Case{"4", 4, 1}}) {
    mShape.mAttributes = vrdtest::FakeAttributeMap();
    mShape.mAttributes.setInt(L"/srlenv/maxArraySize", 6).setFloatArray(L"Default$widths", six);
    if (c.rows != -100)
      mShape.mAttributes.setInt(L"/arrayDimRows/Default$widths", c.rows);
    const auto context = build();
    const GC::FloatArrayPtr array = context->mAttributeStore.getFloatArray(valueIndex(*context, L"Default$widths"));
    EXPECT_EQ(array->rows(), c.expected) << c.given;
    EXPECT_EQ(array->elements(), six) << c.given;
  }
}

// Test that street widths go to the map store under handle 1 without their
// NaN elements, and that only a non-empty array sets the flag.
TEST_F(ContextBuild, StreetWidths) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  mShape.mAttributes.setFloatArray(L"streetWidth", {3, nan, 5});
  auto context = build();
  EXPECT_TRUE(context->mHasStreetWidths);
  EXPECT_EQ(context->mMapAttributeStore.mNames, (std::map<std::wstring, int32_t>{{L"streetWidth", 1}}));
  const std::map<double, int32_t>& keys = context->mMapAttributeStore.mFloatMaps.at(1);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(context->mMapAttributeStore.mFloats.at(keys.at(0.0)), 3.0);
  EXPECT_EQ(context->mMapAttributeStore.mFloats.at(keys.at(2.0)), 5.0);

  mShape.mAttributes = vrdtest::FakeAttributeMap();
  mShape.mAttributes.setFloatArray(L"streetWidth", {});
  context = build();
  EXPECT_FALSE(context->mHasStreetWidths);
  EXPECT_TRUE(context->mMapAttributeStore.mFloats.empty());
}

// Test the root shape: the geometry is recentred on its mean vertex, which
// becomes the origin; the root's scope is the recentred box and its pivot the
// identity; the initial shape's own warning text becomes a problem.
TEST_F(ContextBuild, RootShapeIsRecentredAndTheOriginKept) {
  mShape.mGeometryWarnings = L"footprint was repaired";
  const auto context = build();
  const Shape& root = *context->mRootShape;
  EXPECT_EQ(std::vector<double>(context->mOriginPosition, context->mOriginPosition + 3),
            (std::vector<double>{12, 5, 21}));
  EXPECT_EQ(std::vector<double>(context->mOriginOrientation, context->mOriginOrientation + 3),
            (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(root.getPivotMatrix(), util::Matrix<double>());
  EXPECT_EQ(context->mPivotTransform, util::Matrix<double>());
  EXPECT_EQ(root.mScopePosition, util::Vector3<double>(-2, 0, -1));
  EXPECT_EQ(root.mScopeSize, util::Vector3<double>(4, 0, 2));
  EXPECT_EQ(root.mScopeRotation, util::Vector3<double>(0, 0, 0));
  const util::BoundingBox box = root.mGeometry->getBoundingBox();
  EXPECT_EQ(std::vector<double>(box.begin(), box.end()), (std::vector<double>{-2, 0, -1, 2, 0, 1}));
  EXPECT_EQ(problemTexts(*context), std::vector<std::wstring>{L"1|<initial shape geometry>||footprint was repaired"});
  EXPECT_EQ(context->mName, L"lot");
}

// Test that the geometry clean-up runs only for isGeometryCleanup 1: a
// corner repeated in the footprint is dropped with a warning, and the edge
// arrays follow the new edge numbering; without clean-up nothing changes.
TEST_F(ContextBuild, CleanupAndEdgeArrays) {
  // Corner 1 twice: edge 1 has length 0. Edges 1 and 2 carry one value, so
  // the result does not depend on which of the two the merged edge keeps.
  const std::vector<double> repeated = {10, 5, 20, 14, 5, 20, 14, 5, 20, 14, 5, 22, 10, 5, 22};
  mShape.mGeometry = vrdtest::makeFootprint(repeated);
  struct Case {
    int32_t cleanup;
    size_t corners;
    std::vector<double> widths;
  };
  for (const Case& c : {Case{1, 4, {0, 7, 3, 4}}, Case{0, 5, {0, 7, 7, 3, 4}}, Case{2, 5, {0, 7, 7, 3, 4}}}) {
    mShape.mAttributes = vrdtest::FakeAttributeMap();
    mShape.mAttributes.setInt(L"/srlenv/isGeometryCleanup", c.cleanup).setFloatArray(L"/edgeattr/w", {0, 7, 7, 3, 4});
    const auto context = build();
    const util::Mesh& mesh = *context->mRootShape->mGeometry->mMeshes.at(0);
    EXPECT_EQ(mesh.mFaces.at(0).mVertexIndices.size(), c.corners) << c.cleanup;
    EXPECT_EQ(context->mAssetProblems.empty(), c.cleanup != 1) << c.cleanup;
    EXPECT_EQ(context->mEdgeAttributes->mFloats->at(L"w"), c.widths) << c.cleanup;
  }
}

// Test that after the clean-up merged a repeated corner every side of the
// footprint still answers the value the host gave it.
TEST_F(ContextBuild, CleanupKeepsTheValueOfEachSide) {
  // Corner 2 twice: edge 2 has length 0 and a value of its own.
  const std::vector<double> repeated = {10, 5, 20, 10, 5, 22, 14, 5, 22, 14, 5, 22, 14, 5, 20};
  mShape.mGeometry = vrdtest::makeFootprint(repeated);
  mShape.mAttributes.setInt(L"/srlenv/isGeometryCleanup", 1)
      .setStringArray(L"/edgeattr/side", {L"west", L"north", L"zero", L"east", L"south"});
  const auto context = build();
  ASSERT_EQ(context->mRootShape->mGeometry->mMeshes.at(0)->mFaces.at(0).mVertexIndices.size(), 4u);
  const util::Vector3<double> origin(context->mOriginPosition[0], context->mOriginPosition[1],
                                     context->mOriginPosition[2]);
  const util::Vector3<double> corners[] = {{10, 5, 20}, {10, 5, 22}, {14, 5, 22}, {14, 5, 20}};
  const wchar_t* sides[] = {L"west", L"north", L"east", L"south"};
  for (size_t i = 0; i < 4; ++i) {
    const auto facade = vrdtest::facadeOnEdge(corners[i] - origin, corners[(i + 1) % 4] - origin, 3.0);
    EXPECT_EQ(context->mEdgeAttributes->getString(*facade, L"side"), sides[i]) << i;
  }
}

// Test the seed's reduction into the root's generator, the start rule's
// compiled form and the name.
TEST_F(ContextBuild, SeedStartRuleAndName) {
  struct Case {
    int32_t seed;
    uint32_t expected;
    const wchar_t* startRule;
    const wchar_t* compiled;
  };
  for (const Case& c : {Case{-1, 106920, L"Parcel.Main", L"Parcel$Main"}, Case{714025, 0, L"", L""},
                        Case{1234, 1234, L"Default$Lot", L"Default$Lot"}}) {
    mShape.mSeed = c.seed;
    mShape.mStartRule = c.startRule;
    mShape.mName = L"parcel 3";
    const auto context = build();
    EXPECT_EQ(context->mRootShape->mRandom.mSeed, c.expected) << c.seed;
    EXPECT_EQ(context->mRootShape->mRandom.mState, c.expected) << c.seed;
    EXPECT_EQ(context->mStartRule, c.compiled) << c.seed;
    EXPECT_EQ(context->mName, L"parcel 3");
  }
}

// Test that the occlusion inputs and the generate call's parts are taken as
// given, without null sets.
TEST_F(ContextBuild, GenerateInputsAreKept) {
  // Sets of the core give their occluders in order; a host's own set and an
  // absent one give none.
  class HostSet final : public vrd::OcclusionSet {
  public:
    char* toXML(char* result, size_t*, vrd::Status*) const override { return result; }
    vrd::Status dispose(const uint64_t*, size_t) override { return vrd::STATUS_OK; }
  };
  OcclusionSetImpl a, c;
  HostSet b;
  auto* callbacks = reinterpret_cast<vrd::Callbacks*>(0x30);
  DerivationContext context(mShape, callbacks, nullptr, {&c, nullptr, &b, &a}, 77, 5);
  EXPECT_EQ(context.mOcclusionSets, (std::vector<const vrd::OcclusionSet*>{&c, &b, &a}));
  EXPECT_EQ(context.getInterOccluders(), (std::vector<const InterOccluder*>{&c.getOccluder(), &a.getOccluder()}));
  EXPECT_EQ(context.mOcclusionHandle, 77u);
  EXPECT_EQ(context.mInitialShapeIndex, 5u);
  EXPECT_EQ(context.mCallbacks, callbacks);
  EXPECT_EQ(context.mResolveMap, mWorld.map());
  EXPECT_EQ(context.mRuleClass->getClassName(), L"InitAttrs");
}

} // namespace
