//===- tests/codecs/registration/DescriptionTest.cpp - Encoder descriptions ===//
//
// The encoder descriptions built by EncoderFactorySingleton with the
// creator's real parts and a stub format part, read back from the
// description: default keys in writing order with types and values, and
// each key's annotations in order.
//
//===----------------------------------------------------------------------===//
#include "TestCodecClasses.h"

#include "codecs/registration/CreatorParts.h"
#include "support/OptionTexts.h"

#include "util/StringConversion.h"
#include "vrd/AnnotationArgument.h"
#include "vrd/AttributeMap.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using testcodecs::StubEncoderFactory;
using testcodecs::StubTextureValidator;
using Info = vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo>;

using vrdtest::annotationsOf;
using vrdtest::defaultsOf;
using vrdtest::utf8Text;

// Builds a factory, takes its description and deletes the factory before returning, so whatever
// the tests read from the result is read after the factory has gone. Every call therefore runs the
// whole construction again, validators included, and no test inherits an instance from an earlier
// describe.
template <typename Factory> Info describe() {
  Factory* factory = Factory::instance();
  Info info(factory->createEncoderInfo());
  delete factory; // as the manager does; the next instance() builds anew
  return info;
}

using Defaults = std::vector<std::pair<std::string, std::string>>;

// The creator's defaults then the stub format's, in writing order.
Defaults writtenDefaults(int position) {
  // The recorder keeps the pairs in the order they are written, which the description does not.
  // This calls the two parts directly and needs no factory, so it shows the writing order on its
  // own.
  vrdtest::RecordingOptionsBuilder options;
  // A creator part may have no defaults to write; its pointer is then null and the result holds
  // only what the stub format adds.
  if (codecs::creatorPart(position).writeDefaults != nullptr)
    codecs::creatorPart(position).writeDefaults(options);
  testcodecs::writeStubFormatDefaults(position, options);
  return options.written;
}

// Takes its argument by value, so the caller's list keeps its writing order. Pairs sort by key
// first and then by value text.
Defaults sorted(Defaults defaults) {
  std::sort(defaults.begin(), defaults.end());
  return defaults;
}
using Annotations = std::vector<std::pair<const wchar_t*, std::vector<std::string>>>;

// The annotation lists are compared as whole vectors, so the order of the entries counts as much
// as their text, and one annotation more or less fails the comparison.
const std::vector<std::string> ERROR_FALLBACK = {
    "@Label(Error Fallback)",
    "@Description(Fall back to start shape geometry, if generation fails. Else, ignore failed start shapes.)",
    "@Order(1020)", "@Group(name=General Settings, order=0)", "@Hidden"};
const std::vector<std::string> APPLICATION_NAME = {"@Label(Application Name)", "@Description(Name of application.)",
                                                   "@Order(0.101)", "@Group(name=General Settings, order=0)",
                                                   "@Hidden"};
const std::vector<std::string> APPLICATION_VERSION = {"@Label(Application Version)",
                                                      "@Description(Version of application.)", "@Order(0.102)",
                                                      "@Group(name=General Settings, order=0)", "@Hidden"};
const std::vector<std::string> TEXTURE_NAME = {"@Label(Texture Name)", "@Description(Texture base name.)",
                                               "@Order(15100)", "@Group(name=Texture Settings, order=4)"};
// The annotations that the OBJ, COLLADA and scene layer cases share. It copies the lists above
// while it is initialized, so it has to stay below them: objects at namespace scope in one file
// are initialized in the order of their definitions.
const Annotations AS_OBJ = {{L"errorFallback", ERROR_FALLBACK},
                            {L"applicationName", APPLICATION_NAME},
                            {L"applicationVersion", APPLICATION_VERSION}};

// One encoder's expectations. The position is a template argument of the stub factory and cannot
// be chosen at run time, so each case carries a pointer to its own describe instantiation. The
// position field repeats that argument for writtenDefaults; the two must agree, or the order check
// and the description check look at different rows.
struct Case {
  const char* encoder;
  int position;
  Info (*describe)();
  Defaults defaults;
  Annotations annotations;
  // Keys of the defaults that the creator does not annotate.
  std::vector<const wchar_t*> unannotated;
};

// Test each creator part: its defaults in writing order with their types
// and values (the description holds them in its maps' own key order), then
// its annotations per key in order; keys it leaves alone carry none.
TEST(EncoderDescriptions, CreatorParts) {
  // A default reads as its type, a blank and its value, so "string " with nothing after the blank
  // is an empty string. The float default 0.1 appears as 0.10000000149011612 because the nearest
  // float to 0.1 is slightly larger, and widening it to double makes the difference visible. List
  // the defaults in writing order, since the first comparison in the loop does not sort them.
  const Case cases[] = {
      {"OBJ",
       5,
       &describe<StubEncoderFactory<5>>,
       {{"errorFallback", "bool true"},
        {"applicationName", "string "},
        {"applicationVersion", "string "},
        {"applicationString", "string "}},
       AS_OBJ,
       {L"applicationString"}},
      {"MTL",
       6,
       &describe<StubEncoderFactory<6>>,
       {{"baseName", "string vrd_mtl_encoder"},
        {"collectTextures", "bool true"},
        {"existingFiles", "string OVERWRITE"},
        {"writeLog", "bool false"}},
       {{L"baseName",
         {"@Label(Base Name)", "@Description(The base name for all files.)", "@Order(1010)",
          "@Group(name=General Settings, order=0)"}}},
       {L"collectTextures", L"existingFiles", L"writeLog"}},
      {"glTF",
       14,
       &describe<StubEncoderFactory<14>>,
       {{"errorFallback", "bool true"}, {"applicationString", "string "}, {"author", "string "}},
       {{L"errorFallback", ERROR_FALLBACK},
        {L"applicationString",
         {"@Label(Application)", "@Description(Name and version of application.)", "@Order(0.103)",
          "@Group(name=General Settings, order=0)", "@Hidden"}},
        {L"author",
         {"@Label(Author)", "@Description(Author of data.)", "@Order(0.11)", "@Group(name=General Settings, order=0)",
          "@Hidden"}}},
       {}},
      {"COLLADA",
       23,
       &describe<StubEncoderFactory<23>>,
       {{"errorFallback", "bool true"}, {"applicationName", "string "}, {"applicationVersion", "string "}},
       AS_OBJ,
       {}},
      {"scene layer",
       27,
       &describe<StubEncoderFactory<27>>,
       {{"errorFallback", "bool true"},
        {"applicationName", "string "},
        {"applicationVersion", "string "},
        {"applicationString", "string "},
        {"applicationVendor", "string "}},
       AS_OBJ,
       {L"applicationString", L"applicationVendor"}},
      {"shape buffer",
       18,
       &describe<StubEncoderFactory<18>>,
       {{"applicationName", "string "}, {"applicationVersion", "string "}},
       {{L"applicationName", APPLICATION_NAME}, {L"applicationVersion", APPLICATION_VERSION}},
       {}},
      {"JPEG",
       9,
       &describe<StubEncoderFactory<9, StubTextureValidator>>,
       {{"textureName", "string texture.jpg"}, {"textureMaxDimension", "int 0"}},
       {},
       {L"textureName", L"textureMaxDimension"}},
      {"JPEG with alpha",
       21,
       &describe<StubEncoderFactory<21, StubTextureValidator>>,
       {{"textureName", "string texture.jpg"}, {"textureMaxDimension", "int 0"}},
       {},
       {L"textureName", L"textureMaxDimension"}},
      {"PNG",
       10,
       &describe<StubEncoderFactory<10, StubTextureValidator>>,
       {{"textureName", "string texture.png"}},
       {{L"textureName", TEXTURE_NAME}},
       {}},
      {"TIFF",
       11,
       &describe<StubEncoderFactory<11, StubTextureValidator>>,
       {{"textureName", "string texture.tif"}},
       {{L"textureName", TEXTURE_NAME}},
       {}},
      {"RAW",
       12,
       &describe<StubEncoderFactory<12, StubTextureValidator>>,
       {{"textureName", "string texture.mem"}},
       {{L"textureName", TEXTURE_NAME}},
       {}},
      {"DXT",
       24,
       &describe<StubEncoderFactory<24>>,
       {{"textureName", "string texture.ext"}, {"textureFlipH", "bool false"}, {"existingFiles", "string OVERWRITE"}},
       {{L"textureName", TEXTURE_NAME},
        {L"textureFlipH",
         {"@Label(Flip Horizontally)", "@Description(Flip texture horizontally before encoding.)", "@Order(15140)",
          "@Group(name=Texture Settings, order=4)"}},
        {L"existingFiles",
         {"@Label(Existing Files)",
          "@Description(Specifies how files should be written during the export run. The log file will be written "
          "anyways.)",
          "@Order(7100)", "@Group(name=Advanced Settings, order=5)",
          "@Range(OVERWRITE=Overwrite existing files, SKIP=Skip existing files)"}}},
       {}},
      {"LERC",
       25,
       &describe<StubEncoderFactory<25>>,
       {{"textureName", "string texture.ext"},
        {"textureMaxError", "float 0.10000000149011612"},
        {"textureFlipH", "bool false"},
        {"lercVersion", "string LERC_V1"},
        {"existingFiles", "string OVERWRITE"}},
       {},
       {L"textureName", L"textureMaxError", L"textureFlipH", L"lercVersion", L"existingFiles"}},
  };
  for (const Case& c : cases) {
    // Adds the encoder's name to every failure message of this round, as all cases share the same
    // expectations below.
    SCOPED_TRACE(c.encoder);
    const Info info = c.describe();
    // A missing description ends the whole test here, since the checks below dereference it.
    ASSERT_TRUE(info);
    // Checks the order, on the parts alone.
    EXPECT_EQ(c.defaults, writtenDefaults(c.position));
    // Checks the content of the real description. Both sides are sorted because its maps have
    // their own key order; a missing, extra or differently typed default still shows.
    EXPECT_EQ(sorted(c.defaults), sorted(defaultsOf(*info)));
    // Keys are looked up one by one, so only the annotations within a key are compared in order,
    // not the order of the keys.
    for (const auto& [key, expected] : c.annotations)
      EXPECT_EQ(expected, annotationsOf(*info, key)) << utf8Text(key);
    // Covers just the keys a case names. A default that is in neither list goes unchecked for
    // annotations, so a new default needs an entry in one of them.
    for (const wchar_t* key : c.unannotated)
      EXPECT_EQ(0u, info->getNumAnnotations(key)) << utf8Text(key);
  }
}

// Test that the description carries the row's data and the builder's merit
// while the factory answers the base's merit, and that the texture
// validators receive their encoder's extensions.
TEST(EncoderDescriptions, RowDataAndMerits) {
  // Does not go through describe, because the factory has to stay alive: its own getters are
  // compared with those of the description made from it.
  StubEncoderFactory<11, StubTextureValidator>* factory = StubEncoderFactory<11, StubTextureValidator>::instance();
  const Info info(factory->createEncoderInfo());
  EXPECT_EQ(L"com.ostrell.vrd.codecs.TIFFEncoder", std::wstring(info->getID()));
  EXPECT_EQ(L"com.ostrell.vrd.codecs.TIFFEncoder", factory->getID());
  EXPECT_EQ(L"TIFF Encoder", std::wstring(info->getName()));
  EXPECT_EQ(L"Encodes images and textures into the TIFF format.", factory->getDescription());
  EXPECT_EQ(vrd::CT_TEXTURE, info->getType());
  // Each extension is followed by a semicolon, the last one too.
  EXPECT_EQ(L".tif;.tiff;", std::wstring(info->getExtensions()));
  // The two merits are separate values: the description answers 1000 and the factory 1, so neither
  // can stand in for the other.
  EXPECT_EQ(1000.0, info->getMerit());
  EXPECT_EQ(1.0f, factory->getMerit());
  // Ends the singleton as describe does, so that a later instance() for this row starts from a new
  // construction.
  delete factory;

  // The MTL encoder is built on the geometry-encoder base.
  EXPECT_EQ(vrd::CT_GEOMETRY, describe<StubEncoderFactory<6>>()->getType());
}

// A texture validator that remembers the extensions it was made with.
class RecordingTextureValidator : public StubTextureValidator {
public:
  // Stores the extensions as text at construction, so the record stays readable after the
  // validator and its factory are gone.
  explicit RecordingTextureValidator(const vrdx::FileExtensions& extensions) : StubTextureValidator(extensions) {
    made().push_back(extensions.toString());
  }
  // Shared by all validators of this class and kept for the life of the process, which is why the
  // test clears it before it starts.
  static std::vector<std::wstring>& made() {
    static std::vector<std::wstring> value;
    return value;
  }
};

// Test that each texture validator is made once per description, with a
// copy of its encoder's extensions.
TEST(EncoderDescriptions, TextureValidatorsGetTheirExtensions) {
  // Drops entries left from an earlier run in the same process, for example when the tests are
  // repeated.
  RecordingTextureValidator::made().clear();
  // The returned description is dropped at once; the calls matter only for the validators they
  // construct. Their order, rows 9, 21, 10 and 12, is the order of the expected list.
  describe<StubEncoderFactory<9, RecordingTextureValidator>>();
  describe<StubEncoderFactory<21, RecordingTextureValidator>>();
  describe<StubEncoderFactory<10, RecordingTextureValidator>>();
  describe<StubEncoderFactory<12, RecordingTextureValidator>>();
  // Comparing the whole list also checks the count: a second validator made for one description
  // would add a fifth entry.
  EXPECT_EQ((std::vector<std::wstring>{L".jpg;.jpeg;", L".jpga;", L".png;", L".mem;"}),
            RecordingTextureValidator::made());
}

// A format part that annotates a key no default holds.
class BadAnnotationFactory
    : public codecs::EncoderFactorySingleton<BadAnnotationFactory, testcodecs::StubEncoder, testcodecs::StubValidator> {
public:
  // Position 5 is the OBJ row, whose defaults are listed in the CreatorParts test; "bogus" is not
  // among them.
  static constexpr int POSITION = 5;
  static void annotateFormatOptions(vrdx::EncodeOptionsAnnotator& annotator, vrdx::EncoderInfoBuilder&) {
    // The annotator rejects a key it does not know by throwing, and the exception travels through
    // the factory's constructor out of instance().
    annotator.setLabel(L"bogus", L"Bogus");
  }
};

// Test that a format annotating an unknown key makes the factory's
// construction throw, leaving no instance behind.
TEST(EncoderDescriptions, UnknownKeyAnnotationThrows) {
  // Written as try and catch so that the message can be compared as well as the type. An exception
  // of another type is not caught here and fails the test through the framework.
  try {
    BadAnnotationFactory::instance();
    // Reached only when instance() returns normally.
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    // The message has to name the offending key, so that the author of a format part can find the
    // wrong annotation.
    EXPECT_EQ("cannot annotate key 'bogus', it was not found in the options nor in the initial shape attributes.",
              std::string(e.what()));
  }
}

} // namespace
