//===- tests/codecs/encoder_support/CatalogueReadersTest.cpp - Catalogue options read with fallbacks ===//
#include "codecs/encoder_support/CatalogueReaders.h"

#include "codecs/common/OptionHelpers.h"
#include "support/OptionTexts.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

MapPtr mapOf(const std::function<void(vrd::AttributeMapBuilder&)>& write) {
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  write(*builder);
  return MapPtr(builder->createAttributeMapAndReset());
}

MapPtr stringMap(const wchar_t* key, const wchar_t* value) {
  return mapOf([&](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setString(key, value)); });
}

} // namespace

// Test every choice reader: the enumerant's id for an exact value, the fallback for a missing option, a value of
// another type, and a value that matches only without regard to case.
TEST(CatalogueReaders, ChoicesAndFallbacks) {
  struct Case {
    const char* name;
    int (*read)(const vrd::AttributeMap&);
    const wchar_t* key;
    const wchar_t* value;
    int id;
    int fallback;
  };
  const Case cases[] = {
      {"fileType", &common::getFileTypeOption, L"fileType", L"TEXT", 0, 1},
      {"fileGranularity", &common::getFileGranularityOption, L"fileGranularity", L"START_SHAPE", 1, 0},
      {"meshGranularity", &common::getMeshGranularityOption, L"meshGranularity", L"AS_GENERATED", 0, 2},
      {"vertexNormals", &common::getVertexNormalsOption, L"vertexNormals", L"NONE", 1, 2},
      {"normalsIndexing", &common::getNormalsIndexingOption, L"normalsIndexing", L"SEPARATED", 1, 0},
      {"textureCoordinates", &common::getTextureCoordinatesOption, L"textureCoordinates", L"FIRST", 1, 2},
      {"localOffset", &common::getLocalOffsetOption, L"localOffset", L"SHAPE_CENTROID_BOTTOM", 4, 0},
      {"existingFiles", &common::getExistingFilesOption, L"existingFiles", L"SKIP", 1, 0},
      {"facesWithHoles", &common::getFacesWithHolesOption, L"facesWithHoles", L"PASS", 0, 1},
      {"facesWithHoles without pass", &common::readFacesWithHolesWithoutPass, L"facesWithHoles", L"DISCARD_HOLES", 2,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.id, c.read(*stringMap(c.key, c.value)));
    EXPECT_EQ(c.fallback, c.read(*mapOf([](vrd::AttributeMapBuilder&) {})));
    EXPECT_EQ(c.fallback, c.read(*mapOf([&](vrd::AttributeMapBuilder& b) { ASSERT_EQ(0, b.setInt(c.key, c.id)); })));
    std::wstring lower = c.value;
    for (wchar_t& ch : lower)
      ch = static_cast<wchar_t>(std::towlower(ch));
    EXPECT_EQ(c.fallback, c.read(*stringMap(c.key, lower.c_str())));
  }
  // PASS is no enumerant of the list without it.
  EXPECT_EQ(1, common::readFacesWithHolesWithoutPass(*stringMap(L"facesWithHoles", L"PASS")));
}

// Test the base name: an empty value stays empty, a missing one is "base_name".
TEST(CatalogueReaders, BaseName) {
  std::wstring name = L"x";
  common::getBaseNameOption(*stringMap(L"baseName", L""), name);
  EXPECT_EQ(L"", name);
  common::getBaseNameOption(*mapOf([](vrd::AttributeMapBuilder&) {}), name);
  EXPECT_EQ(L"base_name", name);
}

// Test the UTF-8 reader: a character beyond the BMP becomes four bytes, a surrogate value is dropped and the
// character after it kept, and a missing option leaves the output alone.
TEST(CatalogueReaders, StringAsUTF8) {
  struct Case {
    std::wstring value;
    std::string utf8;
  };
  const Case cases[] = {
      {L"\U0001F600", "\xF0\x9F\x98\x80"},
      {std::wstring(L"a") + wchar_t(0xD83D) + L"b", "ab"},
      {std::wstring(L"a") + wchar_t(0xDE00) + L"\u00E9", "a\xC3\xA9"},
      {std::wstring(L"z") + wchar_t(0xDBFF), "z"},
  };
  for (const Case& c : cases) {
    std::string out = "old";
    ASSERT_TRUE(common::getStringOptionUTF8(*stringMap(L"author", c.value.c_str()), L"author", out));
    EXPECT_EQ(c.utf8, out);
  }
  std::string out = "old";
  EXPECT_FALSE(common::getStringOptionUTF8(*mapOf([](vrd::AttributeMapBuilder&) {}), L"author", out));
  EXPECT_EQ("old", out);
}

// Test the bool reader: the value when it is a bool, else the fallback.
TEST(CatalogueReaders, Bool) {
  const MapPtr map = mapOf([](vrd::AttributeMapBuilder& b) {
    ASSERT_EQ(0, b.setBool(L"yes", true));
    ASSERT_EQ(0, b.setString(L"text", L"true"));
    ASSERT_EQ(0, b.setInt(L"one", 1));
  });
  EXPECT_TRUE(common::getBoolOption(*map, L"yes", false));
  for (const wchar_t* key : {L"text", L"one", L"missing"}) {
    EXPECT_FALSE(common::getBoolOption(*map, key, false));
    EXPECT_TRUE(common::getBoolOption(*map, key, true));
  }
}

// Test that updateBaseNameOption writes the legalized name only when legalizing keeps the extension: a colon
// becomes "_", a missing name is written as "base_name", an empty one is not written. The core's reserved-name
// rule looks at the whole file name: "con" gets its "_" without an extension, "con.fbx" is no device name.
TEST(CatalogueReaders, UpdateBaseName) {
  struct Case {
    const wchar_t* baseName; // null: missing
    const wchar_t* extension;
    std::string written; // empty: nothing written
  };
  const Case cases[] = {
      {L"my:model", L".fbx", "string my_model"}, {L"con", L"", "string con_"},
      {L"con", L".fbx", "string con"},           {L"", L".fbx", ""},
      {nullptr, L".fbx", "string base_name"},
  };
  const vrdx::DefaultNamePreparator preparator(L"_", L"_");
  for (const Case& c : cases) {
    const MapPtr options =
        c.baseName == nullptr ? mapOf([](vrd::AttributeMapBuilder&) {}) : stringMap(L"baseName", c.baseName);
    vrdtest::RecordingOptionsBuilder builder;
    common::updateBaseNameOption(*options, builder, c.extension, preparator);
    if (c.written.empty()) {
      EXPECT_TRUE(builder.written.empty());
    } else {
      EXPECT_EQ((vrdtest::WrittenOptions{{"baseName", c.written}}), builder.written);
    }
  }
}
