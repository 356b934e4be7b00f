//===- tests/codecs/collada/ColladaEncoderOptionsTest.cpp - COLLADA options ===//
//
// The description through the real plug-in: listing line, complete default
// map, the annotation table transcribed from the published options table,
// the readers of the encoder's own options and the validator's rules.
//
//===----------------------------------------------------------------------===//
#include "codecs/collada/ColladaEncoderOptions.h"
#include "codecs/collada/ColladaEncoder.h"
#include "codecs/obj/ObjTestSupport.h"

#include "support/OptionTexts.h"
#include "support/TestInitialShapes.h"

#include "vrd/Annotation.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"

#include <gmock/gmock.h>

namespace {

using objtest::makeMap;
using objtest::Map;

// Identifies the encoder in each call that goes through the plug-in: createEncoderInfo,
// objtest::validate and createEncoder. The listing test spells the same id out inside its expected
// line, so a renamed encoder has to be changed in both places.
constexpr const wchar_t* COLLADA_ENCODER = L"com.ostrell.vrd.codecs.ColladaEncoder";

// Adds nothing to its base; it only gives the tests that fetch the encoder by its id a common
// suite name. The tests of the default writer and of the option readers call those functions
// directly and therefore use plain TEST.
class ColladaOptions : public objtest::ObjRuntimeTest {};

// Test the start-up listing line and the description's identity.
TEST(ColladaListing, LineAndDescription) {
  // The two adjacent literals join into one string, so the list holds a single expected line. The
  // blanks between the id and the version are column padding and belong to the compared text.
  objtest::expectListedOnceAtStartup({L"    com.ostrell.vrd.codecs.ColladaEncoder         (1.0) Encodes geometry into "
                                      L"the Khronos COLLADA format."});
}

// Test the complete default map through the real plug-in: keys in writing order, types and values.
TEST_F(ColladaOptions, CompleteDefaultMap) {
  const objtest::Info info(vrd::createEncoderInfo(COLLADA_ENCODER));
  // The checks below dereference info, so a missing encoder has to end the test here.
  ASSERT_TRUE(info);
  EXPECT_STREQ(L"COLLADA", info->getName());
  // The closing semicolon is part of the extension text and is compared with it.
  EXPECT_STREQ(L".dae;", info->getExtensions());
  EXPECT_EQ(vrd::CT_GEOMETRY, info->getType());
  // A real map keeps its keys in hash order: compared as a set, the float array on its own.
  vrdtest::WrittenOptions actual = vrdtest::defaultsOf(*info);
  // Each value is written as its type, a blank and the value. An empty string therefore keeps the
  // trailing blank, as in "string ", and a texcoord precision of 0.0001 reads "1e-04". The list
  // has 34 entries; globalOffset is the 35th option and is checked separately below.
  vrdtest::WrittenOptions expected{{"errorFallback", "bool true"},
                                   {"applicationName", "string "},
                                   {"applicationVersion", "string "},
                                   {"applicationString", "string "},
                                   {"applicationVendor", "string "},
                                   {"author", "string "},
                                   {"baseName", "string base_name"},
                                   {"fileGranularity", "string MEMORY_BUDGET"},
                                   {"memoryBudget", "int 500"},
                                   {"createShapeGroups", "bool false"},
                                   {"meshGranularity", "string INSTANCED"},
                                   {"includeMaterials", "bool true"},
                                   {"collectTextures", "bool true"},
                                   {"createTextureAtlases", "bool false"},
                                   {"maxAtlasDim", "int 11"},
                                   {"atlasAddWrapBorder", "bool true"},
                                   {"vertexIndexing", "string INDEXED"},
                                   {"vertexNormals", "string PASS"},
                                   {"textureCoordinates", "string ALL"},
                                   {"localOffset", "string NONE"},
                                   {"globalScalingFactor", "float 1"},
                                   {"colladaVersion", "string COLLADA_1_4_1"},
                                   {"shapeNameDelimiter", "string _"},
                                   {"existingFiles", "string OVERWRITE"},
                                   {"reportMode", "string NONE"},
                                   {"writeLog", "bool false"},
                                   {"vertexPrecision", "float 0.001"},
                                   {"normalPrecision", "float 0.001"},
                                   {"texcoordPrecision", "float 1e-04"},
                                   {"mergeVertices", "bool true"},
                                   {"mergeNormals", "bool true"},
                                   {"mergeTexcoords", "bool true"},
                                   {"triangulateMeshes", "bool false"},
                                   {"facesWithHoles", "string PASS"}};
  const auto offset =
      std::find_if(actual.begin(), actual.end(), [](const auto& e) { return e.first == "globalOffset"; });
  // Erasing the end iterator is undefined behaviour, so a missing globalOffset must stop the test
  // before the erase.
  ASSERT_NE(actual.end(), offset);
  // Without this the actual list would hold one entry more than the expected one and the
  // comparison below could not succeed.
  actual.erase(offset);
  // Sorting both sides removes the influence of the map's key order, while a missing, additional
  // or doubled option still makes the vectors differ.
  std::sort(actual.begin(), actual.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, actual);
  // Validating without options yields a map filled with the defaults, which gives access to the
  // array value itself instead of its text.
  const Map defaults = objtest::validate(COLLADA_ENCODER, nullptr);
  ASSERT_TRUE(defaults);
  size_t n = 0;
  const double* values = defaults->getFloatArray(L"globalOffset", &n);
  // The range built on the next line reads exactly three doubles from the pointer, so the length
  // has to be certain first.
  ASSERT_EQ(3u, n);
  EXPECT_EQ((std::vector<double>{0, 0, 0}), std::vector<double>(values, values + 3));
}

// Test the order in which the format itself writes its defaults (the creator writes the first three).
TEST(ColladaOptionDefaults, WritingOrder) {
  // The recording builder stands in for a real map because it keeps the keys in the order of the
  // calls.
  vrdtest::RecordingOptionsBuilder builder;
  setColladaEncoderDefaultOptions(builder);
  std::vector<std::string> keys;
  for (const auto& [key, value] : builder.written)
    keys.push_back(key);
  // These are 32 keys: the 35 options less errorFallback, applicationName and applicationVersion,
  // which this function does not write. Nothing is sorted here, so swapping two writes in the
  // encoder fails the test.
  EXPECT_EQ((std::vector<std::string>{"applicationString",
                                      "applicationVendor",
                                      "author",
                                      "baseName",
                                      "fileGranularity",
                                      "memoryBudget",
                                      "createShapeGroups",
                                      "meshGranularity",
                                      "includeMaterials",
                                      "collectTextures",
                                      "createTextureAtlases",
                                      "maxAtlasDim",
                                      "atlasAddWrapBorder",
                                      "vertexIndexing",
                                      "vertexNormals",
                                      "textureCoordinates",
                                      "localOffset",
                                      "globalOffset",
                                      "globalScalingFactor",
                                      "colladaVersion",
                                      "shapeNameDelimiter",
                                      "existingFiles",
                                      "reportMode",
                                      "writeLog",
                                      "vertexPrecision",
                                      "normalPrecision",
                                      "texcoordPrecision",
                                      "mergeVertices",
                                      "mergeNormals",
                                      "mergeTexcoords",
                                      "triangulateMeshes",
                                      "facesWithHoles"}),
            keys);
}

// One expected row of the options table. The texts from label to groupOrder form the four
// annotations that every option has; the entries of more add the optional ones. The loop at the
// end of the test turns a row into annotation texts and compares them with the real ones.
struct AnnotationRow {
  const wchar_t* key;
  const char* label;
  const char* description;
  // Kept as text because it is pasted unchanged into "@Order(...)": "0.11" and "0.110" would be
  // different expectations.
  const char* order;
  const char* group;
  // The rank of the group, not of the option in it. It is repeated in each row of a group, so
  // moving a group means changing all its rows.
  const char* groupOrder;
  // Name and text of an enumerant are told apart by even and odd index, so pairs have to start at
  // index 0. A marker placed before them would shift the pairing; no row mixes markers with pairs.
  std::vector<std::string> more; ///< enumerant value/text pairs, "range a b", "hidden", "point"
};

// Test every option's annotations against the published table (35 rows): label, description, order, group
// with its order, enumerants with their display texts, ranges, hidden and the 3D point.
TEST_F(ColladaOptions, AnnotationTable) {
  const objtest::Info info(vrd::createEncoderInfo(COLLADA_ENCODER));
  ASSERT_TRUE(info);
  // One-letter names for the six groups keep the rows below short; the group rank stands next to
  // them in each row.
  const char* const G = "General Settings";
  const char* const R = "Granularity Settings";
  const char* const M = "Material Settings";
  const char* const T = "Texture Settings";
  const char* const E = "Geometry Settings";
  const char* const A = "Advanced Settings";
  // Each row is looked up by its key, so the sequence of rows has no effect on the result. They
  // are kept ascending by their order value, which makes a new option easy to place.
  const std::vector<AnnotationRow> rows = {
      {L"applicationName", "Application Name", "Name of application.", "0.101", G, "0", {"hidden"}},
      {L"applicationVersion", "Application Version", "Version of application.", "0.102", G, "0", {"hidden"}},
      {L"applicationString", "Application", "Name and version of application.", "0.103", G, "0", {"hidden"}},
      {L"applicationVendor", "Application Vendor", "Vendor of application.", "0.104", G, "0", {"hidden"}},
      {L"author", "Author", "Author of data.", "0.11", G, "0", {"hidden"}},
      {L"baseName", "Base Name", "The base name for all files.", "1010", G, "0", {}},
      {L"errorFallback",
       "Error Fallback",
       "Fall back to start shape geometry, if generation fails. Else, ignore failed start shapes.",
       "1020",
       G,
       "0",
       {"hidden"}},
      {L"fileGranularity",
       "File Granularity",
       "Specifies the partition of the generated geometry into files.",
       "3010",
       R,
       "1",
       {"MEMORY_BUDGET", "One file as long as Memory Budget is not exceeded", "START_SHAPE",
        "One file per start shape"}},
      {L"memoryBudget",
       "Memory Budget (MBytes)",
       "Specifies the size limit in megabytes per exported file (value 0 = unlimited). Please note: The size is "
       "measured on the unoptimized geometry, i.e. the final size may vary. The check is only performed per input "
       "shape.",
       "3020",
       R,
       "1",
       {}},
      {L"createShapeGroups",
       "Create Shape Groups",
       "Create a group/transformation node per shape. Note that generated geometry is only merged inside a shape if "
       "enabled.",
       "3030",
       R,
       "1",
       {}},
      {L"meshGranularity",
       "Mesh Granularity",
       "Specifies the processing of meshes.",
       "3040",
       R,
       "1",
       {"AS_GENERATED", "Do not merge any meshes", "PER_MATERIAL", "Merge meshes by material", "INSTANCED",
        "Reuse asset instances, merge generated meshes by material"}},
      {L"includeMaterials",
       "Include Materials",
       "Exports material definitions (e.g. color, textures, ...).",
       "4010",
       M,
       "3",
       {}},
      {L"collectTextures",
       "Collect Textures",
       "Collects all used textures and copies them into the target folder. All texture references are adjusted "
       "accordingly.",
       "4020",
       T,
       "4",
       {}},
      {L"createTextureAtlases",
       "Create Texture Atlases",
       "Creates texture atlases which combine a set of textures into one, thus reducing the number of textures and "
       "materials. All textures except COLORMAPs are removed.",
       "4030",
       T,
       "4",
       {}},
      {L"maxAtlasDim",
       "Texture Atlas Max Dimension (2^n)",
       "Specifies the maximal dimension of the texture atlases in power-of-2 pixels, e.g. 11 gives a 2048x2048 "
       "Atlas.",
       "4040",
       T,
       "4",
       {"range 4 16"}},
      {L"atlasAddWrapBorder",
       "Texture Atlas Border",
       "Add a border of clamped pixels to protect against wrap mode bleeding.",
       "4060",
       T,
       "4",
       {}},
      {L"vertexIndexing",
       "Vertex Indexing",
       "Choose indexed (shared) or separated vertices between faces.",
       "5010",
       E,
       "2",
       {"INDEXED", "Allow shared vertices", "SEPARATED", "Force separated vertices"}},
      {L"vertexNormals",
       "Vertex Normals",
       "Controls the export of vertex normals.",
       "5020",
       E,
       "2",
       {"PASS", "Write vertex normals", "NONE", "Do not write any vertex normals", "SET_MISSING",
        "Write face normal if vertex normal is missing", "SET_ALL", "Always write face normal"}},
      {L"textureCoordinates",
       "Texture Coordinates",
       "Choose which - if any - texture coordinate layers to export.",
       "5040",
       E,
       "2",
       {"NONE", "Do not write any UVs", "FIRST", "Only write first layer of UVs", "ALL", "Write all UV layers"}},
      {L"writeLog", "Write Log", "Write log file with statistics about this export session.", "7005", A, "5", {}},
      {L"localOffset",
       "Local Offset",
       "Local (= per shape or model) offset for exported geometry.",
       "7010",
       E,
       "2",
       {"NONE", "None", "MODEL_CENTROID", "Model Centroid", "MODEL_CENTROID_BOTTOM", "Model Centroid Bottom",
        "SHAPE_CENTROID", "Shape Centroid", "SHAPE_CENTROID_BOTTOM", "Shape Centroid Bottom"}},
      {L"globalOffset",
       "Global Offset",
       "Global (= for all shapes/models) offset for exported geometry.",
       "7020",
       E,
       "2",
       {"point"}},
      {L"globalScalingFactor",
       "Global Scaling Factor",
       "Adds an uniform scaling factor to the root node(s). Set to 0 to disable and write COLLADA unit tag instead.",
       "7025",
       E,
       "2",
       {"range 1e-05 10000", "hidden"}},
      {L"colladaVersion",
       "COLLADA Version",
       "Specifies the COLLADA version.",
       "7035",
       A,
       "5",
       {"COLLADA_1_4_1", "COLLADA 1.4.1", "COLLADA_1_5_0", "COLLADA 1.5.0"}},
      {L"shapeNameDelimiter",
       "Shape Name Delimiter",
       "Delimiting character for resolution of shape name clashes.",
       "7060",
       A,
       "5",
       {}},
      {L"existingFiles",
       "Existing Files",
       "Specifies how files should be written during the export run. The log file will be written anyways.",
       "7100",
       A,
       "5",
       {"OVERWRITE", "Overwrite existing files", "SKIP", "Skip existing files"}},
      {L"reportMode",
       "SRL Reports",
       "Specifies how SRL reports are handled.",
       "7120",
       A,
       "5",
       {"NONE", "No SRL reports are exported.", "PROPAGATE_TO_LEAF",
        "Create <extra> tags per node with depth-first-accumulated reports."}},
      {L"vertexPrecision",
       "Vertex Precision",
       "Specifies the minimal distance between vertices.",
       "9010",
       E,
       "2",
       {"range 1e-05 1"}},
      {L"normalPrecision",
       "Normal Precision",
       "Specifies the minimal difference between normals.",
       "9020",
       E,
       "2",
       {"range 1e-05 1"}},
      {L"texcoordPrecision",
       "Texture Coordinate Precision",
       "Specifies the minimal distance between texels.",
       "9030",
       E,
       "2",
       {"range 1e-05 1"}},
      {L"mergeVertices",
       "Merge Vertices Within Precision",
       "Finds co-incidental vertices (using the precision distance) and shares their index.",
       "9040",
       E,
       "2",
       {}},
      {L"mergeNormals",
       "Merge Normals Within Precision",
       "Finds parallel normals (using the precision distance) and shares their index.",
       "9050",
       E,
       "2",
       {}},
      {L"mergeTexcoords",
       "Merge Texture Coordinates Within Precision",
       "Finds identical texture coordinates (using the precision distance) and shares their index.",
       "9060",
       E,
       "2",
       {}},
      {L"triangulateMeshes",
       "Triangulate Meshes",
       "Triangulate resulting meshes (e.g. needed for Google Earth (tm) Collada import).",
       "9070",
       E,
       "2",
       {}},
      {L"facesWithHoles",
       "Faces With Holes",
       "Specifies how faces with holes should be handled during the export.",
       "9080",
       E,
       "2",
       {"PASS", "Write as holes", "TRIANGULATE_FACES_WITH_HOLES", "Triangulate faces with holes", "DISCARD_HOLES",
        "Discard holes", "CONVERT_HOLES_TO_FACES", "Convert holes to faces"}},
  };
  // The two counts guard completeness: the loop below visits only the keys in the table, so an
  // option added to the encoder without a row would otherwise go unnoticed.
  ASSERT_EQ(35u, rows.size());
  size_t count = 0;
  info->getDefaultOptionKeys(&count);
  EXPECT_EQ(35u, count);
  for (const AnnotationRow& row : rows) {
    const std::vector<std::string> actual = vrdtest::annotationsOf(*info, row.key);
    // These four come first and in this sequence; the comparison below keeps their positions
    // fixed.
    std::vector<std::string> expected = {std::string("@Label(") + row.label + ")",
                                         std::string("@Description(") + row.description + ")",
                                         std::string("@Order(") + row.order + ")",
                                         std::string("@Group(name=") + row.group + ", order=" + row.groupOrder + ")"};
    // Collects all enumerants of the row into one annotation. For vertexIndexing it ends as
    // "INDEXED=Allow shared vertices, SEPARATED=Force separated vertices".
    std::string enumerants;
    // Goes by index because an enumerant's text at an odd position needs the name just before it.
    // Names at even positions match no branch and are picked up one step later.
    for (size_t e = 0; e < row.more.size(); ++e) {
      const std::string& more = row.more[e];
      // The markers are recognised by content before the pairing applies, so an enumerant called
      // "hidden" or "point", or a text starting with "range ", would be taken for a marker.
      if (more == "hidden")
        expected.push_back("@Hidden");
      else if (more == "point")
        expected.push_back("@Point3D");
      else if (more.rfind("range ", 0) == 0) {
        // The prefix "range " is six characters long, so the lower bound starts at index 6. For
        // "range 4 16" the blank is found at 7, the parts are "4" and "16", and the result is
        // "@Range(0=4, 1=16)".
        const size_t blank = more.find(' ', 6);
        expected.push_back("@Range(0=" + more.substr(6, blank - 6) + ", 1=" + more.substr(blank + 1) + ")");
      } else if (e % 2 == 1)
        enumerants += (enumerants.empty() ? "" : ", ") + row.more[e - 1] + "=" + more;
    }
    // Options without enumerants must not get an empty "@Range()", which would never match.
    if (!enumerants.empty())
      expected.push_back("@Range(" + enumerants + ")");
    // Past the first four the sequence does not matter: globalScalingFactor, for example, has both
    // a range and the hidden mark. The expected list has at least four entries, so the start
    // iterator is valid.
    std::sort(expected.begin() + 4, expected.end());
    std::vector<std::string> sorted = actual;
    // An option with fewer than four annotations would put the start iterator beyond the end.
    // Skipping the sort lets the comparison report the difference instead.
    if (sorted.size() > 4)
      std::sort(sorted.begin() + 4, sorted.end());
    EXPECT_EQ(expected, sorted) << vrdtest::utf8Text(row.key);
  }
}

// Test the readers of the encoder's own options: the enumerant index, 0 for an unknown or missing value.
TEST(ColladaOptionReaders, EnumerantIndexOrZero) {
  // COLLADA_1_4_1 has index 0 itself, so an unknown or missing version reads the same as the
  // default one. The rows expecting 1 show that the value is looked at.
  const struct {
    const wchar_t* key;
    const wchar_t* value; ///< null: not set
    int expected;
  } cases[] = {
      {L"colladaVersion", L"COLLADA_1_5_0", 1},
      {L"colladaVersion", L"COLLADA_1_4_1", 0},
      {L"colladaVersion", L"x", 0},
      {L"colladaVersion", nullptr, 0},
      {L"reportMode", L"PROPAGATE_TO_LEAF", 1},
      {L"reportMode", L"x", 0},
      {L"reportMode", nullptr, 0},
  };
  for (const auto& c : cases) {
    // A null value leaves the map empty, which is the missing case; otherwise the map holds just
    // this one option.
    const Map map = makeMap([&](vrd::AttributeMapBuilder& b) {
      if (c.value != nullptr)
        (void)b.setString(c.key, c.value);
    });
    // The key is wrapped in a std::wstring so that the characters are compared and not the two
    // pointers.
    const int read = std::wstring(c.key) == L"colladaVersion" ? ColladaEncoder::getColladaVersionOption(*map)
                                                              : ColladaEncoder::getReportModeOption(*map);
    EXPECT_EQ(c.expected, read) << vrdtest::utf8Text(c.key) << " " << (c.value ? vrdtest::utf8Text(c.value) : "-");
  }
  // An integer under the right key is not taken as an index: 1 would be a valid enumerant index,
  // yet the reader returns 0 because the option is a string.
  const Map wrongType = makeMap([](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"colladaVersion", 1); });
  EXPECT_EQ(0, ColladaEncoder::getColladaVersionOption(*wrongType));
  EXPECT_EQ(L"colladaVersion", ColladaEncoder::options::colladaVersion::key());
  EXPECT_EQ(L"reportMode", ColladaEncoder::options::reportMode::key());
}

// Test the init reading: clamps and the disabled scaling.
TEST(ColladaOptionReaders, SettingsClampAndFallBack) {
  // The temporary map lives until the end of this statement, long enough for the reader to fill
  // the returned settings. As the map is empty, the values checked below come from the reader's
  // own fallbacks and not from a validated map.
  const collada::ColladaSettings defaults = collada::readColladaSettings(makeMap([](auto&) {}).get());
  EXPECT_EQ(collada::INSTANCED, defaults.meshGranularity);
  EXPECT_EQ(collada::UVS_ALL, defaults.textureCoordinates);
  EXPECT_EQ(500, defaults.memoryBudget);
  EXPECT_EQ(11, defaults.maxAtlasDim);
  EXPECT_EQ(1.0, defaults.globalScalingFactor);
  EXPECT_FALSE(defaults.writeUnit);
  // The allowed range is 1e-05 to 10000. Values below it are not raised to the minimum: 0 and 1e-6
  // both turn scaling off, giving factor 1 and the unit tag. Values above it are clamped, so 20000
  // becomes 10000 without the tag, and 2.5 passes unchanged.
  const struct {
    double factor;
    double used;
    bool unit;
  } factors[] = {{0.0, 1.0, true}, {1e-6, 1.0, true}, {20000.0, 10000.0, false}, {2.5, 2.5, false}};
  for (const auto& f : factors) {
    // Besides the factor, each round sets the same out-of-range values: vertexPrecision 5 drops to
    // 1, normalPrecision 0 rises to 1e-5 and maxAtlasDim 2 rises to 4. Their results must not
    // depend on the factor.
    const collada::ColladaSettings s =
        collada::readColladaSettings(makeMap([&](vrd::AttributeMapBuilder& b) {
                                       (void)b.setFloat(L"globalScalingFactor", f.factor);
                                       (void)b.setFloat(L"vertexPrecision", 5.0);
                                       (void)b.setFloat(L"normalPrecision", 0.0);
                                       (void)b.setInt(L"maxAtlasDim", 2);
                                       (void)b.setString(L"author", L"Zürich");
                                     }).get());
    // Exact comparison of doubles is fine here, because a clamped value is the bound itself and an
    // accepted one is passed through without arithmetic.
    EXPECT_EQ(f.used, s.globalScalingFactor) << f.factor;
    EXPECT_EQ(f.unit, s.writeUnit) << f.factor;
    EXPECT_EQ(1.0, s.vertexPrecision);
    EXPECT_EQ(1e-5, s.normalPrecision);
    EXPECT_EQ(4, s.maxAtlasDim);
    // The wide author text arrives as UTF-8, where the umlaut takes the two bytes C3 BC. The
    // escape ends before the "r", which is no hexadecimal digit.
    EXPECT_EQ("Z\xC3\xBCrich", s.author);
  }
}

// Test the validator's rules, one row each: written values and option states.
TEST_F(ColladaOptions, ValidatorRules) {
  // One scenario for the validator: the options to set, then what the corrected map and the state
  // map must contain. Only the listed keys are checked, so a row stays limited to the rule it is
  // about.
  struct Rule {
    const char* what;
    std::function<void(vrd::AttributeMapBuilder&)> options;
    // The text includes the type, as in "int 4", so a value corrected to the wrong type fails as
    // well.
    std::vector<std::pair<const wchar_t*, std::string>> values; ///< key, value text
    // Key and expected state, ENABLED or DISABLED.
    std::vector<std::pair<const wchar_t*, const wchar_t*>> states;
  };
  // Several rows build on defaults they do not set. The default MEMORY_BUDGET disables localOffset
  // and resets SHAPE_CENTROID to NONE, while START_SHAPE keeps the offset and disables
  // memoryBudget instead. In the same way reportMode survives only with AS_GENERATED and falls
  // back to NONE with PER_MATERIAL. Switching off includeMaterials disables createTextureAtlases
  // even when it is set to true.
  const std::vector<Rule> rules = {
      {"empty map",
       [](auto&) {},
       {{L"fileGranularity", "string MEMORY_BUDGET"},
        {L"meshGranularity", "string INSTANCED"},
        {L"textureCoordinates", "string ALL"},
        {L"vertexIndexing", "string INDEXED"},
        {L"vertexNormals", "string PASS"},
        {L"facesWithHoles", "string PASS"},
        {L"localOffset", "string NONE"},
        {L"colladaVersion", "string COLLADA_1_4_1"},
        {L"existingFiles", "string OVERWRITE"},
        {L"reportMode", "string NONE"},
        {L"maxAtlasDim", "int 11"},
        {L"vertexPrecision", "float 0.001"},
        {L"baseName", "string base_name"}},
       {{L"memoryBudget", L"ENABLED"}, {L"localOffset", L"DISABLED"}, {L"reportMode", L"DISABLED"}}},
      {"unknown version",
       [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"colladaVersion", L"x"); },
       {{L"colladaVersion", "string COLLADA_1_4_1"}},
       {}},
      {"start shape",
       [](vrd::AttributeMapBuilder& b) {
         (void)b.setString(L"fileGranularity", L"START_SHAPE");
         (void)b.setString(L"localOffset", L"SHAPE_CENTROID");
       },
       {{L"localOffset", "string SHAPE_CENTROID"}},
       {{L"memoryBudget", L"DISABLED"}, {L"localOffset", L"ENABLED"}}},
      {"memory budget resets the offset",
       [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"localOffset", L"SHAPE_CENTROID"); },
       {{L"localOffset", "string NONE"}},
       {{L"localOffset", L"DISABLED"}}},
      {"per material",
       [](vrd::AttributeMapBuilder& b) {
         (void)b.setString(L"meshGranularity", L"PER_MATERIAL");
         (void)b.setString(L"reportMode", L"PROPAGATE_TO_LEAF");
       },
       {{L"reportMode", "string NONE"}},
       {{L"reportMode", L"DISABLED"}}},
      {"as generated",
       [](vrd::AttributeMapBuilder& b) {
         (void)b.setString(L"meshGranularity", L"AS_GENERATED");
         (void)b.setString(L"reportMode", L"PROPAGATE_TO_LEAF");
       },
       {{L"reportMode", "string PROPAGATE_TO_LEAF"}},
       {{L"reportMode", L"ENABLED"}}},
      {"no materials",
       [](vrd::AttributeMapBuilder& b) {
         (void)b.setBool(L"includeMaterials", false);
         (void)b.setBool(L"createTextureAtlases", true);
       },
       {},
       {{L"collectTextures", L"DISABLED"},
        {L"createTextureAtlases", L"DISABLED"},
        {L"maxAtlasDim", L"DISABLED"},
        {L"atlasAddWrapBorder", L"DISABLED"}}},
      {"atlases",
       [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"createTextureAtlases", true); },
       {},
       {{L"collectTextures", L"ENABLED"},
        {L"createTextureAtlases", L"ENABLED"},
        {L"maxAtlasDim", L"ENABLED"},
        {L"atlasAddWrapBorder", L"ENABLED"}}},
      {"no normals",
       [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"vertexNormals", L"NONE"); },
       {{L"vertexNormals", "string NONE"}},
       {{L"mergeNormals", L"DISABLED"}, {L"normalPrecision", L"DISABLED"}, {L"vertexPrecision", L"ENABLED"}}},
      {"no uvs",
       [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"textureCoordinates", L"NONE"); },
       {{L"textureCoordinates", "string NONE"}},
       {{L"mergeTexcoords", L"DISABLED"}, {L"texcoordPrecision", L"DISABLED"}}},
      {"no vertex merging",
       [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"mergeVertices", false); },
       {},
       {{L"vertexPrecision", L"DISABLED"}, {L"normalPrecision", L"ENABLED"}}},
      {"triangulated",
       [](vrd::AttributeMapBuilder& b) { (void)b.setBool(L"triangulateMeshes", true); },
       {},
       {{L"facesWithHoles", L"DISABLED"}}},
      {"clamps",
       [](vrd::AttributeMapBuilder& b) {
         (void)b.setFloat(L"vertexPrecision", 5.0);
         (void)b.setFloat(L"normalPrecision", 0.0);
         (void)b.setInt(L"maxAtlasDim", 2);
         (void)b.setString(L"baseName", L"a:b");
       },
       {{L"vertexPrecision", "float 1"},
        {L"normalPrecision", "float 1e-05"},
        {L"maxAtlasDim", "int 4"},
        {L"baseName", "string a_b"}},
       {}},
      {"large atlas",
       [](vrd::AttributeMapBuilder& b) { (void)b.setInt(L"maxAtlasDim", 20); },
       {{L"maxAtlasDim", "int 16"}},
       {}},
  };
  for (const Rule& rule : rules) {
    // Declared inside the loop so that each rule starts with an empty handle and cannot pass on
    // the states of the rule before.
    Map states;
    const Map fixed = objtest::validate(COLLADA_ENCODER, makeMap(rule.options).get(), &states);
    // Both maps are dereferenced below. A failure here ends the whole test, so the remaining rules
    // are not run; the label tells which one stopped it.
    ASSERT_TRUE(fixed && states) << rule.what;
    // A mismatch in a value or a state is only recorded, so one run lists all the differences of
    // all rules.
    for (const auto& [key, text] : rule.values)
      EXPECT_EQ(text, vrdtest::valueText(*fixed, key)) << rule.what << ": " << vrdtest::utf8Text(key);
    for (const auto& [key, state] : rule.states) {
      // The pointer is null when the validator set no state for the key. Building a std::wstring
      // from null is undefined, so the comparison uses "(none)" instead, which also reads clearly
      // in the failure message.
      const wchar_t* actual = states->getString(key);
      EXPECT_EQ(std::wstring(state), actual != nullptr ? std::wstring(actual) : std::wstring(L"(none)"))
          << rule.what << ": " << vrdtest::utf8Text(key);
    }
  }
}

// Test that validate refuses an initial shape without attribute map and takes one with any map.
TEST_F(ColladaOptions, ValidateNeedsAnAttributeMap) {
  // An otherwise empty initial shape whose attribute map can be chosen, including none at all,
  // which is the one property this test varies.
  class ShapeWithMap : public vrdtest::EmptyInitialShape {
  public:
    explicit ShapeWithMap(const vrd::AttributeMap* map) : mMap(map) {}
    const vrd::AttributeMap* getAttributeMap() const override { return mMap; }

  private:
    // Not owned: the map has to outlive the shape, which is why the test creates the empty map
    // before the shapes.
    const vrd::AttributeMap* mMap;
  };
  const Map empty = makeMap([](auto&) {});
  ShapeWithMap without(nullptr);
  ShapeWithMap with(empty.get());
  // The positions matter: validate is called below with index 0 for the shape without a map and
  // index 1 for the one with it.
  const vrd::InitialShape* shapes[] = {&without, &with};
  vrdtest::RecordingOutputCallbacks callbacks;
  // The count has to match the length of the shapes array. The context gets the same callbacks
  // object as the encoder below.
  vrdx::GenerateContext context(shapes, nullptr, 2, &callbacks, nullptr, nullptr, nullptr);
  const Map options = objtest::validate(COLLADA_ENCODER, nullptr);
  // The encoder is created directly instead of through a generate call, so that validate can be
  // called alone and its result checked per shape.
  const std::shared_ptr<vrdx::Encoder> encoder =
      vrdx::ExtensionManager::instance().createEncoder(COLLADA_ENCODER, options.get(), &callbacks);
  ASSERT_NE(nullptr, encoder);
  // Only the presence of a map decides: index 0 is refused because its map is null, while the map
  // behind index 1 has no entries and is still accepted.
  EXPECT_FALSE(encoder->validate(context, 0));
  EXPECT_TRUE(encoder->validate(context, 1));
}

} // namespace
