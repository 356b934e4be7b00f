//===- tests/core/attributestore/AttributeStoreTest.cpp - Store and registry ===//
#include "core/attributestore/AttributeStore.h"
#include "core/attributestore/AttributeStoreTestSupport.h"

#include "util/RuntimeErrorST.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

using namespace vrdtest;
using ::testing::ElementsAre;

namespace {

// Each call allocates a new string, so two calls with equal text still give distinct pointers.
GC::StringPtr text(const wchar_t* s) {
  return std::make_shared<std::wstring>(s);
}

// The elements are moved into a new shared list. With the default row count they form a single
// row, while four elements with rows = 2 make a 2 x 2 array.
template <typename T> std::shared_ptr<GC::Array<T>> array(std::vector<T> elements, uint64_t rows = 1) {
  return GC::makeArray(std::make_shared<std::vector<T>>(std::move(elements)), rows);
}

// Registering may add a name to the store, so the lock is taken exclusively. It is released on
// return, so a test must not already hold the store's lock when it calls this.
int32_t registerName(AttributeStore& store, const std::wstring& name, int32_t type) {
  std::unique_lock<ReaderWriterLock> lock(store.getLock());
  return store.getAttributeId(name, type);
}

// Takes the shared lock for the one call, so it is for use where the test holds no lock. Inside a
// locked scope, call store.slotOf directly.
int32_t slotOf(const AttributeStore& store, int32_t type, int32_t id) {
  std::shared_lock<ReaderWriterLock> lock(store.getLock());
  return store.slotOf(type, id);
}

// Checks the full message, not just the type. ADD_FAILURE records a failure without throwing, so a
// missing exception is reported here. An exception of another type is not caught and leaves the
// helper.
template <typename F> void expectRuntimeError(const char* text, F f) {
  try {
    f();
    ADD_FAILURE() << "no exception, expected " << text;
  } catch (const util::RuntimeErrorST& e) {
    EXPECT_STREQ(text, e.what());
  }
}

// Test ids in registration order, first type kept, unknown names and ids.
TEST(AttributeStoreRegistry, IdsTypesAndFailures) {
  AttributeStore store;
  EXPECT_EQ(1, registerName(store, L"a", ATTRIBUTE_BOOL));
  EXPECT_EQ(2, registerName(store, L"b", ATTRIBUTE_FLOAT));
  // A repeated registration answers the existing id, and the new type is dropped: "a" stays BOOL
  // although STRING is asked for here.
  EXPECT_EQ(1, registerName(store, L"a", ATTRIBUTE_STRING));
  EXPECT_EQ(2, registerName(store, L"b", ATTRIBUTE_NONE));
  EXPECT_EQ(ATTRIBUTE_BOOL, store.getAttributeType(L"a"));
  EXPECT_EQ(ATTRIBUTE_FLOAT, store.getAttributeType(L"b"));
  EXPECT_EQ(ATTRIBUTE_NONE, store.getAttributeType(L"x"));
  EXPECT_EQ(2, store.getAttributeIdOrThrow(L"b"));
  EXPECT_EQ(L"a", store.getAttributeName(1));
  // The next id is 3, which shows that neither the repeated registrations nor the questions about
  // "x" used one up. Valid ids are now 1 to 3, so 0, 4 and -1 below lie just outside.
  EXPECT_EQ(3, registerName(store, L"c", ATTRIBUTE_STRING_ARRAY));

  expectRuntimeError("name not found", [&] { store.getAttributeIdOrThrow(L"x"); });
  expectRuntimeError("id not found", [&] { store.getAttributeName(0); });
  expectRuntimeError("id not found", [&] { store.getAttributeName(4); });
  expectRuntimeError("id not found", [&] { store.getAttributeName(-1); });
}

// Test that the names come back in registration order, not in any hash order.
TEST(AttributeStoreRegistry, CollectInRegistrationOrder) {
  std::vector<std::wstring> names;
  for (int i = 0; i < 1000; ++i)
    names.push_back(L"name" + std::to_wstring(i));
  // The fixed seed keeps the order the same from run to run, and the shuffle makes registration
  // order differ from both numeric and alphabetical order.
  std::shuffle(names.begin(), names.end(), std::mt19937(3));
  AttributeStore store;
  for (const auto& name : names)
    registerName(store, name, ATTRIBUTE_FLOAT);
  // Registering a known name again must neither add a second entry nor move the first one.
  registerName(store, names[10], ATTRIBUTE_BOOL);
  // The entry already in the list shows that collecting appends instead of clearing: 1 + 1000
  // names gives 1001.
  std::vector<std::wstring> collected{L"kept"};
  store.collectAttributeNames(collected);
  // This has to be an ASSERT: std::equal below reads 1000 elements from the second one on and
  // would run past the end of a shorter list.
  ASSERT_EQ(1001u, collected.size());
  EXPECT_EQ(L"kept", collected[0]);
  EXPECT_TRUE(std::equal(names.begin(), names.end(), collected.begin() + 1));
}

// Test the text of every type code.
TEST(AttributeStoreRegistry, TypeNames) {
  // The index is the type code. Code 7 and, below, -1 lie outside the six value types and read as
  // NONE.
  const char* expected[] = {"NONE", "BOOL", "FLOAT", "STRING", "BOOLARRAY", "FLOATARRAY", "STRINGARRAY", "NONE"};
  for (int32_t code = 0; code <= 7; ++code)
    EXPECT_STREQ(expected[code], attributeTypeName(code)) << code;
  EXPECT_STREQ("NONE", attributeTypeName(-1));
}

// One look-up: the name asked for, the only name under test that is registered, and the outcome on
// each side of version 1.2.
struct StoreRewriteCase {
  const wchar_t* asked;
  const wchar_t* registered;
  // The tests only check whether this is null. The text tells the reader which name matches but is
  // not compared.
  const wchar_t* foundBefore12; // null: "name not found"
  const wchar_t* foundFrom12;
};

// The style prefix is tried first, then the import prefix on its result. "Default$imp.height"
// becomes "imp.height", and below 1.2 then "height". "imp.height" has no "$", so the first rewrite
// does not apply and the import rewrite is never reached, even at 1.1.
const StoreRewriteCase kRewriteCases[] = {
    {L"Default$height", L"height", L"height", L"height"},
    {L"imp.height", L"height", nullptr, nullptr},
    {L"Default$imp.height", L"imp.height", L"imp.height", L"imp.height"},
    {L"Default$imp.height", L"height", L"height", nullptr},
    {L"Default$", L"Default", nullptr, nullptr},
    {L"height", L"height", L"height", L"height"},
};

// Test the look-up with rewrites: a rewrite that does not apply ends the search.
TEST(AttributeStoreRegistry, LookupWithRewrites) {
  const util::Version versions[] = {{0, 9}, {1, 1}, {1, 2}, {2, 10}};
  for (const StoreRewriteCase& c : kRewriteCases) {
    AttributeStore store;
    // Takes id 1, so the name under test has id 2 and an answer of the first id cannot pass by
    // accident.
    registerName(store, L"other", ATTRIBUTE_FLOAT);
    const int32_t id = registerName(store, c.registered, ATTRIBUTE_FLOAT);
    for (const util::Version& v : versions) {
      // 0.9 and 1.1 use the first column, 1.2 and 2.10 the second. The boundary version itself
      // belongs to the newer side.
      const wchar_t* expected = v < util::Version{1, 2} ? c.foundBefore12 : c.foundFrom12;
      std::shared_lock<ReaderWriterLock> lock(store.getLock());
      if (expected == nullptr)
        expectRuntimeError("name not found", [&] { store.lookupWithRewrites(c.asked, v); });
      else
        EXPECT_EQ(id, store.lookupWithRewrites(c.asked, v)) << c.asked << " " << v.major << "." << v.minor;
    }
  }
}

// Test that the typed finds take the same rewrite order, with "has a value of this type" as the test.
TEST(AttributeStore, FindsFollowTheRewrites) {
  for (const StoreRewriteCase& c : kRewriteCases) {
    AttributeStore store;
    SetPtr set = writeFloat(store, nullptr, c.registered, 4.5);
    for (const util::Version v : {util::Version{1, 1}, util::Version{2, 10}}) {
      const wchar_t* expected = v < util::Version{1, 2} ? c.foundBefore12 : c.foundFrom12;
      std::shared_lock<ReaderWriterLock> lock(store.getLock());
      // The finds take the id of the asked name as well as its text. Here 0 stands for a name that
      // is not registered, and 1 is the id of the store's only name.
      int32_t id = 0;
      if (std::wstring(c.asked) == c.registered)
        id = 1;
      double value = -1.0;
      EXPECT_EQ(expected != nullptr, store.findFloat(*set, id, c.asked, v, value)) << c.asked;
      // A failed find must leave the output alone, so the starting -1.0 has to survive.
      EXPECT_EQ(expected != nullptr ? 4.5 : -1.0, value) << c.asked;
      bool b = false;
      EXPECT_FALSE(store.findBool(*set, id, c.asked, v, b)) << "no bool value";
    }
  }
  // a registered rewrite target without a value of the type is passed over
  AttributeStore store;
  SetPtr set = writeAttribute(store, nullptr, L"imp.height", ATTRIBUTE_BOOL, true);
  set = writeFloat(store, set, L"height", 2.0);
  std::shared_lock<ReaderWriterLock> lock(store.getLock());
  double value = 0.0;
  // The first rewrite gives "imp.height", which has only a bool, so the float search goes on to
  // "height" and finds 2.0. The bool search below stops at "imp.height".
  EXPECT_TRUE(store.findFloat(*set, 0, L"Default$imp.height", {1, 1}, value));
  EXPECT_EQ(2.0, value);
  bool b = false;
  EXPECT_TRUE(store.findBool(*set, 0, L"Default$imp.height", {1, 1}, b));
  EXPECT_TRUE(b);
}

// Test that two shapes sharing a set keep their own values when one is written.
TEST(AttributeStore, SharedSetsAreCopiedOnWrite) {
  AttributeStore store;
  const SetPtr shared = writeFloat(store, nullptr, L"h", 1.0);
  SetPtr first = shared;
  SetPtr second = shared;
  // Copying the pointers stores nothing new; both shapes still refer to the one value.
  EXPECT_EQ(1u, valueCount(store, ATTRIBUTE_FLOAT));
  first = writeFloat(store, first, L"h", 2.0);
  EXPECT_EQ(2u, valueCount(store, ATTRIBUTE_FLOAT));
  EXPECT_EQ(2.0, readFloat(store, first, L"h"));
  EXPECT_EQ(1.0, readFloat(store, second, L"h"));

  // two writes append two values; a copy taken between them keeps the first
  first = writeFloat(store, first, L"h", 3.0);
  // This set points at position 2 (3.0). The next write copies the set and appends 4.0 at position
  // 3, so the store ends with the four values 1, 2, 3, 4.
  const SetPtr between = first;
  first = writeFloat(store, first, L"h", 4.0);
  EXPECT_EQ(4u, valueCount(store, ATTRIBUTE_FLOAT));
  EXPECT_EQ(3.0, readFloat(store, between, L"h"));
  EXPECT_EQ(4.0, readFloat(store, first, L"h"));
}

// Test slots: given in order of first value, lists shorter than the slot count read as no value.
TEST(AttributeStore, SlotsAndShortLists) {
  AttributeStore store;
  const SetPtr early = writeFloat(store, nullptr, L"first", 1.0);
  // Slots count from 0 within a type, whereas ids count from 1 across all names. A name without a
  // value of the type, or an unknown type code such as 9, has slot -1.
  EXPECT_EQ(0, slotOf(store, ATTRIBUTE_FLOAT, 1));
  const SetPtr later = writeFloat(store, early, L"second", 2.0);
  EXPECT_EQ(1, slotOf(store, ATTRIBUTE_FLOAT, 2));
  EXPECT_EQ(-1, slotOf(store, ATTRIBUTE_BOOL, 2));
  EXPECT_EQ(-1, slotOf(store, 9, 2));
  // The older set is not extended when "second" gets slot 1. Its list still has one entry, and the
  // look-up must treat the missing one as no value.
  EXPECT_EQ(1u, early->list(ATTRIBUTE_FLOAT).size());
  EXPECT_TRUE(std::isnan(readFloat(store, early, L"second")));
  EXPECT_EQ(2.0, readFloat(store, later, L"second"));

  // a set that got the second value first: the list grows to the slot count with -1
  AttributeStore other;
  registerName(other, L"a", ATTRIBUTE_FLOAT);
  const SetPtr withA = writeFloat(other, nullptr, L"a", 1.0);
  const SetPtr withB = writeFloat(other, nullptr, L"b", 2.0);
  // Registering "a" gave it no slot; its first value did, so "a" has slot 0 and "b" slot 1. This
  // set started empty, so slot 0 is filled with -1 and slot 1 holds position 1, where 2.0 is
  // stored.
  EXPECT_THAT(withB->list(ATTRIBUTE_FLOAT), ElementsAre(-1, 1));
  EXPECT_TRUE(std::isnan(readFloat(other, withB, L"a")));
}

// Test that a name registered as bool and written as float gets a float slot,
// while its look-up by registered type still answers the bool.
TEST(AttributeStore, WriteOfAnotherType) {
  AttributeStore store;
  SetPtr set = writeFloat(store, nullptr, L"pad", 0.5);
  set = writeAttribute(store, set, L"flag", ATTRIBUTE_BOOL, true);
  // The write asks for FLOAT, but "flag" keeps its registered type BOOL. Only the value goes to
  // the float list, at position 1 behind the 0.5 of "pad".
  SetPtr noBool = writeFloat(store, nullptr, L"flag", 7.0);
  set = writeFloat(store, set, L"flag", 8.0);
  EXPECT_EQ(ATTRIBUTE_BOOL, store.getAttributeType(L"flag"));

  int32_t id = 0;
  EXPECT_EQ(0, store.lookupValueIndex(*set, L"flag", id));
  EXPECT_EQ(2, id);
  EXPECT_TRUE(store.getBool(0));
  // The set does hold the float 7.0, but the look-up goes by the registered type and finds no
  // bool.
  EXPECT_EQ(-1, store.lookupValueIndex(*noBool, L"flag", id));
  // Taken only after the last write: writeAttribute needs the same lock exclusively and would
  // block on a shared one held by this thread.
  std::shared_lock<ReaderWriterLock> lock(store.getLock());
  EXPECT_EQ(1, store.slotOf(ATTRIBUTE_FLOAT, 2));
  double value = 0.0;
  EXPECT_TRUE(store.findFloat(*set, 2, L"flag", {2, 10}, value));
  EXPECT_EQ(8.0, value);
  EXPECT_TRUE(store.findFloat(*noBool, 2, L"flag", {2, 10}, value));
  EXPECT_EQ(7.0, value);
}

// Test lookupValueIndex's -1 cases and positions in the registered type's list.
TEST(AttributeStore, LookupValueIndex) {
  AttributeStore store;
  SetPtr set = writeAttribute(store, nullptr, L"s", ATTRIBUTE_STRING, text(L"x"));
  set = writeAttribute(store, set, L"s", ATTRIBUTE_STRING, text(L"y"));
  registerName(store, L"registered", ATTRIBUTE_FLOAT);
  const SetPtr other = writeFloat(store, nullptr, L"f", 1.0);
  // The odd start value shows that the id is written even when the look-up fails: 0 for an unknown
  // name, the real id for a known name without a value.
  int32_t id = -7;
  EXPECT_EQ(-1, store.lookupValueIndex(*set, L"unknown", id));
  EXPECT_EQ(0, id);
  EXPECT_EQ(-1, store.lookupValueIndex(*set, L"registered", id)) << "no slot";
  EXPECT_EQ(2, id);
  EXPECT_EQ(-1, store.lookupValueIndex(*set, L"f", id)) << "no entry";
  // The second write of "s" appended "y" at position 1, and the set's entry moved there from "x"
  // at position 0.
  EXPECT_EQ(1, store.lookupValueIndex(*set, L"s", id));
  EXPECT_EQ(L"y", *store.getString(1));
  EXPECT_EQ(-1, store.lookupValueIndex(*other, L"s", id));
}

// Test that setValueIndex points an entry at a stored value without appending.
TEST(AttributeStore, SetValueIndexRepoints) {
  AttributeStore store;
  const SetPtr a = writeFloat(store, nullptr, L"h", 1.0);
  const SetPtr b = writeFloat(store, nullptr, L"h", 2.0);
  auto copy = std::make_shared<AttributeStore::AttrIndexSet>(*b);
  {
    // The exclusive lock must end with this block, because valueCount below takes the shared lock
    // itself.
    std::unique_lock<ReaderWriterLock> lock(store.getLock());
    const int32_t w = store.getAttributeId(L"w", ATTRIBUTE_FLOAT);
    // The copy starts with "h" at position 1 (2.0). This points it back to position 0 (1.0), and
    // the next call lets "w" share position 1. Neither call changes a stored value, so the count
    // stays 2.
    store.setValueIndex(ATTRIBUTE_FLOAT, copy->list(ATTRIBUTE_FLOAT), 1, 0);
    store.setValueIndex(ATTRIBUTE_FLOAT, copy->list(ATTRIBUTE_FLOAT), w, 1);
    // Type code 0 is NONE, which has no value list to point into.
    EXPECT_THROW(store.setValueIndex(0, copy->list(ATTRIBUTE_FLOAT), w, 1), std::invalid_argument);
  }
  EXPECT_EQ(2u, valueCount(store, ATTRIBUTE_FLOAT));
  EXPECT_EQ(1.0, readFloat(store, copy, L"h"));
  EXPECT_EQ(2.0, readFloat(store, copy, L"w"));
  EXPECT_EQ(1.0, readFloat(store, a, L"h"));
}

// Test all six value types through writes, look-ups and the string setter.
TEST(AttributeStore, SixTypes) {
  AttributeStore store;
  SetPtr set = writeAttribute(store, nullptr, L"b", ATTRIBUTE_BOOL, false);
  set = writeFloat(store, set, L"f", 2.5);
  // Unlike writeAttribute, setString is called without a type or a lock held by the test. It
  // returns the new set, and further down it also accepts a null set as the start.
  set = store.setString(set, L"s", text(L"str"));
  set = writeAttribute(store, set, L"ba", ATTRIBUTE_BOOL_ARRAY, array<unsigned char>({1, 0}));
  set = writeAttribute(store, set, L"fa", ATTRIBUTE_FLOAT_ARRAY, array<double>({1, 2, 3, 4}, 2));
  set = writeAttribute(store, set, L"sa", ATTRIBUTE_STRING_ARRAY, array<GC::StringPtr>({text(L"q")}));
  const SetPtr fromNull = store.setString(nullptr, L"s", text(L"other"));
  int32_t id = 0;
  // Each position goes straight from the look-up to the getter of the same type; the id is not
  // used.
  EXPECT_FALSE(store.getBool(store.lookupValueIndex(*set, L"b", id)));
  EXPECT_EQ(2.5, store.getFloat(store.lookupValueIndex(*set, L"f", id)));
  EXPECT_EQ(L"str", *store.getString(store.lookupValueIndex(*set, L"s", id)));
  EXPECT_EQ(L"other", *store.getString(store.lookupValueIndex(*fromNull, L"s", id)));
  EXPECT_EQ(2u, store.getBoolArray(store.lookupValueIndex(*set, L"ba", id))->size());
  EXPECT_EQ(2u, store.getFloatArray(store.lookupValueIndex(*set, L"fa", id))->rows());
  EXPECT_EQ(L"q", *(*store.getStringArray(store.lookupValueIndex(*set, L"sa", id)))[0]);
  EXPECT_EQ(ATTRIBUTE_STRING, store.getAttributeType(L"s"));
}

// Test that a value position outside its list throws instead of reading past the end, for every type.
TEST(AttributeStore, BadPositionsThrow) {
  AttributeStore store;
  SetPtr set;
  for (double v : {1.0, 2.0, 3.0})
    set = writeFloat(store, set, L"f", v);
  set = writeAttribute(store, set, L"b", ATTRIBUTE_BOOL, true);
  struct Case {
    std::function<void()> read;
    const char* text;
  };
  // The floats fill positions 0 to 2 and the one bool position 0, so getBool(1) is just past the
  // end. The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int
  // before the minus is applied.
  const Case cases[] = {
      {[&] { store.getBool(1); }, "attribute value position 1 out of range (BOOL, 1 values)"},
      {[&] { store.getFloat(12); }, "attribute value position 12 out of range (FLOAT, 3 values)"},
      {[&] { store.getFloat(-1); }, "attribute value position -1 out of range (FLOAT, 3 values)"},
      {[&] { store.getString(0); }, "attribute value position 0 out of range (STRING, 0 values)"},
      {[&] { store.getBoolArray(5); }, "attribute value position 5 out of range (BOOLARRAY, 0 values)"},
      {[&] { store.getFloatArray(2147483647); },
       "attribute value position 2147483647 out of range (FLOATARRAY, 0 values)"},
      {[&] { store.getStringArray(-2147483647 - 1); },
       "attribute value position -2147483648 out of range (STRINGARRAY, 0 values)"},
  };
  for (const Case& c : cases) {
    try {
      c.read();
      ADD_FAILURE() << c.text;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(c.text, e.what());
    }
  }
  // a repointed entry past the end is refused by the finds as well
  auto copy = std::make_shared<AttributeStore::AttrIndexSet>(*set);
  std::unique_lock<ReaderWriterLock> lock(store.getLock());
  // Position 40 is accepted here although only three floats are stored. The range is checked when
  // the value is read, so the find below is what throws.
  store.setValueIndex(ATTRIBUTE_FLOAT, copy->list(ATTRIBUTE_FLOAT), 1, 40);
  double value = 0.0;
  EXPECT_THROW(store.findFloat(*copy, 1, L"f", {2, 10}, value), std::out_of_range);
}

} // namespace
