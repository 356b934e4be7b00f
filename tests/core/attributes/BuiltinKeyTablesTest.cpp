//===- tests/core/attributes/BuiltinKeyTablesTest.cpp - Key tables --------===//
#include "core/attributes/BuiltinKeyTables.h"

#include "core/attributes/BuiltinKeyData.h"
#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <charconv>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vrd_test::expectedKeys;
using vrdx::BuiltinKey;
using vrdx::BuiltinKeyType;

// Ties a table to the name that the hand-typed list uses for it. keys is a borrowed pointer into
// the table under test, so a NamedTable owns no entries and copies freely.
struct NamedTable {
  const char* name;
  int32_t group;
  const BuiltinKey* keys;
  std::size_t count;
};

// Names go to tables by position alone, so names must keep the order of vrdx::builtinKeyTables and
// have an entry for each of its tables. A reordered table would be reported, and compared, under
// the wrong name.
std::vector<NamedTable> namedTables() {
  static const char* const names[] = {"internal", "initialShape", "material", "shape", "special"};
  std::vector<NamedTable> tables;
  for (std::size_t i = 0; i < std::size(vrdx::builtinKeyTables); ++i) {
    const auto& t = vrdx::builtinKeyTables[i];
    tables.push_back({names[i], t.group, t.keys, t.count});
  }
  return tables;
}

// Keeps the low part of each wide character, which is exact for ASCII names only. The text must be
// non-null and end in a null character; an empty text gives an empty string.
std::string narrow(const wchar_t* text) {
  std::string s;
  for (; *text != L'\0'; ++text)
    s += static_cast<char>(*text);
  return s;
}

// Test that the five tables hold 2, 8, 84, 23 and 7 entries in groups 0, 1, 2, 3 and 5.
TEST(BuiltinKeyTables, CountsAndGroups) {
  const auto tables = namedTables();
  // Stops the test here on a mismatch, since the loop below indexes counts and groups, which have
  // five entries each.
  ASSERT_EQ(5u, tables.size());
  const std::size_t counts[] = {2, 8, 84, 23, 7};
  const int32_t groups[] = {0, 1, 2, 3, 5};
  std::size_t total = 0;
  for (std::size_t i = 0; i < tables.size(); ++i) {
    EXPECT_EQ(counts[i], tables[i].count) << tables[i].name;
    EXPECT_EQ(groups[i], tables[i].group) << tables[i].name;
    total += tables[i].count;
  }
  // 2 + 8 + 84 + 23 + 7 = 124.
  EXPECT_EQ(124u, total);
  // Compares addresses, not contents: the table list must refer to the named arrays themselves.
  EXPECT_EQ(vrdx::internalKeys, tables[0].keys);
  EXPECT_EQ(vrdx::specialKeys, tables[4].keys);
}

// Test that every entry, in order, has the name and type code of the hand-typed list.
TEST(BuiltinKeyTables, EntriesEqualTheExpectedList) {
  // All tables are flattened into one list in the order of namedTables(). As the comparison goes
  // by position, a right entry at the wrong place, or in the wrong table, also fails.
  std::vector<vrd_test::ExpectedKey> actual;
  for (const auto& t : namedTables())
    for (std::size_t i = 0; i < t.count; ++i)
      actual.push_back({t.name, static_cast<int>(t.keys[i].type), narrow(t.keys[i].name)});
  const auto& expected = expectedKeys();
  // The loop indexes both lists with one counter, so unequal sizes must end the test first.
  ASSERT_EQ(expected.size(), actual.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].table, actual[i].table) << i;
    EXPECT_EQ(expected[i].code, actual[i].code) << expected[i].name;
    EXPECT_EQ(expected[i].name, actual[i].name) << i;
  }
}

// Test that the codes are the fixed numbers, so that no code is taken for a value type.
TEST(BuiltinKeyTables, TypeCodes) {
  EXPECT_EQ(-1, static_cast<int32_t>(BuiltinKeyType::None));
  EXPECT_EQ(0, static_cast<int32_t>(BuiltinKeyType::String));
  EXPECT_EQ(1, static_cast<int32_t>(BuiltinKeyType::Float));
  EXPECT_EQ(2, static_cast<int32_t>(BuiltinKeyType::Bool));
  EXPECT_EQ(3, static_cast<int32_t>(BuiltinKeyType::StringArray));
  EXPECT_EQ(4, static_cast<int32_t>(BuiltinKeyType::FloatArray));
  EXPECT_EQ(5, static_cast<int32_t>(BuiltinKeyType::BoolArray));
  // The enum must be as wide as the int32_t that the casts above turn it into.
  EXPECT_EQ(4u, sizeof(BuiltinKeyType));
}

// Walks the tables in order and answers the first entry whose whole name is equal, case included.
// The pointer refers to the table's own entry; a miss gives nullptr, so callers must check before
// they read type.
static const BuiltinKey* findKey(const std::wstring& name) {
  for (const auto& t : vrdx::builtinKeyTables)
    for (std::size_t i = 0; i < t.count; ++i)
      if (name == t.keys[i].name)
        return &t.keys[i];
  return nullptr;
}

// Test that lookups are exact: near misses and other spellings are in no table.
TEST(BuiltinKeyTables, KeysNotInAnyTable) {
  // Each name is close to a real key: "material.bumpvalue" differs from "material.bumpValue" in
  // one letter's case, "color.rgb" lacks the prefix, and "material." is the prefix alone.
  for (const wchar_t* name : {L"material.color.a", L"material.bumpvalue", L"color.rgb", L"material.opacityMap.mode",
                              L"Material.opacity", L"ID", L"material.", L""})
    EXPECT_EQ(nullptr, findKey(name)) << narrow(name);
  ASSERT_NE(nullptr, findKey(L"material.opacity"));
  EXPECT_EQ(BuiltinKeyType::Float, findKey(L"material.opacity")->type);
  // This key is in the table although materialKeysOfCode() leaves it out, so the material tests
  // cannot stand in for this check.
  ASSERT_NE(nullptr, findKey(L"material.color.rgb"));
  EXPECT_EQ(BuiltinKeyType::String, findKey(L"material.color.rgb")->type);
  for (const wchar_t* identity : {L".ID", L".parentID", L".shapeSymbol0", L".shapeSymbol1"}) {
    ASSERT_NE(nullptr, findKey(identity));
    EXPECT_EQ(BuiltinKeyType::None, findKey(identity)->type) << narrow(identity);
  }
}

// Answers the position of the name, or -1 for a miss. The result is signed so that a miss cannot
// be mixed up with index 0.
static std::ptrdiff_t indexIn(const BuiltinKey* keys, std::size_t count, const wchar_t* name) {
  for (std::size_t i = 0; i < count; ++i)
    if (std::wstring(name) == keys[i].name)
      return static_cast<std::ptrdiff_t>(i);
  return -1;
}

// Test that upper case sorts before lower case in the material table.
TEST(BuiltinKeyTables, CodeUnitOrderOfMaterialKeys) {
  const auto n = std::size(vrdx::materialKeys);
  const auto bumpValue = indexIn(vrdx::materialKeys, n, L"material.bumpValue");
  const auto bumpmapRw = indexIn(vrdx::materialKeys, n, L"material.bumpmap.rw");
  const auto bumpmap = indexIn(vrdx::materialKeys, n, L"material.bumpmap");
  const auto colorRgb = indexIn(vrdx::materialKeys, n, L"material.color.rgb");
  const auto colormap = indexIn(vrdx::materialKeys, n, L"material.colormap");
  // A missing key has index -1, which would pass as the smaller side of the comparisons below, so
  // presence is settled first.
  ASSERT_TRUE(bumpValue >= 0 && bumpmapRw >= 0 && bumpmap >= 0 && colorRgb >= 0 && colormap >= 0);
  // At the first difference 'V' (0x56) meets 'm' (0x6D), so "bumpValue" comes first. An order that
  // ignores case would put "bumpmap.rw" first.
  EXPECT_LT(bumpValue, bumpmapRw);
  EXPECT_LT(bumpmap, colorRgb);
  // "color.rgb" and "colormap" part after "color", where '.' (0x2E) sorts before 'm' (0x6D).
  EXPECT_LT(colorRgb, colormap);
}

// Sorts each run of names with python3's sorted(); answers the runs in order.
static std::vector<std::vector<std::string>> sortWithPython(const std::vector<std::vector<std::string>>& runs) {
  // Each name becomes one line of run number, tab and name, such as "4", a tab and
  // "material.opacity". The format relies on names that hold neither a tab nor a line break.
  std::string input;
  for (std::size_t r = 0; r < runs.size(); ++r)
    for (const auto& name : runs[r])
      input += std::to_string(r) + '\t' + name + '\n';
  // Python compares strings by code point, which for ASCII names is the same order as by code
  // unit. The run number is turned into an int so that runs come back in numeric order.
  const std::string output = vrdtest::runPython("import sys\n"
                                                "runs = {}\n"
                                                "for line in sys.stdin.read().splitlines():\n"
                                                "    r, name = line.split('\\t')\n"
                                                "    runs.setdefault(int(r), []).append(name)\n"
                                                "for r in sorted(runs):\n"
                                                "    for name in sorted(runs[r]):\n"
                                                "        print(r, name, sep='\\t')\n",
                                                input);
  // Sized from the input, not from the output: an empty run sends no line to Python, yet must
  // still come back as an empty vector at its own index.
  std::vector<std::vector<std::string>> sorted(runs.size());
  std::istringstream lines(output);
  for (std::string text; std::getline(lines, text);) {
    const auto tab = text.find('\t');
    std::size_t run = 0;
    std::from_chars(text.data(), text.data() + tab, run);
    // at() throws if the script answers a run number that was never sent, instead of writing
    // outside the vector.
    sorted.at(run).push_back(text.substr(tab + 1));
  }
  return sorted;
}

// Test that the initial-shape, material and shape tables run bools, floats, strings, each run sorted as python3 sorts
// it.
TEST(BuiltinKeyTables, RunsAreSortedByCodeUnit) {
  VRD_REQUIRE_PYTHON();
  // Runs of the hand-typed list and of the code's tables, in the same order.
  std::vector<std::vector<std::string>> expectedRuns, actualRuns;
  for (const auto& t : namedTables()) {
    const std::string table = t.name;
    if (table == "internal" || table == "special")
      continue;
    // Each table adds its bool, float and string run in this order, even when a run is empty. That
    // fixes the run numbers in failure messages: tables count from initialShape, so the material
    // floats are run 1 * 3 + 1 = 4.
    for (const int code : {2, 1, 0}) {
      std::vector<std::string> expected, actual;
      for (const auto& k : expectedKeys())
        if (k.table == table && k.code == code)
          expected.push_back(k.name);
      for (std::size_t i = 0; i < t.count; ++i)
        if (static_cast<int>(t.keys[i].type) == code)
          actual.push_back(narrow(t.keys[i].name));
      // Both lists grow together, so one index names the same table and type in each.
      expectedRuns.push_back(expected);
      actualRuns.push_back(actual);
    }
    // Bools first, then floats, then strings: the type codes never rise.
    for (std::size_t i = 1; i < t.count; ++i)
      EXPECT_LE(static_cast<int>(t.keys[i].type), static_cast<int>(t.keys[i - 1].type)) << narrow(t.keys[i].name);
  }
  // Python sorts the hand-typed names only. The code's runs stay in table order, otherwise the
  // comparison below could not notice a wrong order.
  const auto sorted = sortWithPython(expectedRuns);
  // Three tables with three type codes each give nine runs.
  ASSERT_EQ(9u, sorted.size());
  for (std::size_t r = 0; r < sorted.size(); ++r) {
    // Shows names lost or added on the way through Python, apart from a real difference in the
    // tables.
    EXPECT_EQ(expectedRuns[r].size(), sorted[r].size()) << "run " << r;
    EXPECT_EQ(sorted[r], actualRuns[r]) << "run " << r;
  }
}

} // namespace
