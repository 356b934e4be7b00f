//===- tests/core/rules/RegistryTest.cpp - Builtin and enum registries ----===//
#include "core/rules/BuiltinRegistry.h"
#include "core/rules/EnumRegistry.h"

#include "util/RuntimeErrorST.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Descriptor form of an array class, kept as a constant because the second `abs` case below needs
// it both as parameter and as result.
const std::string FA = "Lcom/ostrell/gc/FloatArray;";

// Runs `f` and turns its outcome into text, so one string comparison checks both that it threw and
// what it said. An exception of another type is not caught here and fails the test through gtest;
// a normal return gives a marker text that shows up in the failure message.
template <typename F> std::string errorOf(F&& f) {
  try {
    f();
  } catch (const util::RuntimeErrorST& e) {
    return e.what();
  }
  return "(no util::RuntimeErrorST)";
}

} // namespace

// Test that the table has 725 rows with 347 names, each name's rows consecutive, and 748 distinct keys.
TEST(BuiltinRegistry, TableShape) {
  std::vector<std::string> names;
  std::set<std::string> keys;
  for (const auto& row : BuiltinRegistry::builtinTable) {
    // Comparing only with the previous row records a name again if its rows are split by another
    // name. The vector would then hold more than 347 entries while the set built from it stays at
    // 347, which is how the two checks below prove the rows consecutive.
    if (names.empty() || names.back() != row.name)
      names.push_back(row.name);
    keys.insert(std::string(row.name) + row.descriptor);
  }
  EXPECT_EQ(347u, names.size());
  EXPECT_EQ(347u, std::set<std::string>(names.begin(), names.end()).size());
  EXPECT_EQ(725u, keys.size());
  // The insert fails if an alias repeats a row's key or an earlier alias. The 23 aliases on top of
  // 725 row keys give the 748 entries expected of the built map.
  for (const char* alias : BuiltinRegistry::builtinArrayAliases)
    EXPECT_TRUE(keys.insert(alias).second) << alias;
  EXPECT_EQ(748u, keys.size());
  EXPECT_EQ(748u, BuiltinRegistry::instance().size());
}

// Test that keys map to their row index, aliases to the array-class row, and near misses to -1.
TEST(BuiltinRegistry, FindIndex) {
  const auto& map = BuiltinRegistry::instance();
  struct Case {
    const char* name;
    std::string descriptor;
    int index;
  };
  // An alias has no index of its own: `index` with `[Z` and with the BoolArray class both give
  // 139. Not every primitive array form has an alias, as `size` with `[I` shows.
  const Case cases[] = {
      {"abs", "(D)D", 0},
      {"abs", "(" + FA + ")" + FA, 1},
      {"_$setStyleSelector", "(II)V", 724},
      {"index", "([ZZ)D", 139},
      {"index", "(Lcom/ostrell/gc/BoolArray;Z)D", 139},
      {"size", "([I)D", -1},
      {"abs", "(I)I", -1},
      {"Abs", "(D)D", -1},
      {"abs", "(D)D ", -1},
      {"abs(D)", "D", 0}, // the key is the plain concatenation
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.index, BuiltinRegistry::findIndex(map, c.name, c.descriptor)) << c.name << c.descriptor;

  // Parallel to `builtinArrayAliases`: entry i is the row that alias i must resolve to, so both
  // lists change together. The loop bound comes from the registry, so this array needs
  // `ALIAS_COUNT` entries.
  const int aliasIndex[] = {537, 539, 541, 139, 140, 141, 142, 298, 302, 303, 374, 375,
                            383, 382, 380, 381, 464, 465, 466, 481, 668, 670, 702};
  for (int i = 0; i < BuiltinRegistry::ALIAS_COUNT; ++i) {
    const std::string alias = BuiltinRegistry::builtinArrayAliases[i];
    // The parenthesis stays with the descriptor, so `index([ZZ)D` splits into `index` and
    // `([ZZ)D`.
    const size_t paren = alias.find('(');
    EXPECT_EQ(aliasIndex[i], BuiltinRegistry::findIndex(map, alias.substr(0, paren), alias.substr(paren))) << alias;
  }
}

// Test that names come back wide, and index 725 has the empty name.
TEST(BuiltinRegistry, GetName) {
  // An overloaded name fills several rows: 29 is one `bool` row, and the overload `(D)Z` sits at
  // 31.
  EXPECT_EQ(L"bool", BuiltinRegistry::getName(29));
  EXPECT_EQ(L"abs", BuiltinRegistry::getName(0));
  EXPECT_EQ(L"_$setStyleSelector", BuiltinRegistry::getName(724));
  EXPECT_EQ(L"", BuiltinRegistry::getName(725));
}

// Test that the table holds 68 enumerations and 401 constants with values 0..n-1 in table order.
TEST(EnumRegistry, TableShape) {
  std::vector<std::string> enums;
  int expected = 0;
  for (const auto& row : EnumRegistry::enumTable) {
    // A new enumeration name restarts the count, so a gap, a repeat or a swapped pair of values
    // fails at its own row.
    if (enums.empty() || enums.back() != row.enumName) {
      enums.push_back(row.enumName);
      expected = 0;
    }
    EXPECT_EQ(expected++, row.value) << row.enumName << "." << row.constantName;
  }
  EXPECT_EQ(68u, enums.size());
  EXPECT_EQ(68u, std::set<std::string>(enums.begin(), enums.end()).size());
  const auto& registry = EnumRegistry::instance();
  EXPECT_EQ(68u, registry.getEnums().size());
  size_t constants = 0;
  // Sums what the registry holds after grouping, not table rows, so a constant lost while building
  // it would show.
  for (const auto& e : registry.getEnums())
    constants += e.second.size();
  EXPECT_EQ(401u, constants);
}

// Test that constants are found by exact name per enumeration.
TEST(EnumRegistry, GetValue) {
  const auto& registry = EnumRegistry::instance();
  // The same constant name has a different value in each enumeration, so a value means nothing
  // without its enumeration.
  EXPECT_EQ(34, registry.getValue(L"Comp", L"world$up"));
  EXPECT_EQ(20, registry.getValue(L"Setback", L"world$up"));
  EXPECT_EQ(28, registry.getValue(L"AreaSelector", L"world$up"));
  // The names are spelled with `$`; the dotted spelling must not match anywhere.
  for (const auto& e : registry.getEnums())
    EXPECT_EQ(-1, registry.getValue(e.first, L"world.up"));
  EXPECT_EQ(0, registry.getValue(L"GeoCoordSelector", L"X"));
  EXPECT_EQ(-1, registry.getValue(L"GeoCoordSelector", L"x"));
  EXPECT_EQ(0, registry.getValue(L"AreaSelector", L"all"));
  EXPECT_EQ(12, registry.getValue(L"Comp", L"all"));
  EXPECT_EQ(5, registry.getValue(L"Setback", L"all"));
  EXPECT_EQ(3, registry.getValue(L"ComponentSelector", L"all"));
  // An unknown constant gives -1, but an unknown enumeration throws, and its name is
  // case-sensitive too.
  EXPECT_EQ("No enum 'comp' found in map!", errorOf([&] { (void)registry.getValue(L"comp", L"all"); }));
}

// Test that values map back to names, and a missing value reports the enumeration as missing.
TEST(EnumRegistry, NameOf) {
  const auto& registry = EnumRegistry::instance();
  EXPECT_EQ(L"subtract", registry.nameOf(L"BoolOpSelector", 2));
  // Values run from 0 without gaps, so 2 present and 3 missing means this enumeration has exactly
  // three constants.
  EXPECT_EQ("No enum 'BoolOpSelector' found in map!", errorOf([&] { (void)registry.nameOf(L"BoolOpSelector", 3); }));
  EXPECT_EQ("No enum 'Nope' found in map!", errorOf([&] { (void)registry.nameOf(L"Nope", 0); }));
  // The position is the expected value, for example `extrude$top` is 4. Inserting a tag shifts all
  // later ones, and the loop's last index 28 must follow.
  const wchar_t* autoTags[] = {L"extrude",
                               L"extrude$bottom",
                               L"extrude$side$outer",
                               L"extrude$side$inner",
                               L"extrude$top",
                               L"taper",
                               L"taper$bottom",
                               L"taper$side",
                               L"roof",
                               L"roof$bottom",
                               L"roof$side",
                               L"roof$side$outer",
                               L"roof$side$inner",
                               L"roof$top",
                               L"setback",
                               L"setback$front",
                               L"setback$side",
                               L"setback$back",
                               L"setback$remainder",
                               L"envelope",
                               L"envelope$bottom",
                               L"envelope$side$base",
                               L"envelope$side$slope",
                               L"envelope$side$inner",
                               L"envelope$top",
                               L"bool",
                               L"bool$A",
                               L"bool$B",
                               L"bool$cut"};
  for (int i = 0; i <= 28; ++i)
    EXPECT_EQ(autoTags[i], registry.nameOf(L"AutoTag", i)) << i;
  // Compares addresses, not text: repeated lookups must return a reference to the same stored
  // string.
  EXPECT_EQ(&registry.nameOf(L"AutoTag", 4), &registry.nameOf(L"AutoTag", 4));
}
