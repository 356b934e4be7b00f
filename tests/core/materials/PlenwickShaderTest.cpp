//===- tests/core/materials/PlenwickShaderTest.cpp - The built-in shader --===//
//
// Start-up installs the built-in shader once per process: this executable
// owns that step. The first test takes objects before start-up.
//
//===----------------------------------------------------------------------===//
#include "core/materials/BuiltinTablesOracle.h"

#include "core/materials/MaterialAttributeTable.h"
#include "core/materials/MaterialStringForm.h"
#include "core/materials/PlenwickShader.h"
#include "core/entrypoints/RuntimeTestSupport.h"
#include "support/MaterialHashOracle.h"
#include "support/PythonOracle.h"
#include "support/TestLocales.h"
#include "support/Thrown.h"
#include "util/BuiltinShaderKeyTable.h"
#include "util/Material.h"
#include "util/SimpleTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

using util::BuiltinShaderKeyIds;
using vrd::SharedText;

// The local static runs the lambda at the first call, and later calls only assert the stored
// result. The runtime object is destroyed when the lambda returns, so the tests read defaults that
// stay installed after that runtime is gone. The function returns void because ASSERT_TRUE
// requires it.
void startOnce() {
  static const bool started = [] {
    vrdtest::ScopedRuntime runtime;
    return runtime.status() == vrd::STATUS_OK;
  }();
  ASSERT_TRUE(started);
}

// The reference always leads to the process-wide default, whose content changes at start-up, so
// tests call startOnce() before they use it.
const util::Shader& shader() {
  return util::Shader::getDefaultShader();
}

// An unknown name throws std::invalid_argument, so a misspelled key ends the test instead of
// yielding a wrong id.
uint64_t keyOf(const wchar_t* name) {
  return shader().getKeyIndex(name);
}

// Copies the characters out, so comparisons go by content. Tests of sharing have to work on the
// SharedText pointers instead.
std::vector<std::wstring> texts(const std::vector<SharedText>& shared) {
  std::vector<std::wstring> result;
  for (const SharedText& text : shared)
    result.push_back(*text);
  return result;
}

// The result is one flat list that alternates name and value, so 83 entries give 166 texts and the
// names sit at the even indexes.
std::vector<std::wstring> form(const util::Material& material, bool setOnly) {
  std::vector<SharedText> out;
  vrd::materialToSRLStrings(material, setOnly, out);
  return texts(out);
}

// Joins the two oracle sources and the body into one script, then splits its output into lines.
// Each char is widened on its own, without decoding, so the scripts should print plain ASCII. An
// empty line gives an empty element.
std::vector<std::wstring> pythonLines(const std::string& body) {
  const std::string output =
      vrdtest::runPython(std::string(vrdtest::materialHashOracle()) + vrdtest::builtinTablesOracle() + body);
  std::vector<std::wstring> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);)
    lines.emplace_back(line.begin(), line.end());
  return lines;
}

// One attribute of the transcription. The type picks the setter table: 0 is the shader name, 1
// bool, 3 and 4 float, 5 string, 7 texture. The element is the index within the key's values.
struct AttributeRow {
  std::wstring mName;
  int mType;
  std::wstring mKey;
  uint64_t mElement;
};

// The attribute rows as the Python transcription lists them.
std::vector<AttributeRow> transcribedRows() {
  std::vector<AttributeRow> rows;
  // The "-" stands in for a missing key. Extraction with >> skips white space, so an empty field
  // would let the element number slide into mKey.
  for (const std::wstring& line : pythonLines("for n, t, k, e in ROWS: print(n, t, k or '-', e)\n")) {
    std::wistringstream fields(line);
    AttributeRow row;
    fields >> row.mName >> row.mType >> row.mKey >> row.mElement;
    rows.push_back(row);
  }
  return rows;
}

// Test that objects taken before start-up survive it: a default-shader
// reference names the built-in shader afterwards, while a material made
// before keeps the empty defaults and fails cleanly on the full form.
TEST(PlenwickShader, ObjectsTakenBeforeStartUp) {
  // Start-up cannot be undone within the process, so this test has nothing to check once another
  // test has run it.
  if (vrd::getDefinePlenwickShaderCallCount() != 0)
    GTEST_SKIP() << "needs to run before start-up (run the whole executable)";
  const util::Shader& early = util::Shader::getDefaultShader();
  // The material takes its defaults from the shader at construction, which is why it still names
  // EmptyShader after start-up.
  const util::Material before(early);
  EXPECT_EQ(L"EmptyShader", early.getName());
  startOnce();
  // Start-up replaces the content behind the same address, so references taken earlier stay valid
  // and see the new shader.
  EXPECT_EQ(&early, &util::Shader::getDefaultShader());
  EXPECT_EQ(L"PlenwickShader", early.getName());
  EXPECT_EQ(L"EmptyShader", before.getDefaults().mShader.getName());
  // Nothing was set on this material, so the set-only form has nothing to look up. The full form
  // needs a value for every catalogue entry, and the empty defaults lack those keys, hence the
  // exception.
  EXPECT_TRUE(form(before, true).empty());
  std::vector<SharedText> out;
  EXPECT_EQ("invalid shader key index",
            vrdtest::thrownText<std::invalid_argument>([&] { vrd::materialToSRLStrings(before, false, out); }));
}

// Test the shader's name, keys and hash against the Python transcription of
// the key table.
TEST(PlenwickShader, DefinitionAndHash) {
  startOnce();
  EXPECT_EQ(L"PlenwickShader", shader().getName());
  EXPECT_EQ(33u, shader().getKeyNames().size());
  // "shader" is an attribute name but not a key of the shader, so the lookup has to refuse it.
  EXPECT_EQ("unknown shader key: shader",
            vrdtest::thrownText<std::invalid_argument>([] { shader().getKeyIndex(L"shader"); }));
  VRD_REQUIRE_PYTHON();
  // The slice drops the fourth field of a key row, the default values, so the hash depends on
  // name, type and element count only.
  const auto lines = pythonLines("print(hex(shader_hash('PlenwickShader', [k[:3] for k in KEYS])))\n");
  ASSERT_EQ(1u, lines.size());
  EXPECT_EQ(L"0xdac70fd35d0b431", lines[0]);
  // The literal is compared with both sides, so a change made alike in the C++ table and the
  // transcription still fails here.
  EXPECT_EQ(0x0dac70fd35d0b431u, shader().getDefinition().mHash);
}

// Test the key ids by row: the row up to "opacityMap.mode", one less after
// the key-less "shader" row, whose entry stays 0.
TEST(PlenwickShader, KeyIdsByRow) {
  startOnce();
  for (size_t row = 0; row < util::BUILTIN_KEY_ROW_COUNT; ++row) {
    if (row == util::ROW_SHADER)
      continue;
    // Rows before the "shader" row keep their number as key id. Later rows are one lower, because
    // that row takes no id.
    EXPECT_EQ(row < util::ROW_SHADER ? row : row - 1, BuiltinShaderKeyIds[row]) << row;
    EXPECT_EQ(keyOf(util::BuiltinShaderKeyTable[row].mName), BuiltinShaderKeyIds[row]) << row;
  }
  EXPECT_EQ(24u, BuiltinShaderKeyIds[util::ROW_BUMPMAP]);
  EXPECT_EQ(32u, BuiltinShaderKeyIds[util::ROW_SPECULARMAP]);
  EXPECT_EQ(0u, BuiltinShaderKeyIds[util::ROW_SHADER]);
  // The first key has id 0 as well, so an entry of 0 alone does not tell a key-less row from
  // bumpValue. Code has to test for ROW_SHADER first.
  EXPECT_EQ(0u, BuiltinShaderKeyIds[util::ROW_BUMPVALUE]);
}

// Test every default a fresh material reads against the transcribed table,
// every texture element being the one built-in empty texture.
TEST(PlenwickShader, Defaults) {
  startOnce();
  VRD_REQUIRE_PYTHON();
  const auto lines = pythonLines("for n, t, c, d in KEYS: print(n, t, ' '.join(value_text(v) or '-' for v in d))\n");
  ASSERT_EQ(33u, lines.size());
  const util::Material material(shader());
  for (const std::wstring& line : lines) {
    std::wistringstream fields(line);
    std::wstring name;
    int type = 0;
    fields >> name >> type;
    std::vector<std::wstring> expected;
    for (std::wstring value; fields >> value;)
      expected.push_back(value == L"-" ? L"" : value);
    const uint64_t key = keyOf(name.c_str());
    uint64_t count = 0;
    std::vector<std::wstring> actual;
    if (type == util::KT_FLOAT) {
      const double* values = material.findFloats(key, &count);
      ASSERT_NE(nullptr, values) << name;
      for (uint64_t i = 0; i < count; ++i) {
        // Default stream formatting rounds to six significant digits, so the transcription has to
        // print its floats in that same short form.
        std::wostringstream text;
        text << values[i];
        actual.push_back(text.str());
      }
    } else if (type == util::KT_BOOL) {
      actual.push_back(*material.findBool(key) != 0 ? L"true" : L"false");
    } else {
      // Texture keys take this branch too: their URIs are stored as strings under the same key,
      // next to the texture pointers checked below.
      const std::wstring* values = material.findStrings(key, &count);
      ASSERT_NE(nullptr, values) << name;
      actual.assign(values, values + count);
    }
    EXPECT_EQ(expected, actual) << name;
    if (type == util::KT_TEXTURE) {
      const auto* textures = material.findTextures(key, &count);
      ASSERT_EQ(expected.size(), count) << name;
      for (uint64_t i = 0; i < count; ++i) {
        // Compares addresses, not content: the elements share one built-in object, which differs
        // from the empty texture that util::Material itself provides.
        EXPECT_EQ(vrd::getBuiltinEmptyTexture().get(), textures[i].get()) << name;
        EXPECT_NE(util::Material::getEmptyTexture().get(), textures[i].get()) << name;
      }
    }
  }
}

// Test that every element of the default value set is flagged set, the
// shader is not, and a new material holds no own values.
TEST(PlenwickShader, DefaultFlags) {
  startOnce();
  const util::Material material(shader());
  const auto& defaults = material.getDefaults();
  EXPECT_EQ(0u, defaults.mShaderSet);
  size_t flagged = 0;
  // Each index entry maps a key to a run, the offset of its first flag in mData and its number of
  // flags. That number has to equal the key's element count.
  for (const auto& [key, run] : defaults.mSetFlags->mIndex) {
    EXPECT_EQ(shader().getDefinition().mKeyTypes->at(key).second, run.second) << key;
    for (uint64_t i = 0; i < run.second; ++i, ++flagged)
      EXPECT_EQ(1u, defaults.mSetFlags->mData[run.first + i]) << key;
  }
  EXPECT_EQ(33u, defaults.mSetFlags->mIndex.size());
  // The sum is 82: 7 + 12 + 50 = 69 floats, 1 bool, 2 strings and 10 textures. It is one below the
  // 83 indexed names because "color.a" and "opacity" share an element.
  EXPECT_EQ(7u + 4 * 3 + 1 + 10 * 5 + 2 + 10u, flagged);
  EXPECT_TRUE(material.getValues().mFloats->empty());
  // Own values and defaults carry separate flags. The set-only form follows the own ones, so it
  // stays empty although every default is flagged.
  EXPECT_TRUE(material.getValues().mSetFlags->empty());
  EXPECT_TRUE(form(material, true).empty());
}

// Test that later starts, also after a shut-down, build nothing again.
TEST(PlenwickShader, RunsOnce) {
  startOnce();
  for (int i = 0; i < 2; ++i) {
    vrdtest::ScopedRuntime runtime;
    ASSERT_EQ(vrd::STATUS_OK, runtime.status());
  }
  EXPECT_EQ(1u, vrd::getDefinePlenwickShaderCallCount());
  vrd::definePlenwickShader(); // guarded by itself as well
  // The 83 pairs here and the 83 names below are different sets: the form has "shader" but folds
  // "color.a" into "opacity", while the index has "color.a" but no "shader".
  EXPECT_EQ(166u, form(util::Material(shader()), false).size());
  EXPECT_EQ(83u, vrd::getMaterialAttributeIndex().size());
}

// Test the name index, the deferred set and the sizes of the setter tables.
TEST(MaterialAttributeTables, IndexAndSetterTables) {
  startOnce();
  const auto& index = vrd::getMaterialAttributeIndex();
  EXPECT_EQ(83u, index.size());
  EXPECT_EQ(0u, index.count(L"shader"));
  // Lookup is case-sensitive: the attribute is spelled "color.r".
  EXPECT_EQ(0u, index.count(L"Color.r"));
  for (const auto& [name, info] : index) {
    if (name == L"opacitymap.mode")
      EXPECT_EQ((std::vector<std::wstring>{L"blend", L"mask", L"opaque"}), info.mAllowedValues);
    else
      EXPECT_TRUE(info.mAllowedValues.empty()) << std::string(name.begin(), name.end());
    // The stored row has to lead back to the table entry of the same name.
    EXPECT_EQ(name, vrd::MaterialAttributeTable[info.mRow].mName);
  }
  EXPECT_EQ(std::unordered_set<std::wstring>{L"shader"}, vrd::getDeferredMaterialAttributes());
  // The four sizes add up to 84, one setter for each of the 83 indexed names and one for "shader".
  EXPECT_EQ(70u, vrd::getMaterialFloatSetters().size());
  EXPECT_EQ(1u, vrd::getMaterialBoolSetters().size());
  EXPECT_EQ(3u, vrd::getMaterialStringSetters().size());
  EXPECT_EQ(10u, vrd::getMaterialTextureSetters().size());
  // Setter names carry the "material." prefix, while the index uses the bare names.
  EXPECT_EQ(0u, vrd::getMaterialFloatSetters().count(L"color.r"));

  util::Material viaAlpha(shader());
  util::Material viaOpacity(shader());
  vrd::getMaterialFloatSetters().at(L"material.color.a")(viaAlpha, 0.25);
  vrd::getMaterialFloatSetters().at(L"material.opacity")(viaOpacity, 0.25);
  // Both names write the same element of the "opacity" key, so the two materials have to compare
  // equal.
  EXPECT_EQ(viaAlpha, viaOpacity);
  EXPECT_EQ(0.25, *viaAlpha.getFloatPtr(keyOf(L"opacity")));
}

// The own value flags of a key, empty when the own values lack it.
std::vector<uint8_t> ownFlags(const util::Material& material, uint64_t key) {
  uint64_t count = 0;
  const uint8_t* flags = material.getValues().findSetFlags(key, &count);
  return flags == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t>(flags, flags + count);
}

// Test each row's setter against the transcribed table: it writes its row's
// key and element and flags only that element (alphabetical names, element
// order r, g, b and su, sv, tu, tv, rw).
TEST(MaterialAttributeTables, EverySetterWritesItsRow) {
  startOnce();
  VRD_REQUIRE_PYTHON();
  const auto rows = transcribedRows();
  ASSERT_EQ(84u, rows.size());
  const auto texture = std::make_shared<const util::SimpleTexture>();
  for (const AttributeRow& row : rows) {
    SCOPED_TRACE(std::string(row.mName.begin(), row.mName.end()));
    const std::wstring full = L"material." + row.mName;
    util::Material material(shader());
    if (row.mType == 0) {
      vrd::getMaterialStringSetters().at(full)(material, L"Renamed");
      // A rename changes the shader held in the own values and leaves the per-key flags alone.
      EXPECT_EQ(L"Renamed", material.getValues().mShader.getName());
      EXPECT_TRUE(material.getValues().mSetFlags->empty());
      continue;
    }
    const uint64_t key = keyOf(row.mKey.c_str());
    const uint64_t count = shader().getDefinition().mKeyTypes->at(key).second;
    // Expects one flag per element of the key, with just this row's element set. For "dirtmap",
    // element 1 of the two in diffuseMap, that gives {0, 1}.
    std::vector<uint8_t> flags(count, 0);
    flags[row.mElement] = 1;
    switch (row.mType) {
    case 3:
    case 4:
      vrd::getMaterialFloatSetters().at(full)(material, 0.25);
      EXPECT_EQ(0.25, material.findFloats(key)[row.mElement]);
      break;
    case 1:
      vrd::getMaterialBoolSetters().at(full)(material, false);
      EXPECT_EQ(0u, *material.findBool(key));
      break;
    case 5:
      // "mask" suits both rows of this type: it is one of the three values allowed for
      // "opacitymap.mode", and "name" has no restriction.
      vrd::getMaterialStringSetters().at(full)(material, L"mask");
      EXPECT_EQ(L"mask", *material.getStringPtr(key));
      break;
    case 7:
      vrd::getMaterialTextureSetters().at(full)(material, texture, L"t.png");
      EXPECT_EQ(texture.get(), material.findTextures(key)[row.mElement].get());
      EXPECT_EQ(L"t.png", material.findStrings(key)[row.mElement]);
      break;
    default: FAIL() << row.mType;
    }
    EXPECT_EQ(flags, ownFlags(material, key));
    EXPECT_EQ(1u, material.getValues().mSetFlags->mIndex.size());
  }
}

// Test the string setters' checks and the texture setter's copied defaults.
TEST(MaterialAttributeTables, StringAndTextureSetters) {
  startOnce();
  const auto& strings = vrd::getMaterialStringSetters();
  util::Material material(shader());
  const util::Material unchanged = material;
  // The allowed value is "blend". The check is case-sensitive and comes before any write, so the
  // material stays equal to its copy.
  EXPECT_EQ("illegal value", vrdtest::thrownText<std::runtime_error>(
                                 [&] { strings.at(L"material.opacitymap.mode")(material, L"Blend"); }));
  EXPECT_EQ(unchanged, material);

  strings.at(L"material.shader")(material, L"S2");
  EXPECT_EQ(L"S2", material.getValues().mShader.getName());
  EXPECT_EQ(1u, material.getValues().mShaderSet);
  // The renamed shader keeps its keys, so ids looked up on the default shader remain valid for it.
  EXPECT_EQ(keyOf(L"name"), material.getValues().mShader.getKeyIndex(L"name"));

  util::Material sameName(shader());
  // Setting the name it already has still counts as set, and that flag alone makes the material
  // unequal to a fresh one.
  sameName.shader(L"PlenwickShader");
  EXPECT_EQ(1u, sameName.getValues().mShaderSet);
  EXPECT_NE(util::Material(shader()), sameName);

  util::Material dirt(shader());
  const auto texture = std::make_shared<const util::SimpleTexture>();
  vrd::getMaterialTextureSetters().at(L"material.dirtmap")(dirt, texture, L"dirt.png");
  const uint64_t key = keyOf(L"diffuseMap");
  // Writing element 1 creates an own run for the whole key. Element 0 is filled from the defaults,
  // with the built-in empty texture and an empty URI, and stays unflagged.
  EXPECT_EQ((std::vector<uint8_t>{0, 1}), ownFlags(dirt, key));
  EXPECT_EQ(vrd::getBuiltinEmptyTexture().get(), dirt.getValues().findTextures(key)[0].get());
  EXPECT_EQ(texture.get(), dirt.getValues().findTextures(key)[1].get());
  EXPECT_EQ(L"", dirt.getValues().findStrings(key)[0]);
  EXPECT_EQ(L"dirt.png", dirt.getValues().findStrings(key)[1]);
}

// Test the full form of a default material against the Python golden list.
TEST(MaterialStringForm, FullFormOfDefaults) {
  startOnce();
  VRD_REQUIRE_PYTHON();
  const auto golden = pythonLines("for t in full_form(): print(t)\n");
  ASSERT_EQ(166u, golden.size());
  const auto full = form(util::Material(shader()), false);
  EXPECT_EQ(golden, full);
  ASSERT_EQ(166u, full.size());
  EXPECT_EQ(L"bumpValue", full[0]);
  EXPECT_EQ(L"PlenwickShader", full.back());
}

// Test the set-only forms: only flagged entries, in catalogue order, the
// shader only when renamed, "color.a" under "opacity".
TEST(MaterialStringForm, SetOnlyForms) {
  startOnce();
  const auto& floats = vrd::getMaterialFloatSetters();
  using Texts = std::vector<std::wstring>;

  util::Material green(shader());
  floats.at(L"material.color.g")(green, 0.5);
  EXPECT_EQ((Texts{L"color.g", L"0.5"}), form(green, true));

  util::Material red(shader());
  floats.at(L"material.color.r")(red, 0.5);
  vrd::getMaterialTextureSetters().at(L"material.colormap")(red, std::make_shared<const util::SimpleTexture>(),
                                                            L"maps/brick.png");
  // The order comes from the catalogue, and a texture is written as its URI.
  EXPECT_EQ((Texts{L"color.r", L"0.5", L"colormap", L"maps/brick.png"}), form(red, true));

  util::Material renamed(shader());
  floats.at(L"material.roughness")(renamed, 0.75);
  renamed.shader(L"S2");
  EXPECT_EQ((Texts{L"roughness", L"0.75", L"shader", L"S2"}), form(renamed, true));
  // The shader name closes the full form as well, here with the new name.
  EXPECT_EQ(L"S2", form(renamed, false).back());

  util::Material alpha(shader());
  floats.at(L"material.color.a")(alpha, 0.125);
  EXPECT_EQ((Texts{L"opacity", L"0.125"}), form(alpha, true));
}

// Test the value texts and that names and constant texts are shared.
TEST(MaterialStringForm, ValueTextsAndSharing) {
  startOnce();
  const auto& floats = vrd::getMaterialFloatSetters();
  util::Material material(shader());
  // These values cover the special texts: negative zero loses its sign, 1.0 becomes "1", and 1e20
  // is written as "1.0e20".
  floats.at(L"material.metallic")(material, -0.0);
  floats.at(L"material.opacity")(material, 1.0);
  floats.at(L"material.roughness")(material, std::numeric_limits<double>::quiet_NaN());
  floats.at(L"material.shininess")(material, 1e20);
  vrd::getMaterialBoolSetters().at(L"material.doubleSided")(material, false);
  // An empty string is still listed, since the flag and not the content decides what the set-only
  // form contains.
  vrd::getMaterialStringSetters().at(L"material.name")(material, L"");
  EXPECT_EQ((std::vector<std::wstring>{L"metallic", L"0", L"opacity", L"1", L"roughness", L"nan", L"shininess",
                                       L"1.0e20", L"doubleSided", L"false", L"name", L""}),
            form(material, true));

  util::Material other(shader());
  vrd::getMaterialBoolSetters().at(L"material.doubleSided")(other, true);
  EXPECT_EQ((std::vector<std::wstring>{L"doubleSided", L"true"}), form(other, true));

  std::vector<SharedText> first, second;
  vrd::materialToSRLStrings(util::Material(shader()), false, first);
  vrd::materialToSRLStrings(material, false, second);
  ASSERT_EQ(first.size(), second.size());
  // Steps by two to visit the names only. The forms of two different materials must hand out the
  // same name objects, not equal copies.
  for (size_t i = 0; i < first.size(); i += 2)
    EXPECT_EQ(first[i].get(), second[i].get()) << i;
  const auto& catalog = vrd::getMaterialStringFormCatalog();
  const std::vector<SharedText> constants{catalog.mZero, catalog.mOne, catalog.mTrue, catalog.mFalse, catalog.mEmpty};
  for (const SharedText& text : second) {
    for (const SharedText& constant : constants) {
      // A text that equals one of the constants must be that very object, so the "0" written for
      // metallic has to be the catalogue's mZero.
      if (*text == *constant) {
        EXPECT_EQ(constant.get(), text.get()) << std::string(text->begin(), text->end());
      }
    }
  }
}

// Test that the texts do not follow the global locale.
TEST(MaterialStringForm, LocaleIndependent) {
  startOnce();
  util::Material material(shader());
  vrd::getMaterialFloatSetters().at(L"material.color.r")(material, 1234.5);
  // Taken before any locale change, as the reference for both checks. A stream that followed the
  // locale could write 1234.5 with a thousands separator or a decimal comma.
  const auto plain = form(material, false);
  {
    vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
    EXPECT_EQ(plain, form(material, false));
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  EXPECT_EQ(plain, form(material, false));
  EXPECT_EQ((std::vector<std::wstring>{L"color.r", L"1234.5"}), form(material, true));
}

} // namespace
