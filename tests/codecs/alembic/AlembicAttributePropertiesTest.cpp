//===- codecs/alembic/AlembicAttributePropertiesTest.cpp ------------------===//
//
// Attribute maps written as Alembic properties and read back by the walker;
// the Alembic name rule, the run's name preparator and the shape grid.
//
//===----------------------------------------------------------------------===//
#include "codecs/alembic/AbcGrid.h"
#include "codecs/alembic/AlembicNamePreparator.h"
#include "codecs/alembic/AttributeProperties.h"

#include "AbcWalk.h"
#include "core/logging/RecordingLogHandler.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Log.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;
using MapFill = void (*)(vrd::AttributeMapBuilder&);

// What one run of writeMap() leaves behind. Everything is held by value, since the map, the
// archive and the log handler are gone when the caller looks at it.
struct Written {
  json properties;
  std::vector<std::wstring> warnings;
  std::vector<std::wstring> keys; // as the map lists them
};

// Writes the map that \p fill builds into compound "c" of a fresh archive
// and answers the walked compound's children and the warnings logged.
Written writeMap(MapFill fill, const std::wstring& prefix, alembic::KeyFilter mode) {
  // The handler is a local object registered by address, so it has to be removed again before this
  // function returns.
  vrdtest::RecordingLogHandler log;
  EXPECT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&log));
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  fill(*builder);
  // The builder is filled first and the map made from it afterwards; the writer sees the finished
  // map.
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(builder->createAttributeMapAndReset());
  Written written;
  size_t keyCount = 0;
  // The map lends out its array of keys, and the strings are copied while it is alive. Their order
  // is the one the expectations are built on.
  const wchar_t* const* keys = map->getKeys(&keyCount);
  written.keys.assign(keys, keys + keyCount);
  std::stringstream stream;
  {
    abcio::OArchive archive(stream);
    abcio::OCompoundProperty compound(archive.getTop().getProperties(), "c");
    // Failures for single keys do not surface as exceptions here; the tests find them among the
    // warnings.
    alembic::writeAttributeProperties(compound, *map, prefix, mode);
    archive.close();
  }
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&log));
  const json tree = vrdtest::walkArchive(stream.str());
  written.properties = vrdtest::walkedProperty(tree["top"]["properties"], "c")["properties"];
  for (const auto& record : log.records())
    if (record.level == vrd::LOG_WARNING)
      written.warnings.push_back(record.text);
  return written;
}

// The names in the order the archive holds them, so a comparison with inKeyOrder() checks the
// order as well as the set.
std::vector<std::string> namesOf(const json& properties) {
  std::vector<std::string> names;
  for (const auto& p : properties)
    names.push_back(p["name"]);
  return names;
}

// \p names (one per key written) in the order the map lists \p keys.
std::vector<std::string> inKeyOrder(const Written& written,
                                    const std::vector<std::pair<std::wstring, std::string>>& names) {
  // The tests assume no particular key order in the map. With the keys "storeys", "height", "build
  // year" and names for the first and last, the result is the name for "storeys" followed by the
  // one for "build year". A key without an entry in \p names is passed over.
  std::vector<std::string> ordered;
  for (const std::wstring& key : written.keys)
    for (const auto& [k, name] : names)
      if (k == key)
        ordered.push_back(name);
  return ordered;
}

// One key for each way a prefix can meet a key: two lie below "/enc/metaData/", one equals that
// prefix and leaves an empty name, one shares just "/enc/", and one has no slash at all.
void fillEncoderKeys(vrd::AttributeMapBuilder& b) {
  (void)b.setString(L"/enc/metaData/build year", L"1901");
  (void)b.setString(L"/enc/objectID", L"lot 1");
  (void)b.setInt(L"/enc/metaData/", 3);
  (void)b.setFloat(L"/enc/metaData/storeys", 4.0);
  (void)b.setFloat(L"height", 12.5);
}

TEST(AlembicAttributeProperties, PrefixAndFilterChooseKeysAndNames) {
  VRD_REQUIRE_PYTHON();
  const Written meta = writeMap(fillEncoderKeys, L"/enc/metaData/", alembic::KeyFilter::ONLY_PREFIXED);
  // The empty name is refused by the archive; the key after it still goes in.
  EXPECT_EQ(namesOf(meta.properties),
            inKeyOrder(meta, {{L"/enc/metaData/build year", "build_year"}, {L"/enc/metaData/storeys", "storeys"}}));
  // The one warning comes from the key that equals the prefix. Keys left out by the filter are no
  // failure and log nothing.
  ASSERT_EQ(meta.warnings.size(), 1u);
  // rfind() with position 0 can match at the start alone, so this is a test for a prefix. The gap
  // before the colon is where the empty name stands.
  EXPECT_EQ(meta.warnings[0].rfind(L"catched exception while writing property : abcio: a property needs a name", 0), 0u)
      << std::wstring(meta.warnings[0]);
  EXPECT_NE(meta.warnings[0].find(L" (prop will be ignored)"), std::wstring::npos);

  // Four of the five keys start with "/" and are dropped. "height" stays and keeps its whole name,
  // as there is no prefix to cut off.
  const Written rest = writeMap(fillEncoderKeys, L"/", alembic::KeyFilter::WITHOUT_PREFIX);
  EXPECT_EQ(namesOf(rest.properties), (std::vector<std::string>{"height"}));
  EXPECT_TRUE(rest.warnings.empty());

  // An empty prefix takes every key whatever the mode, in the map's order.
  for (auto mode : {alembic::KeyFilter::ONLY_PREFIXED, alembic::KeyFilter::WITHOUT_PREFIX}) {
    // Every key starts with the empty string, so WITHOUT_PREFIX taken literally would write
    // nothing. The expectation pins down that an empty prefix switches the filter off.
    const Written all = writeMap(
        [](vrd::AttributeMapBuilder& b) {
          (void)b.setString(L"source", L"app");
          (void)b.setString(L"author", L"me");
          (void)b.setInt(L"zeta", 1);
          (void)b.setInt(L"alpha", 2);
        },
        L"", mode);
    EXPECT_EQ(namesOf(all.properties),
              inKeyOrder(all, {{L"source", "source"}, {L"author", "author"}, {L"zeta", "zeta"}, {L"alpha", "alpha"}}));
  }
}

TEST(AlembicAttributeProperties, NamesAreReducedAndCollisionsSkipped) {
  VRD_REQUIRE_PYTHON();
  // A character outside the permitted set becomes one underscore. U+1D400 takes two units where
  // wchar_t has 16 bits and one where it has 32, and must give "x_y" in both cases. A leading
  // digit is kept.
  const Written written = writeMap(
      [](vrd::AttributeMapBuilder& b) {
        (void)b.setInt(L"a b", 1);
        (void)b.setInt(L"a_b", 2);
        (void)b.setInt(L"h\u00f6he", 3);
        (void)b.setInt(L"x\U0001D400y", 4);
        (void)b.setInt(L"9lives", 5);
      },
      L"", alembic::KeyFilter::ONLY_PREFIXED);
  // "a b" and "a_b" share one name: the one the map lists first keeps it,
  // the other is left out with the warning.
  const auto spaced = std::find(written.keys.begin(), written.keys.end(), L"a b");
  const auto underscored = std::find(written.keys.begin(), written.keys.end(), L"a_b");
  // Both keys are in the map, so neither search ends at end() and the two positions can be
  // compared.
  const bool spacedFirst = spaced < underscored;
  const std::wstring winner = spacedFirst ? L"a b" : L"a_b";
  // The key that lost has no entry in this list, so inKeyOrder() leaves it out, just as the writer
  // does.
  EXPECT_EQ(
      namesOf(written.properties),
      inKeyOrder(written, {{winner, "a_b"}, {L"h\u00f6he", "h_he"}, {L"x\U0001D400y", "x_y"}, {L"9lives", "9lives"}}));
  // The names alone could not tell which of the two keys was written; the value 1 or 2 does.
  const std::int32_t kept = spacedFirst ? 1 : 2;
  EXPECT_EQ(vrdtest::walkedProperty(written.properties, "a_b")["sampleData"][0]["bytes"],
            vrdtest::hexOf(&kept, sizeof kept));
  ASSERT_EQ(written.warnings.size(), 1u);
  EXPECT_EQ(written.warnings[0].rfind(L"catched exception while writing property a_b: ", 0), 0u);
}

TEST(AlembicAttributeProperties, EachTypeHasItsKindPodAndSample) {
  VRD_REQUIRE_PYTHON();
  const Written written = writeMap(
      [](vrd::AttributeMapBuilder& b) {
        (void)b.setString(L"empty", L"");
        (void)b.setString(L"text", L"h\u00f6he");
        (void)b.setFloat(L"float", 0.1);
        (void)b.setBool(L"bool", true);
        (void)b.setInt(L"int", -7);
        // The arrays live inside the lambda because writeMap() takes a plain function pointer,
        // which a lambda with captures cannot become. The expected doubles are therefore spelled
        // out a second time below.
        const wchar_t* texts[] = {L"a", L""};
        (void)b.setStringArray(L"texts", texts, 2);
        const double doubles[] = {1.5, -2.25};
        (void)b.setFloatArray(L"floats", doubles, 2);
        const bool bools[] = {true, false, true};
        (void)b.setBoolArray(L"bools", bools, 3);
        (void)b.setIntArray(L"noInts", nullptr, 0);
      },
      L"", alembic::KeyFilter::ONLY_PREFIXED);
  EXPECT_TRUE(written.warnings.empty());
  struct Expected {
    const char* name;
    const char* kind;
    const char* pod;
    std::string bytes;
  };
  const double tenth = 0.1;
  const std::int32_t minusSeven = -7;
  const double doubles[] = {1.5, -2.25};
  // Texts are stored as UTF-8 with a closing NUL: in "text" the o with umlaut is c3 b6, and
  // "texts" is 61 00 for "a" plus 00 for the empty one. The word "empty" is no valid hex, so as a
  // marker for a sample without data it cannot clash with real bytes.
  const std::vector<Expected> table = {
      {"empty", "scalar", "string", "00"},
      {"text", "scalar", "string", "68c3b6686500"},
      {"float", "scalar", "float64", vrdtest::hexOf(&tenth, sizeof tenth)},
      {"bool", "scalar", "bool", "01"},
      {"int", "scalar", "int32", vrdtest::hexOf(&minusSeven, sizeof minusSeven)},
      {"texts", "array", "string", "610000"},
      {"floats", "array", "float64", vrdtest::hexOf(doubles, sizeof doubles)},
      {"bools", "array", "bool", "010001"},
      {"noInts", "array", "int32", "empty"},
  };
  // The sizes are compared first; the rows are then found by name, as their order is up to the
  // map.
  ASSERT_EQ(written.properties.size(), table.size());
  for (const Expected& e : table) {
    const json& p = vrdtest::walkedProperty(written.properties, e.name);
    EXPECT_EQ(p["kind"], e.kind) << e.name;
    EXPECT_EQ(p["pod"], e.pod) << e.name;
    EXPECT_EQ(p["extent"], 1) << e.name;
    EXPECT_EQ(p["samples"], 1) << e.name;
    if (e.bytes == "empty")
      EXPECT_TRUE(p["sampleData"][0].value("empty", false)) << p.dump();
    else
      EXPECT_EQ(p["sampleData"][0]["bytes"], e.bytes) << e.name;
  }
}

TEST(AlembicNamePreparator, LegalizeTable) {
  const alembic::AlembicNamePreparator preparator;
  // Built with the same arguments for comparison. For kinds 5 and 6 the expected names are
  // computed with it below, so the test demands that the preparator agrees with the base there and
  // applies its own rules for kinds 0 to 4.
  const vrdx::AsciiFileNamePreparator base(L"_", L"_");
  struct Case {
    std::wstring name;
    uint32_t kind;
    std::wstring expected;
  };
  // legalize() changes its argument in place, so each expected name starts as the raw one.
  std::wstring emptyFile;
  base.legalize(emptyFile, 5);
  std::wstring fileName = L"m\u00f6del a.b.abc";
  base.legalize(fileName, 5);
  std::wstring shapeName = L"lot 1.";
  base.legalize(shapeName, 6);
  const std::vector<Case> table = {
      {L"", 0, L"material"},     {L"", 1, L"mesh"},
      {L"", 2, L"shape"},        {L"", 3, L"group"},
      {L"", 4, L"texture"},      {L"wall.", 0, L"wall"},
      {L"a-b c", 2, L"a_b_c"},   {L"h\u00f6he", 1, L"h_he"},
      {L"", 5, emptyFile},       {L"m\u00f6del a.b.abc", 5, fileName},
      {L"lot 1.", 6, shapeName},
  };
  for (const Case& c : table) {
    // A fresh copy for each row, since the table is const and legalize() writes to its argument.
    std::wstring name = c.name;
    preparator.legalize(name, c.kind);
    EXPECT_EQ(name, c.expected) << "kind " << c.kind;
  }
  // Makes sure the computed expectation is worth something: the base must really have replaced the
  // umlaut, or the row would prove little.
  EXPECT_EQ(fileName.find(L'\u00f6'), std::wstring::npos);
}

TEST(AlembicGrid, CellsByCentreWithBoundsWrittenAtTheEnd) {
  VRD_REQUIRE_PYTHON();
  vrdtest::RecordingLogHandler log;
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&log));
  std::stringstream stream;
  {
    abcio::OArchive archive(stream);
    auto root = std::make_shared<abcio::OXform>(archive.getTop(), "PlenwickRoot");
    {
      // The grid has a scope of its own that ends before archive.close(). Bounds that it writes at
      // its end need an archive that is still open.
      alembic::AbcGrid grid(1000.0);
      // A box two units wide in each direction, centred on the given x and z.
      const auto box = [](double cx, double cz) {
        const double min[3] = {cx - 1, 0, cz - 1};
        const double max[3] = {cx + 1, 2, cz + 1};
        return vrdx::BoundingBox(min, max);
      };
      // The cell index is the centre divided by 1000 and rounded down: x = -1 gives -1 and z =
      // 2500 gives 2. Cutting off towards zero would put x = -1 into cell 0, next to the shape at
      // 999.9.
      auto a = grid.getCell(root, box(-1, 2500), L"a");
      auto b = grid.getCell(root, box(999.9, 0), L"b");
      // -2 and 2600 round down to -1 and 2 as well, so this shape must get the very object that
      // the first one got.
      auto c = grid.getCell(root, box(-2, 2600), L"c");
      EXPECT_EQ(a, c);
      EXPECT_NE(a, b);
      const double nan = std::numeric_limits<double>::quiet_NaN();
      const double nanMin[3] = {nan, 0, 0};
      const double nanMax[3] = {nan, 1, 1};
      // A centre that is not a number has no cell of its own. The shape lands in cell 0, 0, the
      // one b stands for, and a warning names it.
      EXPECT_EQ(grid.getCell(root, vrdx::BoundingBox(nanMin, nanMax), L"lost lot"), b);
      // Asking for a name makes no cell: the root still has two children at the end.
      EXPECT_EQ(grid.getCellName({-1, 3}), "c_-1_3");
    }
    archive.close();
  }
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&log));
  const std::vector<std::wstring> warnings = log.textsStartingWith(L"initial shape 'lost lot'");
  EXPECT_EQ(warnings.size(), 1u);
  const json root = vrdtest::walkArchive(stream.str())["top"]["children"][0];
  ASSERT_EQ(root["children"].size(), 2u);
  // Cells in key order, each with the union of its shapes' bounds.
  EXPECT_EQ(root["children"][0]["name"], "c_-1_2");
  EXPECT_EQ(root["children"][1]["name"], "c_0_0");
  // The first box covers x -2 to 0 and z 2499 to 2501, the third x -3 to -1 and z 2599 to 2601.
  // Their union is x -3 to 0, y 0 to 2 and z 2499 to 2601.
  const double first[6] = {-3, 0, 2499, 0, 2, 2601};
  const json& bounds = vrdtest::walkedProperty(root["children"][0]["properties"], ".xform")["properties"][0];
  EXPECT_EQ(bounds["sampleData"][0]["bytes"], vrdtest::hexOf(first, sizeof first));
}

} // namespace
