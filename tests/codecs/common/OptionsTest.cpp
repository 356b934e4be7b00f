//===- tests/codecs/common/OptionsTest.cpp - The shared option catalogue --===//
#include "codecs/common/Options.h"

#include "vrd/Annotation.h"
#include "vrd/AnnotationArgument.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderInfoBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace opt = common::options;

using Text = const std::wstring& (*)();
using Enum = const vrdx::StringEnum& (*)();

// One row of the catalogue table. It stores addresses of accessor functions, not their results, so
// building the table calls none of them; the test makes the calls. The key and its accessor are
// set in every row, while the other pointers may be null and must be checked before a call.
struct Entry {
  // The expected key, spelled out by the test itself, so that the text returned by keyOf has
  // something independent to be compared with.
  const wchar_t* key;
  Text keyOf;
  // Null exactly for the keys that have no row in TEXTS, such as outputPath or compression.
  Text label;
  // May be null although the label is set: globalScalingFactor and the three precision options
  // have a label but no description.
  Text description;
  // Set only for options with a text default accessor. Naming the accessor here already makes the
  // build fail if it disappears; the texts themselves are compared after the loop over the
  // catalogue.
  Text defaultValue;
  // Independent of the label: vertexIndexing has enumerants but neither label nor description.
  Enum enumerants;
};

// Fills two fields at once, the key and its accessor. The # operator makes a narrow literal, and
// joining it to the empty wide literal makes the whole wide: VRD_K(author) becomes L"author",
// &opt::author::key. Text and accessor come from the same token, so a row cannot pair one option's
// key with another's accessor.
#define VRD_K(name) L"" #name, &opt::name::key
#define VRD_L(name) &opt::name::label
#define VRD_D(name) &opt::name::description
#define VRD_V(name) &opt::name::defaultValue
#define VRD_E(name) &opt::name::enumerants

// The whole catalogue in its order; null where it has no accessor.
const Entry CATALOGUE[] = {
    {VRD_K(applicationName), VRD_L(applicationName), VRD_D(applicationName), VRD_V(applicationName), nullptr},
    {VRD_K(applicationVersion), VRD_L(applicationVersion), VRD_D(applicationVersion), VRD_V(applicationVersion),
     nullptr},
    {VRD_K(applicationString), VRD_L(applicationString), VRD_D(applicationString), VRD_V(applicationString), nullptr},
    {VRD_K(applicationVendor), VRD_L(applicationVendor), VRD_D(applicationVendor), VRD_V(applicationVendor), nullptr},
    {VRD_K(author), VRD_L(author), VRD_D(author), VRD_V(author), nullptr},
    {VRD_K(outputPath), nullptr, nullptr, VRD_V(outputPath), nullptr},
    {VRD_K(baseName), VRD_L(baseName), VRD_D(baseName), VRD_V(baseName), nullptr},
    {VRD_K(errorFallback), nullptr, nullptr, nullptr, nullptr},
    {VRD_K(emitReports), nullptr, nullptr, nullptr, nullptr},
    {VRD_K(fileGranularity), VRD_L(fileGranularity), VRD_D(fileGranularity), nullptr, VRD_E(fileGranularity)},
    {VRD_K(memoryBudget), VRD_L(memoryBudget), VRD_D(memoryBudget), nullptr, nullptr},
    {VRD_K(createShapeGroups), nullptr, nullptr, nullptr, nullptr},
    {VRD_K(meshGranularity), VRD_L(meshGranularity), VRD_D(meshGranularity), nullptr, VRD_E(meshGranularity)},
    {VRD_K(includeMaterials), VRD_L(includeMaterials), VRD_D(includeMaterials), nullptr, nullptr},
    {VRD_K(collectTextures), VRD_L(collectTextures), VRD_D(collectTextures), nullptr, nullptr},
    {VRD_K(createTextureAtlases), VRD_L(createTextureAtlases), VRD_D(createTextureAtlases), nullptr, nullptr},
    {VRD_K(maxAtlasDim), VRD_L(maxAtlasDim), VRD_D(maxAtlasDim), nullptr, nullptr},
    {VRD_K(atlasAddWrapBorder), VRD_L(atlasAddWrapBorder), VRD_D(atlasAddWrapBorder), nullptr, nullptr},
    {VRD_K(vertexIndexing), nullptr, nullptr, nullptr, VRD_E(vertexIndexing)},
    {VRD_K(vertexNormals), VRD_L(vertexNormals), VRD_D(vertexNormals), nullptr, VRD_E(vertexNormals)},
    {VRD_K(textureCoordinates), VRD_L(textureCoordinates), VRD_D(textureCoordinates), nullptr,
     VRD_E(textureCoordinates)},
    {VRD_K(writeLog), VRD_L(writeLog), VRD_D(writeLog), nullptr, nullptr},
    {VRD_K(localOffset), VRD_L(localOffset), VRD_D(localOffset), nullptr, VRD_E(localOffset)},
    {VRD_K(globalOffset), VRD_L(globalOffset), VRD_D(globalOffset), nullptr, nullptr},
    {VRD_K(globalScalingFactor), VRD_L(globalScalingFactor), nullptr, nullptr, nullptr},
    {VRD_K(compression), nullptr, nullptr, nullptr, nullptr},
    {VRD_K(shapeNameDelimiter), VRD_L(shapeNameDelimiter), VRD_D(shapeNameDelimiter), VRD_V(shapeNameDelimiter),
     nullptr},
    {VRD_K(existingFiles), VRD_L(existingFiles), VRD_D(existingFiles), nullptr, VRD_E(existingFiles)},
    {VRD_K(vertexPrecision), VRD_L(vertexPrecision), nullptr, nullptr, nullptr},
    {VRD_K(normalPrecision), VRD_L(normalPrecision), nullptr, nullptr, nullptr},
    {VRD_K(texcoordPrecision), VRD_L(texcoordPrecision), nullptr, nullptr, nullptr},
    {VRD_K(mergeVertices), VRD_L(mergeVertices), VRD_D(mergeVertices), nullptr, nullptr},
    {VRD_K(mergeNormals), VRD_L(mergeNormals), VRD_D(mergeNormals), nullptr, nullptr},
    {VRD_K(mergeTexcoords), VRD_L(mergeTexcoords), VRD_D(mergeTexcoords), nullptr, nullptr},
    {VRD_K(triangulateMeshes), VRD_L(triangulateMeshes), VRD_D(triangulateMeshes), nullptr, nullptr},
    {VRD_K(facesWithHoles), VRD_L(facesWithHoles), VRD_D(facesWithHoles), nullptr, VRD_E(facesWithHoles)},
};

// Labels, descriptions and defaults as the encoders show them, by key.
struct Texts {
  // Joined to the catalogue by comparing text, so the order of rows here does not matter, but each
  // key should appear once because the search keeps the last match.
  const wchar_t* key;
  const wchar_t* label;
  // Null states that the option must have no description accessor at all, which is different from
  // an accessor that returns an empty text.
  const wchar_t* description;
};
// Holds 30 of the 36 keys. A key left out is a statement too: the test then requires its label
// pointer in the catalogue to be null. Adding a label to an option therefore needs a change in
// both tables.
const Texts TEXTS[] = {
    {L"applicationName", L"Application Name", L"Name of application."},
    {L"applicationVersion", L"Application Version", L"Version of application."},
    {L"applicationString", L"Application", L"Name and version of application."},
    {L"applicationVendor", L"Application Vendor", L"Vendor of application."},
    {L"author", L"Author", L"Author of data."},
    {L"baseName", L"Base Name", L"The base name for all files."},
    {L"fileGranularity", L"File Granularity", L"Specifies the partition of the generated geometry into files."},
    {L"memoryBudget", L"Memory Budget (MBytes)",
     L"Specifies the size limit in megabytes per exported file (value 0 = unlimited). Please note: The size is "
     L"measured on the unoptimized geometry, i.e. the final size may vary. The check is only performed per input "
     L"shape."},
    {L"meshGranularity", L"Mesh Granularity", L"Specifies the processing of meshes."},
    {L"includeMaterials", L"Include Materials", L"Exports material definitions (e.g. color, textures, ...)."},
    {L"collectTextures", L"Collect Textures",
     L"Collects all used textures and copies them into the target folder. All texture references are adjusted "
     L"accordingly."},
    {L"createTextureAtlases", L"Create Texture Atlases",
     L"Creates texture atlases which combine a set of textures into one, thus reducing the number of textures and "
     L"materials. All textures except COLORMAPs are removed."},
    {L"maxAtlasDim", L"Texture Atlas Max Dimension (2^n)",
     L"Specifies the maximal dimension of the texture atlases in power-of-2 pixels, e.g. 11 gives a 2048x2048 "
     L"Atlas."},
    {L"atlasAddWrapBorder", L"Texture Atlas Border",
     L"Add a border of clamped pixels to protect against wrap mode bleeding."},
    {L"vertexNormals", L"Vertex Normals", L"Controls the export of vertex normals."},
    {L"textureCoordinates", L"Texture Coordinates", L"Choose which - if any - texture coordinate layers to export."},
    {L"writeLog", L"Write Log", L"Write log file with statistics about this export session."},
    {L"localOffset", L"Local Offset", L"Local (= per shape or model) offset for exported geometry."},
    {L"globalOffset", L"Global Offset", L"Global (= for all shapes/models) offset for exported geometry."},
    {L"globalScalingFactor", L"Global Scaling Factor", nullptr},
    {L"shapeNameDelimiter", L"Shape Name Delimiter", L"Delimiting character for resolution of shape name clashes."},
    {L"existingFiles", L"Existing Files",
     L"Specifies how files should be written during the export run. The log file will be written anyways."},
    {L"vertexPrecision", L"Vertex Precision", nullptr},
    {L"normalPrecision", L"Normal Precision", nullptr},
    {L"texcoordPrecision", L"Texture Coordinate Precision", nullptr},
    {L"mergeVertices", L"Merge Vertices Within Precision",
     L"Finds co-incidental vertices (using the precision distance) and shares their index."},
    {L"mergeNormals", L"Merge Normals Within Precision",
     L"Finds parallel normals (using the precision distance) and shares their index."},
    {L"mergeTexcoords", L"Merge Texture Coordinates Within Precision",
     L"Finds identical texture coordinates (using the precision distance) and shares their index."},
    {L"triangulateMeshes", L"Triangulate Meshes", L"Triangulate resulting meshes."},
    {L"facesWithHoles", L"Faces With Holes", L"Specifies how faces with holes should be handled during the export."},
};

// The expected items of one enumeration. Each item lists the id, the value and the label, in that
// order, and the items must stand in the order in which the enumeration yields them.
struct EnumTable {
  const wchar_t* key;
  std::vector<vrdx::StringEnum::Item> items;
};
// Has a row for each of the eight catalogue entries with enumerants. As with TEXTS, a missing row
// means that the entry's pointer must be null.
const EnumTable ENUMS[] = {
    {L"fileGranularity",
     {{0, L"MEMORY_BUDGET", L"One file as long as Memory Budget is not exceeded"},
      {1, L"START_SHAPE", L"One file per start shape"}}},
    {L"meshGranularity",
     {{0, L"AS_GENERATED", L"Do not merge any meshes"},
      {1, L"PER_MATERIAL", L"Merge meshes by material"},
      {2, L"INSTANCED", L"Reuse asset instances, merge generated meshes by material"}}},
    {L"vertexIndexing", {{0, L"INDEXED", L"Allow shared vertices"}, {1, L"SEPARATED", L"Force separated vertices"}}},
    {L"vertexNormals",
     {{0, L"PASS", L"Write vertex normals"},
      {1, L"NONE", L"Do not write any vertex normals"},
      {2, L"SET_MISSING", L"Write face normal if vertex normal is missing"},
      {3, L"SET_ALL", L"Always write face normal"}}},
    {L"textureCoordinates",
     {{0, L"NONE", L"Do not write any UVs"},
      {1, L"FIRST", L"Only write first layer of UVs"},
      {2, L"ALL", L"Write all UV layers"}}},
    {L"localOffset",
     {{0, L"NONE", L"None"},
      {1, L"MODEL_CENTROID", L"Model Centroid"},
      {2, L"MODEL_CENTROID_BOTTOM", L"Model Centroid Bottom"},
      {3, L"SHAPE_CENTROID", L"Shape Centroid"},
      {4, L"SHAPE_CENTROID_BOTTOM", L"Shape Centroid Bottom"}}},
    {L"existingFiles", {{0, L"OVERWRITE", L"Overwrite existing files"}, {1, L"SKIP", L"Skip existing files"}}},
    {L"facesWithHoles",
     {{0, L"PASS", L"Write as holes"},
      {1, L"TRIANGULATE_FACES_WITH_HOLES", L"Triangulate faces with holes"},
      {2, L"DISCARD_HOLES", L"Discard holes"},
      {3, L"CONVERT_HOLES_TO_FACES", L"Convert holes to faces"}}},
};

// Copies the range into a vector, which gives the comparison a size and access by index.
std::vector<vrdx::StringEnum::Item> itemsOf(const vrdx::StringEnum& e) {
  return std::vector<vrdx::StringEnum::Item>(e.beginItems(), e.endItems());
}

// Compares two item lists position by position, so a changed order fails just like a changed text.
// The ASSERT inside needs a void return type and leaves only this helper; the calling test goes on
// with its next entry.
void expectItems(const std::vector<vrdx::StringEnum::Item>& expected, const vrdx::StringEnum& actual,
                 const std::wstring& what) {
  const auto items = itemsOf(actual);
  // Must stop here on a mismatch: the loop below runs over the actual items and would read past
  // the end of the expected ones if there were more of the former. The name is narrowed character
  // by character, which is enough for the ASCII names passed in.
  ASSERT_EQ(expected.size(), items.size()) << std::string(what.begin(), what.end());
  for (size_t i = 0; i < items.size(); ++i) {
    // The id is compared apart from the index, since the two can differ: without PASS, the item at
    // index 0 has id 1.
    EXPECT_EQ(expected[i].id, items[i].id);
    EXPECT_EQ(expected[i].value, items[i].value);
    EXPECT_EQ(expected[i].label, items[i].label);
  }
}

// Test that the catalogue holds the 36 keys in order with exactly the texts,
// defaults and enumerations the encoders share.
TEST(OptionCatalogue, KeysTextsDefaultsAndEnumerations) {
  // Pins the number of rows, so an option added to or dropped from the table fails before any row
  // is looked at.
  ASSERT_EQ(36u, std::size(CATALOGUE));
  for (const Entry& entry : CATALOGUE) {
    // Names the key in each failure of this pass, including those reported inside expectItems.
    SCOPED_TRACE(std::string(entry.key, entry.key + wcslen(entry.key)));
    // Compares the characters, as the right side is a std::wstring.
    EXPECT_EQ(entry.key, entry.keyOf());
    // Compares addresses: both calls must return a reference to the same string object, not merely
    // equal texts.
    EXPECT_EQ(&entry.keyOf(), &entry.keyOf()); // built once
    // Stays null when the key has no row, which the next check uses as the expected absence of a
    // label.
    const Texts* texts = nullptr;
    for (const Texts& t : TEXTS)
      if (entry.key == std::wstring(t.key))
        texts = &t;
    EXPECT_EQ(texts != nullptr, entry.label != nullptr);
    // A failed EXPECT does not end the test, so both pointers are tested again before the label
    // accessor is called through its pointer.
    if (texts != nullptr && entry.label != nullptr) {
      EXPECT_EQ(texts->label, entry.label());
      // Checks presence first, then the text. For vertexPrecision both sides are null, and the
      // comparison of texts is skipped.
      EXPECT_EQ(texts->description != nullptr, entry.description != nullptr);
      if (texts->description != nullptr && entry.description != nullptr) {
        EXPECT_EQ(texts->description, entry.description());
      }
    }
    // Searched outside the label branch because vertexIndexing has no label, yet its items must
    // still be checked.
    const EnumTable* table = nullptr;
    for (const EnumTable& t : ENUMS)
      if (entry.key == std::wstring(t.key))
        table = &t;
    EXPECT_EQ(table != nullptr, entry.enumerants != nullptr);
    if (table != nullptr && entry.enumerants != nullptr) {
      expectItems(table->items, entry.enumerants(), entry.key);
    }
  }
  // Defaults are present even where they are empty.
  for (Text empty : {&opt::applicationName::defaultValue, &opt::applicationVersion::defaultValue,
                     &opt::applicationString::defaultValue, &opt::applicationVendor::defaultValue,
                     &opt::author::defaultValue, &opt::outputPath::defaultValue})
    EXPECT_EQ(L"", empty());
  // The two text defaults that are not empty.
  EXPECT_EQ(L"base_name", opt::baseName::defaultValue());
  EXPECT_EQ(L"_", opt::shapeNameDelimiter::defaultValue());
}

// Test the seven groups and the holes enumeration without its first item.
TEST(OptionCatalogue, GroupsAndEnumerantsWithoutPass) {
  // For the groups, the name shown to the user is the item's value and the longer sentence is its
  // label.
  expectItems({{0, L"General Settings", L"Generally used settings like file name, etc."},
               {1, L"Granularity Settings", L"Settings which influence the granularity of the exported data."},
               {2, L"Geometry Settings", L"Geometry processing options."},
               {3, L"Material Settings", L"Material processing options."},
               {4, L"Texture Settings", L"Texture processing options."},
               {5, L"Advanced Settings", L"Advanced or rarely used settings."},
               {6, L"Layer Settings", L"Per-layer settings."}},
              opt::groups(), L"groups");
  // Looks up by id; here ids and positions agree, as the ids run from 0 to 6.
  EXPECT_EQ(L"Advanced Settings", opt::groups().getValueById(5));

  const vrdx::StringEnum& withoutPass = opt::facesWithHoles::enumerantsWithoutPass();
  // The remaining items keep their ids 1 to 3 and are not renumbered from 0, so an id means the
  // same in both forms of the enumeration.
  expectItems({{1, L"TRIANGULATE_FACES_WITH_HOLES", L"Triangulate faces with holes"},
               {2, L"DISCARD_HOLES", L"Discard holes"},
               {3, L"CONVERT_HOLES_TO_FACES", L"Convert holes to faces"}},
              withoutPass, L"facesWithHoles without PASS");
  // DISCARD_HOLES sits at index 1 but has id 2, so this tells an id from a position.
  EXPECT_EQ(2, withoutPass.getIdByValue(L"DISCARD_HOLES"));
  // The dropped item must be gone in both directions: its value gives -1, and its id 0 gives a
  // null pointer.
  EXPECT_EQ(-1, withoutPass.getIdByValue(L"PASS"));
  EXPECT_EQ(nullptr, withoutPass.getCValueById(0));
}

// Turns an argument into one comparable text of type letter, key and value. An argument with an
// empty key gives "s:=Error Fallback", a named one "s:name=General Settings". Any other type
// becomes "?", which matches no expected text and so fails the test instead of passing unnoticed.
std::wstring argumentText(const vrd::AnnotationArgument* argument) {
  switch (argument->getType()) {
  case vrd::AAT_STR: return L"s:" + std::wstring(argument->getKey()) + L"=" + argument->getString();
  // std::to_wstring writes six decimals, so 1020 becomes "1020.000000". The expected list calls
  // the same function and need not spell out that format.
  case vrd::AAT_FLOAT: return L"f:" + std::wstring(argument->getKey()) + L"=" + std::to_wstring(argument->getFloat());
  default: return L"?";
  }
}

// Test that "errorFallback" gets exactly its five annotations, in order.
TEST(OptionCatalogue, AnnotateErrorFallback) {
  vrdx::EncoderInfoBuilder builder;
  builder.setID(L"test.errorFallback");
  builder.setType(vrd::CT_GEOMETRY);
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> options(vrd::AttributeMapBuilder::create());
  // Uses the same key that the annotator writes to and that is read back from the finished info
  // below.
  ASSERT_EQ(vrd::STATUS_OK, options->setBool(L"errorFallback", true));
  builder.setDefaultOptions(options->createAttributeMap());
  vrdx::EncodeOptionsAnnotator annotator(builder);
  // Must run before createAndReset, because the annotations go into the builder from which the
  // info is made.
  const std::wstring& key = opt::annotateErrorFallback(annotator);
  // Compares addresses: the function returns a reference to the shared key itself, not to a copy.
  EXPECT_EQ(&opt::errorFallback::key(), &key);

  vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(builder.createAndReset());
  // One text per annotation: the name, then each argument after a space. An annotation without
  // arguments, such as @Hidden, is its bare name.
  std::vector<std::wstring> seen;
  for (size_t i = 0; i < info->getNumAnnotations(L"errorFallback"); ++i) {
    const vrd::Annotation* annotation = info->getAnnotation(L"errorFallback", i);
    std::wstring text = annotation->getName();
    for (size_t a = 0; a < annotation->getNumArguments(); ++a)
      text += L" " + argumentText(annotation->getArgument(a));
    seen.push_back(text);
  }
  const std::vector<std::wstring> expected = {
      L"@Label s:=Error Fallback",
      L"@Description s:=Fall back to start shape geometry, if generation fails. Else, ignore failed start shapes.",
      L"@Order f:=" + std::to_wstring(1020.0),
      L"@Group s:name=General Settings f:order=" + std::to_wstring(0.0),
      L"@Hidden",
  };
  // Comparing whole vectors checks number, order, names and arguments at once, so an extra or a
  // moved annotation fails as well.
  EXPECT_EQ(expected, seen);
}

} // namespace
