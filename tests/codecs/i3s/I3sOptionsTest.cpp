//===- tests/codecs/i3s/I3sOptionsTest.cpp - Scene-layer options and validation
//
// The description through the real plug-in (listing line, default map,
// annotations transcribed from the published options table) and the
// validator's corrections, one table through createValidatedOptionsAndStates.
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/I3SOptions.h"
#include "codecs/obj/ObjTestSupport.h"

#include "support/OptionTexts.h"

#include "vrd/Annotation.h"
#include "vrd/AnnotationArgument.h"
#include "vrdx/OptionStates.h"
#include "vrdx/StringEnum.h"

#include <gmock/gmock.h>

#include <map>
#include <optional>

namespace {

using objtest::makeMap;
using objtest::Map;
using vrdtest::annotationsOf;

// The id has 33 characters, which matters for the padded listing line that
// DescriptionThroughThePlugin builds from it.
constexpr const wchar_t* I3S_ENCODER = L"com.ostrell.vrd.codecs.I3SEncoder";

// The empty subclass gives these tests their own suite name on top of the shared runtime fixture.
// The tests that call the option code directly use TEST with other suite names, because GoogleTest
// does not allow TEST and TEST_F to share one suite.
class I3sOptions : public objtest::ObjRuntimeTest {};

// "string array [a, b]", "bool array [false]" or valueText's text.
std::string fullValueText(const vrd::AttributeMap& map, const wchar_t* key) {
  // The array getters fill this count through its address, so it is read only after the call in
  // the matching case.
  size_t count = 0;
  switch (map.getType(key)) {
  case vrd::Attributable::PT_STRING_ARRAY: {
    const wchar_t* const* values = map.getStringArray(key, &count);
    std::string text = "string array [";
    for (size_t i = 0; i < count; ++i)
      text += (i > 0 ? ", " : "") + vrdtest::utf8Text(values[i]);
    // No entries give "string array []", with the brackets. An array holding one empty text gives
    // the same result, so the text alone does not tell the two apart.
    return text + "]";
  }
  case vrd::Attributable::PT_BOOL_ARRAY: {
    const bool* values = map.getBoolArray(key, &count);
    std::string text = "bool array [";
    // The separator is wrapped in std::string because both operands would otherwise be character
    // pointers, which cannot be added. In the string case above, utf8Text already supplies a
    // string operand.
    for (size_t i = 0; i < count; ++i)
      text += std::string(i > 0 ? ", " : "") + (values[i] ? "true" : "false");
    return text + "]";
  }
  // Scalars carry their type word as well, as in "bool true" or "int 2", so comparing two texts
  // also compares the types.
  default: return vrdtest::valueText(map, key);
  }
}

// Test the order in which the format writes its defaults after the shared ones.
TEST(I3sOptionDefaults, WritingOrder) {
  vrdtest::RecordingOptionsBuilder builder;
  // The defaults are written straight into the recorder, without the plug-in. The sequence
  // therefore holds 20 options and lacks errorFallback and the four application options, which do
  // appear in the plug-in's default map of 25.
  setI3SEncoderDefaultOptions(builder);
  // The comparison is by position, so moving a write in setI3SEncoderDefaultOptions fails here
  // even if the resulting map is the same. An array without entries is recorded as plain "string
  // array" or "bool array", unlike the bracketed text of fullValueText.
  EXPECT_EQ((vrdtest::WrittenOptions{{"author", "string "},
                                     {"outputPath", "string "},
                                     {"baseName", "string base_name"},
                                     {"writeLog", "bool false"},
                                     {"shapeNameDelimiter", "string _"},
                                     {"existingFiles", "string OVERWRITE"},
                                     {"ignoreLayers", "bool true"},
                                     {"backfaceCulling", "bool false"},
                                     {"featureGranularity", "string FEATURE_PER_SHAPE"},
                                     {"emitReports", "bool true"},
                                     {"compression", "bool true"},
                                     {"writePackage", "bool true"},
                                     {"sceneType", "string Global"},
                                     {"sceneWkid", "string 32631"},
                                     {"sceneAuth", "string EPSG"},
                                     {"maxDepth", "int 2"},
                                     {"layerUID", "string array"},
                                     {"layerName", "string array"},
                                     {"layerFeatureGranularity", "string array"},
                                     {"layerBackfaceCulling", "bool array"}}),
            builder.written);
}

// Test the listing line at start-up, the extension, the absence of initial-shape attributes and the
// complete default map of the real plug-in's description.
TEST_F(I3sOptions, DescriptionThroughThePlugin) {
  std::wstring id = I3S_ENCODER;
  // The listing pads ids to a column of 45: the 33 characters get 12 blanks, then the version
  // follows after one more blank. An id longer than 45 would be cut by resize, so the width must
  // grow with such an id.
  id.resize(45, L' ');
  objtest::expectListedOnceAtStartup({L"    " + id +
                                      L" (1.0) Creates scene layer packages (SLPK) for sharing 3D content on the web "
                                      L"and across applications."});
  const objtest::Info info(vrd::createEncoderInfo(I3S_ENCODER));
  ASSERT_TRUE(info);
  // The expected text includes the semicolon that ends the extension, even though there is just
  // one.
  EXPECT_STREQ(L".slpk;", info->getExtensions());
  size_t declared = 0;
  (void)info->getInitialShapeAttributeKeys(&declared);
  EXPECT_EQ(0u, declared);

  // No options are passed in, so the map that comes back shows the defaults after they have gone
  // through the validator. For instance, sceneType must still read Global and the per-layer arrays
  // must still be empty.
  const vrd::AttributeMap* validated = nullptr;
  ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(nullptr, &validated));
  const Map defaults(validated);
  size_t count = 0;
  // The keys come from the encoder's description but the values from the validated map. A key
  // present only in the validated map is therefore not seen by this loop.
  const wchar_t* const* keys = info->getDefaultOptionKeys(&count);
  std::map<std::string, std::string> read;
  for (size_t i = 0; i < count; ++i)
    read[vrdtest::utf8Text(keys[i])] = fullValueText(*defaults, keys[i]);
  // Both sides are sorted maps, so order plays no part here, but a missing, additional or changed
  // option fails the comparison. A new option needs an entry here, a row in AnnotationTable and,
  // if the format writes it, a place in WritingOrder.
  const std::map<std::string, std::string> expected = {
      {"errorFallback", "bool true"},
      {"applicationName", "string "},
      {"applicationVersion", "string "},
      {"applicationString", "string "},
      {"applicationVendor", "string "},
      {"author", "string "},
      {"outputPath", "string "},
      {"baseName", "string base_name"},
      {"writeLog", "bool false"},
      {"shapeNameDelimiter", "string _"},
      {"existingFiles", "string OVERWRITE"},
      {"ignoreLayers", "bool true"},
      {"backfaceCulling", "bool false"},
      {"featureGranularity", "string FEATURE_PER_SHAPE"},
      {"emitReports", "bool true"},
      {"compression", "bool true"},
      {"writePackage", "bool true"},
      {"sceneType", "string Global"},
      {"sceneWkid", "string 32631"},
      {"sceneAuth", "string EPSG"},
      {"maxDepth", "int 2"},
      {"layerUID", "string array []"},
      {"layerName", "string array []"},
      {"layerFeatureGranularity", "string array []"},
      {"layerBackfaceCulling", "bool array []"},
  };
  EXPECT_EQ(expected, read);
}

// Test every option's annotations against the published table: label, description, order, group with
// its order, enumerants with their display texts, hidden, and the per-layer default element.
TEST_F(I3sOptions, AnnotationTable) {
  const objtest::Info info(vrd::createEncoderInfo(I3S_ENCODER));
  ASSERT_TRUE(info);
  struct Row {
    const wchar_t* key;
    const char* label;
    const char* description;
    const char* order;
    const char* group;
    const char* groupOrder;
    // The loop below tells values from texts by odd and even index, so the enumerant pairs must
    // come first and the markers last. With "hidden" in front, the first value would land on index
    // 1 and be paired with the marker.
    std::vector<std::string> extra; ///< enumerants (value, text), "hidden", "layer:<default>"
  };
  // Value and display text alternate. The global option uses the list as it is, while the
  // per-layer row copies the four elements so that it can add its default marker at index 4.
  const std::vector<std::string> granularity = {"FEATURE_PER_SHAPE", "One Feature Per Shape", "FEATURE_PER_LEAF_SHAPE",
                                                "One Feature Per Leaf Shape"};
  const char* general = "General Settings";
  const char* advanced = "Advanced Settings";
  const char* layer = "Layer Settings";
  const Row rows[] = {
      {L"errorFallback",
       "Error Fallback",
       "Fall back to start shape geometry, if generation fails. Else, ignore failed start shapes.",
       "1020",
       general,
       "0",
       {"hidden"}},
      {L"applicationName", "Application Name", "Name of application.", "0.101", general, "0", {"hidden"}},
      {L"applicationVersion", "Application Version", "Version of application.", "0.102", general, "0", {"hidden"}},
      {L"applicationString", "Application", "Name and version of application.", "0.103", general, "0", {"hidden"}},
      {L"applicationVendor", "Application Vendor", "Vendor of application.", "0.104", general, "0", {"hidden"}},
      {L"author", "Author", "Author of data.", "0.11", general, "0", {"hidden"}},
      {L"outputPath", "Output Path", "Path to the output location.", "0.201", general, "0", {}},
      {L"baseName", "Scene Name", "The name of the scene.", "1010", general, "0", {}},
      {L"writeLog",
       "Write Log",
       "Write log file with statistics about this export session.",
       "7005",
       advanced,
       "5",
       {}},
      {L"shapeNameDelimiter",
       "Shape Name Delimiter",
       "Delimiting character for resolution of shape name clashes.",
       "7060",
       advanced,
       "5",
       {}},
      {L"existingFiles",
       "Existing Files",
       "Specifies how files should be written during the export run. The log file will be written anyways.",
       "7100",
       advanced,
       "5",
       {"OVERWRITE", "Overwrite existing files", "SKIP", "Skip existing files"}},
      {L"ignoreLayers",
       "Combine Layers",
       "Ignores the different layers and merges them into one layer.",
       "1029",
       general,
       "0",
       {}},
      {L"backfaceCulling", "Backface Culling", "Activate Backface Culling.", "1031", general, "0", {}},
      {L"featureGranularity", "Feature Granularity", "Set Feature Granularity.", "1033", general, "0", granularity},
      {L"emitReports", "Emit Reports", "Export SRL reports generated on models.", "1030", general, "0", {}},
      {L"compression", "Compression", "DEBUG OPTION: Compress exported files.", "7040", advanced, "5", {"hidden"}},
      {L"writePackage",
       "Write Package",
       "DEBUG OPTION: Bundle the exported files into a scene package.",
       "7050",
       advanced,
       "5",
       {"hidden"}},
      {L"sceneType",
       "Scene Environment",
       "Specifies whether a local or a global scene should be created.",
       "7000",
       advanced,
       "5",
       {"Local", "Create a local scene", "Global", "Create a global scene"}},
      {L"sceneWkid",
       "Scene CS WKID",
       "Specifies the coordinate system WKID of the scene.",
       "7200",
       advanced,
       "5",
       {"hidden"}},
      {L"sceneAuth",
       "Scene CS Authority",
       "Specifies the coordinate system authority of the scene.",
       "7210",
       advanced,
       "5",
       {"hidden"}},
      {L"maxDepth",
       "Maximum Tree Depth",
       "Specifies how deep the tree should be at most. This limits the package size.",
       "7220",
       advanced,
       "5",
       {}},
      {L"layerUID", "Layer UID", "Unique layer identifier.", "20101", layer, "6", {"layer:string ", "hidden"}},
      {L"layerName", "Layer Name", "Layer name.", "20100", layer, "6", {"layer:string Layer"}},
      {L"layerFeatureGranularity",
       "Feature Granularity (for Models)",
       "Defines the granularity of a feature.",
       "20140",
       layer,
       "6",
       {granularity[0], granularity[1], granularity[2], granularity[3], "layer:int 0"}},
      {L"layerBackfaceCulling",
       "Backface culling",
       "Activate backface culling.",
       "20200",
       layer,
       "6",
       {"layer:bool false"}},
  };
  // The counter is checked after the loop, so that a row dropped from the table does not go
  // unnoticed.
  size_t rowCount = 0;
  for (const Row& row : rows) {
    ++rowCount;
    // These four annotations are expected for each option and in this order. The optional ones
    // follow: first the range, then the markers in the order the row lists them.
    std::vector<std::string> expected = {std::string("@Label(") + row.label + ")",
                                         std::string("@Description(") + row.description + ")",
                                         std::string("@Order(") + row.order + ")",
                                         std::string("@Group(name=") + row.group + ", order=" + row.groupOrder + ")"};
    std::string range;
    // The markers wait here because the range must stand before them and is complete only when the
    // whole row has been read.
    std::vector<std::string> after;
    for (size_t e = 0; e < row.extra.size(); ++e) {
      const std::string& x = row.extra[e];
      // For a layer marker, everything up to the first blank is dropped, including the type word:
      // "layer:int 0" has its blank at index 9, so substr(10) leaves "0" and the result is
      // "@PerLayer(layerDefault=0)". For enumerants, the text at an odd index is joined to the
      // value before it, as in "SKIP=Skip existing files".
      if (x == "hidden")
        after.push_back("@Hidden");
      else if (x.rfind("layer:", 0) == 0)
        after.push_back("@PerLayer(layerDefault=" + x.substr(x.find(' ') + 1) + ")");
      else if (e % 2 == 1)
        range += (range.empty() ? "" : ", ") + row.extra[e - 1] + "=" + x;
    }
    // An option without enumerants must have no range annotation at all, so an empty one is not
    // added.
    if (!range.empty())
      expected.push_back("@Range(" + range + ")");
    expected.insert(expected.end(), after.begin(), after.end());
    // The vectors are compared in order: layerUID, for example, must have its per-layer annotation
    // before the hidden one. The key is printed because the loop gives no other hint which row
    // failed.
    EXPECT_EQ(expected, annotationsOf(*info, row.key)) << vrdtest::utf8Text(row.key);
  }
  EXPECT_EQ(25u, rowCount);
  // The per-layer default of the granularity is the number 0 (the annotator carries integers as
  // floating-point arguments), not its enumerant text.
  const vrd::Annotation* perLayer = nullptr;
  // The annotation is looked up by name, so this check does not depend on its position among the
  // others.
  for (size_t i = 0; i < info->getNumAnnotations(L"layerFeatureGranularity"); ++i)
    if (std::wstring(info->getAnnotation(L"layerFeatureGranularity", i)->getName()) == L"@PerLayer")
      perLayer = info->getAnnotation(L"layerFeatureGranularity", i);
  ASSERT_NE(nullptr, perLayer);
  // The table drops the type word of the layer default, so its text comparison cannot show whether
  // the 0 is a number. The argument's type is checked here for that reason.
  EXPECT_EQ(vrd::AAT_FLOAT, perLayer->getArgument(0)->getType());
  EXPECT_EQ(0.0, perLayer->getArgument(0)->getFloat());
}

// One validation: the corrected values written, and the two states.
struct Validation {
  // Keys whose value equals the input are left out. Reading such a key with [] gives an empty text
  // and inserts it, so a test for absence has to use count before any such read.
  std::map<std::string, std::string> written;
  // Holds the state's text, such as "ENABLED" or "DISABLED", or "?" if the state could not be
  // read. It stays empty if validation returned no map.
  std::string backfaceCullingState;
  std::string featureGranularityState;
};

using Fill = std::function<void(vrd::AttributeMapBuilder&)>;

void setStrings(vrd::AttributeMapBuilder& b, const wchar_t* key, const std::vector<const wchar_t*>& values) {
  (void)b.setStringArray(key, values.data(), values.size());
}

// The validator's writes, read back from the validated map as the values that differ from the input.
Validation validateWith(const Fill& fill) {
  const Map input = makeMap(fill);
  Map states;
  // The validated map and the states come from the same call, so both describe one run of the
  // validator.
  const Map validated = objtest::validate(I3S_ENCODER, input.get(), &states);
  Validation v;
  // Returning the empty result lets the caller's expectations fail with readable values instead of
  // dereferencing a null map.
  if (!validated)
    return v;
  size_t count = 0;
  const wchar_t* const* keys = validated->getKeys(&count);
  for (size_t i = 0; i < count; ++i) {
    const std::string text = fullValueText(*validated, keys[i]);
    // The status tells whether the input has the key at all. The type is checked as well, so a key
    // reported as undefined also counts as absent.
    vrd::Status status = vrd::STATUS_OK;
    (void)input->getType(keys[i], &status);
    const bool inInput = status == vrd::STATUS_OK && input->getType(keys[i]) != vrd::Attributable::PT_UNDEFINED;
    // A key absent from the input counts as written even if its value is just the default. With an
    // empty input sceneWkid is therefore listed here, although OnlyCorrections shows that the
    // validator does not write it. The absence test comes first, so no text is requested for a
    // missing key.
    if (!inInput || fullValueText(*input, keys[i]) != text)
      v.written[vrdtest::utf8Text(keys[i])] = text;
  }
  // Any failure to read a state becomes "?", which matches no expected state and so fails the test
  // visibly.
  auto state = [&](const wchar_t* key) {
    vrd::Status status = vrd::STATUS_OK;
    const wchar_t* text = states ? states->getString(key, &status) : nullptr;
    return status == vrd::STATUS_OK && text != nullptr ? vrdtest::utf8Text(text) : std::string("?");
  };
  v.backfaceCullingState = state(L"backfaceCulling");
  v.featureGranularityState = state(L"featureGranularity");
  return v;
}

// Each block varies the options that are checked on their own, and runs the real plug-in so that
// defaults and corrections act together.
TEST_F(I3sOptions, ValidatorTable) {
  // Empty input: the enumerations in canonical form, the defaults of WKID and authority stand.
  {
    Validation v = validateWith([](vrd::AttributeMapBuilder&) {});
    EXPECT_EQ("string Global", v.written["sceneType"]);
    EXPECT_EQ("string OVERWRITE", v.written["existingFiles"]);
    EXPECT_EQ("string array []", v.written["layerFeatureGranularity"]);
    EXPECT_EQ("string 32631", v.written["sceneWkid"]);
    EXPECT_EQ("string EPSG", v.written["sceneAuth"]);
    EXPECT_EQ("ENABLED", v.backfaceCullingState);
    EXPECT_EQ("ENABLED", v.featureGranularityState);
  }
  // Scene types and existing files: a wrong case is no enumerant.
  struct Canonical {
    const wchar_t* key;
    const wchar_t* in;
    const char* validated;
  };
  // A rejected value falls back to the option's default, so "local" becomes Global and "skip"
  // becomes OVERWRITE. The rows with Local and SKIP show that a correct value other than the
  // default is kept.
  const Canonical canonical[] = {{L"sceneType", L"local", "string Global"},
                                 {L"sceneType", L"Local", "string Local"},
                                 {L"sceneType", L"Global", "string Global"},
                                 {L"existingFiles", L"skip", "string OVERWRITE"},
                                 {L"existingFiles", L"SKIP", "string SKIP"}};
  for (const Canonical& c : canonical) {
    const Map input = makeMap([&](vrd::AttributeMapBuilder& b) { (void)b.setString(c.key, c.in); });
    // The validated map is read directly here, because validateWith would leave out an accepted
    // value as equal to the input.
    const Map validated = objtest::validate(I3S_ENCODER, input.get());
    ASSERT_TRUE(validated);
    EXPECT_EQ(c.validated, fullValueText(*validated, c.key)) << vrdtest::utf8Text(c.in);
  }
  // WKIDs: only 1 ... 2147483647 stay; a valid one with other digits is written canonically.
  struct Wkid {
    const wchar_t* in;
    const char* validated;
  };
  // Leading white space, a plus sign and leading zeros are accepted and removed: a tab followed by
  // "+0004326" gives 4326. Anything after the digits, even one blank, brings back the default
  // 32631. So does 2147483648, which is one more than the largest 32-bit signed integer.
  const Wkid wkids[] = {
      {L"0", "32631"},           {L"abc", "32631"},      {L"12a", "32631"},  {L"2147483648", "32631"},
      {L"-2147483648", "32631"}, {L"-5", "32631"},       {L"", "32631"},     {L"99999999999999999999", "32631"},
      {L"4326", "4326"},         {L" 4326", "4326"},     {L"+4326", "4326"}, {L"2147483647", "2147483647"},
      {L"4326 ", "32631"},       {L"\t+0004326", "4326"}};
  for (const Wkid& w : wkids) {
    const Map input = makeMap([&](vrd::AttributeMapBuilder& b) { (void)b.setString(L"sceneWkid", w.in); });
    const Map validated = objtest::validate(I3S_ENCODER, input.get());
    ASSERT_TRUE(validated);
    EXPECT_EQ(std::string("string ") + w.validated, fullValueText(*validated, L"sceneWkid")) << vrdtest::utf8Text(w.in);
  }
  // Authorities: four characters stay.
  for (const auto& [in, out] : std::vector<std::pair<const wchar_t*, const char*>>{
           {L"IGNF", "IGNF"}, {L"EPSG:", "EPSG"}, {L"", "EPSG"}, {L"WXYZ", "WXYZ"}}) {
    // The pointer is copied with an init-capture because C++17 does not let a lambda capture a
    // structured binding by its plain name.
    const Map input = makeMap([in = in](vrd::AttributeMapBuilder& b) { (void)b.setString(L"sceneAuth", in); });
    const Map validated = objtest::validate(I3S_ENCODER, input.get());
    ASSERT_TRUE(validated);
    EXPECT_EQ(std::string("string ") + out, fullValueText(*validated, L"sceneAuth"));
  }
}

// With layers in use, the four per-layer arrays must end up with one common length, since the
// entries at one index belong to the same layer. With layers ignored, they must all be empty.
TEST_F(I3sOptions, ValidatorAlignsThePerLayerArrays) {
  // Layers in use with three ids: every other array gets three defaults; the ids stay.
  {
    Validation v = validateWith([](vrd::AttributeMapBuilder& b) {
      (void)b.setBool(L"ignoreLayers", false);
      setStrings(b, L"layerUID", {L"a", L"b", L"c"});
    });
    EXPECT_EQ("string array [Layer, Layer, Layer]", v.written["layerName"]);
    EXPECT_EQ("bool array [false, false, false]", v.written["layerBackfaceCulling"]);
    EXPECT_EQ("string array [FEATURE_PER_SHAPE, FEATURE_PER_SHAPE, FEATURE_PER_SHAPE]",
              v.written["layerFeatureGranularity"]);
    // The ids already have the common length of three and equal the input, so the key must be
    // absent from the differences.
    EXPECT_EQ(0u, v.written.count("layerUID"));
    // Once layers are in use, the per-layer arrays carry these two settings, and their global
    // counterparts are disabled.
    EXPECT_EQ("DISABLED", v.backfaceCullingState);
    EXPECT_EQ("DISABLED", v.featureGranularityState);
  }
  // Layers in use and no arrays: one default each.
  {
    Validation v = validateWith([](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"ignoreLayers", false); });
    EXPECT_EQ("string array []", v.written["layerUID"]);
    EXPECT_EQ("string array [Layer]", v.written["layerName"]);
    EXPECT_EQ("bool array [false]", v.written["layerBackfaceCulling"]);
    EXPECT_EQ("string array [FEATURE_PER_SHAPE]", v.written["layerFeatureGranularity"]);
  }
  // Layers not in use (set or absent): every array becomes empty, the global options stay enabled.
  for (const bool setIgnore : {true, false}) {
    // If setIgnore is false, ignoreLayers stays absent from the input and must act like true, its
    // default. The arrays get unequal lengths, 2 and 1, to show that they are emptied and not
    // aligned.
    Validation v = validateWith([setIgnore](vrd::AttributeMapBuilder& b) {
      if (setIgnore)
        (void)b.setBool(L"ignoreLayers", true);
      setStrings(b, L"layerUID", {L"a", L"b"});
      setStrings(b, L"layerName", {L"North"});
      const bool culling[] = {true};
      (void)b.setBoolArray(L"layerBackfaceCulling", culling, 1);
      setStrings(b, L"layerFeatureGranularity", {L"FEATURE_PER_LEAF_SHAPE"});
    });
    EXPECT_EQ("string array []", v.written["layerUID"]);
    EXPECT_EQ("string array []", v.written["layerName"]);
    EXPECT_EQ("bool array []", v.written["layerBackfaceCulling"]);
    EXPECT_EQ("string array []", v.written["layerFeatureGranularity"]);
    EXPECT_EQ("ENABLED", v.backfaceCullingState);
    EXPECT_EQ("ENABLED", v.featureGranularityState);
  }
  // A granularity array whose length changes keeps its input entries plus the default; one whose
  // length stays is written canonically.
  {
    Validation grown = validateWith([](vrd::AttributeMapBuilder& b) {
      (void)b.setBool(L"ignoreLayers", false);
      // The array has two entries for three ids, so one default is appended. The unknown entry
      // "bogus" survives because the longer array is built from the input and not from the
      // corrected entries.
      setStrings(b, L"layerUID", {L"a", L"b", L"c"});
      setStrings(b, L"layerFeatureGranularity", {L"FEATURE_PER_LEAF_SHAPE", L"bogus"});
    });
    EXPECT_EQ("string array [FEATURE_PER_LEAF_SHAPE, bogus, FEATURE_PER_SHAPE]",
              grown.written["layerFeatureGranularity"]);
    Validation kept = validateWith([](vrd::AttributeMapBuilder& b) {
      (void)b.setBool(L"ignoreLayers", false);
      // Here two entries meet two ids, so no entry is appended and the corrected array stands:
      // "bogus" is replaced by the default FEATURE_PER_SHAPE.
      setStrings(b, L"layerUID", {L"a", L"b"});
      setStrings(b, L"layerFeatureGranularity", {L"FEATURE_PER_LEAF_SHAPE", L"bogus"});
    });
    EXPECT_EQ("string array [FEATURE_PER_LEAF_SHAPE, FEATURE_PER_SHAPE]", kept.written["layerFeatureGranularity"]);
  }
}

// Test what the validator writes, recorded key by key: only corrections; the WKID and authority
// defaults, a valid WKID in canonical digits and a four-character authority are not written; the
// per-layer ids that already have the common length are not rewritten.
TEST(I3sValidatorWrites, OnlyCorrections) {
  // A plain in-memory store stands in for the plug-in's states, so the numbers set by the
  // validator can be read without their texts.
  class States : public vrdx::OptionStates {
  public:
    KeyList getKeys() const override { return {}; }
    // A key that was not set makes at throw, so a state the validator failed to set fails the test
    // instead of reading as 0.
    int getState(const std::wstring& key) const override { return states.at(key); }
    void setState(const std::wstring& key, int state) override { states[key] = state; }
    std::map<std::wstring, int> states;
  };
  struct Case {
    const char* name;
    Fill fill;
    // Keys are listed in the order of writing, and a key written twice appears twice.
    std::vector<std::string> written;
    // Expected for both global options. Compared with the runs through the plug-in, 0 goes with
    // ENABLED and 1 with DISABLED.
    int layerState;
  };
  // The two enumerations and the granularity array are written in each case, even if the input is
  // empty. With three ids the granularity array is written a second time when it is extended, and
  // that later value is the one that counts.
  const Case cases[] = {
      {"empty", [](vrd::AttributeMapBuilder&) {}, {"sceneType", "existingFiles", "layerFeatureGranularity"}, 0},
      {"valid wkid and authority",
       [](vrd::AttributeMapBuilder& b) {
         (void)b.setString(L"sceneWkid", L"4326");
         (void)b.setString(L"sceneAuth", L"IGNF");
       },
       {"sceneType", "existingFiles", "layerFeatureGranularity"},
       0},
      {"wkid with a sign, short authority",
       [](vrd::AttributeMapBuilder& b) {
         (void)b.setString(L"sceneWkid", L"+4326");
         (void)b.setString(L"sceneAuth", L"EPSG:");
       },
       {"sceneType", "existingFiles", "sceneWkid", "sceneAuth", "layerFeatureGranularity"},
       0},
      {"three layer ids",
       [](vrd::AttributeMapBuilder& b) {
         (void)b.setBool(L"ignoreLayers", false);
         setStrings(b, L"layerUID", {L"a", L"b", L"c"});
       },
       {"sceneType", "existingFiles", "layerFeatureGranularity", "layerName", "layerBackfaceCulling",
        "layerFeatureGranularity"},
       1},
  };
  for (const Case& c : cases) {
    const Map input = makeMap(c.fill);
    // The raw pointer is kept because the recorded writes are not reachable through the base type
    // that the validator receives. It must not be deleted here, as builder holds the object, and
    // it is valid only while builder lives.
    auto* recording = new vrdtest::RecordingOptionsBuilder;
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(recording);
    auto states = std::make_shared<States>();
    // Both pointers share one object, so what the validator sets through the base type can be read
    // through states afterwards.
    std::shared_ptr<vrdx::OptionStates> base = states;
    // Calling the validator directly keeps defaults out of the record: whatever the recorder holds
    // was written by this call. That is what separates a correction from a default that merely
    // stands.
    I3SOptionsValidator().validate(input, builder, base);
    std::vector<std::string> keys;
    // The values are left aside here, since the two validator tests above check them through the
    // plug-in.
    for (const auto& [key, value] : recording->written)
      keys.push_back(key);
    EXPECT_EQ(c.written, keys) << c.name;
    EXPECT_EQ(c.layerState, states->states.at(L"backfaceCulling")) << c.name;
    EXPECT_EQ(c.layerState, states->states.at(L"featureGranularity")) << c.name;
  }
}

} // namespace
