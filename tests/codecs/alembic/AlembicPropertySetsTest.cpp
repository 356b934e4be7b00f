//===- codecs/alembic/AlembicPropertySetsTest.cpp - Shape, material, report properties ===//
//
// The property sets of the Alembic encoder written into small archives and
// read back by the walker.
//
//===----------------------------------------------------------------------===//
#include "codecs/alembic/AttributeProperties.h"
#include "codecs/alembic/PropertySets.h"

#include "AbcValues.h"
#include "codecs/common/InitializedRuntimeTest.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/TestLocales.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/Log.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Reports.h"
#include "vrdx/Shader.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Writes property sets into small archives, walks the result into JSON and compares names, stored
// types and values. The helper compound() carries this path: it hands a writer the compound "c"
// and returns what the walker found in it. The fixture records log lines meanwhile, because
// clashing names and missing texture files show up as warnings or debug lines and not as errors.
// Report lists go through one table that is written and checked again under several global
// locales.
class AlembicPropertySets : public vrdtest::InitializedRuntimeTest {
protected:
  // The base class comes first, since the log calls below need the runtime it starts. The level
  // goes down to debug because the material test looks for a debug line.
  void SetUp() override {
    vrdtest::InitializedRuntimeTest::SetUp();
    ASSERT_EQ(vrd::STATUS_OK, vrd::setLogLevel(vrd::LOG_DEBUG));
    ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&mLog));
  }
  // Undoes SetUp in reverse: the handler leaves the log while the runtime is still up and before
  // mLog is destroyed, as the log was given only its address.
  void TearDown() override {
    EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&mLog));
    vrdtest::InitializedRuntimeTest::TearDown();
  }
  // Takes records of exactly this level, not of this level and above, in the order they were
  // logged. An error therefore does not count among the warnings.
  std::vector<std::wstring> textsAt(vrd::LogLevel level) const {
    std::vector<std::wstring> texts;
    for (const auto& record : mLog.records())
      if (record.level == level)
        texts.push_back(record.text);
    return texts;
  }

  // GoogleTest makes a new fixture object for each test, so the records start out empty and counts
  // such as "one warning" need no clearing.
  vrdtest::RecordingLogHandler mLog;
};

/// The walked children of compound "c" after \p write filled it.
json compound(const std::function<void(const abcio::OCompoundProperty&)>& write) {
  // Both lambdas capture by reference, which is fine because the walked JSON is the result of this
  // call: the writing is over when it returns.
  const json top = vrdtest::writeAndWalk([&](const abcio::OObject& t) {
    const abcio::OCompoundProperty c(t.getProperties(), "c");
    write(c);
  });
  // Returned by value, so the result does not depend on the local tree, which ends here.
  return vrdtest::walkedProperty(top["properties"], "c")["properties"];
}

// Reports hold keys and string values alike as shared pointers to constant strings; this wraps a
// literal for both uses.
vrdx::ReportText text(const std::wstring& t) {
  return std::make_shared<const std::wstring>(t);
}

// Builds a one-triangle shape whose attributes come from the given callback. The attribute map
// goes to the shape builder as a raw pointer, so its owner is handed out through the second
// parameter; the caller keeps that pointer for as long as it uses the shape.
vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>
initialShape(const std::function<void(vrd::AttributeMapBuilder&)>& fill,
             vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& attributes) {
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> a(vrd::AttributeMapBuilder::create());
  fill(*a);
  attributes = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>(a->createAttributeMap());
  vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> b(vrd::InitialShapeBuilder::create());
  // Nine coordinates make three points, (0,0,0), (0,0,1) and (1,0,1); one face uses all three. The
  // counts passed below are 9 coordinates, 3 indices and 1 face, and must change with the arrays.
  const double v[] = {0, 0, 0, 0, 0, 1, 1, 0, 1};
  const uint32_t i[] = {0, 1, 2};
  const uint32_t c[] = {3};
  EXPECT_EQ(vrd::STATUS_OK, b->setGeometry(v, 9, i, 3, c, 1, nullptr, 0));
  // Rule file, start rule and seed 77 come back as pkRuleFile, pkStartRule and pkRandomSeed. The
  // shape name "lot" is expected in no property.
  EXPECT_EQ(vrd::STATUS_OK, b->setAttributes(L"bin/rules.srb", L"Default$Lot", 77, L"lot", attributes.get(), nullptr));
  return vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>(b->createInitialShape());
}

// Test the two initial-shape compounds: metadata without its prefix and
// "pkOID", then seed, rule file, start rule and the rule attributes; keys
// under "/enc/" other than these are written nowhere.
TEST_F(AlembicPropertySets, InitialShapeCompounds) {
  VRD_REQUIRE_PYTHON();
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> attributes;
  const auto shape = initialShape(
      [](vrd::AttributeMapBuilder& b) {
        (void)b.setString(L"/enc/metaData/owner", L"x");
        (void)b.setString(L"/enc/objectID", L"42");
        (void)b.setFloat(L"height", 10.0);
        (void)b.setInt(L"/enc/foo", 1);
      },
      attributes);
  const json c = compound([&](const abcio::OCompoundProperty& p) { alembic::writeInitialShapeProperties(p, *shape); });
  // The name lists are compared whole and in order, so an extra property fails the test as surely
  // as a missing one. That is how "/enc/foo" is shown to be left out.
  EXPECT_EQ(vrdtest::propertyNames(c), (std::vector<std::string>{"pkObjectAttributes", "pkRuleAttributes"}));
  const json& object = vrdtest::walkedProperty(c, "pkObjectAttributes")["properties"];
  // "/enc/metaData/owner" loses its prefix and becomes "owner"; "/enc/objectID" gets the fixed
  // name pkOID and follows the metadata.
  EXPECT_EQ(vrdtest::propertyNames(object), (std::vector<std::string>{"owner", "pkOID"}));
  EXPECT_EQ(vrdtest::textsOf(vrdtest::walkedProperty(object, "owner")), (std::vector<std::string>{"x"}));
  EXPECT_EQ(vrdtest::textsOf(vrdtest::walkedProperty(object, "pkOID")), (std::vector<std::string>{"42"}));

  const json& rule = vrdtest::walkedProperty(c, "pkRuleAttributes")["properties"];
  // The three fixed properties come first, then the rule attributes. Of the four keys set above
  // only "height" belongs here, as the others lie under "/enc/".
  EXPECT_EQ(vrdtest::propertyNames(rule),
            (std::vector<std::string>{"pkRandomSeed", "pkRuleFile", "pkStartRule", "height"}));
  EXPECT_EQ(vrdtest::walkedProperty(rule, "pkRandomSeed")["pod"], "int32");
  EXPECT_EQ(vrdtest::valuesOf<int32_t>(vrdtest::walkedProperty(rule, "pkRandomSeed")), (std::vector<int32_t>{77}));
  EXPECT_EQ(vrdtest::textsOf(vrdtest::walkedProperty(rule, "pkRuleFile")), (std::vector<std::string>{"bin/rules.srb"}));
  EXPECT_EQ(vrdtest::textsOf(vrdtest::walkedProperty(rule, "pkStartRule")), (std::vector<std::string>{"Default$Lot"}));
  EXPECT_EQ(vrdtest::walkedProperty(rule, "height")["pod"], "float64");
  EXPECT_EQ(vrdtest::valuesOf<double>(vrdtest::walkedProperty(rule, "height")), (std::vector<double>{10.0}));
  EXPECT_TRUE(textsAt(vrd::LOG_WARNING).empty());

  // This reuses the attributes pointer and so gives up the first shape's map; nothing below reads
  // the first shape any more.
  const auto anonymous =
      initialShape([](vrd::AttributeMapBuilder& b) { (void)b.setFloat(L"height", 1.0); }, attributes);
  const json d =
      compound([&](const abcio::OCompoundProperty& p) { alembic::writeInitialShapeProperties(p, *anonymous); });
  // Without metadata and object id the compound is still written, only with nothing in it.
  EXPECT_TRUE(vrdtest::walkedProperty(d, "pkObjectAttributes")["properties"].empty());
}

// Test that a metadata attribute named pkOID beside "/enc/objectID" keeps
// one property and logs the property writer's warning; the rest is written.
TEST_F(AlembicPropertySets, ClashingObjectIdIsLeftOutWithAWarning) {
  VRD_REQUIRE_PYTHON();
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> attributes;
  // Without its prefix the metadata key becomes pkOID, the very name the object id is written
  // under, so two writes aim at one property.
  const auto shape = initialShape(
      [](vrd::AttributeMapBuilder& b) {
        (void)b.setString(L"/enc/metaData/pkOID", L"meta");
        (void)b.setString(L"/enc/objectID", L"42");
      },
      attributes);
  const json c = compound([&](const abcio::OCompoundProperty& p) { alembic::writeInitialShapeProperties(p, *shape); });
  const json& object = vrdtest::walkedProperty(c, "pkObjectAttributes")["properties"];
  EXPECT_EQ(vrdtest::propertyNames(object), (std::vector<std::string>{"pkOID"}));
  // The metadata is written first and keeps the name; the object id "42" comes second and is
  // dropped.
  EXPECT_EQ(vrdtest::textsOf(object[0]), (std::vector<std::string>{"meta"}));
  const auto warnings = textsAt(vrd::LOG_WARNING);
  ASSERT_EQ(warnings.size(), 1u);
  // A search from the end that may only match at position 0 is a "starts with" test. The
  // exception's own text after the colon is left open, while "catched" has to be spelled as the
  // property writer spells it.
  EXPECT_EQ(warnings[0].rfind(L"catched exception while writing property pkOID: ", 0), 0u);
  // This shape has no rule attributes, so just the three fixed properties remain. Their presence
  // shows that the clash did not stop the compound that follows.
  EXPECT_EQ(vrdtest::propertyNames(vrdtest::walkedProperty(c, "pkRuleAttributes")["properties"]).size(), 3u);
}

// One report string with the property it should become. A row fills at most one of the three
// vectors, and the checker compares only the filled one.
struct ListCase {
  std::wstring value;
  const char* kind;
  const char* pod;
  std::vector<double> numbers;    // float64
  std::vector<uint8_t> bools;     // bool
  std::vector<std::string> texts; // string
};

// A value is a list only if it ends in a semicolon: "1;2.5;3;" gives three numbers, while "1;2"
// stays a single string, and so does a lone ";". The parts decide the type together: all booleans,
// else all numbers, else strings, so "a;1;" keeps "1" as text. A number may have trailing
// characters (" 2.5x" gives 2.5) or be hexadecimal ("0x10" gives 16), but "1e999" is out of range
// and turns its list into strings.
const std::vector<ListCase> kListCases = {
    {L"1;2.5;3;", "array", "float64", {1, 2.5, 3}, {}, {}},
    {L"true;false;", "array", "bool", {}, {1, 0}, {}},
    {L"a;1;", "array", "string", {}, {}, {"a", "1"}},
    {L"x;", "array", "string", {}, {}, {"x"}},
    {L";", "scalar", "string", {}, {}, {";"}},
    {L"1;2", "scalar", "string", {}, {}, {"1;2"}},
    {L"1;;", "array", "string", {}, {}, {"1", ""}},
    {L"1e999;", "array", "string", {}, {}, {"1e999"}},
    {L" 2.5x;", "array", "float64", {2.5}, {}, {}},
    {L"-1e-2;0x10;", "array", "float64", {-0.01, 16}, {}, {}},
    {L"true;1;", "array", "float64", {}, {}, {}}, // "true" has no number: strings
    {L"\u00e9;", "array", "string", {}, {}, {"\xc3\xa9"}},
};

// Compares a walked reports compound with the table. Row i is found as property "r" plus i, the
// name writeReportLists gave it, so both functions must count the rows alike.
void checkReportLists(const json& reports) {
  for (size_t i = 0; i < kListCases.size(); ++i) {
    const ListCase& e = kListCases[i];
    const json& p = vrdtest::walkedProperty(reports, "r" + std::to_string(i));
    const std::string name = "case " + std::to_string(i);
    // Only the row "true;1;" has pod float64 and no numbers. "true" is no number and "1" no
    // boolean, so the list is expected as two strings, and the general checks below are skipped
    // for it.
    if (std::string(e.pod) == "float64" && e.numbers.empty()) {
      EXPECT_EQ(p["pod"], "string") << name;
      EXPECT_EQ(vrdtest::textsOf(p), (std::vector<std::string>{"true", "1"})) << name;
      continue;
    }
    EXPECT_EQ(p["kind"], e.kind) << name;
    EXPECT_EQ(p["pod"], e.pod) << name;
    // An empty vector means that the row expects another type, so there is nothing to compare.
    if (!e.numbers.empty()) {
      EXPECT_EQ(vrdtest::valuesOf<double>(p), e.numbers) << name;
    }
    if (!e.bools.empty()) {
      EXPECT_EQ(vrdtest::valuesOf<uint8_t>(p), e.bools) << name;
    }
    if (!e.texts.empty()) {
      EXPECT_EQ(vrdtest::textsOf(p), e.texts) << name;
    }
  }
  // "f" and "b" come from the typed report lists and not from strings, so no parsing is involved
  // and each is a single value.
  EXPECT_EQ(vrdtest::walkedProperty(reports, "f")["pod"], "float64");
  EXPECT_EQ(vrdtest::valuesOf<double>(vrdtest::walkedProperty(reports, "f")), (std::vector<double>{0.5}));
  EXPECT_EQ(vrdtest::walkedProperty(reports, "b")["pod"], "bool");
  EXPECT_EQ(vrdtest::walkedProperty(reports, "b")["kind"], "scalar");
  EXPECT_EQ(vrdtest::valuesOf<uint8_t>(vrdtest::walkedProperty(reports, "b")), (std::vector<uint8_t>{1}));
}

// Writes the table as string reports r0 to r11, plus one float and one boolean, and returns the
// walked compound. It runs anew for each locale, since the parsing under test happens during the
// write.
json writeReportLists() {
  auto reports = std::make_shared<vrdx::Reports>();
  for (size_t i = 0; i < kListCases.size(); ++i)
    reports->mStrings.emplace_back(text(L"r" + std::to_wstring(i)), text(kListCases[i].value));
  reports->mFloats.emplace_back(text(L"f"), 0.5);
  reports->mBools.emplace_back(text(L"b"), true);
  const json c = compound([&](const abcio::OCompoundProperty& p) { alembic::writeReportProperties(p, reports); });
  return vrdtest::walkedProperty(c, "reports")["properties"];
}

// Test the report lists: bool, float64 and string arrays by their parts,
// single strings for other values, under the "C" locale, a grouping locale
// and the German one alike.
TEST_F(AlembicPropertySets, ReportListsByTheirParts) {
  VRD_REQUIRE_PYTHON();
  checkReportLists(writeReportLists());
  {
    // Writing and checking both run while this locale is global; the inner block ends it before
    // the German one is loaded.
    vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
    checkReportLists(writeReportLists());
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  // German uses a decimal comma. A parser that followed the global locale would stop at the point
  // in "2.5" and read 2, so row r0 would fail.
  vrdtest::ScopedGlobalLocale scope(*german);
  checkReportLists(writeReportLists());
}

// Test the reports compound's edges: none for a null pointer, an empty
// compound for an empty set, and keys that legalise alike written once
// with the property writer's warning.
TEST_F(AlembicPropertySets, ReportCompoundEdges) {
  VRD_REQUIRE_PYTHON();
  // A null pointer leaves out the "reports" compound itself, whereas the empty set below still
  // creates it.
  const json none = compound([](const abcio::OCompoundProperty& p) { alembic::writeReportProperties(p, nullptr); });
  EXPECT_TRUE(none.empty());
  const json empty = compound(
      [](const abcio::OCompoundProperty& p) { alembic::writeReportProperties(p, std::make_shared<vrdx::Reports>()); });
  EXPECT_TRUE(vrdtest::walkedProperty(empty, "reports")["properties"].empty());

  auto reports = std::make_shared<vrdx::Reports>();
  // The space is legalised to an underscore, so "a b" and "a_b" want the same property. The first
  // one written keeps it with 1.0, the 2.0 is dropped with a warning, and "c" is still written
  // afterwards.
  reports->mFloats.emplace_back(text(L"a b"), 1.0);
  reports->mFloats.emplace_back(text(L"a_b"), 2.0);
  reports->mFloats.emplace_back(text(L"c"), 3.0);
  const json c = compound([&](const abcio::OCompoundProperty& p) { alembic::writeReportProperties(p, reports); });
  const json& written = vrdtest::walkedProperty(c, "reports")["properties"];
  EXPECT_EQ(vrdtest::propertyNames(written), (std::vector<std::string>{"a_b", "c"}));
  EXPECT_EQ(vrdtest::valuesOf<double>(written[0]), (std::vector<double>{1.0}));
  const auto warnings = textsAt(vrd::LOG_WARNING);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind(L"catched exception while writing property a_b: ", 0), 0u);
}

// Test the element arrays of a point group: one element per entry, the
// default where an entry does not report the key, the last value of a
// repeated key; one property per kind and key directly under the parent.
TEST_F(AlembicPropertySets, ElementArraysHaveOneEntryPerElement) {
  VRD_REQUIRE_PYTHON();
  // The group has three elements: one with a null report pointer, one with floats and a boolean,
  // one with a string. No key is reported by more than one of them, so every array needs defaults.
  auto second = std::make_shared<vrdx::Reports>();
  second->mFloats.emplace_back(text(L"h"), 1.0);
  second->mFloats.emplace_back(text(L"h"), 2.0);
  second->mBools.emplace_back(text(L"ok"), true);
  auto third = std::make_shared<vrdx::Reports>();
  third->mStrings.emplace_back(text(L"kind"), text(L"t\u00fcr"));
  const json c = compound([&](const abcio::OCompoundProperty& p) {
    alembic::writeElementReportArrays(p, {nullptr, second, third});
  });
  // The arrays sit directly in the parent; unlike writeReportProperties, this writer adds no
  // "reports" compound.
  EXPECT_EQ(vrdtest::propertyNames(c), (std::vector<std::string>{"h", "ok", "kind"}));
  // Element 0 has no reports and element 2 no "h", so both get 0. Element 1 reports "h" as 1 and
  // then 2, and the later value stays.
  EXPECT_EQ(vrdtest::valuesOf<double>(vrdtest::walkedProperty(c, "h")), (std::vector<double>{0, 2, 0}));
  EXPECT_EQ(vrdtest::valuesOf<uint8_t>(vrdtest::walkedProperty(c, "ok")), (std::vector<uint8_t>{0, 1, 0}));
  EXPECT_EQ(vrdtest::walkedProperty(c, "kind")["kind"], "array");
  // The length follows the number of elements, not the number of reported strings: one string is
  // reported, three are stored.
  EXPECT_EQ(vrdtest::walkedProperty(c, "kind")["sampleData"][0]["dimensions"], json::array({3}));
  EXPECT_EQ(vrdtest::textsOf(vrdtest::walkedProperty(c, "kind")), (std::vector<std::string>{"", "", "t\xc3\xbcr"}));
}

// Makes a 2 by 2 RGB8 texture: four pixels of three bytes are the 12 values. The array goes to
// createTexture and is not deleted here. The name's raw characters are the data of the memory URI,
// so different names hand over different data.
std::shared_ptr<vrdx::Texture> smallTexture(const std::wstring& name) {
  auto* pixels = new uint8_t[12]{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const std::string bytes = "x";
  const auto uri = vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(name.data()),
                                                   name.size() * sizeof(wchar_t), L".png");
  vrdx::TextureBuilder builder;
  return builder.createTexture(uri, 2, 2, vrdx::Texture::RGB8, pixels);
}

// Each call makes a new material object, even for the same textures. A null roughness texture
// leaves that map unset.
std::shared_ptr<vrdx::Material> woodMaterial(const std::shared_ptr<vrdx::Texture>& diffuse,
                                             const std::shared_ptr<vrdx::Texture>& roughness) {
  vrdx::MaterialBuilder b;
  b.name(L"wood");
  b.setFloat(L"opacity", 0.8);
  b.setTextureArrayItem(L"diffuseMap", 0, diffuse, L"a.png");
  if (roughness != nullptr)
    b.setTextureArrayItem(L"roughnessMap", 0, roughness, L"r.png");
  return b.createShared();
}

// Test the material compound: every shader key by its type, texture keys as
// the written file names ("" for a texture the run did not write, with a
// debug line), "shader" last; materials over the same data share one cached
// attribute map.
TEST_F(AlembicPropertySets, MaterialCompoundAndItsCache) {
  VRD_REQUIRE_PYTHON();
  const auto diffuse = smallTexture(L"diffuse");
  const auto roughness = smallTexture(L"rough");
  ASSERT_TRUE(diffuse->isValid());
  alembic::TextureFileNames written;
  // Only the diffuse texture gets a file name, so the roughness map takes the path of a texture
  // that was not written. The expected "base_a.png" comes from here, not from the "a.png" given to
  // the material.
  written.emplace(diffuse, L"base_a.png");
  alembic::MaterialAttributes cache;
  const auto first = woodMaterial(diffuse, roughness);
  const auto second = woodMaterial(diffuse, roughness);
  // The two materials must be separate objects; otherwise a cache keyed by the material's address
  // would pass as well.
  ASSERT_NE(first.get(), second.get());
  json a, b;
  {
    a = compound(
        [&](const abcio::OCompoundProperty& p) { alembic::writeMaterialProperties(p, first, written, cache); });
    b = compound(
        [&](const abcio::OCompoundProperty& p) { alembic::writeMaterialProperties(p, second, written, cache); });
  }
  // One entry after two writes: the second material found the first one's attribute map, and the
  // next comparison shows that both compounds are equal.
  EXPECT_EQ(cache.size(), 1u);
  const json& m = vrdtest::walkedProperty(a, "material")["properties"];
  EXPECT_EQ(m, vrdtest::walkedProperty(b, "material")["properties"]);

  // The compound lists what the attribute map lists: compared as a set.
  const std::vector<std::wstring> keys = first->getShader()->getKeyNames();
  std::vector<std::string> values, textures;
  // The key is copied because legalizeAlembicName changes it in place. The type has to be asked
  // for first, with the key as the shader knows it.
  for (std::wstring key : keys) {
    const uint8_t type = first->getType(key);
    alembic::legalizeAlembicName(key);
    // Types 1 to 8 are expected as plain values and the two texture types as file names. A key of
    // any other type is in neither list, so finding it in the compound would fail the comparison.
    if (type >= 1 && type <= 8)
      values.push_back(std::string(key.begin(), key.end()));
    else if (type == vrdx::Material::PT_TEXTURE || type == vrdx::Material::PT_TEXTURE_ARRAY)
      textures.push_back(std::string(key.begin(), key.end()));
  }
  std::vector<std::string> expected = values;
  expected.insert(expected.end(), textures.begin(), textures.end());
  expected.push_back("shader");
  std::vector<std::string> names = vrdtest::propertyNames(m);
  // Both sides are sorted, which leaves the order of the properties untested here.
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_EQ(vrdtest::textsOf(vrdtest::walkedProperty(m, "shader")),
            (std::vector<std::string>{
                std::string(first->getShader()->getName().begin(), first->getShader()->getName().end())}));

  EXPECT_EQ(vrdtest::valuesOf<double>(vrdtest::walkedProperty(m, "opacity")), (std::vector<double>{0.8}));
  const auto diffuseNames = vrdtest::textsOf(vrdtest::walkedProperty(m, "diffuseMap"));
  ASSERT_FALSE(diffuseNames.empty());
  EXPECT_EQ(diffuseNames[0], "base_a.png");
  // The diffuse map is an array of slots and only slot 0 was set; further slots, if the shader has
  // them, must not repeat the file name.
  for (size_t i = 1; i < diffuseNames.size(); ++i)
    EXPECT_EQ(diffuseNames[i], "") << "an absent texture";
  const auto roughNames = vrdtest::textsOf(vrdtest::walkedProperty(m, "roughnessMap"));
  ASSERT_FALSE(roughNames.empty());
  EXPECT_EQ(roughNames[0], "");
  // Other debug lines are allowed; it is enough that one of them has exactly this text, which
  // names the key.
  bool logged = false;
  for (const std::wstring& t : textsAt(vrd::LOG_DEBUG))
    logged = logged || t == L"no texture file written for material key 'roughnessMap'";
  EXPECT_TRUE(logged);
}

// Test the typed copy of shader keys: bools are true only for 1, arrays keep
// their elements, texture keys are not copied.
TEST_F(AlembicPropertySets, ShaderAttributesAreCopiedByType) {
  vrdx::MaterialBuilder b;
  b.setFloatArray(L"diffuseColor", {0.5, 0.25, 0.0});
  b.setFloat(L"opacity", 0.3);
  const auto material = b.createShared();
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  // The map key is asked for on purpose: it is a texture key and must not reach the builder, so
  // the map ends up with two keys.
  alembic::copyShaderAttributes(*builder, *material, {L"diffuseColor", L"opacity", L"diffuseMap"});
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> map(builder->createAttributeMap());
  size_t count = 0;
  const double* color = map->getFloatArray(L"diffuseColor", &count);
  // Fatal on purpose: the next line reads three elements through the pointer.
  ASSERT_EQ(count, 3u);
  EXPECT_EQ(std::vector<double>(color, color + 3), (std::vector<double>{0.5, 0.25, 0.0}));
  EXPECT_EQ(map->getFloat(L"opacity"), 0.3);
  size_t keyCount = 0;
  (void)map->getKeys(&keyCount);
  EXPECT_EQ(keyCount, 2u);
}

// Leading blanks and a plus sign are accepted, and reading stops at the first character that does
// not fit, so "1,5" gives 1. Text without a leading number gives no result, and neither does an
// overflow in either direction: an infinity would count as true and fail the check. This is a
// plain test, as parsing needs no runtime.
TEST(AlembicReportNumbers, LongestNumericPrefixInTheCLocale) {
  EXPECT_EQ(alembic::parseReportNumber(" \t2.5x"), 2.5);
  EXPECT_EQ(alembic::parseReportNumber("+3"), 3.0);
  EXPECT_EQ(alembic::parseReportNumber("1,5"), 1.0);
  EXPECT_FALSE(alembic::parseReportNumber(""));
  EXPECT_FALSE(alembic::parseReportNumber("x1"));
  EXPECT_FALSE(alembic::parseReportNumber("1e999"));
  EXPECT_FALSE(alembic::parseReportNumber("-1e999"));
}

} // namespace
