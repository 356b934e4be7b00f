//===- tests/core/encoders/CoreEncoderDescriptionsTest.cpp - Descriptions -===//
#include "core/encoders/EncoderTestSupport.h"
#include "core/extensions/DescriptionTestSupport.h"
#include "core/extensions/ExtensionManagerImpl.h"
#include "core/entrypoints/BuiltinFactories.h"

#include "vrd/Annotation.h"
#include "vrd/AnnotationArgument.h"
#include "vrd/EncoderInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vrdtest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

using InfoPtr = std::unique_ptr<vrd::EncoderInfo, vrdx::VRDUtils::ObjectDestroyer>;

// One expected row for each encoder. The two content types are kept apart because they can differ:
// the attribute encoder is described as CT_SRLREPORT, but the created encoder answers
// CT_ATTRIBUTE.
struct DescriptionCase {
  const wchar_t* idSuffix;
  const wchar_t* name;
  vrd::ContentType descriptionType;
  vrd::ContentType encoderType;
  // Compared in order with the description's default keys. The length matters too: the test below
  // adds "name" to its options when there is more than one key and "shapeId" when there are more
  // than two, so rows must keep this order.
  std::vector<std::wstring> optionKeys;
  /// The default option values, as "key=value".
  std::vector<std::wstring> defaults;
};

const DescriptionCase kDescriptionCases[] = {
    {L"SRLErrorEncoder",
     L"SRL Error Encoder",
     vrd::CT_SRLERROR,
     vrd::CT_SRLERROR,
     {L"errorHandling", L"name"},
     {L"errorHandling=2", L"name=SRLError.txt"}},
    {L"SRLPrintEncoder",
     L"SRL Print Encoder",
     vrd::CT_SRLPRINT,
     vrd::CT_SRLPRINT,
     {L"errorHandling", L"name"},
     {L"errorHandling=2", L"name=SRLPrint.txt"}},
    {L"SRLReportEncoder",
     L"SRL Report Encoder",
     vrd::CT_SRLREPORT,
     vrd::CT_SRLREPORT,
     {L"errorHandling", L"name"},
     {L"errorHandling=2", L"name=SRLReport.txt"}},
    {L"AttributeEvalEncoder",
     L"Attribute Eval Encoder",
     vrd::CT_SRLREPORT,
     vrd::CT_ATTRIBUTE,
     {L"errorHandling", L"name", L"shapeId"},
     {L"errorHandling=2", L"name=SRLReport.txt", L"shapeId=0"}},
    {L"OcclusionEncoder",
     L"Occlusion Encoder",
     vrd::CT_UNDEFINED,
     vrd::CT_UNDEFINED,
     {L"errorHandling"},
     {L"errorHandling=2"}},
};

// Validating null options yields a map filled with the defaults. Each requested key is then
// rendered as text, so an integer 2 under "errorHandling" becomes "errorHandling=2".
std::vector<std::wstring> defaultValues(const vrd::EncoderInfo& info, const std::vector<std::wstring>& keys) {
  const vrd::AttributeMap* options = nullptr;
  EXPECT_EQ(vrd::STATUS_OK, info.createValidatedOptionsAndStates(nullptr, &options));
  // Takes over the map that the call handed out. The returned strings are copies, so they stay
  // valid after it is released.
  const MapPtr owned(options);
  std::vector<std::wstring> values;
  for (const std::wstring& key : keys) {
    // Whatever is not an integer is read as a string, so a default of another type would need its
    // own branch here.
    if (options->getType(key.c_str()) == vrd::Attributable::PT_INT)
      values.push_back(key + L"=" + std::to_wstring(options->getInt(key.c_str())));
    else
      values.push_back(key + L"=" + options->getString(key.c_str()));
  }
  return values;
}

// Test that the core's encoder descriptions, reached through the manager,
// carry their names, types, default options in order, the "@Range" of
// "errorHandling" and merit 1000.
TEST(CoreEncoderDescriptions, AsTheManagerAnswersThem) {
  vrdx::ExtensionManagerImpl manager(vrdx::registerBuiltinFactories);
  manager.init(nullptr, 0);
  JournalCallbacks callbacks;
  for (const DescriptionCase& c : kDescriptionCases) {
    const std::wstring id = std::wstring(L"com.ostrell.vrd.core.") + c.idSuffix;
    // Names the row in failure output. Narrowing character by character works because the ids are
    // plain ASCII.
    SCOPED_TRACE(std::string(id.begin(), id.end()));
    const InfoPtr info(manager.createEncoderInfo(id));
    // Must be an ASSERT, since the lines below dereference info.
    ASSERT_TRUE(info);
    EXPECT_STREQ(c.name, info->getName());
    EXPECT_EQ(c.descriptionType, info->getType());
    EXPECT_EQ(1000.0, info->getMerit());

    // Filled in by the call below and used as the length of the key array. The vector comparison
    // then checks number, order and spelling at once.
    size_t count = 0;
    const wchar_t* const* keys = info->getDefaultOptionKeys(&count);
    EXPECT_EQ(c.optionKeys, std::vector<std::wstring>(keys, keys + count));
    EXPECT_EQ(c.defaults, defaultValues(*info, c.optionKeys));

    // Stops the test before annotation 0 is fetched from a key that has none.
    ASSERT_EQ(1u, info->getNumAnnotations(L"errorHandling"));
    const vrd::Annotation* range = info->getAnnotation(L"errorHandling", 0);
    EXPECT_STREQ(L"@Range", range->getName());
    std::vector<std::wstring> arguments;
    for (size_t a = 0; a < range->getNumArguments(); ++a)
      arguments.push_back(std::wstring(range->getArgument(a)->getKey()) + L"=" + range->getArgument(a)->getString());
    EXPECT_THAT(arguments, ElementsAre(L"none=No error handling.", L"fallback=Fallback to initial shape geometry.",
                                       L"ignore=Silently ignore failed shapes."));
    EXPECT_THAT(xmlOf(*info), HasSubstr("<Merit>1000</Merit>"));

    // Built by hand to match the keys of the row: the occlusion encoder gets only "errorHandling",
    // the attribute encoder gets all three.
    const MapPtr options = makeOptions([&](vrd::AttributeMapBuilder& b) {
      (void)b.setInt(L"errorHandling", 2);
      if (c.optionKeys.size() > 1)
        (void)b.setString(L"name", L"n");
      if (c.optionKeys.size() > 2)
        (void)b.setInt(L"shapeId", 0);
    });
    // This type comes from the created encoder, not from its description, hence the separate
    // column in the table.
    const std::shared_ptr<vrdx::Encoder> encoder = manager.createEncoder(id, options.get(), &callbacks);
    EXPECT_EQ(c.encoderType, encoder->getContentType());
    EXPECT_EQ(id, encoder->getID());
  }
}

// Test that the occlusion encoder's description keeps its trailing blank.
TEST(CoreEncoderDescriptions, OcclusionDescriptionText) {
  // Made directly, without a manager, because the description text and merit are asked of the
  // factory itself.
  const std::unique_ptr<vrdx::EncoderFactory> factory(vrdx::createOcclusionEncoderFactory());
  EXPECT_EQ(L"Encodes a shape tree into the OcclusionSet for inter-occlusion. ", factory->getDescription());
  // The factory's own merit is 1, a different number from the 1000 that the test above expects of
  // the descriptions.
  EXPECT_EQ(1.0f, factory->getMerit());
}

} // namespace
