//===- tests/core/shapeops/ReadersEndToEndTest.cpp - Readers and brackets through vrd::generate ===//
//
// The rule of tests/data/srb/Readers.java reports scope, pivot, index, trim,
// start-rule and seed values of a 4 x 6 footprint inside and after a
// bracket, after setPivot and after alignScopeToGeometry, and ends with
// NIL; its PopTwice rule has one pop more than pushes (written by setcode).
// The core's report and error encoders write what the host sees.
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

template <typename T> using Owned = vrdx::VRDUtils::ObjectPtr<T>;

class ReadersEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mRuntime = Owned<const vrd::Object>(vrd::init(nullptr, 0, vrd::LOG_WARNING, &status));
    ASSERT_EQ(vrd::STATUS_OK, status);
    mRule = vrdtest::readFile(std::string(VRD_TEST_SOURCE_DIR) + "/data/srb/Readers.srb");
    ASSERT_FALSE(mRule.empty());
  }

  /// The blocks the report and error encoders write for the footprint
  /// derived from \p startRule (seed 1234); the call's status in \p status.
  std::map<std::wstring, std::string> generate(const wchar_t* startRule, vrd::Status& status) {
    return vrdtest::generateFootprint(
        mRule, L"bin/Readers.srb", startRule, 1234,
        {L"com.ostrell.vrd.core.SRLReportEncoder", L"com.ostrell.vrd.core.SRLErrorEncoder"}, status);
  }

  Owned<const vrd::Object> mRuntime;
  std::string mRule;
};

// Test the reports of the start rule (shape 1, the start rule's shape),
// worked out from the scope model: the footprint is centred on its box's
// centre (2, 0, 3), so its scope is (4, 0, 6) at (-2, 0, -3); t inside the
// bracket moves the copy to x -1, the pop restores -2; setPivot(xyz, 1)
// puts the pivot on corner (1, 0, 0) at (2, 0, -3) with x along the old z
// (size 6); aligning to face 0, edge 0 (along +z, normal +y) with zUp
// gives the axes (+z, +x, +y), whose angles are (0, -90, -90). Bools come
// first, then floats, then strings, each in call order.
TEST_F(ReadersEndToEnd, ReportsOfTheStartRule) {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const auto blocks = generate(L"Default$Lot", status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  ASSERT_EQ(1u, blocks.count(L"SRLReport.txt"));
  EXPECT_EQ("  0     1 'trim' true\r\n"
            "  0     1 'sx' 4\r\n"
            "  0     1 'tx.in' -1\r\n"
            "  0     1 'tx.after' -2\r\n"
            "  0     1 'px' 2\r\n"
            "  0     1 'sx.pivot' 6\r\n"
            "  0     1 'oy' -90\r\n"
            "  0     1 'comp' -1\r\n"
            "  0     1 'seed' 1234\r\n"
            "  0     1 'start' 'Lot'\r\n",
            blocks.at(L"SRLReport.txt"));
  ASSERT_EQ(1u, blocks.count(L"SRLError.txt"));
  EXPECT_EQ("", blocks.at(L"SRLError.txt"));
}

// Test that a rule popping once more than it pushed fails its run with the
// shape stack underflow instead of deleting the processor's own shape; the
// failed run's reports are not handed on.
TEST_F(ReadersEndToEnd, PopWithoutPushFails) {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  const auto blocks = generate(L"Default$PopTwice", status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  ASSERT_EQ(1u, blocks.count(L"SRLError.txt"));
  EXPECT_EQ("SRLError      0     1 65538 0xffffffff Generation failed: 'SPU: shape stack underflow.'. Adding shape "
            "to leaves. Error code: -1.\n",
            blocks.at(L"SRLError.txt"));
  EXPECT_EQ("", blocks.at(L"SRLReport.txt"));
}

} // namespace
