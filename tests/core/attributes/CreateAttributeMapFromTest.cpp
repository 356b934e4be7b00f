//===- tests/core/attributes/CreateAttributeMapFromTest.cpp - Conversion --===//
#include "core/attributes/AttributableBuilderImpl.h"

#include "vrd/AttributeMap.h"
#include "vrdx/Attributable.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using vrd::AttributableBuilderImpl;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

// An extension attribute set whose key order is the order of insertion and
// which may claim any type for a key (blind data too).
class FakeAttributable : public vrdx::Attributable {
public:
  // Records a key and its type without a value. Called directly, it makes keys whose type has no
  // store here, such as blind data. The typed adders below go through it, so key list and type map
  // stay in step.
  void add(const std::wstring& key, uint8_t type) {
    mKeys.push_back(key);
    mTypes[key] = type;
  }
  void addString(const std::wstring& key, const std::wstring& v) {
    add(key, PT_STRING);
    mStrings[key] = v;
  }
  void addFloat(const std::wstring& key, double v) {
    add(key, PT_FLOAT);
    mFloats[key] = v;
  }
  // Takes a byte and not a bool, so that values other than 0 and 1 can be stored and their
  // conversion tested.
  void addBool(const std::wstring& key, uint8_t v) {
    add(key, PT_BOOL);
    mBools[key] = v;
  }
  void addInt(const std::wstring& key, int32_t v) {
    add(key, PT_INT);
    mInts[key] = v;
  }
  void addStringArray(const std::wstring& key, std::vector<std::wstring> v) {
    add(key, PT_STRING_ARRAY);
    mStringArrays[key] = std::move(v);
  }
  void addFloatArray(const std::wstring& key, std::vector<double> v) {
    add(key, PT_FLOAT_ARRAY);
    mFloatArrays[key] = std::move(v);
  }
  void addBoolArray(const std::wstring& key, std::vector<uint8_t> v) {
    add(key, PT_BOOL_ARRAY);
    mBoolArrays[key] = std::move(v);
  }
  void addIntArray(const std::wstring& key, std::vector<int32_t> v) {
    add(key, PT_INT_ARRAY);
    mIntArrays[key] = std::move(v);
  }

  // Keys come in the order they were added. That matters when two source keys end up under one
  // name, as the first one added is listed first.
  const std::vector<std::wstring>& getKeys() const override { return mKeys; }
  bool hasKey(const std::wstring& key) const override { return mTypes.count(key) > 0; }
  // An unknown key answers PT_UNDEFINED and adds no entry, which operator[] would do.
  uint8_t getType(const std::wstring& key) const override {
    const auto found = mTypes.find(key);
    return found == mTypes.end() ? PT_UNDEFINED : found->second;
  }
  // This getter and the ones below use at(), which throws std::out_of_range when the key has no
  // value of that type. A conversion that reads a key with the wrong getter therefore fails
  // instead of receiving a default.
  uint8_t getBool(const std::wstring& key) const override { return mBools.at(key); }
  int32_t getInt(const std::wstring& key) const override { return mInts.at(key); }
  double getFloat(const std::wstring& key) const override { return mFloats.at(key); }
  const std::wstring& getString(const std::wstring& key) const override { return mStrings.at(key); }
  const std::vector<uint8_t>& getBoolArray(const std::wstring& key) const override { return mBoolArrays.at(key); }
  const std::vector<int32_t>& getIntArray(const std::wstring& key) const override { return mIntArrays.at(key); }
  const std::vector<double>& getFloatArray(const std::wstring& key) const override { return mFloatArrays.at(key); }
  const std::vector<std::wstring>& getStringArray(const std::wstring& key) const override {
    return mStringArrays.at(key);
  }
  void* getBlindData(const std::wstring&) const override { return nullptr; }

private:
  // Kept beside the type map because std::map iterates in sorted order and would lose the order of
  // insertion.
  std::vector<std::wstring> mKeys;
  std::map<std::wstring, uint8_t> mTypes;
  std::map<std::wstring, uint8_t> mBools;
  std::map<std::wstring, int32_t> mInts;
  std::map<std::wstring, double> mFloats;
  std::map<std::wstring, std::wstring> mStrings;
  std::map<std::wstring, std::vector<uint8_t>> mBoolArrays;
  std::map<std::wstring, std::vector<int32_t>> mIntArrays;
  std::map<std::wstring, std::vector<double>> mFloatArrays;
  std::map<std::wstring, std::vector<std::wstring>> mStringArrays;
};

// Copies the keys into strings of its own, so the result stays valid when the map was only a
// temporary, as in the prefix-order checks. Sorting frees the tests from the order in which the
// map lists its keys.
std::vector<std::wstring> sortedMapKeys(const vrd::Attributable& map) {
  size_t count = 0;
  const wchar_t* const* keys = map.getKeys(&count);
  std::vector<std::wstring> result(keys, keys + count);
  std::sort(result.begin(), result.end());
  return result;
}

// Puts the new map into a MapPtr at once, so that the tests hold no raw pointer.
MapPtr convert(const FakeAttributable& source, std::vector<std::wstring> strip, std::vector<std::wstring> drop) {
  return MapPtr(AttributableBuilderImpl::createAttributeMapFrom(source, strip, drop));
}

// Test which keys are stripped, dropped and kept, with the strip prefix "/fields/" and the drop prefixes "/georef/"
// and "/scale/".
TEST(AttributableBuilderImpl, CreateAttributeMapFromStripsAndDrops) {
  struct Case {
    const wchar_t* key;
    const wchar_t* stored; // null: left out
  };
  // The prefix "/fields/" has 8 characters. "/fields/georef/x" becomes "georef/x", which lacks the
  // leading slash of a drop prefix. "/fields//scale/z" becomes "/scale/z" and is kept although it
  // now starts with one. A key equal to a prefix would be left with an empty name, so it is
  // neither stripped nor dropped.
  const std::vector<Case> cases = {
      {L"/fields/height", L"height"},
      {L"/fields/", L"/fields/"}, // the prefix is not shorter than the key
      {L"/georef/x", nullptr},
      {L"/scale/y", nullptr},
      {L"/georef/", L"/georef/"},
      {L"name", L"name"},
      {L"/fields/georef/x", L"georef/x"},
      {L"/fields//scale/z", L"/scale/z"}, // stripping decides before dropping
      {L"prefix/fields/a", L"prefix/fields/a"},
  };
  for (const Case& c : cases) {
    // One source for each case, so that the resulting map can hold this key or nothing.
    FakeAttributable source;
    source.addInt(c.key, 11);
    const MapPtr map = convert(source, {L"/fields/"}, {L"/georef/", L"/scale/"});
    // A dropped key must leave an empty map, and there is no stored name to look a value up by.
    if (c.stored == nullptr) {
      EXPECT_TRUE(sortedMapKeys(*map).empty()) << c.key;
      continue;
    }
    EXPECT_EQ(std::vector<std::wstring>{c.stored}, sortedMapKeys(*map)) << c.key;
    EXPECT_EQ(11, map->getInt(c.stored)) << c.key;
  }

  // The first matching strip prefix wins.
  FakeAttributable source;
  source.addString(L"/a/b/c", L"v");
  // "/a/b/c" starts with both prefixes. With "/a/" listed first the rest is "b/c"; in the other
  // order it is "c". So the order of the list decides, not the longest match, and only one prefix
  // is removed.
  EXPECT_EQ(std::vector<std::wstring>{L"b/c"}, sortedMapKeys(*convert(source, {L"/a/", L"/a/b/"}, {})));
  EXPECT_EQ(std::vector<std::wstring>{L"c"}, sortedMapKeys(*convert(source, {L"/a/b/", L"/a/"}, {})));
}

// Test that with both lists empty every key and value is copied unchanged, with its type.
TEST(AttributableBuilderImpl, CreateAttributeMapFromCopiesEveryType) {
  FakeAttributable source;
  source.addString(L"/fields/s", L"text");
  source.addFloat(L"f", -0.25);
  source.addBool(L"b", 1);
  source.addInt(L"i", 123);
  // Covers a short text, one too long for typical in-place string storage, and an empty one, which
  // must remain an element of the array.
  source.addStringArray(L"sa", {L"x", L"a longer string than the small buffer", L""});
  source.addFloatArray(L"fa", {1.0, 2.0});
  source.addBoolArray(L"ba", {1, 0, 2});
  source.addIntArray(L"ia", {});
  const MapPtr map = convert(source, {}, {});

  // '/' (0x2F) sorts before the letters, which puts "/fields/s" first. With no strip prefix given
  // it keeps its full name.
  EXPECT_EQ((std::vector<std::wstring>{L"/fields/s", L"b", L"ba", L"f", L"fa", L"i", L"ia", L"sa"}),
            sortedMapKeys(*map));
  EXPECT_STREQ(L"text", map->getString(L"/fields/s"));
  EXPECT_EQ(-0.25, map->getFloat(L"f"));
  EXPECT_TRUE(map->getBool(L"b"));
  EXPECT_EQ(123, map->getInt(L"i"));
  // Reused by the array getters below; each call overwrites it with the length of its own array.
  size_t count = 0;
  const wchar_t* const* texts = map->getStringArray(L"sa", &count);
  ASSERT_EQ(3u, count);
  EXPECT_STREQ(L"a longer string than the small buffer", texts[1]);
  EXPECT_STREQ(L"", texts[2]);
  const double* doubles = map->getFloatArray(L"fa", &count);
  ASSERT_EQ(2u, count);
  EXPECT_EQ(2.0, doubles[1]);
  const bool* bools = map->getBoolArray(L"ba", &count);
  ASSERT_EQ(3u, count);
  EXPECT_TRUE(bools[0]);
  EXPECT_FALSE(bools[1]);
  EXPECT_FALSE(bools[2]) << "the byte 2 is no true";
  // Starts as an error, so STATUS_OK below can only come from the call.
  vrd::Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  // An empty array answers a null pointer together with STATUS_OK. The status, not the pointer,
  // tells it from a failed lookup, and the key still keeps its array type.
  EXPECT_EQ(nullptr, map->getIntArray(L"ia", &count, &stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);
  EXPECT_EQ(vrd::Attributable::PT_INT_ARRAY, map->getType(L"ia"));
}

// Test that a bool is copied as "byte == 1": 1 is true, 2 is false.
TEST(AttributableBuilderImpl, CreateAttributeMapFromReadsBoolsAsByteOne) {
  FakeAttributable source;
  source.addBool(L"one", 1);
  source.addBool(L"two", 2);
  source.addBool(L"zero", 0);
  const MapPtr map = convert(source, {}, {});
  EXPECT_TRUE(map->getBool(L"one"));
  EXPECT_FALSE(map->getBool(L"two"));
  EXPECT_FALSE(map->getBool(L"zero"));
  // The byte 2 changes the value to false but not the type: the key is still stored as a bool.
  EXPECT_EQ(vrd::Attributable::PT_BOOL, map->getType(L"two"));
}

// Test that a key of a type that cannot be copied throws with the key and the type number.
TEST(AttributableBuilderImpl, CreateAttributeMapFromRefusesOtherTypes) {
  // The whole text is compared, spelling included. The type appears as a decimal number, so 200
  // must read "200" and not as the character with that code.
  const std::vector<std::pair<uint8_t, std::string>> cases = {
      {vrdx::Attributable::PT_BLIND_DATA, "atttribute 'k' has type 9 - not supported"},
      {vrdx::Attributable::PT_BLIND_DATA_ARRAY, "atttribute 'k' has type 10 - not supported"},
      {vrdx::Attributable::PT_UNDEFINED, "atttribute 'k' has type 0 - not supported"},
      {200, "atttribute 'k' has type 200 - not supported"},
  };
  for (const auto& [type, text] : cases) {
    FakeAttributable source;
    // A key that can be copied stands ahead of the refused one, so the conversion must throw even
    // when the source also holds valid values.
    source.addInt(L"before", 1);
    source.add(L"k", type);
    try {
      MapPtr map(AttributableBuilderImpl::createAttributeMapFrom(source, {}, {}));
      // The cast makes the stream print a number; a uint8_t would be written as a character.
      ADD_FAILURE() << "no exception for type " << int(type);
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(text, e.what());
    }
  }

  // The key in the text is UTF-8.
  FakeAttributable source;
  // U+00F6 lies outside ASCII, so this key shows how wide text is encoded in the message.
  source.add(L"h\u00f6he", vrdx::Attributable::PT_BLIND_DATA);
  try {
    MapPtr map(AttributableBuilderImpl::createAttributeMapFrom(source, {}, {}));
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& e) {
    // U+00F6 is the two bytes C3 B6 in UTF-8. The escape \xb6 ends before the 'h' because that is
    // no hex digit; a letter from a to f there would be read as part of it.
    EXPECT_EQ(std::string("atttribute 'h\xc3\xb6he' has type 9 - not supported"), e.what());
  }
}

// Test that a stripped key that another key already holds with another type keeps the first value.
TEST(AttributableBuilderImpl, CreateAttributeMapFromSkipsRefusedValues) {
  // The int "height" is added first, then "/fields/height" is stripped to the same name but holds
  // a string. The refused string neither replaces the 3 nor throws, and "width", added after it,
  // still arrives.
  FakeAttributable source;
  source.addInt(L"height", 3);
  source.addString(L"/fields/height", L"tall");
  source.addFloat(L"/fields/width", 2.0);
  const MapPtr map = convert(source, {L"/fields/"}, {});
  EXPECT_EQ((std::vector<std::wstring>{L"height", L"width"}), sortedMapKeys(*map));
  EXPECT_EQ(3, map->getInt(L"height"));
  EXPECT_EQ(2.0, map->getFloat(L"width"));
}

} // namespace
