//===- tests/codecs/jpeg/JPEGEncoderRowsTest.cpp - The JPEG encoders' rows in the real plug-in ===//
//
// Rows 9 (JPEG) and 21 (JPGA) as a host sees them: the descriptions with
// their complete default option maps and annotations, and their lines in
// the start-up listing of the extensions.
//
//===----------------------------------------------------------------------===//
#include "codecs/jpeg/JPEGEncoderTesting.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace {

class JPEGEncoderRows : public jpegtest::JPEGEncoderTest {
protected:
  void SetUp() override {
    // Set before the base SetUp runs, because the listing is written while the core starts;
    // raising the level afterwards would leave no lines to find.
    mLogLevel = vrd::LOG_INFO; // the start-up listing
    JPEGEncoderTest::SetUp();
  }
};

// Test both rows' descriptions: extensions, the nine defaults with their
// types, every option's annotations and the start-up line.
TEST_F(JPEGEncoderRows, DescribeNineOptionsAndAreListed) {
  // Name and extensions are compared with the encoder's info, while the description is looked for
  // only in the start-up line.
  struct Row {
    const wchar_t* id;
    const wchar_t* name;
    const wchar_t* extensions;
    const wchar_t* description;
  };
  const Row rows[] = {
      {jpegtest::JPG_ENCODER, L"JPEG Encoder", L".jpg;.jpeg;", L"Encodes images and textures into the JPEG format."},
      {jpegtest::JPGA_ENCODER, L"JPEG with Alpha Encoder", L".jpga;",
       L"Encodes images and textures into the internal JPEG with zlib compressed alpha format."},
  };
  // Each value is written as its type, a space and its content, with array elements separated by
  // spaces, so a default of the right value but the wrong type fails too. Both encoders are held
  // to this one table: the JPGA row also defaults to texture.jpg.
  const std::vector<std::pair<const wchar_t*, std::wstring>> defaults = {
      {L"textureName", L"string texture.jpg"},   {L"textureMaxDimension", L"int 0"},
      {L"textureScalingFactor", L"float 1"},     {L"textureFixedDimensions", L"int[] 0 0"},
      {L"textureBase64", L"bool 0"},             {L"textureFlipH", L"bool 0"},
      {L"textureQuality", L"float 1"},           {L"forceJFIFHeaders", L"bool 0"},
      {L"existingFiles", L"string OVERWRITE"},
  };
  // Each option's annotations, and the name of a fifth one.
  const std::vector<std::pair<vrdtest::AnnotatedOption, const wchar_t*>> annotated = {
      {{L"textureName", L"Texture Name", L"Texture base name.", 15100, L"Texture Settings", 4}, nullptr},
      {{L"textureMaxDimension", L"Maximum Size", L"Maximum size of texture resolution (0 = no limit).", 15110,
        L"Texture Settings", 4},
       nullptr},
      {{L"textureScalingFactor", L"Scaling Factor", L"Texture scaling factor.", 15120, L"Texture Settings", 4},
       L"@Range"},
      {{L"textureFixedDimensions", L"Fixed Size", L"Fixed texture width and height (priority over scaling option).",
        15125, L"Texture Settings", 4},
       L"@Point2D"},
      {{L"textureBase64", L"Base64 Encoding", L"Convert to Base64 after encoding.", 15130, L"Texture Settings", 4},
       nullptr},
      {{L"textureFlipH", L"Flip Horizontally", L"Flip texture horizontally before encoding.", 15140,
        L"Texture Settings", 4},
       nullptr},
      {{L"textureQuality", L"JPG Quality", L"JPG image quality factor.", 16100, L"Texture Settings", 4}, L"@Range"},
      {{L"forceJFIFHeaders", L"Force JFIF Header creation", L"Creates a JFIF Header and removes any EXIF header.",
        16200, L"Texture Settings", 4},
       nullptr},
      {{L"existingFiles", L"Existing Files",
        L"Specifies how files should be written during the export run. The log file will be written anyways.", 7100,
        L"Advanced Settings", 5},
       L"@Range"},
  };
  // Taken once, before any info is created, so that both rows are searched in what start-up
  // logged.
  const std::vector<std::wstring> texts = mLog.texts();
  for (const Row& row : rows) {
    SCOPED_TRACE(util::toUTF8FromUTF16(row.id));
    const vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(row.id));
    // Fatal, since everything below dereferences the info.
    ASSERT_NE(nullptr, info.get());
    EXPECT_STREQ(row.name, info->getName());
    EXPECT_STREQ(row.extensions, info->getExtensions());
    size_t count = 0;
    const wchar_t* const* keys = info->getDefaultOptionKeys(&count);
    // Nine distinct keys in the set, together with the lookup of each table key below, mean that
    // the encoder offers exactly the options of the table: an extra option breaks the size, a
    // renamed one the lookup.
    const std::set<std::wstring> listed(keys, keys + count);
    EXPECT_EQ(defaults.size(), listed.size());
    const vrd::AttributeMap* validated = nullptr;
    // Null options ask for no overrides, so the validated map holds the plain defaults that the
    // table is compared with.
    ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(nullptr, &validated));
    const vrdtest::OptionMap values(validated);
    for (const auto& [key, value] : defaults) {
      EXPECT_EQ(1u, listed.count(key)) << util::toUTF8FromUTF16(key);
      EXPECT_EQ(value, vrdtest::optionValueText(*values, key)) << util::toUTF8FromUTF16(key);
    }
    for (const auto& [option, extra] : annotated) {
      vrdtest::expectAnnotations(*info, option);
      // The exact count catches an annotation that was added or lost, and the lookup after it
      // shows that the fifth is the expected one. For example, textureQuality needs five including
      // @Range, textureBase64 just four.
      EXPECT_EQ(extra != nullptr ? 5u : 4u, info->getNumAnnotations(option.key)) << util::toUTF8FromUTF16(option.key);
      if (extra != nullptr) {
        EXPECT_NE(nullptr, vrdtest::findAnnotation(*info, option.key, extra)) << util::toUTF8FromUTF16(option.key);
      }
    }
    // Compared as a vector, so the order of the choices counts as well as their keys and labels.
    const std::vector<std::pair<std::wstring, std::wstring>> choices = {{L"OVERWRITE", L"Overwrite existing files"},
                                                                        {L"SKIP", L"Skip existing files"}};
    EXPECT_EQ(choices, vrdtest::choicesOf(*info, L"existingFiles"));
    // The id padded to 45 characters.
    std::wstring id = row.id;
    // The JPEG id has 33 characters and gets 12 spaces, the JPGA id has 34 and gets 11, which
    // lines up the version column. An id must not exceed 45 characters, as the unsigned
    // subtraction would wrap.
    const std::wstring line = L"    " + id + std::wstring(45 - id.size(), L' ') + L" (1.0) " + row.description;
    // Whole texts are compared and must match exactly once, so a missing line, a changed
    // description and an encoder listed twice all fail.
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), line)) << util::toUTF8FromUTF16(line);
  }
}

} // namespace
