//===- tests/codecs/common/OptionReadersTest.cpp - Readers and write-back --===//
#include "codecs/common/OptionReaders.h"

#include "RecordingCallbacks.h"

#include "codecs/common/OptionsUpdater.h"
#include "codecs/common/TextureOutputSettings.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/MemoryOutputCallbacks.h"
#include "vrdx/StatusException.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using BuilderPtr = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;

BuilderPtr newBuilder() {
  return BuilderPtr(vrd::AttributeMapBuilder::create());
}

MapPtr stringOption(const wchar_t* key, const wchar_t* value) {
  BuilderPtr builder = newBuilder();
  EXPECT_EQ(vrd::STATUS_OK, builder->setString(key, value));
  return MapPtr(builder->createAttributeMap());
}

MapPtr intOption(const wchar_t* key) {
  BuilderPtr builder = newBuilder();
  EXPECT_EQ(vrd::STATUS_OK, builder->setInt(key, 1));
  return MapPtr(builder->createAttributeMap());
}

// Test each enumerated reader on a valid value, a value that is no enumerant,
// a value of another type and a missing key.
TEST(OptionReaders, EnumeratedOptionsFallBack) {
  struct Case {
    const wchar_t* key;
    int (*read)(const vrd::AttributeMap&);
    const wchar_t* valid;
    int validId;
    int fallback;
  };
  const Case cases[] = {
      {L"fileGranularity", &common::readFileGranularity, L"START_SHAPE", 1, 0},
      {L"meshGranularity", &common::getMeshGranularityOption, L"AS_GENERATED", 0, 2},
      {L"vertexIndexing", &common::getVertexIndexingOption, L"SEPARATED", 1, 0},
      {L"textureCoordinates", &common::getTextureCoordinatesOption, L"FIRST", 1, 2},
      {L"localOffset", &common::readLocalOffset, L"SHAPE_CENTROID_BOTTOM", 4, 0},
      {L"facesWithHoles", &common::readFacesWithHoles, L"DISCARD_HOLES", 2, 0},
      {L"vertexNormals", &common::readVertexNormals, L"SET_ALL", 3, 0},
      {L"existingFiles", &common::readExistingFiles, L"SKIP", 1, 0},
  };
  const MapPtr empty(newBuilder()->createAttributeMap());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key, c.key + wcslen(c.key)));
    EXPECT_EQ(c.validId, c.read(*stringOption(c.key, c.valid)));
    EXPECT_EQ(c.fallback, c.read(*stringOption(c.key, L"BOGUS")));
    EXPECT_EQ(c.fallback, c.read(*stringOption(c.key, L"")));
    EXPECT_EQ(c.fallback, c.read(*intOption(c.key)));
    EXPECT_EQ(c.fallback, c.read(*empty));
  }
  // Enumerants are matched exactly.
  EXPECT_EQ(0, common::readExistingFiles(*stringOption(L"existingFiles", L"skip")));
}

// Test the base name reader and its default.
TEST(OptionReaders, BaseName) {
  std::wstring name = L"old";
  common::getBaseNameOption(*stringOption(L"baseName", L"house"), name);
  EXPECT_EQ(L"house", name);
  common::getBaseNameOption(*intOption(L"baseName"), name);
  EXPECT_EQ(L"base_name", name);
  name = L"old";
  common::getBaseNameOption(*MapPtr(newBuilder()->createAttributeMap()), name);
  EXPECT_EQ(L"base_name", name);
}

// Test that only simple output callbacks pass, as the same object.
TEST(OptionReaders, SimpleOutputCallbacks) {
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(vrd::MemoryOutputCallbacks::create());
  EXPECT_EQ(static_cast<vrd::SimpleOutputCallbacks*>(memory.get()), &common::toSimpleOutputCallbacks(memory.get()));
  vrdtest::RecordingCallbacks plain;
  for (vrd::Callbacks* callbacks : {static_cast<vrd::Callbacks*>(&plain), static_cast<vrd::Callbacks*>(nullptr)}) {
    try {
      common::toSimpleOutputCallbacks(callbacks);
      ADD_FAILURE() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, e.getStatus());
    }
  }
}

// Test that a handle writes its copy back, changed or not, also when the
// validator leaves by an exception, and that absent or mistyped keys give no
// handle and write nothing.
TEST(OptionsUpdater, HandlesWriteBack) {
  BuilderPtr values = newBuilder();
  const int32_t ints[] = {1, 2};
  ASSERT_EQ(vrd::STATUS_OK, values->setString(L"s", L"text"));
  ASSERT_EQ(vrd::STATUS_OK, values->setInt(L"i", 4));
  ASSERT_EQ(vrd::STATUS_OK, values->setFloat(L"f", 0.5));
  ASSERT_EQ(vrd::STATUS_OK, values->setBool(L"b", false));
  ASSERT_EQ(vrd::STATUS_OK, values->setIntArray(L"a", ints, 2));
  const MapPtr map(values->createAttributeMap());
  BuilderPtr builder = newBuilder();
  {
    common::OptionsUpdater updater(*map, *builder);
    try {
      auto s = updater.stringOption(L"s");
      ASSERT_TRUE(s);
      s->value() += L"!";
      throw std::runtime_error("validator failed");
    } catch (const std::runtime_error&) {
    }
    auto i = updater.intOption(L"i");
    auto f = updater.floatOption(L"f");
    auto b = updater.boolOption(L"b");
    auto a = updater.intArrayOption(L"a");
    ASSERT_TRUE(i && f && b && a);
    i->value() = 5;
    b->value() = true;
    a->value().push_back(3);
    // f is written back unchanged.
    for (const wchar_t* key : {L"missing", L"i"})
      EXPECT_FALSE(updater.stringOption(key));
    EXPECT_FALSE(updater.intOption(L"s"));
    EXPECT_FALSE(updater.floatOption(L"i"));
    EXPECT_FALSE(updater.boolOption(L"f"));
    EXPECT_FALSE(updater.intArrayOption(L"i"));
  }
  const MapPtr result(builder->createAttributeMap());
  size_t count = 0;
  result->getKeys(&count);
  EXPECT_EQ(5u, count);
  EXPECT_STREQ(L"text!", result->getString(L"s"));
  EXPECT_EQ(5, result->getInt(L"i"));
  EXPECT_EQ(0.5, result->getFloat(L"f"));
  EXPECT_TRUE(result->getBool(L"b"));
  const int32_t* array = result->getIntArray(L"a", &count);
  EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), std::vector<int32_t>(array, array + count));
}

// Test the texture validator's write-back of "textureName".
TEST(TextureOutputSettings, ValidatorCorrectsTextureName) {
  struct Case {
    MapPtr values;
    const wchar_t* expected; // null: nothing written
  };
  const Case cases[] = {
      {stringOption(L"textureName", L""), L"texture.ext"},
      {stringOption(L"textureName", L"a.dds"), L"a.dds"},
      {intOption(L"textureName"), nullptr},
      {MapPtr(newBuilder()->createAttributeMap()), nullptr},
  };
  common::DxtEncoderOptionsValidator validator;
  for (const Case& c : cases) {
    BuilderPtr builder = newBuilder();
    std::shared_ptr<vrdx::OptionStates> states;
    validator.validate(c.values, builder, states);
    const MapPtr result(builder->createAttributeMap());
    if (c.expected == nullptr) {
      EXPECT_FALSE(result->hasKey(L"textureName"));
    } else {
      EXPECT_STREQ(c.expected, result->getString(L"textureName"));
    }
  }
}

// Test reading the texture writer's settings with and without each option.
TEST(TextureOutputSettings, ReadSettings) {
  vrdx::VRDUtils::ObjectPtr<vrd::MemoryOutputCallbacks> memory(vrd::MemoryOutputCallbacks::create());
  const MapPtr empty(newBuilder()->createAttributeMap());

  common::TextureOutputSettings settings;
  settings.flipH = true;
  settings.skipExisting = true;
  common::readTextureOutputSettings(settings, memory.get(), *empty);
  EXPECT_EQ(static_cast<vrd::SimpleOutputCallbacks*>(memory.get()), settings.callbacks);
  EXPECT_EQ(L"texture.ext", settings.textureName);
  EXPECT_FALSE(settings.flipH);
  EXPECT_FALSE(settings.skipExisting);

  BuilderPtr builder = newBuilder();
  ASSERT_EQ(vrd::STATUS_OK, builder->setString(L"textureName", L""));
  ASSERT_EQ(vrd::STATUS_OK, builder->setBool(L"textureFlipH", true));
  ASSERT_EQ(vrd::STATUS_OK, builder->setString(L"existingFiles", L"SKIP"));
  common::readTextureOutputSettings(settings, memory.get(), *MapPtr(builder->createAttributeMap()));
  EXPECT_EQ(L"", settings.textureName);
  EXPECT_TRUE(settings.flipH);
  EXPECT_TRUE(settings.skipExisting);

  common::readTextureOutputSettings(settings, memory.get(), *stringOption(L"existingFiles", L"OVERWRITE"));
  EXPECT_FALSE(settings.skipExisting);

  vrdtest::RecordingCallbacks plain;
  try {
    common::readTextureOutputSettings(settings, &plain, *empty);
    ADD_FAILURE() << "no exception";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(vrd::STATUS_ILLEGAL_CALLBACK_OBJECT, e.getStatus());
  }
}

} // namespace
