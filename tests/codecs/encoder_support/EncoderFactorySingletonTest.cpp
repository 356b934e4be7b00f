//===- tests/codecs/encoder_support/EncoderFactorySingletonTest.cpp - The plug-in encoder factory ===//
//
// A test encoder on the plug-in form of the factory, registered with the
// running extension manager, which owns and deletes it at shut-down.
//
//===----------------------------------------------------------------------===//
#include "codecs/encoder_support/EncoderFactorySingleton.h"

#include "codecs/common/EncoderBase.h"
#include "codecs/common/InitializedRuntimeTest.h"
#include "codecs/common/ShapeValidation.h"
#include "core/logging/RecordingLogHandler.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/GenerateContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using BuilderPtr = vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

const wchar_t* const TEST_ID = L"test.support.Encoder";
// Counts the runs of buildEncoderInfo over the whole process and is not reset between tests, so a
// test must compare it with a value it read earlier, not with a fixed number.
int gBuilds = 0;

// Adds nothing but the inherited constructors, so the checks seen in these tests come from the
// base classes.
class TestEncoder : public common::EncoderBase<TestEncoder> {
public:
  using EncoderBase::EncoderBase;
};

// Leaves the options and their states untouched and logs nothing, so it adds no records to the
// ones the tests compare.
class TestValidator : public vrdx::EncodeOptionsValidator {
public:
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>&,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>&, std::shared_ptr<vrdx::OptionStates>&) override {}
};

class TestFactory : public common::EncoderFactorySingleton<TestFactory, TestEncoder, TestValidator> {
public:
  // Declares "/enc/a" and "/enc/b" mandatory, "/enc/c" optional.
  static const vrd::EncoderInfo* buildEncoderInfo() {
    ++gBuilds;
    vrdx::EncoderInfoBuilder builder;
    builder.setID(TEST_ID);
    builder.setName(L"Test");
    builder.setDescription(L"test encoder");
    builder.setType(vrd::CT_GEOMETRY);
    builder.setDefaultOptions(BuilderPtr(vrd::AttributeMapBuilder::create())->createAttributeMap());
    builder.setValidator(std::make_shared<TestValidator>());
    // The setter used for each key fixes its declared type: string for a, float for b, bool for c.
    // The first test expects these types back as PT_STRING, PT_FLOAT and PT_BOOL.
    BuilderPtr attributes(vrd::AttributeMapBuilder::create());
    (void)attributes->setString(L"/enc/a", L"");
    (void)attributes->setFloat(L"/enc/b", 0.0);
    (void)attributes->setBool(L"/enc/c", false);
    builder.setInitialShapeAttributes(attributes->createAttributeMap());
    vrdx::EncodeOptionsAnnotator annotator(builder);
    static const std::wstring a = L"/enc/a", b = L"/enc/b";
    // A declared key without this flag ends up in the optional list, which is how "/enc/c" gets
    // there.
    annotator.flagAsMandatory(a);
    annotator.flagAsMandatory(b);
    return builder.createAndReset();
  }

private:
  // The constructor is private, so the singleton base needs friendship to create the object.
  friend class vrdx::Singleton<TestFactory>;
  TestFactory() = default;
};

using Records = vrdtest::ValidationRecords;
using Fill = std::function<void(vrd::AttributeMapBuilder&)>;

class EncoderFactorySingletonTest : public vrdtest::InitializedRuntimeTest {
protected:
  // The base set-up has to come first because it starts the runtime whose extension manager
  // receives the factory here.
  void SetUp() override {
    InitializedRuntimeTest::SetUp();
    vrdx::ExtensionManager::instance().addFactory(TestFactory::instance());
  }

  // Runs one check on a lot carrying just the attributes that fill writes, and returns the verdict
  // with the logged records. Each call builds a new map, so one encoder can serve many cases.
  std::pair<bool, Records> validate(vrdx::Encoder& encoder, const Fill& fill) {
    BuilderPtr attributeBuilder(vrd::AttributeMapBuilder::create());
    fill(*attributeBuilder);
    // The named pointer keeps the map alive while the lot, which is given only a raw pointer, is
    // built and validated.
    const MapPtr attributes(attributeBuilder->createAttributeMap());
    return vrdtest::validateRecorded(encoder, vrdtest::lotWithAttributes(attributes.get()).get());
  }
};

} // namespace

// Test that an encoder made through the plug-in factory splits its declared attributes into the mandatory and
// optional lists and checks initial shapes against them with the six texts, stopping at the first failure.
TEST_F(EncoderFactorySingletonTest, DeclaredAttributesAreChecked) {
  const MapPtr options(BuilderPtr(vrd::AttributeMapBuilder::create())->createAttributeMap());
  const std::shared_ptr<vrdx::Encoder> encoder =
      vrdx::ExtensionManager::instance().createEncoder(TEST_ID, options.get(), nullptr);
  // Stops the test on a null encoder, which the next line would dereference.
  ASSERT_TRUE(encoder);
  const auto& base = dynamic_cast<const common::EncoderBaseCore&>(*encoder);
  EXPECT_EQ((common::EncoderBaseCore::AttributeEntries{{L"/enc/a", vrd::Attributable::PT_STRING},
                                                       {L"/enc/b", vrd::Attributable::PT_FLOAT}}),
            base.getMandatoryAttributes());
  EXPECT_EQ((common::EncoderBaseCore::AttributeEntries{{L"/enc/c", vrd::Attributable::PT_BOOL}}),
            base.getOptionalAttributes());

  const std::wstring p = std::wstring(TEST_ID) + L": ";
  struct Case {
    const char* name;
    Fill fill;
    bool valid;
    Records records;
  };
  // The first case fails on the count, 1 against 2, before any mandatory name is looked up. The
  // second supplies two unrelated keys so that the count passes and the name check is reached; it
  // reports a and stops, so b gets no record. A mandatory failure does not suppress the optional
  // check: both cases still warn about c. A wrong type is an error for b but only a warning for c,
  // which leaves the shape valid.
  const Case cases[] = {
      {"only a",
       [](vrd::AttributeMapBuilder& b) { (void)b.setString(L"/enc/a", L"x"); },
       false,
       {{vrd::LOG_ERROR,
         p + L"initial shape attributes: mandatory attribute count mismatch (mandatory 2 > available 1)!"},
        {vrd::LOG_WARNING, p + L"optional initial shape attribute '/enc/c' is missing."}}},
      {"b and a missing, two unrelated keys",
       [](vrd::AttributeMapBuilder& b) {
         (void)b.setString(L"/enc/x", L"x");
         (void)b.setString(L"/enc/y", L"y");
       },
       false,
       {{vrd::LOG_ERROR, p + L"mandatory initial shape attribute '/enc/a' is missing."},
        {vrd::LOG_WARNING, p + L"optional initial shape attribute '/enc/c' is missing."}}},
      {"b as string",
       [](vrd::AttributeMapBuilder& b) {
         (void)b.setString(L"/enc/a", L"x");
         (void)b.setString(L"/enc/b", L"1");
         (void)b.setBool(L"/enc/c", true);
       },
       false,
       {{vrd::LOG_ERROR, p + L"type mismatch for mandatory initial shape attribute '/enc/b'"}}},
      {"c as float",
       [](vrd::AttributeMapBuilder& b) {
         (void)b.setString(L"/enc/a", L"x");
         (void)b.setFloat(L"/enc/b", 1);
         (void)b.setFloat(L"/enc/c", 1);
       },
       true,
       {{vrd::LOG_WARNING, p + L"type mismatch for optional initial shape attribute '/enc/c'"}}},
      {"all",
       [](vrd::AttributeMapBuilder& b) {
         (void)b.setString(L"/enc/a", L"x");
         (void)b.setFloat(L"/enc/b", 1);
         (void)b.setBool(L"/enc/c", true);
       },
       true,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [valid, records] = validate(*encoder, c.fill);
    EXPECT_EQ(c.valid, valid);
    EXPECT_EQ(c.records, records);
  }
}

// Test that the description is built once per factory object: a second instance() call reuses it, and after the
// manager deleted the factory at shut-down a new start builds a fresh one.
TEST_F(EncoderFactorySingletonTest, OneDescriptionPerFactory) {
  // SetUp has already created the factory, so its build is included in this value.
  const int before = gBuilds;
  TestFactory* first = TestFactory::instance();
  EXPECT_EQ(first, TestFactory::instance());
  EXPECT_EQ(before, gBuilds);
  EXPECT_EQ(TEST_ID, first->getID());
  // This ends the factory's life as well, so first dangles from here on and must not be used
  // again.
  mHandle->destroy();
  // Starts as an error so that the assertion passes only if init reports success.
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  mHandle = vrd::init(nullptr, 0, vrd::LOG_WARNING, &status);
  ASSERT_EQ(vrd::STATUS_OK, status);
  // SetUp does not run again within a test, so the new manager needs its factory registered by
  // hand. This instance() call creates a new object, which raises the count by exactly one.
  vrdx::ExtensionManager::instance().addFactory(TestFactory::instance());
  EXPECT_EQ(before + 1, gBuilds);
  EXPECT_EQ(TEST_ID, TestFactory::instance()->getID());
}
