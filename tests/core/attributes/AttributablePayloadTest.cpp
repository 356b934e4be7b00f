//===- tests/core/attributes/AttributablePayloadTest.cpp - The typed store ===//
#include "core/attributes/AttributablePayload.h"

#include "core/logging/RecordingLogHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using vrd::AttributablePayload;
using vrd::Status;
using HostView = vrd::Attributable;
using HostSetter = vrd::AttributableSetter;
using ExtView = vrdx::Attributable;
using ExtSetter = vrdx::AttributableSetter;

const HostView& host(const AttributablePayload& store) {
  return store;
}
HostSetter& hostSetter(AttributablePayload& store) {
  return store;
}
const ExtView& ext(const AttributablePayload& store) {
  return store;
}
ExtSetter& extSetter(AttributablePayload& store) {
  return store;
}

std::vector<std::wstring> hostKeys(const HostView& view) {
  size_t count = 0;
  const wchar_t* const* keys = view.getKeys(&count);
  std::vector<std::wstring> result;
  for (size_t i = 0; i < count; ++i)
    result.emplace_back(keys[i]);
  return result;
}

std::vector<std::wstring> sorted(std::vector<std::wstring> keys) {
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Runs \p f and answers the what() of the exception of type E it throws, or
// "no exception".
template <typename E, typename F> std::string thrownText(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "no exception";
}

// Test that a key keeps the type of its first value in the host view: int 1 then float 2.0 answers 24 and the int
// stays.
TEST(AttributablePayload, HostSetterOfAnotherTypeIsRefused) {
  AttributablePayload store;
  EXPECT_EQ(vrd::STATUS_OK, hostSetter(store).setInt(L"k", 1));
  EXPECT_EQ(vrd::STATUS_KEY_ALREADY_TAKEN, hostSetter(store).setFloat(L"k", 2.0));

  Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(1, host(store).getInt(L"k", &stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);
  EXPECT_EQ(HostView::PT_INT, host(store).getType(L"k"));
  EXPECT_EQ(0.0, host(store).getFloat(L"k", &stat));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, stat);
  EXPECT_EQ(std::vector<std::wstring>{L"k"}, hostKeys(store));
}

// Test that the extension setter of another type throws "key already in use" and leaves the value.
TEST(AttributablePayload, ExtensionSetterOfAnotherTypeThrows) {
  AttributablePayload store;
  extSetter(store).setInt(L"k", 1);
  EXPECT_EQ("key already in use", thrownText<std::invalid_argument>([&] { extSetter(store).setFloat(L"k", 2.0); }));
  EXPECT_EQ("key already in use",
            thrownText<std::invalid_argument>([&] { extSetter(store).setStringArray(L"k", {L"x"}); }));
  EXPECT_EQ(1, ext(store).getInt(L"k"));
  EXPECT_EQ(ExtView::PT_INT, ext(store).getType(L"k"));
}

// Test that setting a key again with its own type replaces the value and lists the key once, in both views.
TEST(AttributablePayload, SameTypeAgainReplacesTheValue) {
  AttributablePayload store;
  EXPECT_EQ(vrd::STATUS_OK, hostSetter(store).setInt(L"k", 1));
  EXPECT_EQ(vrd::STATUS_OK, hostSetter(store).setInt(L"k", 5));
  EXPECT_EQ(5, host(store).getInt(L"k"));
  EXPECT_EQ(std::vector<std::wstring>{L"k"}, hostKeys(store));

  AttributablePayload extStore;
  extSetter(extStore).setString(L"s", L"one");
  extSetter(extStore).setString(L"s", L"two");
  EXPECT_EQ(L"two", ext(extStore).getString(L"s"));
  EXPECT_EQ(std::vector<std::wstring>{L"s"}, ext(extStore).getKeys());
}

// Test that replacing a value keeps the key's place in the key order.
TEST(AttributablePayload, ReplacingKeepsTheKeyOrder) {
  AttributablePayload once;
  AttributablePayload twice;
  for (int i = 0; i < 40; ++i) {
    const std::wstring key = L"key" + std::to_wstring(i);
    extSetter(once).setInt(key, i);
    extSetter(twice).setInt(key, i);
  }
  for (int i = 0; i < 40; i += 3)
    extSetter(twice).setInt(L"key" + std::to_wstring(i), -i);
  EXPECT_EQ(ext(once).getKeys(), ext(twice).getKeys());
  EXPECT_EQ(-3, ext(twice).getInt(L"key3"));
}

// Test that the typed getters look only in their own type's table while hasKey and getType see every key.
TEST(AttributablePayload, TypedGettersLookOnlyAtTheirOwnType) {
  AttributablePayload store;
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setFloat(L"f", 2.5));

  Status stat = vrd::STATUS_OK;
  EXPECT_EQ(0, host(store).getInt(L"f", &stat));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, stat);
  stat = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_TRUE(host(store).hasKey(L"f", &stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);
  EXPECT_EQ(HostView::PT_FLOAT, host(store).getType(L"f", &stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);

  // Every other getter of both views answers "not found" for the float key.
  const std::vector<std::pair<const char*, std::function<bool(Status*, size_t*)>>> hostGetters = {
      {"getBool", [&](Status* s, size_t*) { return !host(store).getBool(L"f", s); }},
      {"getString", [&](Status* s, size_t*) { return host(store).getString(L"f", s) == nullptr; }},
      {"getBoolArray", [&](Status* s, size_t* n) { return host(store).getBoolArray(L"f", n, s) == nullptr; }},
      {"getIntArray", [&](Status* s, size_t* n) { return host(store).getIntArray(L"f", n, s) == nullptr; }},
      {"getFloatArray", [&](Status* s, size_t* n) { return host(store).getFloatArray(L"f", n, s) == nullptr; }},
      {"getStringArray", [&](Status* s, size_t* n) { return host(store).getStringArray(L"f", n, s) == nullptr; }},
  };
  for (const auto& [name, get] : hostGetters) {
    Status s = vrd::STATUS_OK;
    size_t count = 99;
    EXPECT_TRUE(get(&s, &count)) << name;
    EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, s) << name;
    if (std::strstr(name, "Array") != nullptr) {
      EXPECT_EQ(0u, count) << name;
    }
    EXPECT_TRUE(get(nullptr, nullptr)) << name << " without status and count pointers";
  }
  EXPECT_EQ("unknown key", thrownText<std::invalid_argument>([&] { ext(store).getInt(L"f"); }));
  EXPECT_EQ(2.5, ext(store).getFloat(L"f"));
}

// Test that an array set from a null pointer with count 0 is an empty array of its type, in every array type.
TEST(AttributablePayload, EmptyArraysFromNullPointers) {
  AttributablePayload store;
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setBoolArray(L"b", nullptr, 0));
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setIntArray(L"i", nullptr, 0));
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setFloatArray(L"f", nullptr, 0));
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setStringArray(L"s", nullptr, 0));

  const std::vector<std::tuple<const wchar_t*, HostView::PrimitiveType, std::function<const void*(size_t*, Status*)>>>
      cases = {
          {L"b", HostView::PT_BOOL_ARRAY, [&](size_t* n, Status* s) { return host(store).getBoolArray(L"b", n, s); }},
          {L"i", HostView::PT_INT_ARRAY, [&](size_t* n, Status* s) { return host(store).getIntArray(L"i", n, s); }},
          {L"f", HostView::PT_FLOAT_ARRAY, [&](size_t* n, Status* s) { return host(store).getFloatArray(L"f", n, s); }},
          {L"s", HostView::PT_STRING_ARRAY,
           [&](size_t* n, Status* s) { return host(store).getStringArray(L"s", n, s); }},
      };
  for (const auto& [key, type, get] : cases) {
    size_t count = 99;
    Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
    EXPECT_EQ(nullptr, get(&count, &stat)) << key;
    EXPECT_EQ(0u, count) << key;
    EXPECT_EQ(vrd::STATUS_OK, stat) << key;
    EXPECT_EQ(type, host(store).getType(key)) << key;
    EXPECT_EQ(type, ext(store).getType(key)) << key;
  }
  EXPECT_TRUE(ext(store).getIntArray(L"i").empty());
}

// Test the key listing and type query of an empty store, also without a count pointer.
TEST(AttributablePayload, EmptyStore) {
  AttributablePayload store;
  size_t count = 99;
  Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_EQ(nullptr, host(store).getKeys(&count, &stat));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(vrd::STATUS_OK, stat);

  stat = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, host(store).getKeys(nullptr, &stat));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, stat);

  stat = vrd::STATUS_OK;
  EXPECT_EQ(HostView::PT_UNDEFINED, host(store).getType(L"absent", &stat));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, stat);
  EXPECT_EQ(ExtView::PT_UNDEFINED, ext(store).getType(L"absent"));
  EXPECT_FALSE(ext(store).hasKey(L"absent"));
  EXPECT_TRUE(ext(store).getKeys().empty());
}

// Test that bools are bytes: the extension view stores and answers any byte, the host view reads only 1 as true and
// stores 0 or 1.
TEST(AttributablePayload, BoolsAreBytes) {
  AttributablePayload store;
  extSetter(store).setBool(L"two", 2);
  EXPECT_EQ(2, ext(store).getBool(L"two"));
  Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  EXPECT_FALSE(host(store).getBool(L"two", &stat));
  EXPECT_EQ(vrd::STATUS_OK, stat);

  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setBool(L"yes", true));
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setBool(L"no", false));
  EXPECT_EQ(1, ext(store).getBool(L"yes"));
  EXPECT_EQ(0, ext(store).getBool(L"no"));
  EXPECT_TRUE(host(store).getBool(L"yes"));

  // A host array whose bytes are no valid bools is stored as 0 and 1.
  const unsigned char bytes[] = {0, 1, 2, 255};
  bool values[4];
  std::memcpy(values, bytes, sizeof values);
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setBoolArray(L"array", values, 4));
  EXPECT_EQ((std::vector<uint8_t>{0, 1, 1, 1}), ext(store).getBoolArray(L"array"));

  extSetter(store).setBoolArray(L"extArray", {0, 1, 2});
  size_t count = 0;
  const bool* read = host(store).getBoolArray(L"extArray", &count);
  ASSERT_EQ(3u, count);
  unsigned char readBytes[3];
  std::memcpy(readBytes, read, 3);
  EXPECT_EQ(2, readBytes[2]) << "the host array shows the stored bytes";
}

// Test that a float array set through the extension view is type 6 in both views and readable by the host.
TEST(AttributablePayload, ExtensionFloatArrayThroughTheHostView) {
  AttributablePayload store;
  extSetter(store).setFloatArray(L"fa", {1.5, -2.0, 1e300});
  EXPECT_EQ(ExtView::PT_FLOAT_ARRAY, ext(store).getType(L"fa"));
  EXPECT_EQ(HostView::PT_FLOAT_ARRAY, host(store).getType(L"fa"));
  size_t count = 0;
  Status stat = vrd::STATUS_UNSPECIFIED_ERROR;
  const double* values = host(store).getFloatArray(L"fa", &count, &stat);
  EXPECT_EQ(vrd::STATUS_OK, stat);
  ASSERT_EQ(3u, count);
  EXPECT_EQ((std::vector<double>{1.5, -2.0, 1e300}), std::vector<double>(values, values + count));
}

// Test that every extension getter of an absent key throws "unknown key" and that blind data is refused both ways.
TEST(AttributablePayload, ExtensionFailures) {
  AttributablePayload store;
  extSetter(store).setString(L"present", L"x");
  const std::vector<std::pair<const char*, std::function<void()>>> getters = {
      {"getBool", [&] { ext(store).getBool(L"absent"); }},
      {"getInt", [&] { ext(store).getInt(L"absent"); }},
      {"getFloat", [&] { ext(store).getFloat(L"absent"); }},
      {"getString", [&] { ext(store).getString(L"absent"); }},
      {"getBoolArray", [&] { ext(store).getBoolArray(L"absent"); }},
      {"getIntArray", [&] { ext(store).getIntArray(L"absent"); }},
      {"getFloatArray", [&] { ext(store).getFloatArray(L"absent"); }},
      {"getStringArray", [&] { ext(store).getStringArray(L"present"); }},
  };
  for (const auto& [name, get] : getters)
    EXPECT_EQ("unknown key", thrownText<std::invalid_argument>(get)) << name;

  EXPECT_EQ("blind data not supported", thrownText<std::runtime_error>([&] { ext(store).getBlindData(L"present"); }));
  int data = 0;
  EXPECT_EQ("blind data not supported",
            thrownText<std::runtime_error>([&] { extSetter(store).setBlindData(L"blind", &data); }));
  EXPECT_FALSE(ext(store).hasKey(L"blind"));
}

// Test that null keys, null strings, null string elements and null arrays with a count are refused with 30 and store
// nothing.
TEST(AttributablePayload, HostNullPointersAreRefused) {
  AttributablePayload store;
  const wchar_t* withNull[] = {L"a", nullptr};
  const wchar_t* fine[] = {L"a"};
  const bool bools[] = {true};
  const int32_t ints[] = {1};
  const double doubles[] = {1.0};
  HostSetter& set = hostSetter(store);
  const std::vector<std::pair<const char*, std::function<Status()>>> cases = {
      {"setBool null key", [&] { return set.setBool(nullptr, true); }},
      {"setInt null key", [&] { return set.setInt(nullptr, 1); }},
      {"setFloat null key", [&] { return set.setFloat(nullptr, 1.0); }},
      {"setString null key", [&] { return set.setString(nullptr, L"v"); }},
      {"setString null value", [&] { return set.setString(L"k", nullptr); }},
      {"setBoolArray null key", [&] { return set.setBoolArray(nullptr, bools, 1); }},
      {"setBoolArray null values", [&] { return set.setBoolArray(L"k", nullptr, 1); }},
      {"setIntArray null key", [&] { return set.setIntArray(nullptr, ints, 1); }},
      {"setIntArray null values", [&] { return set.setIntArray(L"k", nullptr, 2); }},
      {"setFloatArray null key", [&] { return set.setFloatArray(nullptr, doubles, 1); }},
      {"setFloatArray null values", [&] { return set.setFloatArray(L"k", nullptr, 3); }},
      {"setStringArray null key", [&] { return set.setStringArray(nullptr, fine, 1); }},
      {"setStringArray null values", [&] { return set.setStringArray(L"k", nullptr, 1); }},
      {"setStringArray null element", [&] { return set.setStringArray(L"k", withNull, 2); }},
  };
  for (const auto& [name, call] : cases)
    EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, call()) << name;
  EXPECT_TRUE(hostKeys(store).empty());

  // The host getters do not read through a null key either.
  Status stat = vrd::STATUS_OK;
  EXPECT_FALSE(host(store).hasKey(nullptr, &stat));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, stat);
  stat = vrd::STATUS_OK;
  EXPECT_EQ(HostView::PT_UNDEFINED, host(store).getType(nullptr, &stat));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, stat);
  stat = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, host(store).getString(nullptr, &stat));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, stat);
  stat = vrd::STATUS_OK;
  size_t count = 7;
  EXPECT_EQ(nullptr, host(store).getStringArray(nullptr, &count, &stat));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, stat);
  EXPECT_EQ(0u, count);
}

// Test that the host key list and string arrays are made once: the same pointers on every call, valid and correct.
TEST(AttributablePayload, HostPointerArraysAreStable) {
  AttributablePayload store;
  const wchar_t* texts[] = {L"short", L"a string well beyond the small-string buffer", L""};
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setStringArray(L"sa", texts, 3));
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setInt((L"k" + std::to_wstring(i)).c_str(), i));

  size_t count1 = 0;
  size_t count2 = 0;
  const wchar_t* const* keys1 = host(store).getKeys(&count1);
  const wchar_t* const* keys2 = host(store).getKeys(&count2);
  EXPECT_EQ(keys1, keys2);
  ASSERT_EQ(21u, count1);
  EXPECT_EQ(21u, count2);
  EXPECT_EQ(ext(store).getKeys(), hostKeys(store)) << "both views list the same keys in the same order";
  EXPECT_EQ(ext(store).getKeys()[0].c_str(), keys1[0]) << "both views share one key cache";

  size_t n1 = 0;
  size_t n2 = 0;
  const wchar_t* const* array1 = host(store).getStringArray(L"sa", &n1);
  const wchar_t* const* array2 = host(store).getStringArray(L"sa", &n2);
  EXPECT_EQ(array1, array2);
  ASSERT_EQ(3u, n1);
  EXPECT_EQ(array1[1], array2[1]);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_STREQ(texts[i], array1[i]);
}

// Test that a store written after it was listed lists the new key next time and keeps the earlier list readable,
// and that a string array replaced after it was read is read anew.
TEST(AttributablePayload, WritesAfterReadsRefreshTheCaches) {
  AttributablePayload store;
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setInt(L"first", 1));
  size_t count = 0;
  const wchar_t* const* before = host(store).getKeys(&count);
  ASSERT_EQ(1u, count);
  const std::vector<std::wstring>& extBefore = ext(store).getKeys();

  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setInt(L"second", 2));
  EXPECT_EQ((std::vector<std::wstring>{L"first", L"second"}), sorted(hostKeys(store)));
  EXPECT_STREQ(L"first", before[0]) << "the earlier list stays valid";
  EXPECT_EQ(std::vector<std::wstring>{L"first"}, extBefore);

  const wchar_t* oldTexts[] = {L"old"};
  const wchar_t* newTexts[] = {L"new one", L"new two"};
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setStringArray(L"sa", oldTexts, 1));
  ASSERT_STREQ(L"old", host(store).getStringArray(L"sa")[0]);
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(store).setStringArray(L"sa", newTexts, 2));
  size_t n = 0;
  const wchar_t* const* read = host(store).getStringArray(L"sa", &n);
  ASSERT_EQ(2u, n);
  EXPECT_STREQ(L"new one", read[0]);
  EXPECT_STREQ(L"new two", read[1]);
}

// Fills a store with one key of each of the eight types through the host view.
void fillEveryType(AttributablePayload& store) {
  HostSetter& set = hostSetter(store);
  const bool bools[] = {true, false};
  const int32_t ints[] = {-1, 7};
  const double doubles[] = {0.25};
  const wchar_t* texts[] = {L"x", L"yy"};
  ASSERT_EQ(vrd::STATUS_OK, set.setString(L"s", L"text"));
  ASSERT_EQ(vrd::STATUS_OK, set.setFloat(L"f", 1.5));
  ASSERT_EQ(vrd::STATUS_OK, set.setBool(L"b", true));
  ASSERT_EQ(vrd::STATUS_OK, set.setInt(L"i", 42));
  ASSERT_EQ(vrd::STATUS_OK, set.setStringArray(L"sa", texts, 2));
  ASSERT_EQ(vrd::STATUS_OK, set.setFloatArray(L"fa", doubles, 1));
  ASSERT_EQ(vrd::STATUS_OK, set.setBoolArray(L"ba", bools, 2));
  ASSERT_EQ(vrd::STATUS_OK, set.setIntArray(L"ia", ints, 2));
}

// Compares the eight values written by fillEveryType.
void expectEveryType(const AttributablePayload& store) {
  const ExtView& view = ext(store);
  EXPECT_EQ((std::vector<std::wstring>{L"b", L"ba", L"f", L"fa", L"i", L"ia", L"s", L"sa"}), sorted(view.getKeys()));
  EXPECT_EQ(L"text", view.getString(L"s"));
  EXPECT_EQ(1.5, view.getFloat(L"f"));
  EXPECT_EQ(1, view.getBool(L"b"));
  EXPECT_EQ(42, view.getInt(L"i"));
  EXPECT_EQ((std::vector<std::wstring>{L"x", L"yy"}), view.getStringArray(L"sa"));
  EXPECT_EQ(std::vector<double>{0.25}, view.getFloatArray(L"fa"));
  EXPECT_EQ((std::vector<uint8_t>{1, 0}), view.getBoolArray(L"ba"));
  EXPECT_EQ((std::vector<int32_t>{-1, 7}), view.getIntArray(L"ia"));
  for (const wchar_t* key : {L"s", L"f", L"b", L"i", L"sa", L"fa", L"ba", L"ia"})
    EXPECT_EQ(static_cast<int>(host(store).getType(key)), static_cast<int>(view.getType(key))) << key;
}

// Test that a copy holds equal values that are its own, and makes its own caches.
TEST(AttributablePayload, CopyIsIndependent) {
  AttributablePayload original;
  fillEveryType(original);
  size_t count = 0;
  const wchar_t* const* originalKeys = host(original).getKeys(&count);
  const wchar_t* const* originalArray = host(original).getStringArray(L"sa");

  AttributablePayload copy(original);
  expectEveryType(copy);
  EXPECT_NE(originalKeys, host(copy).getKeys(&count));
  const wchar_t* const* copyArray = host(copy).getStringArray(L"sa");
  EXPECT_NE(originalArray, copyArray);
  EXPECT_NE(originalArray[0], copyArray[0]) << "the copy's pointers point into its own strings";

  ASSERT_EQ(vrd::STATUS_OK, hostSetter(copy).setInt(L"i", -5));
  extSetter(copy).setString(L"extra", L"only in the copy");
  EXPECT_EQ(42, host(original).getInt(L"i"));
  EXPECT_FALSE(host(original).hasKey(L"extra"));
  EXPECT_EQ(-5, host(copy).getInt(L"i"));
}

// Test that copyAttributeValue copies each of the eight types with its type and answers 1 for an absent key.
TEST(AttributablePayload, CopyAttributeValue) {
  AttributablePayload source;
  fillEveryType(source);
  AttributablePayload target;
  for (const std::wstring& key : ext(source).getKeys())
    EXPECT_EQ(vrd::STATUS_OK, vrd::copyAttributeValue(key.c_str(), source, target)) << key.size();
  expectEveryType(target);

  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, vrd::copyAttributeValue(L"absent", source, target));
  EXPECT_FALSE(host(target).hasKey(L"absent"));

  // The target's setter decides: another type there answers 24.
  AttributablePayload clash;
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(clash).setString(L"i", L"taken"));
  EXPECT_EQ(vrd::STATUS_KEY_ALREADY_TAKEN, vrd::copyAttributeValue(L"i", source, clash));
}

// Test that claimKeyType adds a new key, accepts its own type again and refuses another.
TEST(AttributablePayload, ClaimKeyType) {
  AttributablePayload store;
  EXPECT_TRUE(store.claimKeyType(L"k", HostView::PT_INT));
  EXPECT_TRUE(store.claimKeyType(L"k", HostView::PT_INT));
  EXPECT_FALSE(store.claimKeyType(L"k", HostView::PT_FLOAT));
  EXPECT_EQ(HostView::PT_INT, host(store).getType(L"k"));
}

// Test the merge of a string over an int: refused with the error line and 24, or replaced with type replacement.
TEST(AttributablePayload, MergeOverAKeyOfAnotherType) {
  AttributablePayload source;
  extSetter(source).setString(L"k", L"text");

  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scope(handler);
  AttributablePayload keep;
  extSetter(keep).setInt(L"k", 3);
  EXPECT_EQ(vrd::STATUS_KEY_ALREADY_TAKEN, keep.mergeFrom(source, false));
  EXPECT_EQ(3, ext(keep).getInt(L"k"));
  const auto records = handler.records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(L"Cannot set attribute key 'k', it is already in use with type '4'. Aborting operation.", records[0].text);
  EXPECT_EQ(vrd::LOG_ERROR, records[0].level);

  handler.clear();
  AttributablePayload replace;
  const wchar_t* texts[] = {L"a"};
  ASSERT_EQ(vrd::STATUS_OK, hostSetter(replace).setStringArray(L"k", texts, 1));
  ASSERT_NE(nullptr, host(replace).getStringArray(L"k"));
  extSetter(source).setInt(L"other", 9);
  EXPECT_EQ(vrd::STATUS_OK, replace.mergeFrom(source, true));
  EXPECT_EQ(ExtView::PT_STRING, ext(replace).getType(L"k"));
  EXPECT_EQ(L"text", ext(replace).getString(L"k"));
  EXPECT_EQ(nullptr, host(replace).getStringArray(L"k")) << "the old string array is gone";
  EXPECT_EQ(9, ext(replace).getInt(L"other"));
  EXPECT_EQ((std::vector<std::wstring>{L"k", L"other"}), sorted(hostKeys(replace)));
  EXPECT_TRUE(handler.records().empty());
}

// Test that a store deleted through any of its four views is deleted whole (no leak or double free under ASan).
TEST(AttributablePayload, DeletesThroughEveryView) {
  const std::vector<std::function<void(AttributablePayload*)>> deleters = {
      [](AttributablePayload* p) { delete static_cast<HostView*>(p); },
      [](AttributablePayload* p) { delete static_cast<HostSetter*>(p); },
      [](AttributablePayload* p) { delete static_cast<ExtView*>(p); },
      [](AttributablePayload* p) { delete static_cast<ExtSetter*>(p); },
  };
  for (const auto& deleter : deleters) {
    auto* store = new AttributablePayload;
    fillEveryType(*store);
    (void)host(*store).getStringArray(L"sa");
    size_t count = 0;
    (void)host(*store).getKeys(&count);
    deleter(store);
  }
}

} // namespace
