//===- tests/core/derivation/RuleNamesTest.cpp - Texts naming a rule ------===//
#include "core/derivation/RuleNames.h"
#include "core/derivation/PrefixedRuleClass.h"

#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using vrdtest::PrefixedRuleClass;

// Test the styled and plain names for names with and without style, nested
// parts and import prefixes: the styled form keeps the first '$', the plain
// form drops the style before the prefix is placed.
TEST(RuleNames, StyledAndPlainNames) {
  struct Case {
    const wchar_t* rule;
    const wchar_t* prefix; // null: no rule owner
    const wchar_t* styled;
    const wchar_t* plain;
  };
  const Case cases[] = {
      {L"Default$Parcel", nullptr, L"Default$Parcel", L"Parcel"},
      {L"Default$Parcel$Side", nullptr, L"Default$Parcel.Side", L"Parcel.Side"},
      {L"Parcel$Side", nullptr, L"Parcel$Side", L"Side"},
      {L"Parcel", L"lib.", L"lib.Parcel", L"lib.Parcel"},
      {L"Default$Parcel", L"lib.", L"Default$lib.Parcel", L"lib.Parcel"},
      {L"Default$Parcel$Side", L"lib.", L"Default$lib.Parcel.Side", L"Parcel.lib.Side"},
      {L"Default$Parcel$Side", L"", L"Default$Parcel.Side", L"Parcel.Side"},
      {L"Parcel", nullptr, L"Parcel", L"Parcel"},
      {L"A$b$c$d", L"x.y.", L"A$x.y.b.c.d", L"b.x.y.c.d"},
  };
  PrefixedRuleClass rules;
  for (const Case& c : cases) {
    SRB::Method rule;
    rule.mName = c.rule;
    Shape shape;
    shape.setRule(c.prefix != nullptr ? rules.owner(c.prefix) : nullptr, &rule);
    EXPECT_EQ(c.styled, formatRuleNameStyled(shape)) << c.rule;
    EXPECT_EQ(c.plain, formatRuleName(shape)) << c.rule;
    EXPECT_EQ(std::wstring::npos, formatRuleName(shape).find(L'$'));
  }

  // An owner whose class has no prefix field changes nothing.
  SRB bare;
  SRB::Method rule;
  rule.mName = L"Default$Parcel$Side";
  Shape shape;
  shape.setRule(std::make_shared<Object>(&bare), &rule);
  EXPECT_EQ(L"Default$Parcel.Side", formatRuleNameStyled(shape));
  EXPECT_EQ(L"Parcel.Side", formatRuleName(shape));
}

// Test the parameter letters: the implicit first parameter of a non-static
// rule is skipped, references take their letter from the element kind, and
// an unknown type code adds nothing.
TEST(RuleNames, ParameterTypes) {
  struct Case {
    bool isStatic;
    std::vector<int32_t> types;
    std::vector<int32_t> elements;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {false, {2, 1, 2, 2}, {-1, -1, -1, 1}, L"(fsF)"},
      {false, {2}, {-1}, L"()"},
      {true, {0, 2, 2, 2}, {-1, 0, 2, -1}, L"(bBSs)"},
      {true, {1, 7, 0}, {-1, -1, -1}, L"(fb)"},
      {true, {2, 2}, {5, -7}, L"(ss)"},
      {true, {}, {}, L"()"},
  };
  for (const Case& c : cases) {
    SRB::Method rule;
    rule.mName = L"Default$Lot";
    rule.mIsStatic = c.isStatic;
    rule.mArgumentCount = static_cast<int32_t>(c.types.size());
    rule.mLocalKinds = c.types;
    rule.mArrayElementKinds = c.elements;
    Shape shape;
    shape.setRule(nullptr, &rule);
    EXPECT_EQ(c.expected, formatRuleParameters(shape));
  }
}

// Test that a shape without a rule has no name and no parameter list.
TEST(RuleNames, NoRuleGivesEmptyTexts) {
  Shape shape;
  EXPECT_EQ(L"", formatRuleNameStyled(shape));
  EXPECT_EQ(L"", formatRuleName(shape));
  EXPECT_EQ(L"", formatRuleParameters(shape));
}

} // namespace
