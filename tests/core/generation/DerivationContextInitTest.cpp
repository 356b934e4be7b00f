//===- tests/core/generation/DerivationContextInitTest.cpp - Attribute initialisation ===//
#include "core/derivation/DerivationContext.h"
#include "core/derivation/InitialShapeFixtures.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/materials/MaterialObjectSupport.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using vrdtest::thrownText;

const auto* const gInitShaderEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

const std::vector<double> kQuad = {0, 0, 0, 4, 0, 0, 4, 0, 2, 0, 0, 2};

class ContextInit : public ::testing::Test {
protected:
  ContextInit() : mWorld({"InitAttrs", "InitChild", "InitTooLong", "unchecked/NoStringConstructor"}) {
    mShape.mRuleFile = L"rules/InitAttrs.srb";
    mShape.mResolveMap = mWorld.map();
    mShape.mGeometry = vrdtest::makeFootprint(kQuad);
  }

  std::shared_ptr<DerivationContext> build() {
    return std::make_shared<DerivationContext>(mShape, nullptr, nullptr, std::vector<const vrd::OcclusionSet*>{}, 0, 0);
  }

  vrdtest::RuleFileWorld mWorld;
  vrdtest::TestInitialShape mShape;
};

int32_t valueIndex(const DerivationContext& context, const std::wstring& name) {
  int32_t id = 0;
  return context.mAttributeStore.lookupValueIndex(*context.mRootShape->mAttrIndexSet, name, id);
}

// Test a successful initialisation, also when the initialiser comes from a
// base class: the root takes the computed values next to the host's, the
// prints are kept, and the start rule becomes the root's rule with the rule
// set as its owner; a start rule the class lacks leaves the root without one.
TEST_F(ContextInit, InitialiserRunsOnTheRoot) {
  // The host's value stays only where the rule class itself declares the
  // attribute: the derived class declares none.
  struct Case {
    const wchar_t* ruleFile;
    bool keepsHostValue;
    bool trackReads;
  };
  for (const Case& c : {Case{L"rules/InitAttrs.srb", true, false}, Case{L"rules/InitAttrs.srb", true, true},
                        Case{L"rules/InitChild.srb", false, false}}) {
    SCOPED_TRACE(std::string(c.ruleFile, c.ruleFile + std::wcslen(c.ruleFile)));
    mShape.mRuleFile = c.ruleFile;
    mShape.mStartRule = L"Default.Lot";
    mShape.mAttributes = vrdtest::FakeAttributeMap();
    mShape.mAttributes.setBool(L"Default$flag", true);
    const auto context = build();
    // Tracked reads change nothing here: the initialiser reads no attribute.
    context->initializeFromSRB(c.trackReads);

    ASSERT_NE(context->mRuleSet, nullptr);
    const AttributeStore& store = context->mAttributeStore;
    EXPECT_EQ(valueIndex(*context, L"Default$flag") >= 0, c.keepsHostValue);
    EXPECT_EQ(store.getFloat(valueIndex(*context, L"Default$height")), 10.0);
    EXPECT_EQ(*store.getString(valueIndex(*context, L"Default$name")), L"unnamed");
    EXPECT_EQ(context->mInitPrints, L"init\n");
    EXPECT_TRUE(context->mInitErrors.empty());
    EXPECT_TRUE(context->mAttributeDependencies.empty());
    EXPECT_EQ(context->mRootShape->mRule, context->mRuleClass->findMethod(L"Default$Lot()V"));
    EXPECT_NE(context->mRootShape->mRule, nullptr);
    EXPECT_EQ(context->mRootShape->mRuleOwner, context->mRuleSet);
  }

  mShape.mRuleFile = L"rules/InitAttrs.srb";
  mShape.mStartRule = L"Default.Missing";
  const auto context = build();
  context->initializeFromSRB(false);
  EXPECT_EQ(context->mRootShape->mRule, nullptr);
}

// Test the two failures: a rule class without the constructor that takes the
// import prefix cannot be instantiated, and an initialiser that breaks the
// array limit fails; each logs its text with the interpreter's state after a
// line break and throws the text alone.
TEST_F(ContextInit, FailuresAreLoggedWithTheStateAndThrown) {
  struct Case {
    const wchar_t* ruleFile;
    std::string text;
  };
  for (const Case& c :
       {Case{L"rules/unchecked/NoStringConstructor.srb",
             "DerivationContext::initializeFromSRB() : instantiating ruleset failed."},
        Case{L"rules/InitTooLong.srb", "DerivationContext::initializeFromSRB() : initializing DC failed."}}) {
    mShape.mRuleFile = c.ruleFile;
    const auto context = build();
    vrdtest::RecordingLogHandler handler({vrd::LOG_ERROR});
    {
      vrdtest::ScopedLogHandler scope(handler);
      EXPECT_EQ(thrownText<std::runtime_error>([&] { context->initializeFromSRB(false); }), c.text);
    }
    // The interpreter's state follows the text after a line break.
    const std::wstring head = std::wstring(c.text.begin(), c.text.end()) + L"\n";
    std::vector<std::wstring> lines;
    for (const std::wstring& text : handler.texts())
      if (text.compare(0, head.size(), head) == 0)
        lines.push_back(text);
    ASSERT_EQ(lines.size(), 1u) << c.text;
    EXPECT_NE(lines[0].find(L"Processor:", head.size()), std::wstring::npos) << c.text;
  }
}

} // namespace
