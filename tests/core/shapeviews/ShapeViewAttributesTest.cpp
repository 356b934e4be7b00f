//===- tests/core/shapeviews/ShapeViewAttributesTest.cpp - Attributes by key ===//
#include "core/shapeviews/ShapeImpl.h"

#include "ShapeViewFixtures.h"

#include "core/attributestore/AttributeStoreTestSupport.h"
#include "core/derivation/ShapeTreeFixtures.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

const auto* const gAttributesShaderEnvironment =
    ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

const std::vector<std::wstring> kSpecialKeys{L".ID", L".parentID", L".shapeSymbol0", L".shapeSymbol1"};

// Test the key list of a shape without declared attributes: the 115
// built-in keys, all different and typed, then the four identity keys.
TEST(ShapeViewAttributes, KeysWithoutDeclaredAttributes) {
  auto context = vrdtest::makeDerivationContext();
  const vrdx::ShapeImpl view(context->mRootShape.get(), context, nullptr);
  const auto& keys = view.getKeys();
  ASSERT_EQ(keys.size(), 119u);
  EXPECT_EQ(std::vector<std::wstring>(keys.end() - 4, keys.end()), kSpecialKeys);
  EXPECT_EQ(std::set<std::wstring>(keys.begin(), keys.end() - 4).size(), 115u);
  for (size_t i = 0; i < 115; ++i) {
    const uint8_t type = view.getType(keys[i]);
    EXPECT_TRUE(type == vrdx::Attributable::PT_BOOL || type == vrdx::Attributable::PT_FLOAT ||
                type == vrdx::Attributable::PT_STRING)
        << i;
  }
}

// Test that declared attributes follow the built-ins in store order, a row
// key right after the array of more than one row only, an undeclared store
// name not at all; the list is made once.
TEST(ShapeViewAttributes, KeysOfDeclaredAttributes) {
  vrdtest::DeclaredKinds f;
  const auto& keys = f.view->getKeys();
  ASSERT_EQ(keys.size(), 115u + 8u + 4u);
  const std::vector<std::wstring> declared(keys.begin() + 115, keys.end() - 4);
  EXPECT_EQ(declared, (std::vector<std::wstring>{L"h", L"b", L"f", L"s", L"ba", L"fa", L"/arrayDimRows/fa", L"sa"}));
  EXPECT_EQ(&f.view->getKeys(), &keys);
  EXPECT_TRUE(f.view->hasKey(L".ID"));
  EXPECT_FALSE(f.view->hasKey(L".id"));
  EXPECT_FALSE(f.view->hasKey(L"/pk/styleName"));
  EXPECT_TRUE(f.view->hasKey(L"scope.sx"));
}

// Test getType over built-in, declared, row and identity keys, and the
// error of a key that is none of them.
TEST(ShapeViewAttributes, Types) {
  vrdtest::DeclaredKinds f;
  const std::vector<std::pair<std::wstring, uint8_t>> types{{L"scope.sx", 2},
                                                            {L"material.name", 1},
                                                            {L"material.doubleSided", 3},
                                                            {L"b", 3},
                                                            {L"f", 2},
                                                            {L"s", 1},
                                                            {L"ba", 7},
                                                            {L"fa", 6},
                                                            {L"sa", 5},
                                                            {L"/arrayDimRows/fa", 4},
                                                            {L".ID", 4},
                                                            {L".shapeSymbol1", 4}};
  for (const auto& [key, type] : types)
    EXPECT_EQ(f.view->getType(key), type) << std::string(key.begin(), key.end());
  const std::vector<std::pair<std::wstring, std::string>> unknown{
      {L"/arrayDimRows/sa", "Unknown key '/arrayDimRows/sa'"},
      {L"nope", "Unknown key 'nope'"},
      {L"/pk/styleName", "Unknown key '/pk/styleName'"},
      {std::wstring(L"n") + wchar_t(0x161) + L"pe", "Unknown key 'nape'"}};
  for (const auto& [key, message] : unknown)
    EXPECT_EQ(vrdtest::thrownText<std::domain_error>([&] { f.view->getType(key); }), message);
}

// Test the typed getters: values of each kind, the missing-key errors of a
// wrong type, an unknown key and a declared attribute without a value, the
// row count and the parent id of the root.
TEST(ShapeViewAttributes, TypedGetters) {
  vrdtest::DeclaredKinds f;
  const vrdx::Shape& view = *f.view;
  EXPECT_EQ(view.getBool(L"b"), 1);
  EXPECT_EQ(view.getFloat(L"f"), 2.5);
  EXPECT_EQ(view.getString(L"s"), L"stored");
  EXPECT_EQ(view.getBoolArray(L"ba"), (std::vector<uint8_t>{1, 0, 1}));
  EXPECT_EQ(view.getFloatArray(L"fa"), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(view.getStringArray(L"sa"), (std::vector<std::wstring>{L"x", L"y"}));
  EXPECT_EQ(view.getInt(L"/arrayDimRows/fa"), 3);
  EXPECT_EQ(view.getInt(L".ID"), 0);
  EXPECT_EQ(view.getInt(L".parentID"), 0);
  EXPECT_EQ(view.getFloat(L"scope.sx"), 1.0);

  const std::vector<std::pair<std::function<void()>, std::string>> errors{
      {[&] { view.getBool(L"scope.sx"); }, "unknown bool key 'scope.sx'"},
      {[&] { view.getBool(L"f"); }, "unknown bool key 'f'"},
      {[&] { view.getFloat(L"h"); }, "unknown float key 'h'"},
      {[&] { view.getFloat(L"comp.sel"); }, "unknown float key 'comp.sel'"},
      {[&] { view.getString(L"/pk/styleName"); }, "unknown string key '/pk/styleName'"},
      {[&] { view.getInt(L"/arrayDimRows/sa"); }, "unknown int key '/arrayDimRows/sa'"},
      {[&] { view.getInt(L"f"); }, "unknown int key 'f'"},
      {[&] { view.getIntArray(L"x"); }, "unknown int array key 'x'"},
      {[&] { view.getBoolArray(L"fa"); }, "unknown bool array key 'fa'"},
      {[&] { view.getFloatArray(L"nope"); }, "unknown float array key 'nope'"},
      {[&] { view.getStringArray(L"s"); }, "unknown string array key 's'"},
  };
  for (const auto& [call, message] : errors)
    EXPECT_EQ(vrdtest::thrownText<std::domain_error>(call), message);
}

// Test that rule strings are the store's own object, one more reference per
// call, while arrays are fresh copies per call.
TEST(ShapeViewAttributes, StringsSharedArraysCopied) {
  vrdtest::DeclaredKinds f;
  const long before = f.stored.use_count();
  const std::wstring& first = f.view->getString(L"s");
  const std::wstring& second = f.view->getString(L"s");
  EXPECT_EQ(&first, f.stored.get());
  EXPECT_EQ(&second, f.stored.get());
  EXPECT_EQ(f.stored.use_count(), before + 2);
  EXPECT_THROW(f.view->getString(L"h"), std::domain_error);
  EXPECT_EQ(f.stored.use_count(), before + 2);

  const auto& a = f.view->getFloatArray(L"fa");
  const auto& b = f.view->getFloatArray(L"fa");
  EXPECT_NE(&a, &b);
  EXPECT_EQ(a, b);
  EXPECT_NE(&f.view->getStringArray(L"sa"), &f.view->getStringArray(L"sa"));
  EXPECT_NE(&f.view->getBoolArray(L"ba"), &f.view->getBoolArray(L"ba"));
}

// Test the two name rewrites by compiler version: the style prefix always,
// the import prefix only before 1.2 and only where the style rewrite
// applied first.
TEST(ShapeViewAttributes, NameRewritesByCompilerVersion) {
  struct Case {
    const wchar_t* declared;
    const wchar_t* stored;
    bool foundNew;
    bool foundOld;
  };
  const Case cases[] = {
      {L"Style$height", L"height", true, true},
      {L"a.b", L"b", false, false},
      {L"Style$a.b", L"b", false, true},
  };
  for (const Case& c : cases) {
    for (const util::Version version : {util::Version{2, 10}, util::Version{1, 1}}) {
      auto context = vrdtest::makeDerivationContext();
      context->mRuleClass = std::make_shared<SRB>();
      context->mRuleClass->mCompilerVersion = version;
      context->mRuleClass->mAttributeTypes = {{c.declared, 3}};
      context->mRootShape->setAttrIndexSet(vrdtest::writeAttribute(context->mAttributeStore, nullptr, c.stored,
                                                                   ATTRIBUTE_STRING, vrdtest::text(L"value")));
      const vrdx::ShapeImpl view(context->mRootShape.get(), context, nullptr);
      const bool expected = version.major == 2 ? c.foundNew : c.foundOld;
      if (expected)
        EXPECT_EQ(view.getString(c.declared), L"value");
      else
        EXPECT_THROW(view.getString(c.declared), std::domain_error);
    }
  }
}

} // namespace
