//===- tests/codecs/materialfile/MaterialFileRowsTest.cpp - The material-file rows of the real plug-in ===//
#include "MaterialFileTesting.h"

#include "vrd/Annotation.h"
#include "vrd/DecoderInfo.h"
#include "vrd/EncoderInfo.h"

#include <gmock/gmock.h>

#include <set>

using namespace mftest;

namespace {

// The start-up listing is logged at debug level.
class MaterialFileRows : public MaterialFileTest {
protected:
  MaterialFileRows() { mLogLevel = vrd::LOG_DEBUG; }
};

// Test the encoder's description as hosts see it: texts, type, extension,
// an icon, and the complete default map with its annotations.
TEST_F(MaterialFileRows, EncoderDescription) {
  const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(ENCODER_ID));
  ASSERT_TRUE(info);
  EXPECT_STREQ(ENCODER_ID, info->getID());
  EXPECT_STREQ(L"Plenwick SRL Material Encoder", info->getName());
  EXPECT_STREQ(L"Writes materials in Plenwick's srlmat format.", info->getDescription());
  EXPECT_EQ(vrd::CT_MATERIAL, info->getType());
  EXPECT_STREQ(L".srlmat;", info->getExtensions());
  size_t icons = 0;
  ASSERT_NE(nullptr, info->getIcons(&icons));
  EXPECT_EQ(1u, icons);

  const vrdtest::OptionMap defaults = validatedOptions(ENCODER_ID, {});
  ASSERT_TRUE(defaults);
  size_t count = 0;
  const wchar_t* const* keys = defaults->getKeys(&count);
  EXPECT_EQ((std::set<std::wstring>{L"baseName", L"errorFallback"}), std::set<std::wstring>(keys, keys + count));
  EXPECT_STREQ(L"srlmat_default_name", defaults->getString(L"baseName"));
  EXPECT_TRUE(defaults->getBool(L"errorFallback"));
  // A host's base name is kept as given.
  const vrdtest::OptionMap given = validatedOptions(ENCODER_ID, [](auto& b) { b.setString(L"baseName", L"my mats"); });
  EXPECT_STREQ(L"my mats", given->getString(L"baseName"));

  vrdtest::expectAnnotations(
      *info, {L"baseName", L"Base Name", L"The base name for all files.", 0.0, L"General Settings", 0.0});
  EXPECT_EQ(4u, info->getNumAnnotations(L"baseName"));
  ASSERT_EQ(1u, info->getNumAnnotations(L"errorFallback"));
  EXPECT_STREQ(L"@Hidden", info->getAnnotation(L"errorFallback", 0)->getName());
}

// Test the decoder's description: material content from ".srlmat" files,
// without an icon.
TEST_F(MaterialFileRows, DecoderDescription) {
  const vrdx::VRDUtils::ObjectPtr<const vrd::DecoderInfo> info(vrd::createDecoderInfo(DECODER_ID));
  ASSERT_TRUE(info);
  EXPECT_STREQ(L"Plenwick SRL Material Decoder", info->getName());
  EXPECT_STREQ(L"Reads materials in Plenwick's srlmat format.", info->getDescription());
  EXPECT_EQ(vrd::CT_MATERIAL, info->getType());
  EXPECT_STREQ(L".srlmat;", info->getExtensions());
  size_t icons = 0;
  info->getIcons(&icons);
  EXPECT_EQ(0u, icons);
}

// The listing line of a factory: the id padded to 45 characters, the
// merit and the description.
std::wstring listingLine(std::wstring id, const std::wstring& description) {
  id.resize(std::max<size_t>(id.size(), 45), L' ');
  return L"    " + id + L" (1.0) " + description;
}

// Test the start-up listing lines of both rows.
TEST_F(MaterialFileRows, ListingLines) {
  std::vector<std::wstring> lines;
  for (const std::wstring& text : mLog.texts())
    if (text.find(L"SRLMat") != std::wstring::npos)
      lines.push_back(text);
  EXPECT_THAT(lines, ::testing::UnorderedElementsAre(
                         listingLine(DECODER_ID, L"Reads materials in Plenwick's srlmat format."),
                         listingLine(ENCODER_ID, L"Writes materials in Plenwick's srlmat format.")));
}

} // namespace
