//===- tests/codecs/shapebuffer/OptionsTest.cpp - The shape-buffer encoder's description ===//
//
// Read through the real extension manager with the built codecs plug-in:
// listing line, defaults, annotations, the initial-shape attribute, the
// validator and the encoder's initial-shape check.
//
//===----------------------------------------------------------------------===//
#include "CodecsPluginTest.h"

#include "ShapeBufferFixtures.h"
#include "codecs/shapebuffer/ShapeBufferOptions.h"
#include "codecs/shapebuffer/TextureEncoderCache.h"
#include "support/TestInitialShapes.h"

#include "vrd/Annotation.h"
#include "vrd/AnnotationArgument.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrdx/Encoder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"

#include "support/BuildTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <functional>
#include <map>

namespace {

using namespace sbtest;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using BuilderPtr = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;
using InfoPtr = vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>;

// The tests take the runtime handle mHandle, the captured log mLog and records() from the base
// fixture.
class ShapeBufferOptions : public CodecsPluginTest {};

// Without a format argument, std::to_chars writes the shortest decimal text that reads back to the
// same double, whatever the locale. 20104.0 becomes 20104, 0.1 stays 0.1 and 0.00001 becomes
// 1e-05, and the annotation table spells its numbers the same way.
std::wstring number(double value) {
  // The shortest form of a double needs at most 24 characters, so the buffer cannot run out and
  // the error code of the result is not looked at.
  char text[64];
  const auto end = std::to_chars(text, text + sizeof(text), value).ptr;
  // std::to_chars writes no terminating zero, so the string is built from the range up to the
  // returned end.
  return util::toUTF16FromUTF8(std::string(text, end));
}

// "@Name(key=value,...)" per annotation of \p key, blank-separated.
std::wstring annotationsOf(const vrd::EncoderInfo& info, const wchar_t* key) {
  // The text keeps the order in which the encoder info lists the annotations, so a comparison with
  // it also fails when two annotations swap places.
  std::wstring out;
  for (size_t i = 0; i < info.getNumAnnotations(key); ++i) {
    const vrd::Annotation* a = info.getAnnotation(key, i);
    out += (i > 0 ? L" " : L"") + std::wstring(a->getName());
    // An annotation without arguments is written as its bare name, as in "@Hidden", with no empty
    // parentheses.
    if (a->getNumArguments() == 0)
      continue;
    out += L"(";
    for (size_t k = 0; k < a->getNumArguments(); ++k) {
      const vrd::AnnotationArgument* arg = a->getArgument(k);
      // The equals sign is written even when the key is empty. A single unnamed argument therefore
      // reads "@Order(=10)", while a named one reads "@Group(name=General Settings,order=0)".
      out += (k > 0 ? L"," : L"") + std::wstring(arg->getKey()) + L"=";
      switch (arg->getType()) {
      case vrd::AAT_STR: out += arg->getString(); break;
      case vrd::AAT_FLOAT: out += number(arg->getFloat()); break;
      case vrd::AAT_BOOL: out += arg->getBool() ? L"true" : L"false"; break;
      // An argument of another type leaves a question mark in the text, so it shows up as a
      // mismatch and is not dropped silently.
      default: out += L"?";
      }
    }
    out += L")";
  }
  return out;
}

// Runs the encoder's own validator on the options that fill sets, and returns the validated
// options. The caller owns the result, and also receives the option states if it passes a pointer
// for them.
MapPtr validated(const vrd::EncoderInfo& info, const std::function<void(vrd::AttributeMapBuilder&)>& fill,
                 MapPtr* states = nullptr) {
  BuilderPtr builder(vrd::AttributeMapBuilder::create());
  fill(*builder);
  const MapPtr given(builder->createAttributeMap());
  const vrd::AttributeMap* out = nullptr;
  const vrd::AttributeMap* outStates = nullptr;
  // This has to be an EXPECT because the fatal ASSERT macros return without a value, which a
  // function returning a MapPtr cannot do. After a failure the test goes on, and the result holds
  // whatever the validator left in out, null at first.
  EXPECT_EQ(vrd::STATUS_OK, info.createValidatedOptionsAndStates(given.get(), &out, &outStates));
  // The validator hands out the states as an object of their own. They either go to the caller's
  // pointer or are destroyed here, so that a call without states does not leak them.
  if (states != nullptr)
    *states = MapPtr(outStates);
  else if (outStates != nullptr)
    outStates->destroy();
  return MapPtr(out);
}

// Copies the strings into values that compare by content and stay usable after the map is gone. A
// count of 0 gives an empty vector.
std::vector<std::wstring> strings(const vrd::AttributeMap& map, const wchar_t* key) {
  size_t count = 0;
  const wchar_t* const* values = map.getStringArray(key, &count);
  return std::vector<std::wstring>(values, values + count);
}

// Returns a vector so that a whole array, its length included, can be compared with one EXPECT_EQ.
std::vector<bool> bools(const vrd::AttributeMap& map, const wchar_t* key) {
  size_t count = 0;
  const bool* values = map.getBoolArray(key, &count);
  return std::vector<bool>(values, values + count);
}

// Test the listing line, the default options with their types, and that
// the format writes empty arrays for the per-layer options.
TEST_F(ShapeBufferOptions, ListingLineAndDefaults) {
  // A second start lists the factories again.
  mHandle->destroy();
  // The pointer is cleared at once, so that it does not point to a destroyed object while the next
  // start is being prepared.
  mHandle = nullptr;
  // The string is kept in a local variable because paths holds only a pointer into it, which must
  // stay valid during init.
  const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
  const wchar_t* paths[] = {dir.c_str()};
  mHandle = vrd::init(paths, 1, vrd::LOG_INFO);
  ASSERT_NE(mHandle, nullptr);
  std::wstring id = ENCODER_ID;
  // The listing pads the id with blanks to a column of 45 characters, and the version in
  // parentheses follows after one more blank.
  id.resize(45, L' ');
  const std::wstring line =
      L"    " + id + L" (1.0) Encodes geometry into the ostrell shape buffer format (revision 2012-02-17).";
  const auto texts = mLog.texts();
  // Texts are compared whole. The count fails both when the line is absent and when the encoder is
  // listed twice.
  EXPECT_EQ(std::count(texts.begin(), texts.end(), line), 1);

  const InfoPtr info(vrd::createEncoderInfo(ENCODER_ID));
  ASSERT_NE(info.get(), nullptr);
  EXPECT_STREQ(info->getName(), L"Ostrell Shapebuffer Encoder");
  EXPECT_STREQ(info->getExtensions(), L".shapebuffer;");
  EXPECT_EQ(info->getType(), vrd::CT_GEOMETRY);
  size_t count = 0;
  const wchar_t* const* keys = info->getDefaultOptionKeys(&count);
  // Collecting the types in a map makes the comparison independent of the order of the keys. Since
  // both maps must be equal, an extra option fails the test just as a missing one or a wrong type
  // does.
  std::map<std::wstring, vrd::Attributable::PrimitiveType> types;
  for (size_t i = 0; i < count; ++i)
    types[keys[i]] = info->getOptionType(keys[i]);
  using A = vrd::Attributable;
  const std::map<std::wstring, vrd::Attributable::PrimitiveType> expected = {
      {L"applicationName", A::PT_STRING},    {L"applicationVersion", A::PT_STRING},
      {L"applicationString", A::PT_STRING},  {L"applicationVendor", A::PT_STRING},
      {L"generateModels", A::PT_BOOL_ARRAY}, {L"encodeInitialShapes", A::PT_STRING_ARRAY},
      {L"layerUID", A::PT_STRING_ARRAY},     {L"featureGranularity", A::PT_STRING_ARRAY},
      {L"emitReports", A::PT_STRING},        {L"writeLog", A::PT_BOOL},
      {L"triangulateMeshes", A::PT_BOOL},    {L"facesWithHoles", A::PT_STRING},
      {L"shapeNameDelimiter", A::PT_STRING}, {L"textureQuality", A::PT_FLOAT},
      {L"globalScalingFactor", A::PT_FLOAT},
  };
  EXPECT_EQ(types, expected);

  // The values the validator leaves as they are.
  const MapPtr defaults = validated(*info, [](vrd::AttributeMapBuilder&) {});
  for (const wchar_t* key : {L"applicationName", L"applicationVersion", L"applicationString", L"applicationVendor"})
    EXPECT_STREQ(defaults->getString(key), L"");
  // These two arrays stay empty even after validation, unlike generateModels and
  // encodeInitialShapes, which the validator completes.
  EXPECT_TRUE(strings(*defaults, L"layerUID").empty());
  EXPECT_TRUE(strings(*defaults, L"featureGranularity").empty());
  EXPECT_FALSE(defaults->getBool(L"writeLog"));
  EXPECT_TRUE(defaults->getBool(L"triangulateMeshes"));
  EXPECT_STREQ(defaults->getString(L"shapeNameDelimiter"), L"_");
  EXPECT_STREQ(defaults->getString(L"emitReports"), L"FULL");

  // The format's own defaults, before any validation.
  BuilderPtr raw(vrd::AttributeMapBuilder::create());
  // Calls the function that sets the defaults directly, without the validator in between. That is
  // the way to see generateModels and encodeInitialShapes still empty; the Validator test finds
  // one entry in each.
  shapebuffer::setShapeBufferEncoderDefaultOptions(*raw);
  const MapPtr map(raw->createAttributeMap());
  EXPECT_TRUE(bools(*map, L"generateModels").empty());
  EXPECT_TRUE(strings(*map, L"encodeInitialShapes").empty());
  EXPECT_EQ(map->getFloat(L"textureQuality"), 1.0);
  EXPECT_EQ(map->getFloat(L"globalScalingFactor"), 1.0);
  EXPECT_FALSE(map->hasKey(L"errorFallback"));

  // count is reused here and now holds the number of attribute keys.
  const wchar_t* const* attributes = info->getInitialShapeAttributeKeys(&count);
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(attributes[0], L"/enc/layerUID");
}

// Test every annotation against the table of the encoder's options.
TEST_F(ShapeBufferOptions, Annotations) {
  const InfoPtr info(vrd::createEncoderInfo(ENCODER_ID));
  ASSERT_NE(info.get(), nullptr);
  // The group texts are shared by the rows below, so each option of a group must carry the same
  // name and order.
  const std::wstring general = L"@Group(name=General Settings,order=0)";
  const std::wstring geometry = L"@Group(name=Geometry Settings,order=2)";
  const std::wstring texture = L"@Group(name=Texture Settings,order=4)";
  const std::wstring advanced = L"@Group(name=Advanced Settings,order=5)";
  const std::wstring layer = L"@Group(name=Layer Settings,order=6)";
  // Maps each key to the exact text annotationsOf must produce for it. The last row is an
  // initial-shape attribute, not an option, and is looked up through the same call.
  const std::map<std::wstring, std::wstring> expected = {
      {L"applicationName",
       L"@Label(=Application Name) @Description(=Name of application.) @Order(=0.101) " + general + L" @Hidden"},
      {L"applicationVersion",
       L"@Label(=Application Version) @Description(=Version of application.) @Order(=0.102) " + general + L" @Hidden"},
      {L"applicationString",
       L"@Label(=Application) @Description(=Name and version of application.) @Order(=0.103) " + general + L" @Hidden"},
      {L"applicationVendor",
       L"@Label(=Application Vendor) @Description(=Vendor of application.) @Order(=0.104) " + general + L" @Hidden"},
      {L"generateModels", L"@Label(=Enable Model Generation) @Description(=Enable Model Generation) @Order(=20104) " +
                              general + L" @PerLayer(layerDefault=true) @Hidden"},
      {L"encodeInitialShapes",
       L"@Label(=Encode InitialShapes) @Description(=Selects how initial shapes geometry is encoded.) @Order(=20105) " +
           general +
           L" @Range(shapeNull=Do not encode initial shapes.,shapeGeneralPolygon=Encode initial shapes as "
           L"polygons.,shapeGeneralMultiPatch=Encode initial shapes as multipatches.) "
           L"@PerLayer(layerDefault=shapeNull) @Hidden"},
      {L"layerUID", L"@Label(=Layer UID) @Description(=Unique layer identifier.) @Order(=20101) " + layer +
                        L" @PerLayer(layerDefault=) @Hidden"},
      {L"featureGranularity",
       L"@Label(=Feature Granularity (for Models)) @Description(=Defines the granularity of a feature.) @Order(=10) " +
           layer +
           L" @Range(FEATURE_PER_SHAPE=One Feature Per Shape,FEATURE_PER_LEAF_SHAPE=One Feature Per Leaf Shape) "
           L"@PerLayer(layerDefault=FEATURE_PER_SHAPE)"},
      {L"emitReports", L"@Label(=Emit Reports) @Description(=Whether and how to emit SRL reports reports on models.) "
                       L"@Order(=1030) " +
                           general +
                           L" @Range(NONE=Do not export any reports,SUM_ONLY=Only export the sum of the "
                           L"reports,FULL=Export the full summary of the reports)"},
      {L"writeLog", L"@Label(=Write Log) @Description(=Write log file with statistics about this export session.) "
                    L"@Order(=7005) " +
                        advanced},
      {L"triangulateMeshes",
       L"@Label(=Triangulate Meshes) @Description(=Triangulate resulting meshes.) @Order(=9070) " + geometry},
      {L"facesWithHoles", L"@Label(=Faces With Holes) @Description(=Specifies how faces with holes should be handled "
                          L"during the export.) @Order(=9080) " +
                              geometry +
                              L" @Range(PASS=Write as holes,TRIANGULATE_FACES_WITH_HOLES=Triangulate faces with "
                              L"holes,DISCARD_HOLES=Discard holes,CONVERT_HOLES_TO_FACES=Convert holes to faces)"},
      {L"shapeNameDelimiter", L"@Label(=Shape Name Delimiter) @Description(=Delimiting character for resolution of "
                              L"shape name clashes.) @Order(=7060) " +
                                  advanced},
      {L"textureQuality", L"@Label(=JPG Quality) @Description(=JPG image quality factor.) @Order(=16100) " + texture +
                              L" @Range(0=0.1,1=1)"},
      {L"globalScalingFactor", L"@Label(=Global Scaling Factor) @Description(=Scaling factor for vertex coordinates.) "
                               L"@Order(=7025) " +
                                   geometry + L" @Range(0=1e-05,1=10000)"},
      {L"/enc/layerUID",
       L"@Description(=The unique ID of the layer the initial shape (object) belongs to.) @Mandatory"},
  };
  // The loop visits only the keys of this table. That the encoder has no further options is
  // checked by the type map in ListingLineAndDefaults.
  for (const auto& [key, annotations] : expected)
    EXPECT_EQ(annotationsOf(*info, key.c_str()), annotations) << util::toUTF8FromUTF16(key);
}

// Test the validator on a table of host options: completion of the
// per-layer arrays, clamping, fallbacks and the facesWithHoles state.
TEST_F(ShapeBufferOptions, Validator) {
  const InfoPtr info(vrd::createEncoderInfo(ENCODER_ID));
  ASSERT_NE(info.get(), nullptr);
  MapPtr states;
  // With no host options at all, the values below come from the defaults and from what the
  // validator adds to them.
  MapPtr out = validated(
      *info, [](vrd::AttributeMapBuilder&) {}, &states);
  // The empty default array is completed to a single entry, true, which is the layerDefault of the
  // option's PerLayer annotation. encodeInitialShapes gets shapeNull in the same way.
  EXPECT_EQ(bools(*out, L"generateModels"), std::vector<bool>{true});
  EXPECT_EQ(strings(*out, L"encodeInitialShapes"), std::vector<std::wstring>{L"shapeNull"});
  EXPECT_STREQ(out->getString(L"emitReports"), L"FULL");
  EXPECT_STREQ(out->getString(L"facesWithHoles"), L"PASS");
  EXPECT_EQ(out->getFloat(L"textureQuality"), 1.0);
  EXPECT_EQ(out->getFloat(L"globalScalingFactor"), 1.0);
  // The state is separate from the value: facesWithHoles keeps its value PASS but is reported as
  // DISABLED while triangulateMeshes has its default, true. The host map further down sets
  // triangulateMeshes to false and expects ENABLED.
  EXPECT_STREQ(states->getString(L"facesWithHoles"), L"DISABLED");

  struct Row {
    const char* label;
    std::function<void(vrd::AttributeMapBuilder&)> fill;
    const wchar_t* key;
    double expected;
  };
  // The limits are those of the Range annotations, 0.1 to 1 for the quality and 0.00001 to 10000
  // for the scale. So 0.05 rises to 0.1, 3 drops to 1, and 0.7 passes unchanged.
  const std::vector<Row> clamps = {
      {"quality low", [](auto& b) { (void)b.setFloat(L"textureQuality", 0.05); }, L"textureQuality", 0.1},
      {"quality high", [](auto& b) { (void)b.setFloat(L"textureQuality", 3); }, L"textureQuality", 1.0},
      {"quality kept", [](auto& b) { (void)b.setFloat(L"textureQuality", 0.7); }, L"textureQuality", 0.7},
      {"scale low", [](auto& b) { (void)b.setFloat(L"globalScalingFactor", 0); }, L"globalScalingFactor", 0.00001},
      {"scale high", [](auto& b) { (void)b.setFloat(L"globalScalingFactor", 1e6); }, L"globalScalingFactor", 10000},
  };
  // The comparison is exact, without a tolerance: a clamped value must be the limit itself, and a
  // value within the range must come back unaltered.
  for (const Row& row : clamps)
    EXPECT_EQ(validated(*info, row.fill)->getFloat(row.key), row.expected) << row.label;

  // One host map mixes an unknown report mode, a valid hole mode and two per-layer arrays with two
  // entries each, to show which values are replaced and which are kept.
  out = validated(
      *info,
      [](auto& b) {
        (void)b.setString(L"emitReports", L"x");
        (void)b.setString(L"facesWithHoles", L"DISCARD_HOLES");
        (void)b.setBool(L"triangulateMeshes", false);
        // The array ends with the lambda, before validated() creates the map, so the setter must
        // take what it needs during the call.
        const wchar_t* const shapes[] = {L"shapeGeneralPolygon", L"x"};
        (void)b.setStringArray(L"encodeInitialShapes", shapes, 2);
        const bool models[] = {false, true};
        (void)b.setBoolArray(L"generateModels", models, 2);
      },
      &states);
  // The unknown mode "x" falls back to the default, FULL.
  EXPECT_STREQ(out->getString(L"emitReports"), L"FULL");
  EXPECT_STREQ(out->getString(L"facesWithHoles"), L"DISCARD_HOLES");
  EXPECT_STREQ(states->getString(L"facesWithHoles"), L"ENABLED");
  // An unknown entry in the per-layer array is not replaced by the validator, unlike the unknown
  // report mode above.
  EXPECT_EQ(strings(*out, L"encodeInitialShapes"), (std::vector<std::wstring>{L"shapeGeneralPolygon", L"x"}));
  // The unknown entry is resolved only on reading: shapeGeneralPolygon reads as 51 and "x" as 0,
  // so the entries keep their positions.
  EXPECT_EQ(shapebuffer::readEncodeInitialShapes(*out), (std::vector<int32_t>{51, 0}));
  // An array the host has filled is kept as given, false entries included; the default is added
  // only to an empty one.
  EXPECT_EQ(bools(*out, L"generateModels"), (std::vector<bool>{false, true}));

  // The texture cache hands the validated quality on to the JPGA encoder.
  out = validated(*info, [](auto& b) { (void)b.setFloat(L"textureQuality", 0.05); });
  // The cache is built from the validated map, so the 0.05 set by the host must arrive as 0.1. out
  // is declared earlier and therefore outlives the cache.
  shapebuffer::JPEGEncoderCache cache(out.get());
  const vrd::AttributeMap& dependent = cache.getDependentOptions();
  EXPECT_EQ(dependent.getFloat(L"textureQuality"), 0.1);
  EXPECT_FALSE(dependent.getBool(L"textureFlipH"));
  EXPECT_TRUE(dependent.getBool(L"forceJFIFHeaders"));
  MaterialSpec spec;
  spec.textureBytes = {1};
  // Asks only for a result that is not empty; whether the bytes decode to the right image is
  // checked in JpgaEmbeddingTest.cpp.
  EXPECT_GT(cache.encode(makeTexture(spec)).size, 0u);
}

// Test the encoder's initial-shape check: no attribute map, a map without
// the layer attribute, a float under its key, and a string.
TEST_F(ShapeBufferOptions, InitialShapeCheck) {
  const InfoPtr info(vrd::createEncoderInfo(ENCODER_ID));
  ASSERT_NE(info.get(), nullptr);
  const MapPtr options = validated(*info, [](vrd::AttributeMapBuilder&) {});
  // One encoder serves all rows, so a row must not depend on what validating an earlier one left
  // behind.
  const std::shared_ptr<vrdx::Encoder> encoder =
      vrdx::ExtensionManager::instance().createEncoder(ENCODER_ID, options.get(), nullptr);
  ASSERT_NE(encoder, nullptr);
  struct Row {
    const char* label;
    std::function<void(vrd::AttributeMapBuilder&)> fill; // null: no map at all
    bool valid;
    std::vector<std::wstring> errors;
  };
  // Only the string row is valid. A shape without a map is rejected without an error in the log,
  // while a missing key and a key of the wrong type each log one error with its own text.
  const std::vector<Row> rows = {
      {"no map", nullptr, false, {}},
      {"other keys",
       [](auto& b) { (void)b.setString(L"/enc/other", L"A"); },
       false,
       {L"com.ostrell.vrd.codecs.ShapeBufferEncoder: mandatory initial shape attribute '/enc/layerUID' is missing."}},
      {"float",
       [](auto& b) { (void)b.setFloat(L"/enc/layerUID", 1); },
       false,
       {L"com.ostrell.vrd.codecs.ShapeBufferEncoder: type mismatch for mandatory initial shape attribute "
        L"'/enc/layerUID'"}},
      {"string", [](auto& b) { (void)b.setString(L"/enc/layerUID", L"A"); }, true, {}},
  };
  for (const Row& row : rows) {
    vrdtest::EmptyInitialShape mapless;
    const vrd::InitialShape* shape = &mapless;
    // built and attributes are declared outside the if block because shape points to the built
    // object. Inside the block they would be destroyed before validate runs.
    vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape> built;
    MapPtr attributes;
    // An empty std::function tests as false, so the first row skips the builders and keeps the
    // shape without a map.
    if (row.fill) {
      BuilderPtr builder(vrd::AttributeMapBuilder::create());
      row.fill(*builder);
      attributes = MapPtr(builder->createAttributeMap());
      vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> shapes(vrd::InitialShapeBuilder::create());
      // A single triangle in the ground plane y = 0, with its normal pointing along +y. The count
      // passed to setGeometry is that of the coordinates, 9, not of the 3 vertices.
      const double vertices[] = {0, 0, 0, 0, 0, 1, 1, 0, 1};
      const uint32_t indices[] = {0, 1, 2};
      const uint32_t faceCounts[] = {3};
      ASSERT_EQ(vrd::STATUS_OK, shapes->setGeometry(vertices, 9, indices, 3, faceCounts, 1));
      ASSERT_EQ(vrd::STATUS_OK, shapes->setAttributes(L"r.srb", L"Default$Lot", 1, L"lot", attributes.get()));
      built = vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>(shapes->createInitialShape());
      shape = built.get();
    }
    // The context takes an array of shape pointers. The address of the one pointer serves as an
    // array of length 1, and validate is asked about index 0.
    vrdx::GenerateContext context(&shape, 1, nullptr, nullptr, nullptr);
    // Clearing directly before the call leaves only the messages of this validation, not those of
    // earlier rows or of building the shape.
    mLog.clear();
    EXPECT_EQ(encoder->validate(context, 0), row.valid) << row.label;
    // The whole list is compared, so an unexpected extra error fails a row too, even the valid
    // one.
    EXPECT_EQ(records(vrd::LOG_ERROR), row.errors) << row.label;
  }
}

} // namespace
