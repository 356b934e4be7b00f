//===- tests/codecs/common/TextureOptionCatalogueTest.cpp - Image encoders' options ===//
#include "codecs/common/TextureOptionCatalogue.h"
#include "codecs/common/TextureOptionReaders.h"
#include "codecs/common/TextureOptionsValidator.h"

#include "support/OptionTexts.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/FileExtensions.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using vrdtest::WrittenOptions;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;
using BuilderPtr = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;
using InfoPtr = vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>;

// Test that every getter answers its text, and the same object each call.
TEST(TextureOptionCatalogue, Getters) {
  // Plain function pointers suit the table because every getter has the same shape: no arguments,
  // and a reference to a wide string.
  const struct {
    const std::wstring& (*getter)();
    const wchar_t* text;
  } getters[] = {
      {&common::getTextureNameKey, L"textureName"},
      {&common::getTextureNameLabel, L"Texture Name"},
      {&common::getTextureNameDescription, L"Texture base name."},
      {&common::getTextureMaxDimensionKey, L"textureMaxDimension"},
      {&common::getTextureScalingFactorKey, L"textureScalingFactor"},
      {&common::getTextureFixedDimensionsKey, L"textureFixedDimensions"},
      {&common::getTextureBase64Key, L"textureBase64"},
      {&common::getTextureFlipHKey, L"textureFlipH"},
      {&common::getTextureNameDefaultJPG, L"texture.jpg"},
      {&common::getTextureQualityKey, L"textureQuality"},
      {&common::getTextureQualityLabel, L"JPG Quality"},
      {&common::getTextureQualityDescription, L"JPG image quality factor."},
      {&common::getForceJFIFHeadersKey, L"forceJFIFHeaders"},
      {&common::getTextureNameDefaultPNG, L"texture.png"},
      {&common::getTextureCompressionKey, L"textureCompression"},
      {&common::getTextureNameDefaultTIF, L"texture.tif"},
      {&common::getTextureNameDefaultMEM, L"texture.mem"},
  };
  for (const auto& g : getters) {
    // The right side is a std::wstring, so this compares characters, not pointers.
    EXPECT_EQ(g.text, g.getter());
    // The addresses must match across calls because callers keep pointers into the string:
    // writeJPGDefaults passes c_str() of the returned reference. A getter that built a new string
    // on each call could pass the text check but not this one.
    EXPECT_EQ(&g.getter(), &g.getter());
  }
}

// The description a JPEG encoder factory makes: its own textureName and
// textureMaxDimension, then the catalogue's defaults and annotations.
void writeJPGDefaults(vrd::AttributeMapBuilder& builder) {
  // ASSERT_EQ leaves only this function, not the calling test. A failure here marks the test as
  // failed, but the caller goes on with a partly filled builder.
  ASSERT_EQ(vrd::STATUS_OK, builder.setString(common::getTextureNameKey().c_str(), L"texture.jpg"));
  ASSERT_EQ(vrd::STATUS_OK, builder.setInt(common::getTextureMaxDimensionKey().c_str(), 0));
  // This call adds the other seven of the nine defaults. The two keys above must come first, since
  // the JPEG test compares the recorded list position by position.
  common::setJPGEncoderDefaultOptions(builder);
}

// Builds a complete JPEG description the way a factory would: identity, default options, then
// annotations. The id is a test name, so nothing has to be registered with the runtime.
InfoPtr describeJPG() {
  vrdx::EncoderInfoBuilder builder;
  builder.setID(L"test.jpg");
  builder.setType(vrd::CT_TEXTURE);
  BuilderPtr options(vrd::AttributeMapBuilder::create());
  writeJPGDefaults(*options);
  builder.setDefaultOptions(options->createAttributeMap());
  {
    // The braces end the annotator's life before createAndReset runs, so whatever it does on
    // destruction has already reached the builder. Without the inner block it would outlive the
    // call that reads the builder out.
    vrdx::EncodeOptionsAnnotator annotator(builder);
    common::annotateJPGEncoderOptions(annotator);
  }
  return InfoPtr(builder.createAndReset());
}

// Gives the four annotations shared by the texture options, in the order the tests expect them:
// label, description, order, group. With "JPG Quality" as the label, the first entry is
// "@Label(JPG Quality)". The comparison is of whole vectors, so a swapped pair fails as surely as
// a wrong text.
std::vector<std::string> textureAnnotations(const char* label, const char* description, const char* order) {
  return {std::string("@Label(") + label + ")", std::string("@Description(") + description + ")",
          std::string("@Order(") + order + ")", "@Group(name=Texture Settings, order=4)"};
}

// The vector comes in by value, so the addition goes to a copy. The extra annotation is always
// last, which is where the tests expect a range or a point marker after the group.
std::vector<std::string> withExtra(std::vector<std::string> annotations, const std::string& extra) {
  annotations.push_back(extra);
  return annotations;
}

// This option belongs to another group and carries named choices, so textureAnnotations can't
// build its list. The two adjacent literals of the description join into one string and count as
// one element.
const std::vector<std::string> EXISTING_FILES = {
    "@Label(Existing Files)",
    "@Description(Specifies how files should be written during the export run. The log file will be written "
    "anyways.)",
    "@Order(7100)", "@Group(name=Advanced Settings, order=5)",
    "@Range(OVERWRITE=Overwrite existing files, SKIP=Skip existing files)"};

// Test the JPEG table: nine defaults in writing order with their types, and
// every key's annotations in order.
TEST(TextureOptionCatalogue, JPGDefaultsAndAnnotations) {
  // The recorder stands in for a real builder and keeps each write as a key and a "type value"
  // text. That exposes the order of writes and the stored type, so "float 1" and "int 1" are
  // different results.
  vrdtest::RecordingOptionsBuilder recorder;
  writeJPGDefaults(recorder);
  const WrittenOptions expected = {
      {"textureName", "string texture.jpg"}, {"textureMaxDimension", "int 0"},
      {"textureScalingFactor", "float 1"},   {"textureFixedDimensions", "int array [0, 0]"},
      {"textureBase64", "bool false"},       {"textureFlipH", "bool false"},
      {"textureQuality", "float 1"},         {"forceJFIFHeaders", "bool false"},
      {"existingFiles", "string OVERWRITE"},
  };
  // Compares the whole list, so a missing, additional or reordered default fails as well as a
  // wrong value.
  EXPECT_EQ(expected, recorder.written);

  const InfoPtr info = describeJPG();
  // Stops the test here, because the loop below dereferences the pointer.
  ASSERT_TRUE(info);
  // The order numbers rise in the sequence in which the texture options are listed, with gaps:
  // 15125 puts the fixed size between scaling (15120) and Base64 (15130).
  const struct {
    const wchar_t* key;
    std::vector<std::string> annotations;
  } keys[] = {
      {L"textureName", textureAnnotations("Texture Name", "Texture base name.", "15100")},
      {L"textureMaxDimension",
       textureAnnotations("Maximum Size", "Maximum size of texture resolution (0 = no limit).", "15110")},
      {L"textureScalingFactor",
       withExtra(textureAnnotations("Scaling Factor", "Texture scaling factor.", "15120"), "@Range(0=0.1, 1=1)")},
      {L"textureFixedDimensions",
       withExtra(
           textureAnnotations("Fixed Size", "Fixed texture width and height (priority over scaling option).", "15125"),
           "@Point2D")},
      {L"textureBase64", textureAnnotations("Base64 Encoding", "Convert to Base64 after encoding.", "15130")},
      {L"textureFlipH", textureAnnotations("Flip Horizontally", "Flip texture horizontally before encoding.", "15140")},
      {L"textureQuality",
       withExtra(textureAnnotations("JPG Quality", "JPG image quality factor.", "16100"), "@Range(0=0.1, 1=1)")},
      {L"forceJFIFHeaders",
       textureAnnotations("Force JFIF Header creation", "Creates a JFIF Header and removes any EXIF header.", "16200")},
      {L"existingFiles", EXISTING_FILES},
  };
  for (const auto& k : keys)
    EXPECT_EQ(k.annotations, vrdtest::annotationsOf(*info, k.key)) << vrdtest::utf8Text(k.key);
}

// Test the PNG, TIFF and raw defaults in writing order, and the PNG
// encoder's own annotation of textureCompression.
TEST(TextureOptionCatalogue, PNGTIFFAndRAWDefaults) {
  // The five entries common to the three encoders below. Each expected list is this block plus the
  // encoder's own entries, and each comes to seven: PNG has 5 + textureCompression +
  // existingFiles, TIFF and RAW have textureName + 5 + existingFiles.
  const WrittenOptions sizeAndFlip = {{"textureMaxDimension", "int 0"},
                                      {"textureScalingFactor", "float 1"},
                                      {"textureFixedDimensions", "int array [0, 0]"},
                                      {"textureBase64", "bool false"},
                                      {"textureFlipH", "bool false"}};
  // Takes the first list by value and appends to that copy, so sizeAndFlip stays intact for the
  // next case.
  const auto concat = [](WrittenOptions a, const WrittenOptions& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const WrittenOptions overwrite = {{"existingFiles", "string OVERWRITE"}};
  // The PNG function writes no textureName, unlike the TIFF and RAW ones. A caller that needs the
  // name has to set it, as the validated-map test below does.
  const struct {
    void (*write)(vrd::AttributeMapBuilder&);
    WrittenOptions expected;
  } cases[] = {
      {&common::setPNGEncoderDefaultOptions, concat(concat(sizeAndFlip, {{"textureCompression", "int 6"}}), overwrite)},
      {&common::setTIFFEncoderDefaultOptions,
       concat(concat({{"textureName", "string texture.tif"}}, sizeAndFlip), overwrite)},
      {&common::setRAWEncoderDefaultOptions,
       concat(concat({{"textureName", "string texture.mem"}}, sizeAndFlip), overwrite)},
  };
  for (const auto& c : cases) {
    // A new recorder for each case, so writes from one encoder can't show up in the next list.
    vrdtest::RecordingOptionsBuilder recorder;
    c.write(recorder);
    EXPECT_EQ(c.expected, recorder.written);
  }

  vrdx::EncoderInfoBuilder builder;
  builder.setID(L"test.png");
  builder.setType(vrd::CT_TEXTURE);
  BuilderPtr options(vrd::AttributeMapBuilder::create());
  common::setPNGEncoderDefaultOptions(*options);
  builder.setDefaultOptions(options->createAttributeMap());
  {
    vrdx::EncodeOptionsAnnotator annotator(builder);
    common::annotatePNGEncoderOptions(annotator);
  }
  const InfoPtr info(builder.createAndReset());
  EXPECT_EQ(
      withExtra(textureAnnotations("PNG Image Compression", "PNG texture compression.", "17100"), "@Range(0=1, 1=9)"),
      vrdtest::annotationsOf(*info, L"textureCompression"));
}

// Given options for a test, set by the table's builders.
using Setter = std::function<void(vrd::AttributeMapBuilder&)>;

// Each call starts from a new builder, so a case sees only the options it sets itself. An empty
// setter gives an empty map, which is how the reader tests express an unset option.
MapPtr givenMap(const Setter& set) {
  BuilderPtr builder(vrd::AttributeMapBuilder::create());
  set(*builder);
  return MapPtr(builder->createAttributeMap());
}

// Returns a function rather than a map, so that a case table can hold it and several can be run on
// one builder.
Setter givenText(const wchar_t* key, const wchar_t* value) {
  // The capture copies the two pointers, not the characters. That holds for string literals, which
  // live as long as the program; a pointer into a temporary string would dangle by the time the
  // setter runs.
  return [=](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setString(key, value)); };
}
// Each of these builders stores its value under one fixed type. The mistyped cases depend on that:
// givenInt on textureName leaves an int where a string is expected.
Setter givenInt(const wchar_t* key, int32_t value) {
  return [=](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setInt(key, value)); };
}
Setter givenFloat(const wchar_t* key, double value) {
  return [=](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setFloat(key, value)); };
}
Setter givenBool(const wchar_t* key, bool value) {
  return [=](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setBool(key, value)); };
}
// The vector is captured by value, so the lambda owns the numbers and data() stays valid during
// the call. An empty list is allowed and passes a count of 0.
Setter givenInts(const wchar_t* key, std::vector<int32_t> values) {
  return
      [=](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setIntArray(key, values.data(), values.size())); };
}

// What a validator writes into an empty builder for the given options.
WrittenOptions writtenByValidator(vrdx::EncodeOptionsValidator& validator, const Setter& given) {
  const MapPtr options = givenMap(given);
  // The raw pointer is kept because the smart pointer below has the general builder type, which
  // doesn't show the recorded list. The smart pointer owns the recorder, so it must not be deleted
  // here.
  auto* recorder = new vrdtest::RecordingOptionsBuilder();
  BuilderPtr builder(recorder);
  std::shared_ptr<vrdx::OptionStates> states;
  validator.validate(options, builder, states);
  // Returns a copy, made before the builder goes out of scope and takes the recorder with it.
  return recorder->written;
}

// Test each validator on one table: what it writes, in order, and that
// keys of another type or not its own are left alone.
TEST(TextureOptionsValidators, Normalisation) {
  const vrdx::FileExtensions extensions;
  common::JPGEncoderOptionsValidator jpg(extensions);
  common::JPGAEncoderOptionsValidator jpga(extensions);
  common::PNGEncoderOptionsValidator png(extensions);
  common::TIFFEncoderOptionsValidator tiff(extensions);
  common::RAWEncoderOptionsValidator raw(extensions);
  // The table holds pointers to the five validators above, so they must stay alive for the whole
  // loop. Only the default name differs between the rows; the rest of the behaviour tested in the
  // loop is common to all five.
  const struct {
    const char* validator;
    vrdx::EncodeOptionsValidator* v;
    const char* defaultName;
  } validators[] = {{"JPG", &jpg, "texture.jpg"},
                    {"JPGA", &jpga, "texture.jpg"},
                    {"PNG", &png, "texture.png"},
                    {"TIFF", &tiff, "texture.tif"},
                    {"RAW", &raw, "texture.mem"}};
  for (const auto& v : validators) {
    SCOPED_TRACE(v.validator);
    const std::string name = std::string("string ") + v.defaultName;
    // Built anew for each validator because the "empty name" row needs that validator's default.
    // Sides are clamped one by one, so {-5, 10} becomes [0, 10], but a list that isn't exactly two
    // long is replaced as a whole by [0, 0]. A value of the wrong type writes nothing, and a
    // factor of 5 passes, since limiting it is left to the reader.
    const struct {
      const char* what;
      Setter given;
      WrittenOptions expected;
    } cases[] = {
        {"empty name", givenText(L"textureName", L""), {{"textureName", name}}},
        {"own name", givenText(L"textureName", L"wall.png"), {{"textureName", "string wall.png"}}},
        {"name as an int", givenInt(L"textureName", 7), {}},
        {"negative maximum", givenInt(L"textureMaxDimension", -3), {{"textureMaxDimension", "int 0"}}},
        {"maximum as a float", givenFloat(L"textureMaxDimension", -3), {}},
        {"pair with a negative side",
         givenInts(L"textureFixedDimensions", {-5, 10}),
         {{"textureFixedDimensions", "int array [0, 10]"}}},
        {"one side", givenInts(L"textureFixedDimensions", {640}), {{"textureFixedDimensions", "int array [0, 0]"}}},
        {"three sides",
         givenInts(L"textureFixedDimensions", {640, 480, 1}),
         {{"textureFixedDimensions", "int array [0, 0]"}}},
        {"no sides", givenInts(L"textureFixedDimensions", {}), {{"textureFixedDimensions", "int array [0, 0]"}}},
        {"factor above 1", givenFloat(L"textureScalingFactor", 5), {{"textureScalingFactor", "float 5"}}},
        {"untouched keys", givenBool(L"textureFlipH", true), {}},
        {"all in order",
         [](vrd::AttributeMapBuilder& b) {
           // The options are set in exactly the reverse of the expected order. The match shows
           // that the validator writes in its own fixed sequence, not in the order given.
           givenInts(L"textureFixedDimensions", {3, 4})(b);
           givenInt(L"textureMaxDimension", 5)(b);
           givenFloat(L"textureScalingFactor", 0.5)(b);
           givenText(L"textureName", L"a")(b);
         },
         {{"textureName", "string a"},
          {"textureScalingFactor", "float 0.5"},
          {"textureMaxDimension", "int 5"},
          {"textureFixedDimensions", "int array [3, 4]"}}},
    };
    for (const auto& c : cases)
      EXPECT_EQ(c.expected, writtenByValidator(*v.v, c.given)) << c.what;
  }

  // Each validator's own key passes unchanged; the others leave it alone.
  const Setter quality = givenFloat(L"textureQuality", 0.05);
  const Setter compression = givenInt(L"textureCompression", 42);
  // Both values lie outside the ranges the readers enforce: 0.05 is below 0.1 and 42 is above 9.
  // Validation still writes them as they are, and only reading brings them to 0.1 and 9.
  const WrittenOptions qualityWritten = {{"textureQuality", "float 0.05"}};
  const WrittenOptions compressionWritten = {{"textureCompression", "int 42"}};
  EXPECT_EQ(qualityWritten, writtenByValidator(jpg, quality));
  EXPECT_EQ(qualityWritten, writtenByValidator(jpga, quality));
  EXPECT_EQ(compressionWritten, writtenByValidator(png, compression));
  // An empty list means the validator wrote nothing for a key that belongs to another encoder.
  for (vrdx::EncodeOptionsValidator* v : std::vector<vrdx::EncodeOptionsValidator*>{&png, &tiff, &raw}) {
    EXPECT_EQ(WrittenOptions(), writtenByValidator(*v, quality));
  }
  for (vrdx::EncodeOptionsValidator* v : std::vector<vrdx::EncodeOptionsValidator*>{&jpg, &tiff, &raw}) {
    EXPECT_EQ(WrittenOptions(), writtenByValidator(*v, compression));
  }
}

// Test the real validation path of a description: the given options merged
// with the defaults, then corrected; keys the validator does not touch keep
// the given values.
TEST(TextureOptionsValidators, ValidatedMapKeepsUntouchedKeys) {
  vrdx::EncoderInfoBuilder builder;
  builder.setID(L"test.png");
  builder.setType(vrd::CT_TEXTURE);
  BuilderPtr defaults(vrd::AttributeMapBuilder::create());
  // Set by hand because setPNGEncoderDefaultOptions doesn't write a name.
  ASSERT_EQ(vrd::STATUS_OK, defaults->setString(L"textureName", L"texture.png"));
  common::setPNGEncoderDefaultOptions(*defaults);
  builder.setDefaultOptions(defaults->createAttributeMap());
  builder.setValidator(std::make_shared<common::PNGEncoderOptionsValidator>(vrdx::FileExtensions()));
  const InfoPtr info(builder.createAndReset());

  // The six given options cover three outcomes. The empty name and the single side are corrected,
  // the compression of 42 is passed on by the validator, and existingFiles and the two flags are
  // not the validator's concern. Maximum size and scaling factor are left out, so they must come
  // from the defaults.
  const MapPtr given = givenMap([](vrd::AttributeMapBuilder& b) {
    givenText(L"textureName", L"")(b);
    givenInts(L"textureFixedDimensions", {640})(b);
    givenText(L"existingFiles", L"SKIP")(b);
    givenBool(L"textureFlipH", true)(b);
    givenBool(L"textureBase64", true)(b);
    givenInt(L"textureCompression", 42)(b);
  });
  const vrd::AttributeMap* result = nullptr;
  ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(given.get(), &result));
  // Hands the returned map to a smart pointer, which releases it at the end of the test. The
  // assertion before it makes sure that the call succeeded.
  const MapPtr validatedMap(result);
  const WrittenOptions expected = {
      {"textureName", "string texture.png"}, {"textureMaxDimension", "int 0"},
      {"textureScalingFactor", "float 1"},   {"textureFixedDimensions", "int array [0, 0]"},
      {"textureBase64", "bool true"},        {"textureFlipH", "bool true"},
      {"textureCompression", "int 42"},      {"existingFiles", "string SKIP"},
  };
  // Looks each key up by name, so the order of this list doesn't matter, unlike in the recorder
  // tests.
  for (const auto& [key, value] : expected) {
    // Widening character by character is enough because the keys are plain ASCII.
    const std::wstring wideKey(key.begin(), key.end());
    EXPECT_EQ(value, vrdtest::valueText(*validatedMap, wideKey.c_str())) << key;
  }
}

// Test the readers' fallbacks and clamps: unset and mistyped options read
// as their fallbacks.
TEST(TextureOptionReaders, FallbacksAndClamps) {
  // The temporary map lives until the reader's result has been returned. The lambda's deduced
  // return type is never a reference, so the result is a value of its own and doesn't depend on
  // the map.
  const auto read = [](const Setter& given, auto reader) { return reader(*givenMap(given)); };
  const Setter nothing = [](vrd::AttributeMapBuilder&) {};

  // The int 0 row tells a fallback from a conversion: converted to a float it would clamp to 0.1,
  // but the expected 1.0 shows that the type mismatch counts as unset. NaN also gives the fallback
  // instead of slipping through the clamp.
  const struct {
    Setter given;
    double factor;
  } factors[] = {{nothing, 1.0},
                 {givenFloat(L"textureScalingFactor", 5), 1.0},
                 {givenFloat(L"textureScalingFactor", 0.01), 0.1},
                 {givenFloat(L"textureScalingFactor", 0.5), 0.5},
                 {givenFloat(L"textureScalingFactor", std::nan("")), 1.0},
                 {givenInt(L"textureScalingFactor", 0), 1.0}};
  for (const auto& f : factors)
    EXPECT_EQ(f.factor, read(f.given, common::readTextureScalingFactor));

  // The quality is limited to 0.1 ... 1 and then scaled to a whole percentage. 0.05 becomes 0.1
  // and gives 10, and 7 becomes 1 and gives 100. 0.999 gives 99, so the fraction is dropped;
  // rounding would give 100. The NaN with its sign flipped and the text "0.5" both fall back to
  // 100.
  const struct {
    Setter given;
    int jpegQuality;
  } qualities[] = {{nothing, 100},
                   {givenFloat(L"textureQuality", 0.05), 10},
                   {givenFloat(L"textureQuality", 0.999), 99},
                   {givenFloat(L"textureQuality", 7), 100},
                   {givenFloat(L"textureQuality", 0.5), 50},
                   {givenFloat(L"textureQuality", -std::nan("")), 100},
                   {givenText(L"textureQuality", L"0.5"), 100}};
  for (const auto& q : qualities)
    EXPECT_EQ(q.jpegQuality, read(q.given, common::readJPEGQuality));
  // An exact comparison of doubles, which works because the lower limit itself is returned, not a
  // computed value.
  EXPECT_EQ(0.1, read(givenFloat(L"textureQuality", 0.05), common::readTextureQuality));

  // The level is held within 1 ... 9, so 0 reads as 1 and both 12 and 42 read as 9. The float 3
  // gives the default 6, not 3, as it has the wrong type.
  const struct {
    Setter given;
    int level;
  } levels[] = {{nothing, 6},
                {givenInt(L"textureCompression", 0), 1},
                {givenInt(L"textureCompression", 12), 9},
                {givenInt(L"textureCompression", 42), 9},
                {givenInt(L"textureCompression", 3), 3},
                {givenFloat(L"textureCompression", 3), 6}};
  for (const auto& l : levels)
    EXPECT_EQ(l.level, read(l.given, common::readTextureCompression));

  using Size = std::optional<std::pair<int32_t, int32_t>>;
  // A size counts only when the list has exactly two sides and neither is 0. The pair {0, 10},
  // which a validator makes of {-5, 10}, therefore reads as no fixed size, just like the default
  // {0, 0}.
  const struct {
    Setter given;
    Size size;
  } sizes[] = {{nothing, std::nullopt},
               {givenInts(L"textureFixedDimensions", {300, 200}), Size({300, 200})},
               {givenInts(L"textureFixedDimensions", {0, 10}), std::nullopt},
               {givenInts(L"textureFixedDimensions", {0, 0}), std::nullopt},
               {givenInts(L"textureFixedDimensions", {300, 200, 1}), std::nullopt},
               {givenInt(L"textureFixedDimensions", 300), std::nullopt}};
  for (const auto& s : sizes)
    EXPECT_EQ(s.size, read(s.given, common::readTextureFixedDimensions));

  EXPECT_EQ(0, read(nothing, common::readTextureMaxDimension));
  EXPECT_EQ(300, read(givenInt(L"textureMaxDimension", 300), common::readTextureMaxDimension));
  // A float isn't converted: the result is 0, which the option's description defines as no limit.
  EXPECT_EQ(0, read(givenFloat(L"textureMaxDimension", 300), common::readTextureMaxDimension));

  const MapPtr flags = givenMap([](vrd::AttributeMapBuilder& b) {
    givenBool(L"textureBase64", true)(b);
    givenBool(L"textureFlipH", true)(b);
    givenBool(L"forceJFIFHeaders", true)(b);
  });
  EXPECT_TRUE(common::readTextureBase64(*flags));
  EXPECT_TRUE(common::readTextureFlipH(*flags));
  EXPECT_TRUE(common::readForceJFIFHeaders(*flags));
  // Values that look true, the int 1 and the text "true", must still read as false because they
  // aren't bools. forceJFIFHeaders is left out, so its check below covers an unset flag.
  const MapPtr mistyped = givenMap([](vrd::AttributeMapBuilder& b) {
    givenInt(L"textureBase64", 1)(b);
    givenText(L"textureFlipH", L"true")(b);
    givenInt(L"textureName", 7)(b);
  });
  EXPECT_FALSE(common::readTextureBase64(*mistyped));
  EXPECT_FALSE(common::readTextureFlipH(*mistyped));
  EXPECT_FALSE(common::readForceJFIFHeaders(*mistyped));
  // The name is stored as an int, so the reader gives back the fallback passed by the caller.
  EXPECT_EQ(L"texture.ext", common::readTextureName(*mistyped, L"texture.ext"));
  // The temporary map lasts until the end of the whole statement, so it is still there while the
  // name is compared.
  EXPECT_EQ(L"wall.png", common::readTextureName(*givenMap(givenText(L"textureName", L"wall.png")), L"texture.ext"));
}

} // namespace
