//===- tests/core/extensions/StringEnumTest.cpp - Option value helpers ----===//
#include "vrdx/StringEnum.h"

#include "vrdx/BoolFromString.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

const vrdx::StringEnum::PodItem ERROR_HANDLING_ITEMS[] = {
    {0, L"none", L"No error handling."},
    {1, L"ignore", L"Ignore errors."},
    {2, L"report", L"Report errors."},
};

std::vector<int> idsOf(const vrdx::StringEnum& e) {
  std::vector<int> ids;
  for (auto item = e.beginItems(); item != e.endItems(); ++item)
    ids.push_back(item->id);
  return ids;
}

// Test look-ups by position while ids equal positions, and by search after
// an item with another id is added.
TEST(StringEnum, LookUpByPositionThenBySearch) {
  vrdx::StringEnum e(ERROR_HANDLING_ITEMS);
  EXPECT_EQ(L"report", e.getValueById(2));
  EXPECT_EQ(L"none", e[0]);
  EXPECT_EQ(nullptr, e.getCValueById(3));
  EXPECT_EQ(nullptr, e.getCValueById(-1));

  e.addItem(7, L"seven", L"Seven");
  EXPECT_EQ(L"seven", e.getValueById(7));
  EXPECT_STREQ(L"ignore", e.getCValueById(1));
  try {
    (void)e.getValueById(9);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& ex) {
    EXPECT_STREQ("invalid enum id", ex.what());
  }
  EXPECT_THROW((void)e[3], std::invalid_argument);
}

// Test that removing the last item keeps position look-ups and removing a
// middle item switches to searching.
TEST(StringEnum, RemoveItem) {
  vrdx::StringEnum last(ERROR_HANDLING_ITEMS);
  EXPECT_TRUE(last.removeItem(2));
  EXPECT_FALSE(last.removeItem(2));
  EXPECT_EQ(L"ignore", last.getValueById(1));
  last.addItem(2, L"again", L"Again"); // still by position: id 2 is position 2
  EXPECT_EQ(L"again", last.getValueById(2));

  vrdx::StringEnum middle(ERROR_HANDLING_ITEMS);
  EXPECT_TRUE(middle.removeItem(1));
  EXPECT_EQ((std::vector<int>{0, 2}), idsOf(middle));
  EXPECT_EQ(L"report", middle.getValueById(2)); // position 2 no longer exists
  EXPECT_EQ(nullptr, middle.getCValueById(1));

  middle.removeAllItems();
  EXPECT_EQ(middle.beginItems(), middle.endItems());
  middle.addItem(0, L"a", L"A");
  EXPECT_EQ(L"a", middle.getValueById(0));
}

// Test that value look-ups are exact and case-sensitive.
TEST(StringEnum, GetIdByValue) {
  const vrdx::StringEnum e(ERROR_HANDLING_ITEMS);
  EXPECT_EQ(0, e.getIdByValue(L"none"));
  EXPECT_EQ(2, e.getIdByValue(std::wstring(L"report")));
  EXPECT_EQ(-1, e.getIdByValue(L"None"));
  EXPECT_EQ(-1, e.getIdByValue(static_cast<const wchar_t*>(nullptr)));
  EXPECT_EQ(-1, vrdx::StringEnum().getIdByValue(L"none"));
}

// Test that a subset keeps the source's order and finds its ids.
TEST(StringEnum, Subset) {
  const vrdx::StringEnum source(ERROR_HANDLING_ITEMS);
  const vrdx::StringEnum subset(source, {2, 0});
  EXPECT_EQ((std::vector<int>{0, 2}), idsOf(subset));
  EXPECT_EQ(L"report", subset.getValueById(2));
  EXPECT_EQ(L"No error handling.", subset.beginItems()->label);
  const vrdx::StringEnum none(source, {});
  EXPECT_EQ(none.beginItems(), none.endItems());
}

// Test the texts that mean true, for wide and narrow text; only A-Z are
// lower-cased.
TEST(BoolFromString, Table) {
  struct Row {
    const char* text;
    bool expected;
  };
  const std::vector<Row> rows = {{"TRUE", true}, {"Yes", true}, {"1", true}, {"true", true},
                                 {"on", false},  {"0", false},  {"", false}, {"yes ", false}};
  for (const Row& row : rows) {
    const std::string narrow = row.text;
    const std::wstring wide(narrow.begin(), narrow.end());
    EXPECT_EQ(row.expected, vrdx::boolFromString(narrow)) << row.text;
    EXPECT_EQ(row.expected, vrdx::boolFromString(wide)) << row.text;
  }
  EXPECT_FALSE(vrdx::boolFromString(std::wstring(L"TRU\u0130")));
}

} // namespace
