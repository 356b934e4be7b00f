//===- tests/codecs/unreal/UnrealEncoderOptionsTest.cpp - Description, options, validator ===//
#include "codecs/unreal/UnrealEncoderAnnotations.h"
#include "codecs/unreal/UnrealEncoderInfo.h"
#include "codecs/unreal/UnrealOptions.h"
#include "codecs/unreal/UnrealOptionsValidator.h"

#include "codecs/common/EncoderOptionTable.h"
#include "support/OptionTexts.h"
#include "support/RecordingAnnotator.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/OptionStates.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Info = vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>;
using Map = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using Writer = std::function<void(vrd::AttributeMapBuilder&)>;

using TableRow = vrdtest::AnnotatedOptionRow;

// VRD_TEST_SOURCE_DIR is joined to the path by literal concatenation, so the build has to define
// it as a string literal. Both tests that use the table read it afresh.
std::vector<TableRow> readTable() {
  return vrdtest::readAnnotatedOptionTable(VRD_TEST_SOURCE_DIR "/codecs/unreal/data/unreal-encoder-options.tsv");
}

// The text names the type before the value, as in "bool false" or "string all", so one comparison
// checks both and a value stored under the wrong type fails too.
std::string typedValue(const vrd::AttributeMap& map, const std::string& key) {
  return vrdtest::defaultText(map, vrdtest::wide(key));
}

// Owns the two maps that one validation returns. Both accessors build new strings, so nothing they
// return points into the maps.
struct Validated {
  Map options;
  Map states;
  std::string value(const wchar_t* key) const { return typedValue(*options, vrdtest::utf8Text(key)); }
  // A key without a state reads as "none". The null check has to come before the conversion, and a
  // missing state then shows up as a plain text mismatch against "ENABLED" or "DISABLED".
  std::string state(const wchar_t* key) const {
    const wchar_t* text = states->getString(key);
    return text == nullptr ? "none" : vrdtest::utf8Text(text);
  }
};

// Runs the validator the way a client reaches it, through the encoder info, with a map that holds
// just the options the writer sets. The status is checked with EXPECT because gtest's ASSERT
// macros return without a value and so can't be used in a function that returns one.
Validated validate(const vrd::EncoderInfo& info, const Writer& write) {
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  write(*builder);
  const Map given(builder->createAttributeMapAndReset());
  // The call hands its results back through raw pointers; the Map wrappers in the return statement
  // take them over.
  const vrd::AttributeMap* options = nullptr;
  const vrd::AttributeMap* states = nullptr;
  EXPECT_EQ(vrd::STATUS_OK, info.createValidatedOptionsAndStates(given.get(), &options, &states));
  return {Map(options), Map(states)};
}

// The lambda captures the pointers, not the texts, so key and value must outlive the writer; the
// callers here pass string literals. An ASSERT that fails inside the lambda leaves just the
// lambda, not the test that runs it.
Writer str(const wchar_t* key, const wchar_t* value) {
  return [=](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setString(key, value)); };
}
Writer flag(const wchar_t* key, bool value) {
  return [=](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setBool(key, value)); };
}
// Copies the list into the lambda, so the combined writer stays valid after the argument is gone
// and can be run repeatedly. The parts run in list order.
Writer all(std::vector<Writer> writers) {
  return [writers](vrd::AttributeMapBuilder& builder) {
    for (const Writer& w : writers)
      w(builder);
  };
}

} // namespace

// Test the description's texts, extension, type and icon count, and every
// option against the table transcribed from the encoder's option list:
// default value and type, and the annotations in the order they are set.
TEST(UnrealEncoderDescription, OptionsFollowTheTable) {
  const std::vector<TableRow> rows = readTable();
  // Pinning the row count first stops the test on a table that was cut short or not found, before
  // anything is compared with it.
  ASSERT_EQ(18u, rows.size());
  const Info info(unreal::buildUnrealEncoderInfo());
  EXPECT_STREQ(L"com.ostrell.vrd.unreal.encoder", info->getID());
  EXPECT_STREQ(L"Unreal Engine", info->getName());
  EXPECT_STREQ(L"Encodes geometry into the Datasmith (vrd-datasmith-scene 1) format.", info->getDescription());
  EXPECT_STREQ(L".udatasmith;", info->getExtensions());
  EXPECT_EQ(vrd::CT_GEOMETRY, info->getType());
  size_t icons = 0;
  ASSERT_NE(nullptr, info->getIcons(&icons));
  EXPECT_EQ(1u, icons);

  vrdtest::expectAnnotatedOptionsFollowTable(*info, rows);
}

// Test that the defaults are written in the table's order (the description's
// map keeps none), with their types and values.
TEST(UnrealEncoderDescription, DefaultsAreWrittenInTableOrder) {
  vrdtest::RecordingOptionsBuilder builder;
  unreal::writeUnrealEncoderDefaults(builder);
  const std::vector<TableRow> rows = readTable();
  // Has to be fatal: the loop below indexes both lists with the same i and would run past the end
  // of the shorter one.
  ASSERT_EQ(rows.size(), builder.written.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].key, builder.written[i].first);
    // The recording builder shows arrays by type only.
    const bool array = rows[i].type.find("array") != std::string::npos;
    // A row of type bool with default false expects "bool false"; an array row expects its type
    // alone, so array defaults are not compared in this test.
    EXPECT_EQ(array ? rows[i].type : rows[i].type + " " + rows[i].defaultValue, builder.written[i].second)
        << rows[i].key;
  }
}

// Test that the options are annotated key by key in the documented order,
// which is not the table's, each chain label, description, order, group,
// then enumerants or flags; the five options without a label get none.
TEST(UnrealEncoderDescription, AnnotationCallsComeInKeyOrder) {
  vrdtest::RecordingAnnotator annotator;
  unreal::annotateUnrealEncoderOptions(annotator);
  // Each entry is one key with its annotation calls in the order they were made. The lists are
  // compared whole, so a missing, extra or moved chain fails as well as a changed one. Note that
  // globalOffset has no description and ends in point3D, and that a hidden option gets no other
  // call.
  const std::vector<std::string> expected = {
      "baseName: label description order group",
      "twinmotionCompatible: label description order group",
      "metadata: label description order group enumerants",
      "exportScenarios: label description order group",
      "globalOffset: label order group point3D",
      "errorFallback: hidden",
      "writeLog: label description order group",
      "meshMerging: label description order group enumerants",
      "instancing: label description order group enumerants",
      "useUnrealBaseMaterials: label description order group",
      "useTextureAtlas: label description order group",
      "exportLod: label description order group",
      "scenarioNames: hidden",
      "scenarioIds: hidden",
  };
  EXPECT_EQ(expected, annotator.calls);
}

// Test the three enumerations' ids, values and labels, and that each is one
// object for the whole process.
TEST(UnrealEncoderDescription, EnumerationsExistOnce) {
  // Keeps the getter rather than the enumeration, so the loop can call it again, also from a
  // second thread, and compare the addresses it returns.
  struct Expected {
    const vrdx::StringEnum& (*get)();
    std::vector<std::string> items; // "id value label"
  };
  const Expected cases[] = {
      {unreal::meshMergingEnum,
       {"0 perInitialShape Per Initial Shape", "1 perInitialShapeByMaterial Per Initial Shape By Material",
        "2 globally Globally", "3 globallyByMaterial Globally By Material"}},
      {unreal::instancingEnum,
       {"0 disabled Disabled", "1 useInstancing Use Instanced Meshes",
        "2 instancingHISM Use Instanced Static Mesh Actors"}},
      {unreal::metadataEnum, {"0 none None", "1 attributes Attributes", "2 reports Reports", "3 all All"}},
  };
  for (const Expected& c : cases) {
    std::vector<std::string> items;
    // The two ends come from separate calls of the getter. They form a valid range only because
    // each call returns the same object.
    for (auto it = c.get().beginItems(); it != c.get().endItems(); ++it)
      items.push_back(std::to_string(it->id) + " " + vrdtest::utf8Text(it->value.c_str()) + " " +
                      vrdtest::utf8Text(it->label.c_str()));
    EXPECT_EQ(c.items, items);
    const vrdx::StringEnum* first = &c.get();
    const vrdx::StringEnum* fromThread = nullptr;
    // The join makes it safe to read fromThread afterwards. An instance per thread would have a
    // different address here, since the first one is still alive.
    std::thread([&]() { fromThread = &c.get(); }).join();
    EXPECT_EQ(first, fromThread);
  }
  // The lookup takes the value, not the label, and matches it whole: "HISM" is just the tail of
  // "instancingHISM", so it gives -1, the answer for an unknown value.
  EXPECT_EQ(3, unreal::meshMergingEnum().getIdByValue(L"globallyByMaterial"));
  EXPECT_EQ(-1, unreal::instancingEnum().getIdByValue(L"HISM"));
}

// Test the validator's repairs and option states, one row per combination;
// "-" leaves a state unchecked.
TEST(UnrealOptionsValidator, RepairsAndStates) {
  const Info info(unreal::buildUnrealEncoderInfo());
  // The order here fixes the meaning of each position in a case's values and states. baseName must
  // stay last, because the states lists stop one entry short of it.
  const wchar_t* const KEYS[] = {L"instancing",  L"useTextureAtlas", L"useUnrealBaseMaterials", L"metadata",
                                 L"exportLod",   L"exportScenarios", L"baseName"};
  struct Case {
    const char* name;
    Writer write;
    std::vector<std::string> values; // per key of KEYS
    std::vector<std::string> states; // per key of KEYS but baseName
  };
  const std::string E = "ENABLED", D = "DISABLED";
  const std::vector<std::string> allEnabled(6, E);
  // Twinmotion mode replaces instancingHISM with useInstancing, turns the base materials on,
  // clears the other four and disables all six. Without it, both global merging modes force
  // metadata to none and switch off LODs and scenarios, while perInitialShapeByMaterial keeps the
  // metadata and loses just the last two. Base materials alone rule out the texture atlas. For the
  // base name "a/b:c", the folder part goes and the colon becomes "_", which leaves "b_c". A
  // disabled option isn't necessarily false: twinmotion leaves useUnrealBaseMaterials disabled but
  // true.
  const Case cases[] = {
      {"defaults",
       [](vrd::AttributeMapBuilder&) {},
       {"string instancingHISM", "bool false", "bool false", "string all", "bool false", "bool false",
        "string default_name"},
       allEnabled},
      {"twinmotion",
       all({flag(L"twinmotionCompatible", true), str(L"instancing", L"instancingHISM"),
            flag(L"useTextureAtlas", true), flag(L"exportLod", true), flag(L"exportScenarios", true)}),
       {"string useInstancing", "bool false", "bool true", "string none", "bool false", "bool false",
        "string default_name"},
       {D, D, D, D, D, D}},
      {"globallyByMaterial",
       all({str(L"meshMerging", L"globallyByMaterial"), flag(L"useTextureAtlas", true), flag(L"exportLod", true),
            flag(L"exportScenarios", true)}),
       {"string instancingHISM", "bool true", "bool false", "string none", "bool false", "bool false",
        "string default_name"},
       {E, E, E, D, D, D}},
      {"globally",
       all({str(L"meshMerging", L"globally"), str(L"metadata", L"reports")}),
       {"string instancingHISM", "bool false", "bool false", "string none", "bool false", "bool false",
        "string default_name"},
       {E, E, E, D, D, D}},
      {"perInitialShapeByMaterial",
       all({str(L"meshMerging", L"perInitialShapeByMaterial"), str(L"metadata", L"attributes"),
            flag(L"exportLod", true), flag(L"exportScenarios", true)}),
       {"string instancingHISM", "bool false", "bool false", "string attributes", "bool false", "bool false",
        "string default_name"},
       {E, E, E, E, D, D}},
      {"perInitialShape",
       all({str(L"meshMerging", L"perInitialShape"), str(L"instancing", L"disabled"), flag(L"useTextureAtlas", true),
            str(L"metadata", L"reports"), flag(L"exportLod", true), flag(L"exportScenarios", true)}),
       {"string disabled", "bool true", "bool false", "string reports", "bool true", "bool true",
        "string default_name"},
       allEnabled},
      {"base materials alone",
       all({flag(L"useUnrealBaseMaterials", true), flag(L"useTextureAtlas", true)}),
       {"string instancingHISM", "bool false", "bool true", "string all", "bool false", "bool false",
        "string default_name"},
       {E, D, E, E, E, E}},
      {"base name with folders and a colon",
       str(L"baseName", L"a/b:c"),
       {"string instancingHISM", "bool false", "bool false", "string all", "bool false", "bool false",
        "string b_c"},
       allEnabled},
      {"plain base name",
       str(L"baseName", L"scene"),
       {"string instancingHISM", "bool false", "bool false", "string all", "bool false", "bool false",
        "string scene"},
       allEnabled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Validated v = validate(*info, c.write);
    for (size_t k = 0; k < std::size(KEYS); ++k) {
      EXPECT_EQ(c.values[k], v.value(KEYS[k])) << vrdtest::utf8Text(KEYS[k]);
      // There are six states for seven keys, so at k = 6, baseName, the value is compared but no
      // state is looked up.
      if (k < c.states.size()) {
        EXPECT_EQ(c.states[k], v.state(KEYS[k])) << vrdtest::utf8Text(KEYS[k]);
      }
    }
  }
}

// Test that the validator keeps nothing between calls: two validations of
// opposite options, interleaved on one validator, answer as each alone.
TEST(UnrealOptionsValidator, HoldsNoState) {
  unreal::UnrealOptionsValidator validator;
  // Calls the validator directly instead of through the encoder info, so that one instance serves
  // all four runs.
  const auto run = [&validator](const Writer& write) {
    const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> given(vrd::AttributeMapBuilder::create());
    write(*given);
    const Map options(given->createAttributeMapAndReset());
    // Starts empty and so ends up with just what the validator writes itself. The states are not
    // looked at here.
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> out(vrd::AttributeMapBuilder::create());
    std::shared_ptr<vrdx::OptionStates> states;
    validator.validate(options, out, states);
    const Map result(out->createAttributeMapAndReset());
    std::string text;
    // A key the validator did not write shows as "-", which tells "left alone" apart from "written
    // with its default". Each entry ends in a space, hence the trailing space in the expected
    // texts.
    for (const wchar_t* key : {L"baseName", L"instancing", L"useUnrealBaseMaterials", L"metadata"})
      text += vrdtest::utf8Text(key) + "=" +
              (result->hasKey(key) ? typedValue(*result, vrdtest::utf8Text(key)) : std::string("-")) + " ";
    return text;
  };
  const Writer twinmotion = all({flag(L"twinmotionCompatible", true), str(L"baseName", L"x/y")});
  const Writer plain = str(L"meshMerging", L"perInitialShape");
  // The order is twinmotion, plain, twinmotion, plain, so each repeat follows a run with the
  // opposite options and anything left over from that run would change its text.
  const std::string a = run(twinmotion);
  const std::string b = run(plain);
  EXPECT_EQ(a, run(twinmotion));
  EXPECT_EQ(b, run(plain));
  // Instancing, base materials and metadata were not given, yet they are written, because
  // twinmotion mode forces them; "x/y" loses its folder.
  EXPECT_EQ("baseName=string y instancing=string useInstancing useUnrealBaseMaterials=bool true "
            "metadata=string none ",
            a);
  // With perInitialShape nothing needs repair, so three keys stay unwritten. baseName is written
  // even though it was not given.
  EXPECT_EQ("baseName=string default_name instancing=- useUnrealBaseMaterials=- metadata=- ", b);
}
