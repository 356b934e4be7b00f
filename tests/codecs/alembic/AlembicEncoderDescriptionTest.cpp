//===- tests/codecs/alembic/AlembicEncoderDescriptionTest.cpp - The encoder's options //
#include "codecs/alembic/AlembicEncoderInfo.h"
#include "codecs/common/EncoderOptionTable.h"

#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

// Test every option of the description against the table transcribed from
// the encoder's option list: default value and type, label, description,
// order, group (name and id), range, enumerants (facesWithHoles without
// PASS, ids kept) and flags, and that the description holds no other option.
TEST(AlembicEncoderDescription, OptionsFollowTheTable) {
  const std::vector<vrdtest::OptionRow> rows =
      vrdtest::readOptionTable(VRD_TEST_SOURCE_DIR "/codecs/alembic/data/alembic-encoder-options.tsv");
  ASSERT_EQ(15u, rows.size());
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(alembic::buildAlembicEncoderInfo());
  vrdtest::expectOptionsFollowTable(*info, rows);
  EXPECT_STREQ(L"com.ostrell.vrd.codecs.AlembicEncoder", info->getID());
  EXPECT_STREQ(L"ALEMBIC (deprecated)", info->getName());
  EXPECT_STREQ(L"Encodes geometry into the alembic format.", info->getDescription());
  EXPECT_STREQ(L".abc;", info->getExtensions());
}
