//===- tests/core/vrdx/ReportsSharedTest.cpp - Report sets from a host -----===//
#include "vrdx/Reports.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace {

// Test that a host reaching report sets through the exported header alone can
// build, copy, move and append them, and that keys stay shared throughout.
TEST(ReportsShared, BuildCopyMoveAppend) {
  const auto key = std::make_shared<const std::wstring>(L"height");
  const auto value = std::make_shared<const std::wstring>(L"tall");
  auto set =
      std::make_shared<vrdx::Reports>(vrdx::BoolReportEntries{{key, true}}, vrdx::FloatReportEntries{{key, 12.5}},
                                      vrdx::StringReportEntries{{key, value}});
  vrdx::Reports copy(*set);
  vrdx::Reports moved(std::move(copy));
  EXPECT_TRUE(copy.mFloats.empty());
  moved.append(set);
  moved.append(nullptr);
  ASSERT_EQ(2u, moved.mFloats.size());
  EXPECT_EQ(12.5, moved.mFloats[1].second);
  EXPECT_EQ(key.get(), moved.mStrings[1].first.get());
  EXPECT_EQ(value.get(), moved.mStrings[0].second.get());

  vrdx::Reports assigned;
  assigned = std::move(moved);
  assigned = vrdx::Reports(assigned);
  EXPECT_EQ(2u, assigned.mBools.size());
  EXPECT_EQ(L"tall", *assigned.mStrings[1].second);
}

} // namespace
