//===- tests/core/vrdx/ReportsTest.cpp - Report sets -----------------------===//
#include "vrdx/Reports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

using vrdx::Reports;
using vrdx::ReportText;

ReportText text(const wchar_t* s) {
  return std::make_shared<const std::wstring>(s);
}

/// A set with two entries in each list, keys and texts its own objects.
std::shared_ptr<Reports> twoOfEach() {
  auto set = std::make_shared<Reports>();
  set->mBools = {{text(L"b1"), true}, {text(L"b2"), false}};
  set->mFloats = {{text(L"f1"), 1.5}, {text(L"f2"), -2.0}};
  set->mStrings = {{text(L"s1"), text(L"x")}, {text(L"s2"), text(L"y")}};
  return set;
}

template <typename List> List twice(const List& list) {
  List doubled = list;
  doubled.insert(doubled.end(), list.begin(), list.end());
  return doubled;
}

// Test append: a null set changes nothing; a set of the same key is appended
// behind, duplicates kept, keys shared rather than copied.
TEST(Reports, AppendKeepsOrderAndSharesKeys) {
  const ReportText k = text(L"k");
  Reports target;
  target.mBools = {{k, false}};
  target.append(nullptr);
  ASSERT_EQ(1u, target.mBools.size());
  EXPECT_TRUE(target.mFloats.empty());
  EXPECT_TRUE(target.mStrings.empty());

  const auto source = twoOfEach();
  source->mBools.front() = {k, true};
  const long keyUses = k.use_count();
  const long floatKeyUses = source->mFloats[1].first.use_count();
  const long valueUses = source->mStrings[0].second.use_count();
  target.append(source);

  ASSERT_EQ(3u, target.mBools.size());
  EXPECT_EQ(k, target.mBools[0].first);
  EXPECT_FALSE(target.mBools[0].second);
  EXPECT_EQ(k, target.mBools[1].first);
  EXPECT_TRUE(target.mBools[1].second);
  EXPECT_EQ(keyUses + 1, k.use_count());
  EXPECT_EQ(source->mFloats, target.mFloats);
  EXPECT_EQ(source->mFloats[1].first.get(), target.mFloats[1].first.get());
  EXPECT_EQ(floatKeyUses + 1, source->mFloats[1].first.use_count());
  EXPECT_EQ(source->mStrings, target.mStrings);
  EXPECT_EQ(valueUses + 1, source->mStrings[0].second.use_count());
  // The source is read, never changed.
  EXPECT_EQ(2u, source->mBools.size());
}

// Test that a set appended to itself follows each list with a copy of its
// former contents, for lists of several sizes (reallocation included).
TEST(Reports, AppendToItself) {
  for (size_t size : {0u, 1u, 2u, 5u, 64u}) {
    auto set = std::make_shared<Reports>();
    for (size_t i = 0; i < size; ++i) {
      set->mBools.emplace_back(text(L"b"), i % 2 == 0);
      set->mFloats.emplace_back(text(L"f"), static_cast<double>(i));
      set->mStrings.emplace_back(text(L"s"), text(std::to_wstring(i).c_str()));
    }
    set->mBools.shrink_to_fit();
    const Reports before = *set;
    set->append(set);
    EXPECT_EQ(twice(before.mBools), set->mBools) << size;
    EXPECT_EQ(twice(before.mFloats), set->mFloats) << size;
    EXPECT_EQ(twice(before.mStrings), set->mStrings) << size;
  }
}

// Test the constructors and assignments: the list constructor and copies
// keep order and share entries; a moved-from set is empty and still usable;
// self-assignment by copy or move changes nothing.
TEST(Reports, CopyMoveAndSelfAssignment) {
  const auto model = twoOfEach();
  const Reports listed(model->mBools, model->mFloats, model->mStrings);
  EXPECT_EQ(model->mBools, listed.mBools);
  EXPECT_EQ(model->mFloats, listed.mFloats);
  EXPECT_EQ(model->mStrings, listed.mStrings);

  Reports copy(listed);
  EXPECT_EQ(listed.mStrings, copy.mStrings);
  Reports assigned;
  assigned = listed;
  EXPECT_EQ(listed.mFloats, assigned.mFloats);

  Reports& self = assigned;
  assigned = self;
  EXPECT_EQ(listed.mBools, assigned.mBools);
  EXPECT_EQ(listed.mFloats, assigned.mFloats);
  EXPECT_EQ(listed.mStrings, assigned.mStrings);
  assigned = std::move(self);
  EXPECT_EQ(listed.mBools, assigned.mBools);
  EXPECT_EQ(listed.mFloats, assigned.mFloats);
  EXPECT_EQ(listed.mStrings, assigned.mStrings);

  Reports moved(std::move(copy));
  EXPECT_EQ(listed.mBools, moved.mBools);
  Reports movedAssigned;
  movedAssigned = std::move(assigned);
  EXPECT_EQ(listed.mStrings, movedAssigned.mStrings);
  for (Reports* from : {&copy, &assigned}) {
    EXPECT_TRUE(from->mBools.empty());
    EXPECT_TRUE(from->mFloats.empty());
    EXPECT_TRUE(from->mStrings.empty());
    from->append(model);
    EXPECT_EQ(model->mFloats, from->mFloats);
  }
}

} // namespace
