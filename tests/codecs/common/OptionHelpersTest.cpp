//===- tests/codecs/common/OptionHelpersTest.cpp - Small option helpers ---===//
#include "codecs/common/OptionHelpers.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

MapPtr makeOptions() {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  const wchar_t smiley[] = {L'x', static_cast<wchar_t>(0x1F600), 0};
  const wchar_t loneSurrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'b', 0};
  const bool flags[] = {true, false, true};
  EXPECT_EQ(vrd::STATUS_OK, builder->setString(L"smiley", smiley));
  EXPECT_EQ(vrd::STATUS_OK, builder->setString(L"surrogate", loneSurrogate));
  EXPECT_EQ(vrd::STATUS_OK, builder->setInt(L"number", 7));
  EXPECT_EQ(vrd::STATUS_OK, builder->setBoolArray(L"flags", flags, 3));
  EXPECT_EQ(vrd::STATUS_OK, builder->setBoolArray(L"noFlags", nullptr, 0));
  return MapPtr(builder->createAttributeMap());
}

// Test that string options convert to UTF-8 with invalid code points dropped,
// and that a key without a string value leaves the output alone.
TEST(OptionHelpers, StringOptionUtf8) {
  const MapPtr options = makeOptions();
  std::string out;
  EXPECT_TRUE(common::getStringOptionUtf8(*options, L"smiley", out));
  EXPECT_EQ("x\xF0\x9F\x98\x80", out);
  EXPECT_TRUE(common::getStringOptionUtf8(*options, L"surrogate", out));
  EXPECT_EQ("ab", out);
  for (const wchar_t* key : {L"missing", L"number", L"flags"}) {
    out = "kept";
    EXPECT_FALSE(common::getStringOptionUtf8(*options, key, out));
    EXPECT_EQ("kept", out);
  }
}

// Test that a boolean array replaces the output, and that a missing or other
// key leaves it alone.
TEST(OptionHelpers, BoolArrayOption) {
  const MapPtr options = makeOptions();
  std::vector<bool> out = {false};
  EXPECT_TRUE(common::getBoolArrayOption(*options, L"flags", out));
  EXPECT_EQ((std::vector<bool>{true, false, true}), out);
  EXPECT_TRUE(common::getBoolArrayOption(*options, L"noFlags", out));
  EXPECT_TRUE(out.empty());
  for (const wchar_t* key : {L"missing", L"number", L"smiley"}) {
    out = {true, true};
    EXPECT_FALSE(common::getBoolArrayOption(*options, key, out));
    EXPECT_EQ((std::vector<bool>{true, true}), out);
  }
}

// Test that a base name is made legal together with its extension, and left
// alone when legalizing would change the extension.
TEST(OptionHelpers, LegalizeBaseName) {
  const vrdx::DefaultNamePreparator preparator;
  struct Case {
    const wchar_t* baseName;
    const wchar_t* extension;
    bool ok;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"model", L".obj", true, L"model"},
      {L"my:model", L".obj", true, L"my_model"},
      {L"con", L"", true, L"con_"},
      {L"model", L".", false, L"model"},
  };
  for (const Case& c : cases) {
    std::wstring name = c.baseName;
    EXPECT_EQ(c.ok, common::legalizeBaseName(name, c.extension, preparator)) << c.baseName << c.extension;
    EXPECT_EQ(c.expected, name) << c.baseName << c.extension;
  }
}

// Test that uv-set names take the index as unsigned.
TEST(OptionHelpers, UvSetName) {
  EXPECT_EQ(L"uvSet0", common::uvSetName(0));
  EXPECT_EQ(L"uvSet10", common::uvSetName(10));
  EXPECT_EQ(L"uvSet4294967295", common::uvSetName(-1));
}

} // namespace
