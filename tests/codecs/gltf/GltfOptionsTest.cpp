//===- tests/codecs/gltf/GltfOptionsTest.cpp - glTF options and annotations ===//
//
// The defaults in writing order, one annotation table transcribed from the
// published options table, and the reading of option maps with their
// fallbacks.
//
//===----------------------------------------------------------------------===//
#include "codecs/gltf/GLTFEncoderOptions.h"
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
using vrdtest::annotationsOf;

// The id the tests below use to fetch the encoder info, validate options and create the encoder,
// so they all address the same registered extension.
constexpr const wchar_t* GLTF_ENCODER = L"com.ostrell.vrd.codecs.GLTFEncoder";

// Used by the tests that go through the extension id or build attribute maps. The writing-order
// test is a plain TEST because it hands a recording builder straight to the defaults function.
class GltfOptions : public objtest::ObjRuntimeTest {};

// Test the order in which the format writes its defaults.
TEST(GltfOptionDefaults, WritingOrder) {
  vrdtest::RecordingOptionsBuilder builder;
  setGLTFEncoderDefaultOptions(builder);
  // Each entry pairs a key with the type and value that were written, so the number 500 written as
  // a float would fail too. An array is recorded only as "float array"; the zero offset itself is
  // checked in ReadingFallsBack. "errorFallback" is not among the written defaults, although it
  // has annotations and a reading fallback.
  EXPECT_EQ((vrdtest::WrittenOptions{{"applicationString", "string "},
                                     {"author", "string "},
                                     {"baseName", "string base_name"},
                                     {"fileGranularity", "string MEMORY_BUDGET"},
                                     {"memoryBudget", "int 500"},
                                     {"meshGranularity", "string INSTANCED"},
                                     {"globalOffset", "float array"},
                                     {"shapeNameDelimiter", "string _"},
                                     {"existingFiles", "string OVERWRITE"},
                                     {"writeLog", "bool false"},
                                     {"outputFormat", "string GLTF_GLB_WITH_SINGLE_BUFFER"},
                                     {"includeMaterials", "bool true"}}),
            builder.written);
}

// Test every option's annotations against the published table: label, description, order, group with its
// order, enumerants with their display texts, hidden, and the 3D point of "globalOffset".
TEST_F(GltfOptions, AnnotationTable) {
  const objtest::Info info(vrd::createEncoderInfo(GLTF_ENCODER));
  // Stops the test here when no info came back, because the loop below dereferences it for each
  // row.
  ASSERT_TRUE(info);
  struct Row {
    const wchar_t* key;
    const char* label;
    const char* description;
    const char* order;
    const char* group;
    const char* groupOrder;
    // Flags and enumerants share this list. Enumerants come as key and display text in turn, and
    // each key must sit at an even index. A flag placed before them would shift the pairs:
    // {"hidden", "A", "a"} would yield "hidden=A".
    std::vector<std::string> extra; ///< enumerants, hidden, 3D point
  };
  // Rows are looked up by key, so their sequence here is free. Orders are held as text and
  // compared as text, so "0.103" must match digit for digit.
  const Row rows[] = {
      {L"errorFallback",
       "Error Fallback",
       "Fall back to start shape geometry, if generation fails. Else, ignore failed start shapes.",
       "1020",
       "General Settings",
       "0",
       {"hidden"}},
      {L"applicationString",
       "Application",
       "Name and version of application.",
       "0.103",
       "General Settings",
       "0",
       {"hidden"}},
      {L"author", "Author", "Author of data.", "0.11", "General Settings", "0", {"hidden"}},
      {L"baseName", "Base Name", "The base name for all files.", "1010", "General Settings", "0", {}},
      {L"outputFormat",
       "GLTF Output Format",
       "Specifies the output glTF format.",
       "1015",
       "General Settings",
       "0",
       {"GLTF_JSON_WITH_EXTERNAL_DATA", "glTF JSON with external geometry and textures", "GLTF_GLB_WITH_SINGLE_BUFFER",
        "glTF binary (GLB)"}},
      {L"fileGranularity",
       "File Granularity",
       "Specifies the partition of the generated geometry into files.",
       "3010",
       "Granularity Settings",
       "1",
       {"MEMORY_BUDGET", "One file as long as Memory Budget is not exceeded", "START_SHAPE",
        "One file per start shape"}},
      {L"memoryBudget",
       "Memory Budget (MBytes)",
       "Specifies the size limit in megabytes per exported file (value 0 = unlimited). Please note: The size is "
       "measured on the unoptimized geometry, i.e. the final size may vary. The check is only performed per input "
       "shape.",
       "3020",
       "Granularity Settings",
       "1",
       {}},
      {L"meshGranularity",
       "Mesh Granularity",
       "Specifies the processing of meshes.",
       "3040",
       "Granularity Settings",
       "1",
       {"AS_GENERATED", "Do not merge any meshes", "PER_MATERIAL", "Merge meshes by material", "INSTANCED",
        "Reuse asset instances, merge generated meshes by material"}},
      {L"includeMaterials",
       "Include Materials",
       "Exports material definitions (e.g. color, textures, ...).",
       "4010",
       "Material Settings",
       "3",
       {}},
      {L"writeLog",
       "Write Log",
       "Write log file with statistics about this export session.",
       "7005",
       "Advanced Settings",
       "5",
       {}},
      {L"globalOffset",
       "Global Offset",
       "Global (= for all shapes/models) offset for exported geometry.",
       "7020",
       "Geometry Settings",
       "2",
       {"point"}},
      {L"shapeNameDelimiter",
       "Shape Name Delimiter",
       "Delimiting character for resolution of shape name clashes.",
       "7060",
       "Advanced Settings",
       "5",
       {}},
      {L"existingFiles",
       "Existing Files",
       "Specifies how files should be written during the export run. The log file will be written anyways.",
       "7100",
       "Advanced Settings",
       "5",
       {"OVERWRITE", "Overwrite existing files", "SKIP", "Skip existing files"}},
  };
  for (const Row& row : rows) {
    // The comparison is element by element, so position counts: label, description, order and
    // group come first, then hidden or 3D point, and the range last.
    std::vector<std::string> expected = {std::string("@Label(") + row.label + ")",
                                         std::string("@Description(") + row.description + ")",
                                         std::string("@Order(") + row.order + ")",
                                         std::string("@Group(name=") + row.group + ", order=" + row.groupOrder + ")"};
    std::string range;
    // Only odd indices add to the range, each joining the key before it with its own text. For
    // "existingFiles", index 1 gives "OVERWRITE=Overwrite existing files" and index 3 appends ",
    // SKIP=Skip existing files"; indices 0 and 2 add nothing by themselves.
    for (size_t e = 0; e < row.extra.size(); ++e) {
      if (row.extra[e] == "hidden")
        expected.push_back("@Hidden");
      else if (row.extra[e] == "point")
        expected.push_back("@Point3D");
      else if (e % 2 == 1)
        range += (range.empty() ? "" : ", ") + row.extra[e - 1] + "=" + row.extra[e];
    }
    // A row without enumerants, such as "memoryBudget", expects no range annotation at all rather
    // than an empty one.
    if (!range.empty())
      expected.push_back("@Range(" + range + ")");
    // A mismatch does not end the loop, so one run reports every differing option; the key is
    // printed to tell which row failed.
    EXPECT_EQ(expected, annotationsOf(*info, row.key)) << vrdtest::utf8Text(row.key);
  }
}

// Test the reading table: an empty map gives every fallback; a non-enumerant "outputFormat", a float
// "memoryBudget" and a two-value "globalOffset" fall back silently.
TEST_F(GltfOptions, ReadingFallsBack) {
  const objtest::Map empty = makeMap([](vrd::AttributeMapBuilder&) {});
  const gltf::GLTFOptions defaults = gltf::readGLTFOptions(empty.get());
  EXPECT_EQ(gltf::GLTF_GLB_WITH_SINGLE_BUFFER, defaults.outputFormat);
  EXPECT_EQ(gltf::MEMORY_BUDGET, defaults.fileGranularity);
  EXPECT_EQ(500, defaults.memoryBudget);
  EXPECT_EQ(gltf::INSTANCED, defaults.meshGranularity);
  EXPECT_TRUE(defaults.includeMaterials);
  EXPECT_FALSE(defaults.writeLog);
  // This fallback comes from the reader alone, since the written defaults carry no such key.
  EXPECT_TRUE(defaults.errorFallback);
  EXPECT_EQ(L"base_name", defaults.baseName);
  EXPECT_EQ(L"_", defaults.shapeNameDelimiter);
  // Three unusable entries stand beside one valid one, which shows that a bad value falls back by
  // itself and does not discard the rest of the map.
  const objtest::Map odd = makeMap([](vrd::AttributeMapBuilder& b) {
    (void)b.setString(L"outputFormat", L"GLTF_GLB");
    (void)b.setFloat(L"memoryBudget", 12.0);
    // Too short for an offset of three. The array is dropped whole, giving {0, 0, 0}, and not
    // padded to {1, 2, 0}.
    const double two[2] = {1, 2};
    (void)b.setFloatArray(L"globalOffset", two, 2);
    (void)b.setString(L"meshGranularity", L"PER_MATERIAL");
  });
  const gltf::GLTFOptions read = gltf::readGLTFOptions(odd.get());
  EXPECT_EQ(gltf::GLTF_GLB_WITH_SINGLE_BUFFER, read.outputFormat);
  // The float 12.0 is not converted to an integer budget of 12.
  EXPECT_EQ(500, read.memoryBudget);
  EXPECT_EQ((std::array<double, 3>{0, 0, 0}), read.globalOffset);
  // PER_MATERIAL differs from the INSTANCED fallback, so this value can only have come from the
  // map.
  EXPECT_EQ(gltf::PER_MATERIAL, read.meshGranularity);
}

// Test that validate refuses an initial shape without attribute map and takes one with any map.
TEST_F(GltfOptions, ValidateNeedsAnAttributeMap) {
  // An otherwise empty initial shape whose attribute map the test chooses, null included.
  class ShapeWithMap : public vrdtest::EmptyInitialShape {
  public:
    explicit ShapeWithMap(const vrd::AttributeMap* map) : mMap(map) {}
    const vrd::AttributeMap* getAttributeMap() const override { return mMap; }

  private:
    // Not owned: the map must outlive the shape, which is why the test declares the map first.
    const vrd::AttributeMap* mMap;
  };
  // The map has no entries, so acceptance below depends on a map being present and not on what it
  // holds.
  const objtest::Map empty = makeMap([](auto&) {});
  ShapeWithMap without(nullptr);
  ShapeWithMap with(empty.get());
  // Positions matter: index 0 is the shape without a map and index 1 the one with it, matching the
  // indices given to validate. The count of 2 passed to the context must follow this array.
  const vrd::InitialShape* shapes[] = {&without, &with};
  vrdtest::RecordingOutputCallbacks callbacks;
  vrdx::GenerateContext context(shapes, nullptr, 2, &callbacks, nullptr, nullptr, nullptr);
  const objtest::Map options = objtest::validate(GLTF_ENCODER, nullptr);
  const std::shared_ptr<vrdx::Encoder> encoder =
      vrdx::ExtensionManager::instance().createEncoder(GLTF_ENCODER, options.get(), &callbacks);
  // Both calls share one encoder and one context, so the shape index is the only difference, and
  // refusing the first shape must not affect the second.
  EXPECT_FALSE(encoder->validate(context, 0));
  EXPECT_TRUE(encoder->validate(context, 1));
}

} // namespace
