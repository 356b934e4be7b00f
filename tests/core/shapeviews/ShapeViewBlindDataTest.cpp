//===- tests/core/shapeviews/ShapeViewBlindDataTest.cpp - Host commands ---===//
#include "core/shapeviews/ShapeImpl.h"

#include "core/attributestore/AttributeStoreTestSupport.h"
#include "core/derivation/ShapeTreeFixtures.h"
#include "support/Thrown.h"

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

// Test that the renderer and export commands are found by their prefix and
// say they are not built yet.
TEST(ShapeViewBlindData, CommandsNotBuiltYet) {
  TreeWithReads f;
  const std::vector<std::pair<std::wstring, std::string>> commands{
      {L"/PK/addShapeTreeToRenderer?data=ff", "/PK/addShapeTreeToRenderer"},
      {L"/PK/addShapesToRendererX data=ff", "/PK/addShapesToRenderer"},
      {L"/PK/extractShapeTree?data=1F40", "/PK/extractShapeTree"},
  };
  for (const auto& [key, name] : commands) {
    EXPECT_EQ(vrdtest::thrownStatus([&] { f.view->getBlindData(key); }), 1);
    EXPECT_EQ(vrdtest::thrownText<vrdx::StatusException>([&] { f.view->getBlindData(key); }),
              "Unspecified error. not implemented: " + name);
  }
}

} // namespace
