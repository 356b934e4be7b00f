//===- tests/core/materials/MaterialTest.cpp - Interned material values ---===//
#include "core/materials/MaterialTestShader.h"
#include "support/MaterialHashOracle.h"
#include "support/PythonOracle.h"
#include "support/StrictWeakOrder.h"
#include "support/Thrown.h"

#include "util/Material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

using namespace vrdtest;
using util::Material;
using util::detail::InternFactory;
using util::detail::MaterialContainer;

class TestDefaults : public ::testing::Environment {
public:
  void SetUp() override { installTestDefaults(); }
};
const auto* const gDefaults = ::testing::AddGlobalTestEnvironment(new TestDefaults);

std::vector<uint8_t> flagsOf(const Material& m, uint64_t key) {
  uint64_t count = 0;
  const uint8_t* flags = m.getValues().findSetFlags(key, &count);
  return flags ? std::vector<uint8_t>(flags, flags + count) : std::vector<uint8_t>{};
}

std::vector<double> floatsOf(const Material& m, uint64_t key) {
  uint64_t count = 0;
  const double* values = m.findFloats(key, &count);
  return values ? std::vector<double>(values, values + count) : std::vector<double>{};
}

class MaterialTest : public ::testing::Test {
protected:
  void SetUp() override { mBaseline = InternFactory<MaterialContainer>::size(); }
  // Every material of a test is gone by the end of its body.
  void TearDown() override { EXPECT_EQ(mBaseline, InternFactory<MaterialContainer>::size()); }
  size_t mBaseline = 0;
};

// Test reads (own values, then defaults, null when neither holds the key) and that one float write leaves only that
// key, flagged, in the own values.
TEST_F(MaterialTest, ReadsAndOneWrite) {
  Material m(util::Shader::getDefaultShader());
  EXPECT_EQ(0.1, *m.getFloatPtr(KEY_F));
  EXPECT_EQ(L"dflt", *m.getStringPtr(KEY_S));
  EXPECT_EQ(1, *m.findBool(KEY_B));
  EXPECT_EQ(nullptr, m.getFloatPtr(KEY_S));
  EXPECT_EQ(nullptr, m.getFloatPtr(99));
  m.setFloat(KEY_F, 5.0);
  EXPECT_EQ(5.0, *m.getFloatPtr(KEY_F));
  EXPECT_EQ(L"dflt", *m.getStringPtr(KEY_S));
  EXPECT_EQ(1u, m.getValues().mFloats->mIndex.size());
  EXPECT_TRUE(m.getValues().mStrings->empty());
  EXPECT_EQ(std::vector<uint8_t>{1}, flagsOf(m, KEY_F));
  EXPECT_EQ(1u, m.getValues().mSetFlags->mIndex.size());

  // A write equal to the default still makes another value set (the flags differ).
  Material untouched(util::Shader::getDefaultShader());
  Material same(util::Shader::getDefaultShader());
  same.setString(KEY_S, L"dflt");
  EXPECT_NE(untouched, same);
  EXPECT_NE(untouched.getValues(), same.getValues());
}

// Test setFloatArrayItem on a key the own values lack: the default array is copied with flags 0 and only the
// written element is flagged; collectSetKeys reports only that item, collectValues reads own values, then defaults.
TEST_F(MaterialTest, ArrayItemCopiesDefaults) {
  Material m(util::Shader::getDefaultShader());
  m.setFloatArrayItem(KEY_F, 1, 9.0);
  EXPECT_EQ((std::vector<double>{0.1, 9.0, 0.3}), floatsOf(m, KEY_F));
  EXPECT_EQ((std::vector<uint8_t>{0, 1, 0}), flagsOf(m, KEY_F));

  std::vector<size_t> floatSet, itemSet, boolSet, stringSet, stringItemSet;
  EXPECT_EQ(0, m.collectSetKeys({KEY_F}, {{KEY_F, 0}, {KEY_F, 1}, {KEY_F, 2}}, {KEY_B}, {KEY_S}, {{KEY_T, 1}}, floatSet,
                                itemSet, boolSet, stringSet, stringItemSet));
  EXPECT_TRUE(floatSet.empty());
  EXPECT_EQ(std::vector<size_t>{1}, itemSet);
  EXPECT_TRUE(boolSet.empty() && stringSet.empty() && stringItemSet.empty());

  std::vector<double> floats, items;
  std::vector<uint8_t> bools;
  std::vector<std::wstring> strings, stringItems;
  EXPECT_EQ(L"TestShader", m.collectValues({KEY_F}, {{KEY_F, 1}, {KEY_F, 2}}, {KEY_B}, {KEY_S}, {{KEY_T, 1}}, floats,
                                           items, bools, strings, stringItems));
  EXPECT_EQ(std::vector<double>{0.1}, floats);
  EXPECT_EQ((std::vector<double>{9.0, 0.3}), items);
  EXPECT_EQ(std::vector<uint8_t>{1}, bools);
  EXPECT_EQ(std::vector<std::wstring>{L"dflt"}, strings);
  EXPECT_EQ(std::vector<std::wstring>{L"d1"}, stringItems);

  // A key in neither value set is refused, not read through null.
  EXPECT_EQ("invalid shader key index", thrownText<std::invalid_argument>([&] {
              m.collectValues({KEY_I + 7}, {}, {}, {}, {}, floats, items, bools, strings, stringItems);
            }));
  EXPECT_EQ("invalid shader key element index", thrownText<std::invalid_argument>([&] {
              m.collectValues({}, {{KEY_F, 3}}, {}, {}, {}, floats, items, bools, strings, stringItems);
            }));
}

// Test putArray: more values than the count → the first n; fewer on a key the target holds with more elements →
// its tail kept; fewer otherwise → padded; an unknown key id → "invalid shader key index", material unchanged.
TEST_F(MaterialTest, PutArray) {
  Material m(util::Shader::getDefaultShader());
  m.setFloatArray(KEY_F, {1, 2, 3, 4, 5});
  EXPECT_EQ((std::vector<double>{1, 2, 3}), floatsOf(m, KEY_F));
  m.setFloatArray(KEY_F, {6});
  EXPECT_EQ((std::vector<double>{6, 2, 3}), floatsOf(m, KEY_F));
  EXPECT_EQ((std::vector<uint8_t>{1, 1, 1}), flagsOf(m, KEY_F));
  Material fresh(util::Shader::getDefaultShader());
  fresh.setFloatArray(KEY_F, {6});
  EXPECT_EQ((std::vector<double>{6, 0, 0}), floatsOf(fresh, KEY_F));

  const Material before = m;
  EXPECT_EQ("invalid shader key index",
            thrownText<std::invalid_argument>([&] { m.setFloatArray(TEST_KEY_COUNT, {1}); }));
  EXPECT_EQ("invalid shader key index",
            thrownText<std::invalid_argument>([&] { m.setBoolArray(TEST_KEY_COUNT, {1}); }));
  EXPECT_EQ(before, m);

  // Bytes are stored as given, the same three cases.
  Material b(util::Shader::getDefaultShader());
  b.setBoolArray(KEY_B, {5, 9});
  EXPECT_EQ(5, *b.findBool(KEY_B));
  EXPECT_EQ(std::vector<uint8_t>{1}, flagsOf(b, KEY_B));
}

// Test setBoolArray on a bool[3] key: the three putArray cases, bytes stored as given.
TEST_F(MaterialTest, BoolArray) {
  util::Shader shader(L"Bools");
  const uint64_t key = shader.addKey(L"bb", util::KT_BOOL, 3);
  const auto bytes = [key](const Material& m) {
    uint64_t count = 0;
    const uint8_t* values = m.getValues().findBools(key, &count);
    return std::vector<uint8_t>(values, values + count);
  };
  Material m(shader);
  m.setBoolArray(key, {1, 0, 1, 1});
  EXPECT_EQ((std::vector<uint8_t>{1, 0, 1}), bytes(m));
  m.setBoolArray(key, {2});
  EXPECT_EQ((std::vector<uint8_t>{2, 0, 1}), bytes(m));
  EXPECT_EQ((std::vector<uint8_t>{1, 1, 1}), flagsOf(m, key));
  Material fresh(shader);
  fresh.setBoolArray(key, {2});
  EXPECT_EQ((std::vector<uint8_t>{2, 0, 0}), bytes(fresh));
}

// Test setTextureArray: textures and URIs are fitted to the key's count independently, all flagged.
TEST_F(MaterialTest, TextureArray) {
  const auto texture = std::make_shared<util::SimpleTexture>(L"memory://a.raw", 1, 1, 1, new uint8_t[1]{5});
  Material m(util::Shader::getDefaultShader());
  m.setTextureArray(KEY_T, {texture}, {L"a", L"b", L"c"});
  uint64_t count = 0;
  const auto* textures = m.findTextures(KEY_T, &count);
  ASSERT_EQ(2u, count);
  EXPECT_EQ(texture, textures[0]);
  EXPECT_EQ(Material::getEmptyTexture(), textures[1]);
  EXPECT_EQ(L"a", m.findStrings(KEY_T)[0]);
  EXPECT_EQ(L"b", m.findStrings(KEY_T)[1]);
  EXPECT_EQ((std::vector<uint8_t>{1, 1}), flagsOf(m, KEY_T));
}

// Test item writes past a key's stored elements: after a scalar write a float[3] key holds one element; an item
// write at index 1 grows it to three (the missing one from the defaults, flags 1 1 0) without touching the next
// key; index 3 throws.
TEST_F(MaterialTest, ItemWritePastStoredElementsGrowsTheKey) {
  Material m(util::Shader::getDefaultShader());
  m.setFloat(KEY_F, 4.0);
  m.setFloat(KEY_F + 10, 77.0); // a neighbour run right behind it in the flat vector
  m.setFloatArrayItem(KEY_F, 1, 5.0);
  EXPECT_EQ((std::vector<double>{4.0, 5.0, 0.3}), floatsOf(m, KEY_F));
  EXPECT_EQ((std::vector<uint8_t>{1, 1, 0}), flagsOf(m, KEY_F));
  EXPECT_EQ(77.0, *m.getFloatPtr(KEY_F + 10));
  EXPECT_EQ("invalid shader key element index",
            thrownText<std::invalid_argument>([&] { m.setFloatArrayItem(KEY_F, 3, 1.0); }));
  Material empty(util::Shader::getDefaultShader());
  EXPECT_EQ("invalid shader key index",
            thrownText<std::invalid_argument>([&] { empty.setFloatArrayItem(TEST_KEY_COUNT, 0, 1.0); }));
}

MaterialContainer overrideSet() {
  return MaterialContainer(util::Shader::getDefaultShader());
}

// Test withOverrides: empty override on the same shader → the base's own handle; absent key → all elements and
// flags copied (0 flags included); present key → only flagged elements; blind data added; shader-set flag takes the
// override's shader.
TEST_F(MaterialTest, WithOverrides) {
  Material base(util::Shader::getDefaultShader());
  base.setFloatArray(KEY_F, {1, 2, 3});
  EXPECT_EQ(&base.getValues(), &Material::withOverrides(base, overrideSet()).getValues());

  MaterialContainer o = overrideSet();
  const double f[] = {7, 8, 9};
  o.setFloats(KEY_F, f, 3, 0);
  o.setFloatItem(KEY_F, 1, 8.5);
  const std::wstring s[] = {L"os"};
  o.setStrings(KEY_S, s, 1, 0);
  int marker = 0;
  auto blind = std::make_shared<MaterialContainer::BlindDataMap>(*o.mBlindData);
  void* pointer = &marker;
  blind->set(L"tag", &pointer, 1, true);
  o.mBlindData = blind;
  o.updateHash();
  const Material result = Material::withOverrides(base, o);
  EXPECT_EQ((std::vector<double>{1, 8.5, 3}), floatsOf(result, KEY_F));
  EXPECT_EQ((std::vector<uint8_t>{1, 1, 1}), flagsOf(result, KEY_F));
  EXPECT_EQ(L"os", *result.getStringPtr(KEY_S));
  EXPECT_EQ(std::vector<uint8_t>{0}, flagsOf(result, KEY_S));
  EXPECT_EQ(&marker, *result.getValues().findBlindData(L"tag"));
  EXPECT_EQ(&base.getDefaults(), &result.getDefaults());

  MaterialContainer renamed(util::Shader(L"Other"));
  renamed.mShaderSet = 1;
  renamed.updateHash();
  const Material other = Material::withOverrides(base, renamed);
  EXPECT_EQ(L"Other", other.getValues().mShader.getName());
  EXPECT_EQ(1, other.getValues().mShaderSet);
}

// Test hash and equality: 0.0 and -0.0 equal; a NaN value set equals only itself (two NaN writes intern two
// entries); equal bytes in different textures differ; maps filled in different orders are one entry.
TEST_F(MaterialTest, HashAndEquality) {
  Material zero(util::Shader::getDefaultShader());
  zero.setFloat(KEY_F, 0.0);
  Material negativeZero(util::Shader::getDefaultShader());
  negativeZero.setFloat(KEY_F, -0.0);
  EXPECT_EQ(zero, negativeZero);

  const size_t before = InternFactory<MaterialContainer>::size();
  Material nan1(util::Shader::getDefaultShader());
  nan1.setFloat(KEY_F, std::numeric_limits<double>::quiet_NaN());
  Material nan2(util::Shader::getDefaultShader());
  nan2.setFloat(KEY_F, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(nan1.getValues(), nan1.getValues());
  EXPECT_NE(nan1.getValues(), nan2.getValues());
  EXPECT_EQ(before + 2, InternFactory<MaterialContainer>::size());

  const auto t1 = std::make_shared<util::SimpleTexture>(L"memory://same.raw", 1, 1, 1, new uint8_t[1]{3});
  const auto t2 = std::make_shared<util::SimpleTexture>(L"memory://same.raw", 1, 1, 1, new uint8_t[1]{3});
  Material a(util::Shader::getDefaultShader());
  a.setTextureArrayItem(KEY_T, 0, t1, L"x");
  Material b(util::Shader::getDefaultShader());
  b.setTextureArrayItem(KEY_T, 0, t2, L"x");
  EXPECT_NE(a, b);

  Material order1(util::Shader::getDefaultShader());
  order1.setFloat(KEY_F, 1);
  order1.setString(KEY_S, L"q");
  order1.setBool(KEY_B, false);
  Material order2(util::Shader::getDefaultShader());
  order2.setBool(KEY_B, false);
  order2.setString(KEY_S, L"q");
  order2.setFloat(KEY_F, 1);
  EXPECT_EQ(order1, order2);
  EXPECT_EQ(&order1.getValues(), &order2.getValues());
}

std::string hex(uint64_t value) {
  std::ostringstream out;
  out << "0x" << std::hex << value;
  return out.str();
}

// Test the value-set hash against the Python transcription: the empty set on "EmptyShader" and a float map.
TEST_F(MaterialTest, HashesEqualTheOracle) {
  VRD_REQUIRE_PYTHON();
  const MaterialContainer empty{util::Shader(L"EmptyShader")};
  MaterialContainer half{util::Shader(L"EmptyShader")};
  half.setFloat(0, 0.5);
  MaterialContainer mixed = MaterialContainer(util::Shader::getDefaultShader());
  const int32_t ints[] = {-3, 4};
  mixed.setInts(KEY_I, ints, 2);
  mixed.setString(KEY_S, L"\U0001F600x");
  const std::string output = vrdtest::runPython(std::string(vrdtest::materialHashOracle()) + R"(
empty = shader_hash('EmptyShader', [])
print(hex(value_set_hash(empty, [0] * 7, 0)))
print(hex(map_hash([(0, [0.5])], double_bits)))
flags = map_hash([(0, [1])], lambda v: v)
print(hex(value_set_hash(empty, [0, 0, map_hash([(0, [0.5])], double_bits), 0, 0, 0, flags], 0)))
test = shader_hash('TestShader', [('f', 2, 3), ('s', 3, 1), ('t', 4, 2), ('b', 1, 1), ('i', 0, 2)])
ints = map_hash([(4, [-3, 4])], lambda v: v & M)
strings = map_hash([(1, ['\U0001F600x'])], S)
flags = map_hash([(1, [1]), (4, [1, 1])], lambda v: v)
print(hex(value_set_hash(test, [0, ints, 0, strings, 0, 0, flags], 0)))
)");
  std::istringstream lines(output);
  std::vector<std::string> expected;
  for (std::string line; std::getline(lines, line);)
    expected.push_back(line);
  ASSERT_EQ(4u, expected.size());
  EXPECT_EQ("0x56ae449dd631125b", expected[0]);
  EXPECT_EQ("0x419b13c1ec4c5712", expected[1]);
  EXPECT_EQ(expected[0], hex(empty.mHash));
  EXPECT_EQ(expected[1], hex(half.mFloats->mHash));
  EXPECT_EQ(expected[2], hex(half.mHash));
  EXPECT_EQ(expected[3], hex(mixed.mHash));
}

// Test that the order of value sets is a strict weak order over random sets, by hash when hashes differ.
TEST_F(MaterialTest, OrderIsAStrictWeakOrder) {
  std::mt19937 random(5);
  std::vector<Material> materials;
  for (int i = 0; i < 30; ++i) {
    Material m(util::Shader::getDefaultShader());
    if (random() % 2)
      m.setFloat(KEY_F, static_cast<double>(random() % 3));
    if (random() % 2)
      m.setString(KEY_S, random() % 2 ? L"a" : L"b");
    if (random() % 2)
      m.setBool(KEY_B, random() % 2 == 0);
    materials.push_back(m);
  }
  const auto less = [](const Material& a, const Material& b) { return a.getValues() < b.getValues(); };
  vrdtest::expectStrictWeakOrder(
      materials, less, [](const Material& a, const Material& b) { return a == b; },
      [](const Material& m) { return m.getValues().mHash; });
}

// Test setTextureArrayItem: the defaults' textures and URIs are copied with flags 0, only the written element is
// flagged; clearTextureItem stores the empty texture and ""; self-assignment keeps both entries alive.
TEST_F(MaterialTest, TextureItemsAndAssignment) {
  const auto texture = std::make_shared<util::SimpleTexture>(L"memory://n.raw", 1, 1, 1, new uint8_t[1]{9});
  Material m(util::Shader::getDefaultShader());
  m.setTextureArrayItem(KEY_T, 1, texture, L"new");
  uint64_t count = 0;
  const auto* textures = m.findTextures(KEY_T, &count);
  ASSERT_EQ(2u, count);
  EXPECT_EQ(defaultTexture(0), textures[0]);
  EXPECT_EQ(texture, textures[1]);
  const std::wstring* uris = m.findStrings(KEY_T, &count);
  EXPECT_EQ(L"d0", uris[0]);
  EXPECT_EQ(L"new", uris[1]);
  EXPECT_EQ((std::vector<uint8_t>{0, 1}), flagsOf(m, KEY_T));

  m.clearTextureItem(KEY_T, 0);
  textures = m.findTextures(KEY_T, &count);
  EXPECT_EQ(Material::getEmptyTexture(), textures[0]);
  EXPECT_FALSE(textures[0]->isValid());
  EXPECT_EQ(L"", m.findStrings(KEY_T)[0]);
  EXPECT_EQ((std::vector<uint8_t>{1, 1}), flagsOf(m, KEY_T));

  const MaterialContainer* values = &m.getValues();
  const MaterialContainer* defaults = &m.getDefaults();
  Material& self = m;
  m = self;
  EXPECT_EQ(values, &m.getValues());
  EXPECT_EQ(defaults, &m.getDefaults());
  EXPECT_EQ(texture, m.findTextures(KEY_T)[1]);
}

/// The number of handles that refer to the interned entry of \p values.
uint64_t handlesOf(const MaterialContainer& values) {
  util::detail::InternEntry<MaterialContainer>* entry = InternFactory<MaterialContainer>::intern(values);
  const uint64_t count = entry->mRefs.load() - 1;
  InternFactory<MaterialContainer>::release(entry);
  return count;
}

// Test that assignment moves handles only: self-assignment leaves both counts
// as they were, assigning another material takes one more of each of its
// entries and gives back one of each held before.
TEST_F(MaterialTest, AssignmentCountsHandles) {
  Material m(util::Shader::getDefaultShader());
  m.setFloat(KEY_F, 7.0);
  const uint64_t own = handlesOf(m.getValues());
  const uint64_t defaults = handlesOf(m.getDefaults());
  Material& self = m;
  m = self;
  EXPECT_EQ(own, handlesOf(m.getValues()));
  EXPECT_EQ(defaults, handlesOf(m.getDefaults()));

  Material other(util::Shader::getDefaultShader()); // one more handle of the defaults
  other.setFloat(KEY_F, 8.0);
  const uint64_t otherOwn = handlesOf(other.getValues());
  m = other;
  EXPECT_EQ(&other.getValues(), &m.getValues());
  EXPECT_EQ(otherOwn + 1, handlesOf(other.getValues()));
  // Both hold the same defaults: one given back, one taken.
  EXPECT_EQ(defaults + 1, handlesOf(m.getDefaults()));
  // The value set of 7.0 had one handle, m's, and is gone with it.
  EXPECT_EQ(1u, own);
  Material again(util::Shader::getDefaultShader());
  again.setFloat(KEY_F, 7.0);
  EXPECT_EQ(1u, handlesOf(again.getValues()));
}

// Test borrowed value sets: a material borrows only the sets it shares with
// its keeper, neither that nor its same-counting copies change a count while
// plain copies and assignments take one, and deleting it after the keeper let
// an entry go touches nothing (the address sanitiser would see it).
TEST_F(MaterialTest, BorrowedValueSetsCountNothing) {
  auto keeper = std::make_unique<Material>(util::Shader::getDefaultShader());
  keeper->setFloat(KEY_F, 7.0);
  const uint64_t own = handlesOf(keeper->getValues());
  const uint64_t defaults = handlesOf(keeper->getDefaults());
  Material borrowed(*keeper);
  EXPECT_EQ(own + 1, handlesOf(keeper->getValues()));
  borrowed.borrowShared(*keeper);
  EXPECT_FALSE(borrowed.getValuesHandle().isCounted());
  EXPECT_EQ(own, handlesOf(keeper->getValues()));
  EXPECT_EQ(defaults, handlesOf(keeper->getDefaults()));
  {
    const Material passedOn = borrowed.sameCounting();
    EXPECT_EQ(&passedOn.getValues(), &keeper->getValues());
    EXPECT_FALSE(passedOn.getValuesHandle().isCounted());
    EXPECT_EQ(own, handlesOf(keeper->getValues()));
    const Material copied(passedOn);
    EXPECT_TRUE(copied.getValuesHandle().isCounted());
    Material assigned(util::Shader::getDefaultShader());
    assigned = passedOn.sameCounting();
    EXPECT_TRUE(assigned.getValuesHandle().isCounted());
    EXPECT_EQ(own + 2, handlesOf(keeper->getValues()));
    EXPECT_EQ(defaults + 2, handlesOf(keeper->getDefaults()));
  }
  Material different(util::Shader::getDefaultShader());
  different.setFloat(KEY_F, 8.0);
  different.borrowShared(*keeper);
  EXPECT_TRUE(different.getValuesHandle().isCounted());
  EXPECT_EQ(1u, handlesOf(different.getValues()));
  EXPECT_EQ(defaults, handlesOf(keeper->getDefaults()));
  keeper.reset();
  EXPECT_EQ(&borrowed.getDefaults(), &different.getDefaults());
}

} // namespace
