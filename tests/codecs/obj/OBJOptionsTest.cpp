//===- tests/codecs/obj/OBJOptionsTest.cpp - OBJ and MTL options through the manager ===//
#include "codecs/obj/ObjTestSupport.h"

#include "support/TestInitialShapes.h"

#include "vrd/Annotation.h"
#include "vrd/AnnotationArgument.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <charconv>

using namespace objtest;

namespace {

// Gives the shortest text that reads back as the same double, because std::to_chars is called
// without a format or precision. It takes fixed or scientific notation, whichever is shorter, and
// prefers fixed on a tie: 0.001 stays "0.001" (five characters either way), while 0.0001 becomes
// "1e-04" (five against six). The expected strings in the tests below depend on this, and the
// global locale has no influence on it.
std::wstring shortest(double value) {
  // The longest shortest-form double takes 24 characters, for example -2.2250738585072014e-308, so
  // 32 are enough and the result needs no error check.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof(text), value);
  // to_chars writes no terminating zero, so the string is built from the range up to result.ptr.
  // The range constructor also widens each char to wchar_t, which is correct here because the
  // digits, sign, point and exponent are ASCII.
  return std::wstring(text, result.ptr);
}

// A value of a default map as text: b:true, i:500, f:0.001, s:"...", F:[0,0,0].
std::wstring valueText(const vrd::AttributeMap& map, const wchar_t* key) {
  // The type prefix keeps values of different types apart: an integer 1 gives "i:1" and a float 1
  // gives "f:1", so an option that changes its type fails the comparison even when its number
  // stays the same.
  switch (map.getType(key)) {
  case vrd::Attributable::PT_BOOL: return map.getBool(key) ? L"b:true" : L"b:false";
  case vrd::Attributable::PT_INT: return L"i:" + std::to_wstring(map.getInt(key));
  case vrd::Attributable::PT_FLOAT: return L"f:" + shortest(map.getFloat(key));
  case vrd::Attributable::PT_STRING: return L"s:\"" + std::wstring(map.getString(key)) + L"\"";
  case vrd::Attributable::PT_FLOAT_ARRAY: {
    // The element count is part of the result, so an array of the wrong length shows up too: three
    // zeros give "F:[0,0,0]" and an array without elements gives "F:[]".
    size_t count = 0;
    const double* values = map.getFloatArray(key, &count);
    std::wstring text = L"F:[";
    for (size_t i = 0; i < count; ++i)
      text += (i == 0 ? L"" : L",") + shortest(values[i]);
    return text + L"]";
  }
  // A type without a case above yields a text that none of the expected values uses, so such a key
  // fails its comparison instead of being skipped.
  default: return L"?";
  }
}

// Every annotation of a key: @Name(arg,arg) separated by blanks; an
// enumerant list shows its values.
std::wstring annotationText(const vrd::EncoderInfo& info, const wchar_t* key) {
  // The annotations appear in the order in which the encoder info holds them and the whole text is
  // compared later, so the tests pin that order as well as the contents. A key without annotations
  // gives an empty string.
  std::wstring text;
  for (size_t i = 0; i < info.getNumAnnotations(key); ++i) {
    const vrd::Annotation* annotation = info.getAnnotation(key, i);
    // The name already carries its "@", so none is added here.
    text += (i == 0 ? L"" : L" ") + std::wstring(annotation->getName());
    // An annotation without arguments is written bare, as in "@Hidden" or "@Point3D", never with
    // an empty pair of parentheses.
    if (annotation->getNumArguments() == 0)
      continue;
    text += L"(";
    for (size_t a = 0; a < annotation->getNumArguments(); ++a) {
      const vrd::AnnotationArgument* argument = annotation->getArgument(a);
      text += a == 0 ? L"" : L",";
      // The float test has to come before the @Range test. A numeric range such as the one of
      // vertexPrecision then prints its bounds, "@Range(1e-05,1)", while the remaining @Range
      // arguments are enumerants whose text is in the key. Arguments of other annotations, such as
      // a label, are read as plain strings.
      if (argument->getType() == vrd::AAT_FLOAT)
        text += shortest(argument->getFloat());
      else if (std::wstring(annotation->getName()) == L"@Range")
        text += argument->getKey();
      else
        text += argument->getString();
    }
    text += L")";
  }
  return text;
}

// The default map as "key=value" lines, in the order of the keys' @Order
// annotations (the map itself keeps no order).
std::vector<std::wstring> keysAndValues(const wchar_t* encoder) {
  // Two sources are joined here: the encoder info supplies the keys and their @Order, while the
  // values come from validating with no host options. The tests therefore see the defaults as they
  // stand after validation.
  const Info info(vrd::createEncoderInfo(encoder));
  const Map defaults = validate(encoder, nullptr);
  size_t count = 0;
  const wchar_t* const* keys = info->getDefaultOptionKeys(&count);
  std::vector<std::pair<double, std::wstring>> lines;
  for (size_t i = 0; i < count; ++i) {
    // A key without an @Order annotation keeps 0 and so sorts ahead of the keys listed here, whose
    // smallest order is 0.101.
    double order = 0.0;
    for (size_t a = 0; a < info->getNumAnnotations(keys[i]); ++a)
      if (std::wstring(info->getAnnotation(keys[i], a)->getName()) == L"@Order")
        order = info->getAnnotation(keys[i], a)->getArgument(0)->getFloat();
    // The number is kept beside the finished line because the order cannot be recovered from the
    // text. For memoryBudget the pair is 3020 and "memoryBudget=i:500".
    lines.emplace_back(order, std::wstring(keys[i]) + L"=" + valueText(*defaults, keys[i]));
  }
  // Only the numbers are compared, so keys of equal order stay in the sequence the info listed
  // them. The orders are fractional as well as whole: 0.101 to 0.104 for the application keys,
  // then 0.11 for author, then 1010 for baseName. They have to be compared as doubles, since
  // cutting them to integers would make the first five equal.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::wstring> result;
  for (const auto& line : lines)
    result.push_back(line.second);
  return result;
}

// Adds nothing to ObjRuntimeTest except a suite name of its own. The listing test at the end is a
// plain TEST in another suite and runs without this fixture.
class OBJOptions : public ObjRuntimeTest {};

// Test both descriptions' default maps: every key with its type and value.
TEST_F(OBJOptions, DefaultMaps) {
  // By ascending @Order: the published table's order of keys.
  EXPECT_EQ((std::vector<std::wstring>{L"applicationName=s:\"\"",
                                       L"applicationVersion=s:\"\"",
                                       L"applicationString=s:\"\"",
                                       L"applicationVendor=s:\"\"",
                                       L"author=s:\"\"",
                                       L"baseName=s:\"base_name\"",
                                       L"errorFallback=b:true",
                                       L"fileGranularity=s:\"MEMORY_BUDGET\"",
                                       L"memoryBudget=i:500",
                                       L"meshGranularity=s:\"PER_MATERIAL\"",
                                       L"includeMaterials=b:true",
                                       L"collectTextures=b:true",
                                       L"createTextureAtlases=b:false",
                                       L"maxAtlasDim=i:11",
                                       L"atlasAddWrapBorder=b:true",
                                       L"vertexNormals=s:\"PASS\"",
                                       L"textureCoordinates=s:\"FIRST\"",
                                       L"writeLog=b:false",
                                       L"localOffset=s:\"NONE\"",
                                       L"globalOffset=F:[0,0,0]",
                                       L"shapeNameDelimiter=s:\"_\"",
                                       L"existingFiles=s:\"OVERWRITE\"",
                                       L"vertexPrecision=f:0.001",
                                       L"normalPrecision=f:0.001",
                                       L"texcoordPrecision=f:1e-04",
                                       L"mergeVertices=b:true",
                                       L"mergeNormals=b:true",
                                       L"mergeTexcoords=b:true",
                                       L"triangulateMeshes=b:false",
                                       L"facesWithHoles=s:\"TRIANGULATE_FACES_WITH_HOLES\""}),
            keysAndValues(OBJ_ENCODER));
  // The whole vector is compared, so an added or missing key fails just as a changed value does.
  // Both encoders share the annotations of baseName, but their default values differ: "base_name"
  // for OBJ and "vrd_mtl_encoder" for MTL.
  EXPECT_EQ((std::vector<std::wstring>{L"baseName=s:\"vrd_mtl_encoder\"", L"collectTextures=b:true",
                                       L"writeLog=b:false", L"existingFiles=s:\"OVERWRITE\""}),
            keysAndValues(MTL_ENCODER));
}

// Test the descriptions' identity: names, extensions, content types.
TEST_F(OBJOptions, Descriptions) {
  // Both infos are created before either is examined, and the assertion below ends the test if one
  // is missing, because the checks after it dereference them.
  const Info obj(vrd::createEncoderInfo(OBJ_ENCODER));
  const Info mtl(vrd::createEncoderInfo(MTL_ENCODER));
  ASSERT_TRUE(obj && mtl);
  EXPECT_STREQ(L"Wavefront OBJ", obj->getName());
  EXPECT_STREQ(L"Encodes geometry into the Wavefront OBJ format.", obj->getDescription());
  // The closing semicolon is part of the expected text, here and for the MTL encoder, so the
  // comparison fails if the extension is given without it.
  EXPECT_STREQ(L".obj;", obj->getExtensions());
  EXPECT_EQ(vrd::CT_GEOMETRY, obj->getType());
  EXPECT_STREQ(L"Wavefront MTL Material Encoder", mtl->getName());
  EXPECT_STREQ(L"Converts materials into Wavefront MTL format.", mtl->getDescription());
  EXPECT_STREQ(L".mtl;", mtl->getExtensions());
  // Built on the geometry-encoder base, so it says geometry.
  EXPECT_EQ(vrd::CT_GEOMETRY, mtl->getType());
}

// Test every annotation of both encoders against the published table.
TEST_F(OBJOptions, Annotations) {
  // The group texts are spelled once and appended to the rows, so renaming or renumbering a group
  // is one edit here. The number after the comma is part of the annotation's arguments and is
  // compared too.
  const std::wstring general = L"@Group(General Settings,0)";
  const std::wstring granularity = L"@Group(Granularity Settings,1)";
  const std::wstring geometry = L"@Group(Geometry Settings,2)";
  const std::wstring material = L"@Group(Material Settings,3)";
  const std::wstring texture = L"@Group(Texture Settings,4)";
  const std::wstring advanced = L"@Group(Advanced Settings,5)";
  // This text and the next three are used for both encoders, which ties the OBJ and MTL options of
  // the same name to identical annotations. Here the group stands before @Range because
  // annotationText keeps the stored order.
  const std::wstring existingFiles =
      L"@Label(Existing Files) @Description(Specifies how files should be written during the export run. The log "
      L"file will be written anyways.) @Order(7100) " +
      advanced + L" @Range(OVERWRITE,SKIP)";
  const std::wstring writeLog =
      L"@Label(Write Log) @Description(Write log file with statistics about this export session.) @Order(7005) " +
      advanced;
  const std::wstring collectTextures =
      L"@Label(Collect Textures) @Description(Collects all used textures and copies them into the target folder. All "
      L"texture references are adjusted accordingly.) @Order(4020) " +
      texture;
  const std::wstring baseName = L"@Label(Base Name) @Description(The base name for all files.) @Order(1010) " + general;
  // One expected result: the option's key and the exact text annotationText must give for it.
  struct Row {
    const wchar_t* key;
    std::wstring annotations;
  };
  // Rows are looked up by key, so their sequence does not matter, but the sequence of annotations
  // inside a row does. A new option without a row goes unnoticed in this test. It is DefaultMaps
  // that fails then, since it compares the complete set of keys, and both places need the new
  // entry.
  const Row objRows[] = {
      {L"errorFallback", L"@Label(Error Fallback) @Description(Fall back to start shape geometry, if generation fails. "
                         L"Else, ignore failed start shapes.) @Order(1020) " +
                             general + L" @Hidden"},
      {L"applicationName",
       L"@Label(Application Name) @Description(Name of application.) @Order(0.101) " + general + L" @Hidden"},
      {L"applicationVersion",
       L"@Label(Application Version) @Description(Version of application.) @Order(0.102) " + general + L" @Hidden"},
      {L"applicationString",
       L"@Label(Application) @Description(Name and version of application.) @Order(0.103) " + general + L" @Hidden"},
      {L"applicationVendor",
       L"@Label(Application Vendor) @Description(Vendor of application.) @Order(0.104) " + general + L" @Hidden"},
      {L"author", L"@Label(Author) @Description(Author of data.) @Order(0.11) " + general + L" @Hidden"},
      {L"baseName", baseName},
      {L"fileGranularity", L"@Label(File Granularity) @Description(Specifies the partition of the generated geometry "
                           L"into files.) @Order(3010) " +
                               granularity + L" @Range(MEMORY_BUDGET,START_SHAPE)"},
      {L"memoryBudget",
       L"@Label(Memory Budget (MBytes)) @Description(Specifies the size limit in megabytes per exported file (value 0 "
       L"= unlimited). Please note: The size is measured on the unoptimized geometry, i.e. the final size may vary. "
       L"The check is only performed per input shape.) @Order(3020) " +
           granularity},
      {L"meshGranularity", L"@Label(Mesh Granularity) @Description(Specifies the processing of meshes.) @Order(3040) " +
                               granularity + L" @Range(AS_GENERATED,PER_MATERIAL)"},
      {L"vertexNormals", L"@Label(Vertex Normals) @Description(Controls the export of vertex normals.) @Order(5020) " +
                             geometry + L" @Range(PASS,NONE,SET_MISSING,SET_ALL)"},
      {L"textureCoordinates", L"@Label(Texture Coordinates) @Description(Choose which - if any - texture coordinate "
                              L"layers to export.) @Order(5040) " +
                                  geometry + L" @Range(NONE,FIRST)"},
      {L"localOffset", L"@Label(Local Offset) @Description(Local (= per shape or model) offset for exported "
                       L"geometry.) @Order(7010) " +
                           geometry +
                           L" @Range(NONE,MODEL_CENTROID,MODEL_CENTROID_BOTTOM,SHAPE_CENTROID,SHAPE_CENTROID_BOTTOM)"},
      {L"globalOffset", L"@Label(Global Offset) @Description(Global (= for all shapes/models) offset for exported "
                        L"geometry.) @Order(7020) " +
                            geometry + L" @Point3D"},
      {L"vertexPrecision", L"@Label(Vertex Precision) @Description(Specifies the output precision for vertices.) "
                           L"@Order(9010) " +
                               geometry + L" @Range(1e-05,1)"},
      {L"normalPrecision", L"@Label(Normal Precision) @Description(Specifies the output precision for normals.) "
                           L"@Order(9020) " +
                               geometry + L" @Range(1e-05,1)"},
      {L"texcoordPrecision", L"@Label(Texture Coordinate Precision) @Description(Specifies the output precision for "
                             L"texels.) @Order(9030) " +
                                 geometry + L" @Range(1e-05,1)"},
      {L"mergeVertices", L"@Label(Merge Vertices Within Precision) @Description(Finds co-incidental vertices (using "
                         L"the precision distance) and shares their index.) @Order(9040) " +
                             geometry},
      {L"mergeNormals", L"@Label(Merge Normals Within Precision) @Description(Finds parallel normals (using the "
                        L"precision distance) and shares their index.) @Order(9050) " +
                            geometry},
      {L"mergeTexcoords", L"@Label(Merge Texture Coordinates Within Precision) @Description(Finds identical texture "
                          L"coordinates (using the precision distance) and shares their index.) @Order(9060) " +
                              geometry},
      {L"triangulateMeshes",
       L"@Label(Triangulate Meshes) @Description(Triangulate resulting meshes.) @Order(9070) " + geometry},
      {L"facesWithHoles", L"@Label(Faces With Holes) @Description(Specifies how faces with holes should be handled "
                          L"during the export.) @Order(9080) " +
                              geometry + L" @Range(TRIANGULATE_FACES_WITH_HOLES,DISCARD_HOLES,CONVERT_HOLES_TO_FACES)"},
      {L"includeMaterials", L"@Label(Include Materials) @Description(Exports material definitions (e.g. color, "
                            L"textures, ...).) @Order(4010) " +
                                material},
      {L"collectTextures", collectTextures},
      {L"createTextureAtlases",
       L"@Label(Create Texture Atlases) @Description(Creates texture atlases which combine a set of textures into one, "
       L"thus reducing the number of textures and materials. All textures except COLORMAPs are removed.) "
       L"@Order(4030) " +
           texture},
      {L"maxAtlasDim", L"@Label(Texture Atlas Max Dimension (2^n)) @Description(Specifies the maximal dimension of "
                       L"the texture atlases in power-of-2 pixels, e.g. 11 gives a 2048x2048 Atlas.) @Order(4040) " +
                           texture + L" @Range(4,16)"},
      {L"atlasAddWrapBorder", L"@Label(Texture Atlas Border) @Description(Add a border of clamped pixels to protect "
                              L"against wrap mode bleeding.) @Order(4060) " +
                                  texture},
      {L"shapeNameDelimiter", L"@Label(Shape Name Delimiter) @Description(Delimiting character for resolution of "
                              L"shape name clashes.) @Order(7060) " +
                                  advanced},
      {L"existingFiles", existingFiles},
      {L"writeLog", writeLog},
  };
  const Info obj(vrd::createEncoderInfo(OBJ_ENCODER));
  ASSERT_TRUE(obj);
  // The expectation does not stop the loop, so one run reports each differing row, and the key in
  // the message tells which one it is.
  for (const Row& row : objRows)
    EXPECT_EQ(row.annotations, annotationText(*obj, row.key)) << util::toUTF8FromUTF16(row.key);

  // The MTL encoder has just these four options, the same four that DefaultMaps lists for it, and
  // takes all their texts from the shared strings above.
  const Row mtlRows[] = {{L"baseName", baseName},
                         {L"collectTextures", collectTextures},
                         {L"existingFiles", existingFiles},
                         {L"writeLog", writeLog}};
  const Info mtl(vrd::createEncoderInfo(MTL_ENCODER));
  ASSERT_TRUE(mtl);
  for (const Row& row : mtlRows)
    EXPECT_EQ(row.annotations, annotationText(*mtl, row.key)) << util::toUTF8FromUTF16(row.key);
}

// Test the OBJ validator: normalised enumerants, clamped values and the
// states that depend on other options.
TEST_F(OBJOptions, Validator) {
  // One run of the validator: what the host sets, which values must come out, and which options
  // must be reported as disabled.
  struct Case {
    // More than a label for messages: the loop below compares it with "atlases" and "no materials"
    // to choose the expected states, so renaming one of those two cases means changing that
    // condition as well.
    const char* name;
    std::function<void(vrd::AttributeMapBuilder&)> host;
    // Only the keys listed are checked. An empty list means that the case is about the states
    // alone.
    std::vector<std::pair<const wchar_t*, std::wstring>> values; ///< key, valueText
    // Must be complete apart from the two atlas options, which the loop adds itself, because the
    // disabled keys are compared as a whole set.
    std::vector<const wchar_t*> disabled;
  };
  // Enumerants the encoder does not offer fall back to the default, so INSTANCED becomes
  // PER_MATERIAL. Numbers are moved to the nearest bound: precisions of 0 and -3 become 1e-05 and
  // 2 becomes 1, while 0.5 is inside the range and stays; atlas dimensions of 20 and 1 become 16
  // and 4. File granularity decides between two options: with MEMORY_BUDGET localOffset is
  // disabled and forced to NONE, with START_SHAPE it is kept and memoryBudget is disabled instead.
  const Case cases[] = {
      {"defaults", [](vrd::AttributeMapBuilder&) {}, {{L"localOffset", L"s:\"NONE\""}}, {L"localOffset"}},
      {"instanced",
       [](auto& b) { (void)b.setString(L"meshGranularity", L"INSTANCED"); },
       {{L"meshGranularity", L"s:\"PER_MATERIAL\""}},
       {L"localOffset"}},
      {"all uv sets",
       [](auto& b) { (void)b.setString(L"textureCoordinates", L"ALL"); },
       {{L"textureCoordinates", L"s:\"FIRST\""}},
       {L"localOffset"}},
      {"pass holes",
       [](auto& b) { (void)b.setString(L"facesWithHoles", L"PASS"); },
       {{L"facesWithHoles", L"s:\"TRIANGULATE_FACES_WITH_HOLES\""}},
       {L"localOffset"}},
      {"unknown enumerant",
       [](auto& b) { (void)b.setString(L"fileGranularity", L"PER_LEAF"); },
       {{L"fileGranularity", L"s:\"MEMORY_BUDGET\""}},
       {L"localOffset"}},
      {"budget with shape centroid",
       [](auto& b) {
         (void)b.setString(L"fileGranularity", L"MEMORY_BUDGET");
         (void)b.setString(L"localOffset", L"SHAPE_CENTROID");
       },
       {{L"localOffset", L"s:\"NONE\""}},
       {L"localOffset"}},
      {"start shape with shape centroid",
       [](auto& b) {
         (void)b.setString(L"fileGranularity", L"START_SHAPE");
         (void)b.setString(L"localOffset", L"SHAPE_CENTROID");
       },
       {{L"localOffset", L"s:\"SHAPE_CENTROID\""}},
       {L"memoryBudget"}},
      {"precisions below",
       [](auto& b) {
         (void)b.setFloat(L"vertexPrecision", 0.0);
         (void)b.setFloat(L"normalPrecision", -3.0);
         (void)b.setFloat(L"texcoordPrecision", 0.5);
       },
       {{L"vertexPrecision", L"f:1e-05"}, {L"normalPrecision", L"f:1e-05"}, {L"texcoordPrecision", L"f:0.5"}},
       {L"localOffset"}},
      {"precision above",
       [](auto& b) { (void)b.setFloat(L"vertexPrecision", 2.0); },
       {{L"vertexPrecision", L"f:1"}},
       {L"localOffset"}},
      {"atlas dimension above",
       [](auto& b) { (void)b.setInt(L"maxAtlasDim", 20); },
       {{L"maxAtlasDim", L"i:16"}},
       {L"localOffset"}},
      {"atlas dimension below",
       [](auto& b) { (void)b.setInt(L"maxAtlasDim", 1); },
       {{L"maxAtlasDim", L"i:4"}},
       {L"localOffset"}},
      {"no normals",
       [](auto& b) { (void)b.setString(L"vertexNormals", L"NONE"); },
       {},
       {L"localOffset", L"mergeNormals", L"normalPrecision"}},
      {"no uvs",
       [](auto& b) { (void)b.setString(L"textureCoordinates", L"NONE"); },
       {},
       {L"localOffset", L"mergeTexcoords", L"texcoordPrecision"}},
      {"no vertex merging",
       [](auto& b) { (void)b.setBool(L"mergeVertices", false); },
       {},
       {L"localOffset", L"vertexPrecision"}},
      {"no materials",
       [](auto& b) { (void)b.setBool(L"includeMaterials", false); },
       {},
       {L"localOffset", L"collectTextures", L"createTextureAtlases", L"maxAtlasDim", L"atlasAddWrapBorder"}},
      {"atlases", [](auto& b) { (void)b.setBool(L"createTextureAtlases", true); }, {}, {L"localOffset"}},
      {"triangulated",
       [](auto& b) { (void)b.setBool(L"triangulateMeshes", true); },
       {},
       {L"localOffset", L"facesWithHoles"}},
      {"base name",
       [](auto& b) { (void)b.setString(L"baseName", L"my model"); },
       {{L"baseName", L"s:\"my model\""}},
       {L"localOffset"}},
      {"illegal base name",
       [](auto& b) { (void)b.setString(L"baseName", L"a|b"); },
       {{L"baseName", L"s:\"a_b\""}},
       {L"localOffset"}},
  };
  // Disabled by default unless atlases are asked for.
  const std::vector<const wchar_t*> atlasOptions = {L"maxAtlasDim", L"atlasAddWrapBorder"};
  for (const Case& c : cases) {
    // Holds only what the case sets. It is a named variable so that the map behind host.get() is
    // alive during the validation below.
    const Map host = makeMap(c.host);
    // Filled by validate through the pointer passed to it, with one entry per reported option and
    // its state as a string.
    Map states;
    const Map validated = validate(OBJ_ENCODER, host.get(), &states);
    // Both maps are dereferenced below, so a missing one has to end the test here; the cases after
    // it are then not run.
    ASSERT_TRUE(validated && states) << c.name;
    for (const auto& [key, text] : c.values)
      EXPECT_EQ(text, valueText(*validated, key)) << c.name << " " << util::toUTF8FromUTF16(key);
    // The keys are turned into wstrings because comparing or sorting the raw pointers would go by
    // address instead of by text.
    std::vector<std::wstring> expected(c.disabled.begin(), c.disabled.end());
    // The atlas options are disabled unless atlases are switched on, so they are added here
    // instead of in nearly every case. "atlases" is the case that enables them. "no materials"
    // already lists them, and adding them again would put duplicates into the vector and make the
    // comparison fail.
    if (std::string(c.name) != "atlases" && std::string(c.name) != "no materials")
      expected.insert(expected.end(), atlasOptions.begin(), atlasOptions.end());
    // Both lists are sorted because the map returns its keys in no fixed order. For "no normals"
    // the result is atlasAddWrapBorder, localOffset, maxAtlasDim, mergeNormals, normalPrecision.
    std::sort(expected.begin(), expected.end());
    std::vector<std::wstring> disabled;
    size_t count = 0;
    const wchar_t* const* keys = states->getKeys(&count);
    // Keys with any other state are passed over, so the test does not pin how an enabled option is
    // reported, only that it is not "DISABLED".
    for (size_t i = 0; i < count; ++i)
      if (std::wstring(states->getString(keys[i])) == L"DISABLED")
        disabled.emplace_back(keys[i]);
    std::sort(disabled.begin(), disabled.end());
    EXPECT_EQ(expected, disabled) << c.name;
  }
}

// Test that the MTL validator keeps printable ASCII only, and that an OBJ
// base name with blanks reaches the library as "_".
TEST_F(OBJOptions, MtlBaseName) {
  // The name mixes a character outside the accepted range, U+00E9, with a blank, which at 0x20 is
  // the lowest character inside it.
  const Map host = makeMap([](auto& b) { (void)b.setString(L"baseName", L"caf\u00e9 lib"); });
  const Map validated = validate(MTL_ENCODER, host.get());
  ASSERT_TRUE(validated);
  const std::wstring name = validated->getString(L"baseName");
  // Accepts 0x20 to 0x7E, which leaves out control characters and DEL. What takes the place of the
  // accented letter is left open; the loop only requires that nothing outside the range remains.
  for (wchar_t c : name)
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << util::toUTF8FromUTF16(name);
}

// Test that both encoders refuse an initial shape without attribute map and
// take one with any map.
TEST_F(OBJOptions, ValidateNeedsAnAttributeMap) {
  // An initial shape whose attribute map is the only thing under the test's control; the rest
  // comes from EmptyInitialShape. This makes the map the one difference between the two shapes.
  class ShapeWithMap : public vrdtest::EmptyInitialShape {
  public:
    // The map is borrowed and may be null. Its owner has to outlive the shape, which is why the
    // empty map below is declared before the shape that uses it.
    explicit ShapeWithMap(const vrd::AttributeMap* map) : mMap(map) {}
    const vrd::AttributeMap* getAttributeMap() const override { return mMap; }

  private:
    const vrd::AttributeMap* mMap;
  };
  // A map without entries, yet not null: this is what separates "no map" from "a map that sets
  // nothing".
  const Map empty = makeMap([](auto&) {});
  ShapeWithMap without(nullptr);
  ShapeWithMap with(empty.get());
  // The positions matter: the expectations below address the shapes by index, 0 for the one
  // without a map and 1 for the one with it.
  const vrd::InitialShape* shapes[] = {&without, &with};
  vrdtest::RecordingOutputCallbacks callbacks;
  // The 2 is the length of the array above and has to change with it.
  vrdx::GenerateContext context(shapes, nullptr, 2, &callbacks, nullptr, nullptr, nullptr);
  for (const wchar_t* id : {OBJ_ENCODER, MTL_ENCODER}) {
    const Map options = validate(id, nullptr);
    // Each encoder is created with its own validated defaults, so the shape's map is the only
    // input that varies between the two calls below.
    const std::shared_ptr<vrdx::Encoder> encoder =
        vrdx::ExtensionManager::instance().createEncoder(id, options.get(), &callbacks);
    EXPECT_FALSE(encoder->validate(context, 0)) << util::toUTF8FromUTF16(id);
    EXPECT_TRUE(encoder->validate(context, 1)) << util::toUTF8FromUTF16(id);
  }
}

// Test the start-up listing lines of both encoders: id padded to 45
// characters, the merit and the description.
TEST(OBJListing, StartupListsBothEncoders) {
  // Both ids are 33 characters long, so padding to 45 adds 12 blanks; an id of another length
  // needs its run of blanks adjusted. The descriptions repeat the texts checked in the
  // Descriptions test, so rewording one means editing both places.
  expectListedOnceAtStartup({L"    com.ostrell.vrd.codecs.OBJEncoder             (1.0) Encodes geometry into the "
                             L"Wavefront OBJ format.",
                             L"    com.ostrell.vrd.codecs.MTLEncoder             (1.0) Converts materials into "
                             L"Wavefront MTL format."});
}

} // namespace
