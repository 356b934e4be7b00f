//===- tests/codecs/fbx/FBXEncoderDescriptionTest.cpp - The encoder's options ===//
#include "codecs/fbx/FBXEncoderInfo.h"

#include "codecs/common/EncoderOptionTable.h"
#include "support/OptionTexts.h"

#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vrdtest::expectedDefault;
using vrdtest::OptionRow;

std::vector<OptionRow> readTable() {
  return vrdtest::readOptionTable(VRD_TEST_SOURCE_DIR "/codecs/fbx/data/fbx-encoder-options.tsv");
}

} // namespace

// Test every option of the description against the table: default value and type, label, description, order,
// group (name and id), range, enumerants and flags, and that the description holds no other option.
TEST(FBXEncoderDescription, OptionsFollowTheTable) {
  const std::vector<OptionRow> rows = readTable();
  ASSERT_EQ(36u, rows.size());
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(fbx::buildFBXEncoderInfo());
  vrdtest::expectOptionsFollowTable(*info, rows);
  EXPECT_STREQ(L"com.ostrell.vrd.codecs.FBXEncoder", info->getID());
  EXPECT_STREQ(L"Autodesk FBX", info->getName());
  EXPECT_STREQ(L"Encodes geometry into the Autodesk Filmbox (FBX) format.", info->getDescription());
}

// Test that the defaults are written in the table's order (the description's map keeps none) and choices as the
// values of their enumerants.
TEST(FBXEncoderDescription, DefaultsAreWrittenInTableOrder) {
  vrdtest::RecordingOptionsBuilder builder;
  fbx::writeFBXEncoderDefaults(builder);
  const std::vector<OptionRow> rows = readTable();
  ASSERT_EQ(rows.size(), builder.written.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].key, builder.written[i].first);
    if (rows[i].type != "float array") {
      EXPECT_EQ(expectedDefault(rows[i]), builder.written[i].second) << rows[i].key;
    }
  }
}

// Test that the application options and paths, ordered 0.101 to 0.202, sort below every other order.
TEST(FBXEncoderDescription, ApplicationOrdersComeFirst) {
  double highestEarly = 0.0;
  double lowestOther = 1e9;
  for (const OptionRow& row : readTable()) {
    const double order = std::stod(row.order);
    if (row.key.rfind("application", 0) == 0 || row.key == "author" || row.key == "outputPath" || row.key == "tempPath")
      highestEarly = std::max(highestEarly, order);
    else
      lowestOther = std::min(lowestOther, order);
  }
  EXPECT_EQ(0.202, highestEarly);
  EXPECT_LT(highestEarly, lowestOther);
}
