//===- tests/codecs/unreal/UnrealReportsTest.cpp - Reports and value texts ===//
#include "codecs/unreal/UnrealReportsAccumulator.h"
#include "codecs/unreal/ValueTexts.h"

#include "vrdx/Reports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each call makes a new object, so two equal texts still differ as pointers. The pointer checks
// below rely on that.
vrdx::ReportText text(const wchar_t* t) {
  return std::make_shared<const std::wstring>(t);
}

// Copies the texts out so that comparisons go by content. Both pointers are dereferenced, so it
// suits finalized sets, where a null value has become an empty text.
std::vector<std::pair<std::wstring, std::wstring>> texts(const vrdx::Reports& r) {
  std::vector<std::pair<std::wstring, std::wstring>> out;
  for (const auto& [k, v] : r.mStrings)
    out.emplace_back(*k, *v);
  return out;
}

std::vector<std::pair<std::wstring, double>> floats(const vrdx::Reports& r) {
  std::vector<std::pair<std::wstring, double>> out;
  for (const auto& [k, v] : r.mFloats)
    out.emplace_back(*k, v);
  return out;
}

} // namespace

// Test adding: the first set is stored itself, later ones appended in order.
TEST(UnrealReportsAccumulator, AddsSetsOfOneInitialShape) {
  unreal::UnrealReportsAccumulator accumulator;
  vrdx::ReportsAccumulator::TargetMap targets;
  auto first = std::make_shared<vrdx::Reports>();
  first->mFloats.emplace_back(text(L"h"), 1.0);
  auto second = std::make_shared<vrdx::Reports>();
  second->mFloats.emplace_back(text(L"a"), 2.0);
  second->mBools.emplace_back(text(L"b"), true);
  accumulator.add(targets, 3, first);
  accumulator.add(targets, 3, second);
  // A null set is accepted and changes nothing.
  accumulator.add(targets, 3, nullptr);
  ASSERT_EQ(1u, targets.size());
  // The map holds the caller's own object, so adding the second set also extends first. The second
  // set is just read and keeps its single float.
  EXPECT_EQ(first.get(), targets[3].get());
  EXPECT_EQ((std::vector<std::pair<std::wstring, double>>{{L"h", 1.0}, {L"a", 2.0}}), floats(*targets[3]));
  EXPECT_EQ(1u, targets[3]->mBools.size());
  EXPECT_EQ(1u, second->mFloats.size());
  // A null set for a new initial shape must not leave an empty entry behind.
  accumulator.add(targets, 9, nullptr);
  EXPECT_EQ(1u, targets.size());
}

// Test the summary: sums per float key, joined texts per bool and text key
// (bool-made first), keys ascending, initial shapes ascending, inputs kept.
TEST(UnrealReportsAccumulator, SummarizesPerKey) {
  unreal::UnrealReportsAccumulator accumulator;
  vrdx::ReportsAccumulator::TargetMap targets;
  auto shape = std::make_shared<vrdx::Reports>();
  // The key z comes twice and not in a row, so its sum, 2.5 + 1.5 = 4.0, shows that equal keys are
  // matched by content wherever they stand.
  shape->mFloats = {{text(L"z"), 2.5}, {text(L"b"), 7.0}, {text(L"z"), 1.5}};
  shape->mBools = {{text(L"k"), true}, {text(L"k"), false}, {text(L"k"), true}, {text(L"a"), false}};
  // The key k is used by the bools as well, and the two must stay separate entries. B has a null
  // value, which has to come out as an empty text.
  shape->mStrings = {{text(L"t"), text(L"a")}, {text(L"t"), text(L"b")},      {text(L"k"), text(L"x")},
                     {text(L"s"), text(L"a")}, {text(L"\u00e4"), text(L"u")}, {text(L"B"), nullptr}};
  auto other = std::make_shared<vrdx::Reports>();
  other->mFloats = {{text(L"q"), 1.0}};
  // Added before shape 2 on purpose, so that the ascending order checked below can't come from the
  // order of adding.
  accumulator.add(targets, 7, other);
  accumulator.add(targets, 2, shape);
  // Copies the lists but shares the texts they point to, so the last two checks compare pointers
  // and would also notice a text that was swapped for an equal one.
  const vrdx::Reports before = *shape;
  accumulator.finalize(targets);

  ASSERT_EQ(2u, targets.size());
  auto it = targets.begin();
  EXPECT_EQ(2u, it->first);
  const vrdx::Reports& r = *it->second;
  // finalize puts a new set in the map instead of changing the one that was added.
  EXPECT_NE(shape.get(), it->second.get());
  EXPECT_TRUE(r.mBools.empty());
  EXPECT_EQ((std::vector<std::pair<std::wstring, double>>{{L"b", 7.0}, {L"z", 4.0}}), floats(r));
  // The bools come first, as a and k, with k joined in input order to "True;False;True". The text
  // keys then start over in character code order, which puts the capital B before k and the umlaut
  // last.
  EXPECT_EQ((std::vector<std::pair<std::wstring, std::wstring>>{{L"a", L"False"},
                                                                {L"k", L"True;False;True"},
                                                                {L"B", L""},
                                                                {L"k", L"x"},
                                                                {L"s", L"a"},
                                                                {L"t", L"a;b"},
                                                                {L"\u00e4", L"u"}}),
            texts(r));
  // The summary's z is at index 1 after sorting and has a key text of its own, not the one from
  // the input.
  EXPECT_NE(shape->mFloats[0].first.get(), r.mFloats[1].first.get());
  EXPECT_EQ(7u, (++it)->first);
  EXPECT_EQ((std::vector<std::pair<std::wstring, double>>{{L"q", 1.0}}), floats(*it->second));
  ASSERT_EQ(before.mFloats.size(), shape->mFloats.size());
  EXPECT_EQ(2.5, shape->mFloats[0].second);
  EXPECT_EQ(before.mBools, shape->mBools);
  EXPECT_EQ(before.mStrings, shape->mStrings);
}

// Test the value texts, one table.
TEST(UnrealValueTexts, TextsByType) {
  const std::wstring absent;
  // Integers are written like floats, so 3 gives "3.0". The smallest int is spelled as a
  // subtraction because 2147483648 alone doesn't fit an int. Array items are joined with ";" and
  // empty ones keep their place, as in "a;;b".
  const std::pair<std::wstring, std::wstring> cases[] = {
      {unreal::boolText(true), L"True"},
      {unreal::boolText(false), L"False"},
      {unreal::intText(3), L"3.0"},
      {unreal::intText(-2147483647 - 1), L"-2147483648.0"},
      {unreal::floatText(0.5), L"0.5"},
      {unreal::stringText(nullptr), L""},
      {unreal::stringText(&absent), L""},
      {unreal::boolArrayText(std::vector<uint8_t>{1, 0}), L"True;False"},
      {unreal::intArrayText(std::vector<int32_t>{1, 2}), L"1.0;2.0"},
      {unreal::floatArrayText(std::vector<double>{0.25}), L"0.25"},
      {unreal::stringArrayText(std::vector<std::wstring>{L"a", L"", L"b"}), L"a;;b"},
      {unreal::stringArrayText(std::vector<std::wstring>{}), L""},
      {unreal::boolArrayText(std::vector<uint8_t>{}), L""},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(expected, text);
}
