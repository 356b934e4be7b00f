//===- tests/codecs/vob/VOBEncoderOptionsTest.cpp - Description, validator, names ===//
#include "codecs/vob/VOBEncoderInfo.h"
#include "codecs/vob/VOBNamePreparator.h"
#include "codecs/vob/VOBOptionsValidator.h"

#include "core/logging/RecordingLogHandler.h"
#include "support/OptionTexts.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Log.h"
#include "vrdx/OptionStates.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using Info = vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>;
using Writer = std::function<void(vrd::AttributeMapBuilder&)>;

// Test the annotations of every option, in the order of their order values:
// labels, descriptions, orders, groups with their order, ranges, hidden and
// 3D-point flags, and the enumerant subsets with their shared numbers.
TEST(VOBEncoderDescription, AnnotationsAndSubsets) {
  // The encoder info is built directly from its factory function, so the descriptions are tested
  // without loading a plug-in or starting the runtime.
  const Info info(vob::buildVOBEncoderInfo());
  // One expected option. Order and group hold only the inner text of their annotations; the loop
  // below wraps them, so "0.11" is compared as "@Order(0.11)" and must match as text, not as a
  // number.
  struct Row {
    const wchar_t* key;
    const char* order;
    const char* group;
    const char* extra; // the annotation after the group, "" for none
  };
  // The rows rise by order value for the reader's sake only. Each one is looked up by its key, so
  // moving a row changes no result, while a wrong order or group text fails for that key alone.
  const Row rows[] = {
      {L"applicationName", "0.101", "General Settings, order=0", "@Hidden"},
      {L"applicationVersion", "0.102", "General Settings, order=0", "@Hidden"},
      {L"applicationString", "0.103", "General Settings, order=0", "@Hidden"},
      {L"applicationVendor", "0.104", "General Settings, order=0", "@Hidden"},
      {L"author", "0.11", "General Settings, order=0", "@Hidden"},
      {L"outputPath", "0.201", "General Settings, order=0", ""},
      {L"baseName", "1010", "General Settings, order=0", ""},
      {L"errorFallback", "1020", "General Settings, order=0", "@Hidden"},
      {L"fileGranularity", "3010", "Granularity Settings, order=1", "@Range("},
      {L"memoryBudget", "3020", "Granularity Settings, order=1", ""},
      {L"meshGranularity", "3040", "Granularity Settings, order=1", "@Range("},
      {L"includeMaterials", "4010", "Material Settings, order=3", ""},
      {L"collectTextures", "4020", "Texture Settings, order=4", ""},
      {L"createTextureAtlases", "4030", "Texture Settings, order=4", ""},
      {L"maxAtlasDim", "4040", "Texture Settings, order=4", "@Range(0=4, 1=16)"},
      {L"atlasAddWrapBorder", "4060", "Texture Settings, order=4", ""},
      {L"vertexNormals", "5020", "Geometry Settings, order=2", "@Range("},
      {L"textureCoordinates", "5040", "Geometry Settings, order=2", "@Range("},
      {L"writeLog", "7005", "Advanced Settings, order=5", ""},
      {L"localOffset", "7010", "Geometry Settings, order=2", "@Range("},
      {L"globalOffset", "7020", "Geometry Settings, order=2", "@Point3D"},
      {L"shapeNameDelimiter", "7060", "Advanced Settings, order=5", ""},
      {L"existingFiles", "7100", "Advanced Settings, order=5", "@Range("},
      {L"vertexPrecision", "9010", "Geometry Settings, order=2", "@Range(0=1e-05, 1=1)"},
      {L"normalPrecision", "9020", "Geometry Settings, order=2", "@Range(0=1e-05, 1=1)"},
      {L"texcoordPrecision", "9030", "Geometry Settings, order=2", "@Range(0=1e-05, 1=1)"},
      {L"mergeVertices", "9040", "Geometry Settings, order=2", ""},
      {L"mergeNormals", "9050", "Geometry Settings, order=2", ""},
      {L"mergeTexcoords", "9060", "Geometry Settings, order=2", ""},
  };
  // Guards the table against a dropped row. It can't notice an option added to the encoder; the
  // key count in DefaultsInWritingOrder does that, so a new option needs a row here and both
  // numbers raised.
  ASSERT_EQ(29u, std::size(rows));
  for (const Row& row : rows) {
    const std::string key = vrdtest::utf8Text(row.key);
    const std::vector<std::string> texts = vrdtest::annotationsOf(*info, row.key);
    // The checks below index entries 0 to 3 directly, so a shorter list has to end the test here
    // instead of being read past its end.
    ASSERT_GE(texts.size(), 4u) << key;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // "starts with" check: the result is 0 or npos. The wording after the bracket stays free, so
    // rephrasing a label or description doesn't break the loop.
    EXPECT_EQ(0u, texts[0].rfind("@Label(", 0)) << key;
    EXPECT_EQ(0u, texts[1].rfind("@Description(", 0)) << key;
    EXPECT_EQ(std::string("@Order(") + row.order + ")", texts[2]) << key;
    EXPECT_EQ(std::string("@Group(name=") + row.group + ")", texts[3]) << key;
    const std::string extra = row.extra;
    // The number of annotations is part of the rule: four without an extra, five with one, so an
    // unexpected flag or range on a plain option fails too.
    if (extra.empty()) {
      EXPECT_EQ(4u, texts.size()) << key;
    } else {
      ASSERT_EQ(5u, texts.size()) << key;
      // The extra is compared as a prefix. A row with the bare "@Range(" accepts whatever range
      // follows, while "@Range(0=4, 1=16)" pins both limits. The enumerant ranges left open this
      // way are compared in full further down.
      EXPECT_EQ(0u, texts[4].rfind(extra, 0)) << key << ": " << texts[4];
    }
  }
  // The loop checks only that labels exist, so one label is compared in full to show that the text
  // between the brackets is the readable name and not the key.
  EXPECT_EQ("@Label(Vertex Normals)", vrdtest::annotationsOf(*info, L"vertexNormals")[0]);

  struct Subset {
    const wchar_t* key;
    const char* range;
  };
  // These are the six options whose range lists enumerants, each as VALUE=text. The comparison
  // covers the whole annotation, so adding, removing, reordering or rewording an enumerant must be
  // repeated here.
  const Subset subsets[] = {
      {L"fileGranularity", "@Range(MEMORY_BUDGET=One file as long as Memory Budget is not exceeded, "
                           "START_SHAPE=One file per start shape)"},
      {L"meshGranularity", "@Range(AS_GENERATED=Do not merge any meshes, PER_MATERIAL=Merge meshes by material)"},
      {L"vertexNormals",
       "@Range(SET_MISSING=Write face normal if vertex normal is missing, SET_ALL=Always write face normal)"},
      {L"textureCoordinates", "@Range(NONE=Do not write any UVs, FIRST=Only write first layer of UVs)"},
      {L"localOffset", "@Range(NONE=None, MODEL_CENTROID=Model Centroid, MODEL_CENTROID_BOTTOM=Model Centroid "
                       "Bottom, SHAPE_CENTROID=Shape Centroid, SHAPE_CENTROID_BOTTOM=Shape Centroid Bottom)"},
      {L"existingFiles", "@Range(OVERWRITE=Overwrite existing files, SKIP=Skip existing files)"},
  };
  // Index 4 exists for each of these keys because their rows in the first table have an extra, and
  // the loop there ends the test unless such an option has exactly five annotations.
  for (const Subset& s : subsets)
    EXPECT_EQ(s.range, vrdtest::annotationsOf(*info, s.key)[4]) << vrdtest::utf8Text(s.key);
}

// The outcome of one validation, holding both maps so that they outlive the call that made them.
// Values are read as type and value in one text, such as "int 4", so a correction that changed the
// type would fail as well.
struct Validated {
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options;
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> states;
  std::string value(const wchar_t* key) const { return vrdtest::valueText(*options, key); }
  std::string state(const wchar_t* key) const {
    // A null text means that the map has no state for this key. It becomes "none" so that an
    // expectation can ask for the absence of a state, which an empty text can't do because that
    // means "not checked".
    const wchar_t* text = states->getString(key);
    return text == nullptr ? "none" : vrdtest::utf8Text(text);
  }
};

// Runs one set of options through the encoder info, as a client would: the writer fills an empty
// builder, and whatever it leaves out is completed from the encoder's defaults. An empty writer
// therefore yields the validated defaults.
Validated validate(const vrd::EncoderInfo& info, const Writer& write) {
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  write(*builder);
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> given(builder->createAttributeMapAndReset());
  const vrd::AttributeMap* options = nullptr;
  const vrd::AttributeMap* states = nullptr;
  // This has to be EXPECT, since the ASSERT macros return without a value and so can't be used in
  // a function that returns one.
  EXPECT_EQ(vrd::STATUS_OK, info.createValidatedOptionsAndStates(given.get(), &options, &states));
  return {vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>(options),
          vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>(states)};
}

// What one option should look like after validation. An option holding an empty text is expected
// as "string " with its trailing blank, which keeps it distinct from the empty value that skips
// the check.
struct Expectation {
  const wchar_t* key;
  std::string value; // empty: not checked
  std::string state; // empty: not checked; "none": no state
};

// One run of the validator: the name appears in failure messages, the writer sets just the options
// that matter, and only the listed keys are compared.
struct Case {
  const char* name;
  Writer write;
  std::vector<Expectation> expected;
};

// The helpers from here on each return a writer that sets one option when it is run later. The key
// and text are captured as pointers, not copied, so they must outlive the writer, as string
// literals do. A failing ASSERT leaves only the lambda, not the test that runs it.
Writer str(const wchar_t* key, const wchar_t* value) {
  return [=](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setString(key, value)); };
}
Writer integer(const wchar_t* key, int32_t value) {
  return [=](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setInt(key, value)); };
}
Writer real(const wchar_t* key, double value) {
  return [=](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setFloat(key, value)); };
}
Writer flag(const wchar_t* key, bool value) {
  return [=](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setBool(key, value)); };
}
// Joins two writers into one that runs a before b. The result is itself a writer, so calls nest:
// the "bogus" case sets four options with three calls. Both are captured by value because the
// arguments are gone by the time the result runs.
Writer both(Writer a, Writer b) {
  return [a, b](vrd::AttributeMapBuilder& builder) {
    a(builder);
    b(builder);
  };
}

// Test that the 29 defaults are written in the map's order with their types
// and values; choices as their enumerant values.
TEST(VOBEncoderDescription, DefaultsInWritingOrder) {
  vrdtest::RecordingOptionsBuilder builder;
  vob::writeVOBEncoderDefaults(builder);
  // Each entry is a key with its type and value as text. For globalOffset the recorder gives just
  // "float array", so its numbers are checked separately at the end of this test.
  const vrdtest::WrittenOptions expected = {{"errorFallback", "bool true"},
                                            {"applicationName", "string "},
                                            {"applicationString", "string "},
                                            {"applicationVersion", "string "},
                                            {"applicationVendor", "string "},
                                            {"author", "string "},
                                            {"outputPath", "string "},
                                            {"baseName", "string base_name"},
                                            {"fileGranularity", "string MEMORY_BUDGET"},
                                            {"memoryBudget", "int 500"},
                                            {"meshGranularity", "string PER_MATERIAL"},
                                            {"writeLog", "bool false"},
                                            {"vertexNormals", "string SET_MISSING"},
                                            {"textureCoordinates", "string FIRST"},
                                            {"localOffset", "string NONE"},
                                            {"globalOffset", "float array"},
                                            {"vertexPrecision", "float 0.001"},
                                            {"normalPrecision", "float 0.001"},
                                            {"texcoordPrecision", "float 1e-04"},
                                            {"mergeVertices", "bool true"},
                                            {"mergeNormals", "bool true"},
                                            {"mergeTexcoords", "bool true"},
                                            {"includeMaterials", "bool true"},
                                            {"collectTextures", "bool true"},
                                            {"createTextureAtlases", "bool false"},
                                            {"maxAtlasDim", "int 11"},
                                            {"atlasAddWrapBorder", "bool true"},
                                            {"shapeNameDelimiter", "string _"},
                                            {"existingFiles", "string OVERWRITE"}};
  EXPECT_EQ(expected, builder.written);
  const Info info(vob::buildVOBEncoderInfo());
  size_t count = 0;
  // Only the count is of interest here, so the returned keys are ignored.
  info->getDefaultOptionKeys(&count);
  EXPECT_EQ(29u, count);
  // With nothing set, the options come from the defaults alone, which makes the three zeros of
  // globalOffset readable as real numbers.
  const Validated defaults = validate(*info, [](vrd::AttributeMapBuilder&) {});
  size_t n = 0;
  const double* offset = defaults.options->getFloatArray(L"globalOffset", &n);
  // The size must be confirmed first, because the next check reads three elements through a bare
  // pointer.
  ASSERT_EQ(3u, n);
  EXPECT_EQ(std::vector<double>(3, 0.0), std::vector<double>(offset, offset + 3));
}

// Test the validator's corrections and states case by case; it never logs
// and never hides an option.
TEST(VOBOptionsValidator, CorrectionsAndStates) {
  // One encoder info serves all cases, while each case passes in a fresh map, so no case sees the
  // options of the one before.
  const Info info(vob::buildVOBEncoderInfo());
  // Numbers are clamped to the nearer limit: 2 becomes 4, 17 becomes 16, a precision of 5 becomes
  // 1. Unsupported or unknown enumerants fall back to the default. States follow other options:
  // fileGranularity defaults to MEMORY_BUDGET, so SHAPE_CENTROID alone is reset to NONE and
  // disabled, and it survives only together with START_SHAPE. Illegal characters in baseName are
  // replaced one for one, so "../up" turns into "_._up", where the leading dot and the slash
  // change and the second dot stays.
  const std::vector<Case> cases = {
      {"instanced", str(L"meshGranularity", L"INSTANCED"), {{L"meshGranularity", "string PER_MATERIAL", ""}}},
      {"pass normals", str(L"vertexNormals", L"PASS"), {{L"vertexNormals", "string SET_MISSING", ""}}},
      {"no normals", str(L"vertexNormals", L"NONE"), {{L"vertexNormals", "string SET_MISSING", ""}}},
      {"set all", str(L"vertexNormals", L"SET_ALL"), {{L"vertexNormals", "string SET_ALL", ""}}},
      {"all uvs", str(L"textureCoordinates", L"ALL"), {{L"textureCoordinates", "string FIRST", ""}}},
      {"bogus",
       both(both(str(L"fileGranularity", L"bogus"), str(L"meshGranularity", L"bogus")),
            both(str(L"existingFiles", L"bogus"), str(L"textureCoordinates", L"bogus"))),
       {{L"fileGranularity", "string MEMORY_BUDGET", ""},
        {L"meshGranularity", "string PER_MATERIAL", ""},
        {L"existingFiles", "string OVERWRITE", ""},
        {L"textureCoordinates", "string FIRST", ""}}},
      {"skip", str(L"existingFiles", L"SKIP"), {{L"existingFiles", "string SKIP", ""}}},
      {"atlas 2", integer(L"maxAtlasDim", 2), {{L"maxAtlasDim", "int 4", ""}}},
      {"atlas 3", integer(L"maxAtlasDim", 3), {{L"maxAtlasDim", "int 4", ""}}},
      {"atlas 4", integer(L"maxAtlasDim", 4), {{L"maxAtlasDim", "int 4", ""}}},
      {"atlas 16", integer(L"maxAtlasDim", 16), {{L"maxAtlasDim", "int 16", ""}}},
      {"atlas 17", integer(L"maxAtlasDim", 17), {{L"maxAtlasDim", "int 16", ""}}},
      {"atlas 20", integer(L"maxAtlasDim", 20), {{L"maxAtlasDim", "int 16", ""}}},
      {"precision 0", real(L"vertexPrecision", 0.0), {{L"vertexPrecision", "float 1e-05", ""}}},
      {"precision 5", real(L"vertexPrecision", 5.0), {{L"vertexPrecision", "float 1", ""}}},
      {"budget, shape centroid",
       str(L"localOffset", L"SHAPE_CENTROID"),
       {{L"localOffset", "string NONE", "DISABLED"}, {L"memoryBudget", "", "ENABLED"}}},
      {"start shape",
       both(str(L"fileGranularity", L"START_SHAPE"), str(L"localOffset", L"SHAPE_CENTROID")),
       {{L"memoryBudget", "", "DISABLED"}, {L"localOffset", "string SHAPE_CENTROID", "ENABLED"}}},
      {"no uvs",
       str(L"textureCoordinates", L"NONE"),
       {{L"mergeTexcoords", "", "DISABLED"}, {L"texcoordPrecision", "", "DISABLED"}}},
      {"no uv merging", flag(L"mergeTexcoords", false), {{L"texcoordPrecision", "", "DISABLED"}}},
      {"no vertex merging",
       flag(L"mergeVertices", false),
       {{L"vertexPrecision", "", "DISABLED"}, {L"normalPrecision", "", "ENABLED"}}},
      {"no normal merging",
       flag(L"mergeNormals", false),
       {{L"normalPrecision", "", "DISABLED"}, {L"vertexPrecision", "", "ENABLED"}}},
      {"no materials",
       flag(L"includeMaterials", false),
       {{L"collectTextures", "", "DISABLED"},
        {L"createTextureAtlases", "", "DISABLED"},
        {L"maxAtlasDim", "", "DISABLED"},
        {L"atlasAddWrapBorder", "", "DISABLED"}}},
      {"no collecting",
       flag(L"collectTextures", false),
       {{L"collectTextures", "", "ENABLED"},
        {L"createTextureAtlases", "", "DISABLED"},
        {L"maxAtlasDim", "", "DISABLED"},
        {L"atlasAddWrapBorder", "", "DISABLED"}}},
      {"atlases",
       flag(L"createTextureAtlases", true),
       {{L"collectTextures", "", "ENABLED"},
        {L"createTextureAtlases", "", "ENABLED"},
        {L"maxAtlasDim", "", "ENABLED"},
        {L"atlasAddWrapBorder", "", "ENABLED"}}},
      {"colon", str(L"baseName", L"a:b"), {{L"baseName", "string a_b", ""}}},
      {"non-ASCII", str(L"baseName", L"Z\u00fcrich"), {{L"baseName", "string Z_rich", ""}}},
      {"up", str(L"baseName", L"../up"), {{L"baseName", "string _._up", ""}}},
      {"defaults",
       [](vrd::AttributeMapBuilder&) {},
       {{L"baseName", "string base_name", ""},
        {L"maxAtlasDim", "int 11", "DISABLED"},
        {L"vertexPrecision", "float 0.001", "ENABLED"},
        {L"texcoordPrecision", "float 1e-04", "ENABLED"},
        {L"mergeTexcoords", "bool true", "ENABLED"},
        {L"outputPath", "string ", ""},
        {L"errorFallback", "bool true", ""},
        {L"applicationName", "", ""},
        {L"writeLog", "", ""},
        {L"globalOffset", "", ""},
        {L"mergeVertices", "", ""},
        {L"includeMaterials", "", ""}}},
  };
  // Registered before the first case so that a message from any validation is caught. Nothing in
  // the loop ends the test early on a failed check, so the removal after it is reached.
  vrdtest::RecordingLogHandler log;
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&log));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Validated v = validate(*info, c.write);
    for (const Expectation& e : c.expected) {
      if (!e.value.empty()) {
        EXPECT_EQ(e.value, v.value(e.key)) << vrdtest::utf8Text(e.key);
      }
      if (!e.state.empty()) {
        EXPECT_EQ(e.state, v.state(e.key)) << vrdtest::utf8Text(e.key);
      }
    }
    // Walks over all states that came back, not just the expected ones, so a HIDDEN on an option
    // that the case doesn't mention is found too.
    size_t count = 0;
    const wchar_t* const* keys = v.states->getKeys(&count);
    for (size_t i = 0; i < count; ++i)
      EXPECT_STRNE(L"HIDDEN", v.states->getString(keys[i])) << vrdtest::utf8Text(keys[i]);
  }
  // The handler was registered by address and lives on this function's stack, so it has to be
  // removed before the function returns.
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&log));
  // Covers all cases at once: even those with corrected values must have left no message behind.
  EXPECT_TRUE(log.texts().empty());
}

// Records the states a validator sets.
class RecordingStates : public vrdx::OptionStates {
public:
  KeyList getKeys() const override {
    KeyList keys;
    for (const auto& entry : mStates)
      keys.push_back(entry.first);
    return keys;
  }
  // Answers -1 for a key that was never given a state, and unlike operator[] the lookup adds no
  // entry, which would falsify the comparison of the whole map.
  int getState(const std::wstring& key) const override {
    const auto found = mStates.find(key);
    return found == mStates.end() ? -1 : found->second;
  }
  // A later state replaces an earlier one for the same key, so the test sees the final state and
  // not how often it was set.
  void setState(const std::wstring& key, int state) override { mStates[key] = state; }
  std::map<std::wstring, int> mStates;
};

// Test that the validator itself gives states to exactly the ten options it
// governs, none of them HIDDEN, and leaves the others to the core.
TEST(VOBOptionsValidator, StatesOnlyForTheGovernedOptions) {
  // The validator is called directly with an empty map, without the encoder's defaults filled in.
  // The states expected below are nevertheless those of the default settings, so it must cope with
  // absent options by itself.
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> given(vrd::AttributeMapBuilder::create());
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(given->createAttributeMapAndReset());
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> out(vrd::AttributeMapBuilder::create());
  auto states = std::make_shared<RecordingStates>();
  // Both pointers share one recorder: base has the interface type that is passed to the validator,
  // and states keeps access to mStates for the comparison.
  std::shared_ptr<vrdx::OptionStates> base = states;
  vob::VOBOptionsValidator validator;
  validator.validate(options, out, base);
  // Without START_SHAPE the localOffset is disabled and memoryBudget enabled; without atlas
  // creation the two atlas details are disabled, though createTextureAtlases itself stays enabled
  // so that it can be switched on.
  const std::map<std::wstring, int> expected = {
      {L"memoryBudget", vrdx::OptionStates::ENABLED},    {L"localOffset", vrdx::OptionStates::DISABLED},
      {L"mergeTexcoords", vrdx::OptionStates::ENABLED},  {L"vertexPrecision", vrdx::OptionStates::ENABLED},
      {L"normalPrecision", vrdx::OptionStates::ENABLED}, {L"texcoordPrecision", vrdx::OptionStates::ENABLED},
      {L"collectTextures", vrdx::OptionStates::ENABLED}, {L"createTextureAtlases", vrdx::OptionStates::ENABLED},
      {L"maxAtlasDim", vrdx::OptionStates::DISABLED},    {L"atlasAddWrapBorder", vrdx::OptionStates::DISABLED}};
  // Comparing whole maps works in both directions: an eleventh state fails just as a missing one
  // does.
  EXPECT_EQ(expected, states->mStates);
}

// Test the name rules per entity kind: tabs and line feeds become "_" in
// kinds 0 to 4 and nothing else changes there; kind 5 follows the ASCII
// file-name rules; kind 6 stays as given.
TEST(VOBNamePreparator, RulesPerKind) {
  const vob::VOBNamePreparator preparator;
  // Inside this test the name hides the Case used for the validator tests above.
  struct Case {
    const wchar_t* name;
    uint32_t kind;
    const wchar_t* legal;
  };
  // Replacement is one character for one, so lengths stay equal. The same "a:b" is kept in kind 3
  // and becomes "a_b" in kind 5, and the carriage return, the blank and the accented letter show
  // that kind 3 touches nothing beyond tabs and line feeds.
  const Case cases[] = {
      {L"a\tb\nc", 0, L"a_b_c"},
      {L"a\tb\nc", 1, L"a_b_c"},
      {L"a\tb\nc", 2, L"a_b_c"},
      {L"a\tb\nc", 3, L"a_b_c"},
      {L"a\tb\nc", 4, L"a_b_c"},
      {L"a:b", 3, L"a:b"},
      {L"a\rb \u00e9", 3, L"a\rb \u00e9"},
      {L"a\tb", 5, L"a_b"},
      {L"\u00e9", 5, L"_"},
      {L"a:b", 5, L"a_b"},
      {L"a\tb\nc", 6, L"a\tb\nc"},
  };
  for (const Case& c : cases) {
    // The name is changed in place, so every case works on its own copy of the literal.
    std::wstring name = c.name;
    preparator.legalize(name, c.kind);
    EXPECT_EQ(std::wstring(c.legal), name) << vrdtest::utf8Text(c.name) << " kind " << c.kind;
  }
}

} // namespace
