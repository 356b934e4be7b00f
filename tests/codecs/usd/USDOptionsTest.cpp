//===- tests/codecs/usd/USDOptionsTest.cpp - Defaults, annotations, readers, validator, names ===//
#include "codecs/usd/USDOptions.h"
#include "codecs/usd/USDFactories.h"
#include "codecs/usd/USDNamePreparator.h"

#include "support/OptionTexts.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace {

using Info = vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>;
using Map = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using Writer = std::function<void(vrd::AttributeMapBuilder&)>;

// The writer fills a fresh builder and the returned Map owns the result, so a writer that does
// nothing gives an empty map. An ASSERT inside a writer leaves only that lambda: the failure is
// recorded, but the map is still built and the calling test goes on.
Map mapOf(const Writer& write) {
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  write(*builder);
  return Map(builder->createAttributeMapAndReset());
}

// Sends one base name through the description's validator and returns the name it settles on. A
// status failure is reported with EXPECT because gtest's ASSERT macros need a function that
// returns void.
std::string validatedBaseName(const vrd::EncoderInfo& info, const wchar_t* baseName) {
  const Map given =
      mapOf([&](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setString(L"baseName", baseName)); });
  const vrd::AttributeMap* options = nullptr;
  const vrd::AttributeMap* states = nullptr;
  EXPECT_EQ(vrd::STATUS_OK, info.createValidatedOptionsAndStates(given.get(), &options, &states));
  // Both out parameters are raw pointers that the caller has to release, so each goes into an
  // owner straight after the call. The states map is held for that reason alone.
  const Map validated(options);
  const Map stateMap(states);
  return vrdtest::utf8Text(validated->getString(L"baseName"));
}

} // namespace

// Test that the ten defaults are written in the description's order with their types and values, and that the
// description lists exactly these keys.
TEST(USDEncoderDescription, Defaults) {
  // The builder records each write as a key with its type and value text, in call order. Comparing
  // the whole list therefore also fails on a swapped, missing or repeated write.
  vrdtest::RecordingOptionsBuilder builder;
  usd::writeUSDEncoderDefaults(builder);
  // The texts for layerNames and globalOffset name only the type, so their contents are read back
  // from a validated map at the end of this test.
  const vrdtest::WrittenOptions expected = {{"errorFallback", "bool true"},
                                            {"outputPath", "string "},
                                            {"baseName", "string base_name"},
                                            {"layerNames", "string array"},
                                            {"fileType", "string USDC"},
                                            {"layerMapping", "int array []"},
                                            {"meshMerging", "string perInitialShapeByMaterial"},
                                            {"globalOffset", "float array"},
                                            {"triangulateMeshes", "bool false"},
                                            {"bypassOutputCallbacks", "bool false"}};
  EXPECT_EQ(expected, builder.written);

  const Info info(usd::USDEncoderFactory::buildEncoderInfo());
  size_t count = 0;
  const wchar_t* const* keys = info->getDefaultOptionKeys(&count);
  std::vector<std::string> listed;
  for (size_t i = 0; i < count; ++i)
    listed.push_back(vrdtest::utf8Text(keys[i]));
  // Both lists are sorted because only the set of keys matters here, not the order in which the
  // description returns them. A repeated key would still show, since the lists would differ in
  // length.
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> names;
  for (const auto& [key, value] : expected)
    names.push_back(key);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, listed);

  // Nothing is given, so the values read below can only come from the description's defaults.
  const Map defaults = mapOf([](vrd::AttributeMapBuilder&) {});
  const vrd::AttributeMap* options = nullptr;
  ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(defaults.get(), &options));
  const Map validated(options);
  size_t n = 0;
  const double* offset = validated->getFloatArray(L"globalOffset", &n);
  // This has to be an ASSERT: the next line reads three doubles from the raw pointer, and a
  // shorter array would be read past its end.
  ASSERT_EQ(3u, n);
  EXPECT_EQ(std::vector<double>(3, 0.0), std::vector<double>(offset, offset + 3));
  // n still holds 3 from globalOffset, so a 0 here shows that this call set the count itself.
  validated->getStringArray(L"layerNames", &n);
  EXPECT_EQ(0u, n);
  validated->getIntArray(L"layerMapping", &n);
  EXPECT_EQ(0u, n);
  EXPECT_STREQ(L"USDC", validated->getString(L"fileType"));
  EXPECT_STREQ(L"perInitialShapeByMaterial", validated->getString(L"meshMerging"));
  EXPECT_STREQ(L"base_name", validated->getString(L"baseName"));
}

// Test every option's annotations: label, description, order, group with its id as the order, then the flag or
// the enumerants; and the two enumerations' ids.
TEST(USDEncoderDescription, Annotations) {
  const Info info(usd::USDEncoderFactory::buildEncoderInfo());
  // The rows hold just the text between an annotation's parentheses; the loop adds the wrapper.
  // The order is kept as text and compared exactly, so "0.201" would not match "0.2010".
  struct Row {
    const wchar_t* key;
    const char* label;
    const char* description;
    const char* order;
    const char* group;
    const char* extra; // the annotation after the group, "" for none
  };
  // layerNames and layerMapping share the label and description "Layer Names" and are told apart
  // by their orders, 20100 and 20101.
  const Row rows[] = {
      {L"errorFallback", "Error Fallback",
       "Fall back to start shape geometry, if generation fails. Else, ignore failed start shapes.", "1020",
       "General Settings, order=0", "@Hidden"},
      {L"outputPath", "Output Path", "Path to the output location.", "0.201", "General Settings, order=0", ""},
      {L"baseName", "Base Name", "The base name for all files.", "1010", "General Settings, order=0", ""},
      {L"layerNames", "Layer Names", "Layer Names.", "20100", "Layer Settings, order=6", "@Hidden"},
      {L"fileType", "File Type", "Choose the USD file output type.", "7030", "Advanced Settings, order=5",
       "@Range(USDC=Multiple USDC and texture files, USDZ=One single USDZ file)"},
      {L"layerMapping", "Layer Names", "Layer Names.", "20101", "Layer Settings, order=6", "@Hidden"},
      {L"meshMerging", "Mesh Merging", "Controls how meshes (and instances) generated by SRL are merged together.",
       "7015", "Geometry Settings, order=2",
       "@Range(perInitialShape=Merge all meshes per shape, do not keep instances., "
       "perInitialShapeByMaterial=Merge by material per shape, keep instances.)"},
      {L"globalOffset", "Global Offset", "Global (= for all shapes/models) offset for exported geometry.", "7020",
       "Geometry Settings, order=2", "@Point3D"},
      {L"triangulateMeshes", "Triangulate Meshes", "Triangulate resulting meshes.", "9070",
       "Geometry Settings, order=2", ""},
      {L"bypassOutputCallbacks", "Bypass VRD Output Callbacks",
       "If enabled, write USD files directly to disk (more efficient).", "7200", "Advanced Settings, order=5",
       "@Hidden"},
  };
  for (const Row& row : rows) {
    const std::string key = vrdtest::utf8Text(row.key);
    const std::vector<std::string> texts = vrdtest::annotationsOf(*info, row.key);
    // Guards the four indexed reads below. A failure ends the test, so the remaining rows are then
    // not checked.
    ASSERT_GE(texts.size(), 4u) << key;
    EXPECT_EQ(std::string("@Label(") + row.label + ")", texts[0]) << key;
    EXPECT_EQ(std::string("@Description(") + row.description + ")", texts[1]) << key;
    EXPECT_EQ(std::string("@Order(") + row.order + ")", texts[2]) << key;
    // The group text carries its order inside the same parentheses, as in "@Group(name=General
    // Settings, order=0)".
    EXPECT_EQ(std::string("@Group(name=") + row.group + ")", texts[3]) << key;
    // The exact count matters in both branches: an additional annotation fails the row even when
    // the expected ones are right.
    if (*row.extra == '\0') {
      EXPECT_EQ(4u, texts.size()) << key;
    } else {
      ASSERT_EQ(5u, texts.size()) << key;
      EXPECT_EQ(row.extra, texts[4]) << key;
    }
  }
  // These ids are the numbers that readFileType and readMeshMerging return in the reader test, so
  // changing the order of the enumerants changes what the readers answer.
  const vrdx::StringEnum& fileType = usd::options::fileTypeEnumerants();
  EXPECT_EQ(0, fileType.getIdByValue(L"USDC"));
  EXPECT_EQ(1, fileType.getIdByValue(L"USDZ"));
  const vrdx::StringEnum& merging = usd::options::meshMergingEnumerants();
  EXPECT_EQ(0, merging.getIdByValue(L"perInitialShape"));
  EXPECT_EQ(1, merging.getIdByValue(L"perInitialShapeByMaterial"));
}

// Test the readers' fallbacks: a globalOffset of two values, fileType by exact value, meshMerging values that are
// no enumerants, and every reader on an empty map.
TEST(USDOptionReaders, Fallbacks) {
  const Map empty = mapOf([](vrd::AttributeMapBuilder&) {});
  EXPECT_FALSE(usd::readBypassOutputCallbacks(*empty));
  EXPECT_EQ((std::array<double, 3>{0, 0, 0}), usd::readGlobalOffset(*empty));
  EXPECT_FALSE(usd::readTriangulateMeshes(*empty));
  // The fallback is perInitialShapeByMaterial, id 1, and not the enumerant with id 0.
  EXPECT_EQ(1, usd::readMeshMerging(*empty));
  EXPECT_EQ(0, usd::readFileType(*empty));
  // A missing base name reads as the default word here, whereas an empty one that goes through the
  // validator becomes "file".
  EXPECT_EQ(L"base_name", usd::readBaseName(*empty));
  EXPECT_EQ(L"", usd::readOutputPath(*empty));
  EXPECT_TRUE(usd::readLayerMapping(*empty).empty());
  EXPECT_TRUE(usd::readLayerNames(*empty).empty());
  EXPECT_FALSE(usd::isUSDZOutput(*empty));

  const double two[] = {1.0, 2.0};
  const double three[] = {1.0, 2.0, 3.0};
  // An array of the wrong length is dropped as a whole: {1, 2} gives {0, 0, 0}, not {1, 2, 0}. The
  // temporary map lives until the end of the full expression, so it is still valid while the
  // reader uses it.
  EXPECT_EQ((std::array<double, 3>{0, 0, 0}), usd::readGlobalOffset(*mapOf([&](vrd::AttributeMapBuilder& b) {
              ASSERT_EQ(vrd::STATUS_OK, b.setFloatArray(L"globalOffset", two, 2));
            })));
  EXPECT_EQ((std::array<double, 3>{1, 2, 3}), usd::readGlobalOffset(*mapOf([&](vrd::AttributeMapBuilder& b) {
              ASSERT_EQ(vrd::STATUS_OK, b.setFloatArray(L"globalOffset", three, 3));
            })));

  struct Choice {
    const wchar_t* key;
    const wchar_t* value;
    int id;
  };
  // An unknown value gives the option's default id, which differs by key: 0 for fileType, 1 for
  // meshMerging. Case counts, so "PERINITIALSHAPE" gives 1 although "perInitialShape" gives 0.
  const Choice choices[] = {
      {L"fileType", L"usdz", 0},
      {L"fileType", L"USDZ", 1},
      {L"fileType", L"USDC", 0},
      {L"meshMerging", L"x", 1},
      {L"meshMerging", L"perInitialShape", 0},
      {L"meshMerging", L"PERINITIALSHAPE", 1},
  };
  for (const Choice& c : choices) {
    const Map map = mapOf([&](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setString(c.key, c.value)); });
    // The key selects the reader, and anything but fileType goes to readMeshMerging. A row for a
    // third option would need its own branch here.
    const int id = std::wstring(c.key) == L"fileType" ? usd::readFileType(*map) : usd::readMeshMerging(*map);
    EXPECT_EQ(c.id, id) << vrdtest::utf8Text(c.key) << "=" << vrdtest::utf8Text(c.value);
  }
  const Map usdz =
      mapOf([](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setString(L"fileType", L"USDZ")); });
  EXPECT_TRUE(usd::isUSDZOutput(*usdz));
  // A value of another type counts as missing.
  const Map wrongType = mapOf([](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"fileType", 1)); });
  EXPECT_FALSE(usd::isUSDZOutput(*wrongType));

  // The mapping has three entries for two names; each reader returns its own array as stored,
  // without matching the lengths.
  const Map layers = mapOf([](vrd::AttributeMapBuilder& b) {
    const wchar_t* names[] = {L"a", L"b"};
    const int32_t mapping[] = {1, 0, 1};
    ASSERT_EQ(vrd::STATUS_OK, b.setStringArray(L"layerNames", names, 2));
    ASSERT_EQ(vrd::STATUS_OK, b.setIntArray(L"layerMapping", mapping, 3));
    ASSERT_EQ(vrd::STATUS_OK, b.setString(L"outputPath", L"/out"));
    ASSERT_EQ(vrd::STATUS_OK, b.setBool(L"bypassOutputCallbacks", true));
  });
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b"}), usd::readLayerNames(*layers));
  EXPECT_EQ((std::vector<int32_t>{1, 0, 1}), usd::readLayerMapping(*layers));
  EXPECT_EQ(L"/out", usd::readOutputPath(*layers));
  EXPECT_TRUE(usd::readBypassOutputCallbacks(*layers));
}

// Test the validator's base names through the description.
TEST(USDOptionsValidator, BaseNames) {
  const Info info(usd::USDEncoderFactory::buildEncoderInfo());
  struct Case {
    const wchar_t* given;
    const char* validated;
  };
  // Names may keep "-" and ".", so "3d-model" only gains the "_" before its digit. "a." also keeps
  // its dot here, while legalize in the next test drops one trailing dot. In "x/y:z" each
  // separator becomes its own "_".
  const Case cases[] = {
      {L"3d-model", "_3d-model"}, {L"a b", "a_b"}, {L"", "file"},       {L"caf\u00e9", "caf_"},
      {L"scene", "scene"},        {L"a.", "a."},   {L"x/y:z", "x_y_z"}, {L"\U0001F600s", "_s"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.validated, validatedBaseName(*info, c.given)) << vrdtest::utf8Text(c.given);
}

// Test legalize over the eight kinds: the default words, one trailing "." dropped, a leading digit, each kind's
// character set, a character beyond the Basic Multilingual Plane as one "_", and kinds above 7 untouched.
TEST(USDNamePreparator, Legalize) {
  const usd::USDNamePreparator preparator;
  struct Case {
    uint32_t kind;
    const wchar_t* name;
    const wchar_t* legal;
  };
  // The same name can differ by kind: "my mesh.01" loses its dot as kind 1 but keeps it as kind 4.
  // The default word replaces only a name that is empty on entry, so "." as kind 0 loses its dot
  // and stays empty instead of becoming "material".
  const Case cases[] = {
      {0, L"", L"material"},
      {1, L"", L"mesh"},
      {2, L"", L"shape"},
      {3, L"", L"unknown"},
      {4, L"", L"texture"},
      {5, L"", L"file"},
      {6, L"", L"initial_shape"},
      {7, L"", L"path"},
      {9, L"", L""},
      {8, L"a b.", L"a b."},
      {1, L"my mesh.01", L"my_mesh_01"},
      {4, L"my mesh.01", L"my_mesh.01"},
      {0, L"3D-model.", L"_3D_model"},
      {7, L"C:/tex/a b.png", L"C:/tex/a_b.png"},
      {4, L"a..", L"a."},
      {5, L"a-b.c", L"a-b.c"},
      {6, L"a-b:c/d", L"a_b_c_d"},
      {2, L"\u00e9\u00e8", L"__"},
      {3, L"x\U0001F600y", L"x_y"},
      {7, L"9:a", L"_9:a"},
      {0, L".", L""},
      {0, L"_a1", L"_a1"},
      {0, L"\u00e4\u00f6\u00fc", L"___"},
      {0, L"\U0001D400x", L"_x"},
      {8, L"", L""},
      {8, L"\u00e4 1.", L"\u00e4 1."},
      {0xFFFFFFFFu, L"a b", L"a b"},
  };
  for (const Case& c : cases) {
    // legalize changes the string in place, so each case works on its own copy.
    std::wstring name = c.name;
    preparator.legalize(name, c.kind);
    EXPECT_EQ(std::wstring(c.legal), name) << c.kind << " " << vrdtest::utf8Text(c.name);
  }
  // The sets build on each other: file names add "." and "-", paths add ":" and "/" to those. That
  // is why "C:/tex/a b.png" loses only its blank as a path, while "a-b:c/d" as kind 6 has three
  // characters replaced.
  EXPECT_EQ(L"_abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", usd::legalNameCharacters());
  EXPECT_EQ(usd::legalNameCharacters() + L".-", usd::legalFileNameCharacters());
  EXPECT_EQ(usd::legalFileNameCharacters() + L":/", usd::legalPathCharacters());
  EXPECT_EQ(L'_', usd::identifierReplacementCharacter());
  // Uniquifying is the base's: a taken name gets the delimiter "_" and a
  // counter.
  const auto names = preparator.newNamespace();
  // The first request gets the plain legal name and marks it as taken in names. Both calls must
  // share that namespace for the second to collide.
  EXPECT_EQ(L"a_b", preparator.legalizedAndUniquified(L"a b", 1, names));
  const std::wstring second = preparator.legalizedAndUniquified(L"a b", 1, names);
  EXPECT_NE(L"a_b", second);
  // rfind with position 0 tests for a prefix, so the counter's value and width are left open.
  EXPECT_EQ(0u, second.rfind(L"a_b_", 0)) << vrdtest::utf8Text(second.c_str());
}
