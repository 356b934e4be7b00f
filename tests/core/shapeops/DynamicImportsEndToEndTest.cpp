//===- tests/core/shapeops/DynamicImportsEndToEndTest.cpp - Counted prefixes through generate ===//
//
// The rules of tests/data/srb/DynamicImports.java report the counted
// prefix of one import at the start rule and along a rule that starts
// itself: the first use of the rule is no recursion, each later one takes
// the derivation's next count. A rule file that counts imports records
// attribute reads, so the derivation runs with the recorder.
//
//===----------------------------------------------------------------------===//
#include "FootprintGeneration.h"

#include "support/TestFiles.h"

#include "vrd/Init.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// Test the prefixes through generate: "imp-0." for the start rule and the
// first Rec, then 1 and 2; the reports of each shape in derivation order.
TEST(DynamicImportsEndToEnd, RecursionCountsThePrefix) {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const vrdx::VRDUtils::ObjectPtr<const vrd::Object> runtime(vrd::init(nullptr, 0, vrd::LOG_WARNING, &status));
  ASSERT_EQ(vrd::STATUS_OK, status);
  const std::string rule = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/DynamicImports.srb");
  ASSERT_FALSE(rule.empty());
  const auto blocks = vrdtest::generateFootprint(
      rule, L"bin/DynamicImports.srb", L"Default$Lot", 0,
      {L"com.ostrell.vrd.core.SRLReportEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder"}, status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  ASSERT_EQ(1u, blocks.count(L"SRLReport.txt"));
  EXPECT_EQ("  0     1 'lot' 'imp-0.'\r\n"
            "  0     2 'rec' 'imp-0.'\r\n"
            "  0     3 'rec' 'imp-1.'\r\n"
            "  0     4 'rec' 'imp-2.'\r\n",
            blocks.at(L"SRLReport.txt"));
  ASSERT_EQ(1u, blocks.count(L"SRLError.txt"));
  EXPECT_EQ("", blocks.at(L"SRLError.txt"));
}

} // namespace
