//===- tests/core/extensions/EncoderInfoImplTest.cpp - Encoder descriptions ===//
#include "core/extensions/EncoderInfoImpl.h"

#include "core/extensions/DescriptionTestSupport.h"
#include "core/extensions/OptionStatesImpl.h"
#include "core/logging/RecordingLogHandler.h"
#include "support/PythonOracle.h"
#include "support/TestLocales.h"

#include "vrd/Log.h"
#include "vrdx/AnnotationBuilder.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::makeMap;
using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
using vrdtest::sortedKeys;
using vrdtest::xmlOf;
using MapPtr = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>;

// Reaches the fields that no getter answers.
class TestEncoderInfo : public vrd::EncoderInfoImpl {
public:
  // Dereferences the stored map, so it must not be called after dropDefaultOptions.
  const vrd::AttributeMap& defaults() const { return *mDefaultOptions; }
  // Shows the states kept in the description, as opposed to those a validation hands out.
  const vrdx::OptionStates& defaultStates() const { return *mDefaultOptionStates; }
  // Empties the pointer to bring about the state without default options, which setDefaultOptions
  // does not allow because it refuses null.
  void dropDefaultOptions() { mDefaultOptions = {}; }
};

// Records its calls; sets "scale" to 2.0 and hides "name".
class RecordingValidator : public vrdx::EncodeOptionsValidator {
public:
  // Reads from the constant options map and writes to the builder. A caller that ignores the
  // builder loses the new "scale", a difference several tests below depend on.
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override {
    ++mCalls;
    // Sorted, because a map lists its keys in an order of its own.
    mSeenKeys = sortedKeys(*options);
    mSeenErrorHandling = options->getInt(L"errorHandling");
    ASSERT_EQ(vrd::STATUS_OK, optionsBuilder->setFloat(L"scale", 2.0));
    // "name" must be among the options, since setting the state of an unknown key throws.
    states->setState(L"name", vrdx::OptionStates::HIDDEN);
  }
  int mCalls = 0;
  std::vector<std::wstring> mSeenKeys;
  // Starts at -1, which none of the tests uses as a value, so a validator that was not called can
  // be recognised.
  int32_t mSeenErrorHandling = -1;
};

// Three options of three types, int, string and float, in a new map that the receiver has to
// release or pass on.
const vrd::AttributeMap* defaultOptions() {
  return makeMap([](vrd::AttributeMapBuilder& b) {
    ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"errorHandling", 2));
    ASSERT_EQ(vrd::STATUS_OK, b.setString(L"name", L"x"));
    ASSERT_EQ(vrd::STATUS_OK, b.setFloat(L"scale", 1.0));
  });
}

// Sets the validator after the default options on purpose. In the other order setDefaultOptions
// would already call it, and the call counts in the tests would be one higher.
std::unique_ptr<TestEncoderInfo> describedEncoder(const std::shared_ptr<RecordingValidator>& validator = nullptr) {
  auto info = std::make_unique<TestEncoderInfo>();
  info->setID(L"com.example.TestEncoder");
  info->setType(vrd::CT_SRLERROR);
  info->setDefaultOptions(defaultOptions());
  if (validator)
    info->setValidator(validator);
  return info;
}

// Owns both maps, so a test can leave at any check without leaking them.
struct Validated {
  vrd::Status status;
  MapPtr options;
  MapPtr states;
};

// Both pointers start as null, so a call that fails without writing them gives empty owners.
Validated validate(const vrd::EncoderInfo& info, const vrd::AttributeMap* given) {
  const vrd::AttributeMap* options = nullptr;
  const vrd::AttributeMap* states = nullptr;
  const vrd::Status status = info.createValidatedOptionsAndStates(given, &options, &states);
  return {status, MapPtr(options), MapPtr(states)};
}

// Checks for null because a std::wstring must not be built from a null pointer; the substitute
// text then appears in the failure message.
std::wstring stateOf(const Validated& v, const wchar_t* key) {
  const wchar_t* text = v.states->getString(key);
  return text != nullptr ? text : L"(none)";
}

// Test that a null option map gives the defaults as the validator left them,
// and one "ENABLED" per key except the state the validator changed.
TEST(EncoderInfoImpl, NullOptionsGiveValidatedDefaults) {
  auto validator = std::make_shared<RecordingValidator>();
  auto info = describedEncoder(validator);
  // Describing the encoder has not run the validator yet, so the single call counted below belongs
  // to the validation.
  ASSERT_EQ(0, validator->mCalls);

  const Validated v = validate(*info, nullptr);
  ASSERT_EQ(vrd::STATUS_OK, v.status);
  EXPECT_EQ(1, validator->mCalls);
  EXPECT_EQ((std::vector<std::wstring>{L"errorHandling", L"name", L"scale"}), validator->mSeenKeys);
  EXPECT_EQ((std::vector<std::wstring>{L"errorHandling", L"name", L"scale"}), sortedKeys(*v.options));
  EXPECT_EQ(2, v.options->getInt(L"errorHandling"));
  EXPECT_STREQ(L"x", v.options->getString(L"name"));
  // The default is 1.0; the 2.0 comes from the validator writing to the options builder.
  EXPECT_EQ(2.0, v.options->getFloat(L"scale"));

  EXPECT_EQ((std::vector<std::wstring>{L"errorHandling", L"name", L"scale"}), sortedKeys(*v.states));
  EXPECT_EQ(L"ENABLED", stateOf(v, L"errorHandling"));
  EXPECT_EQ(L"HIDDEN", stateOf(v, L"name"));
  EXPECT_EQ(L"ENABLED", stateOf(v, L"scale"));
}

// Test that given values replace defaults with their own type and that keys
// unknown to the defaults are dropped without a message.
TEST(EncoderInfoImpl, GivenOptionsAreMergedIntoDefaults) {
  auto info = describedEncoder();
  // One key for each case: the same type with a new value, another type for "name", and a key the
  // defaults do not have.
  MapPtr given(makeMap([](vrd::AttributeMapBuilder& b) {
    ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"errorHandling", 0));
    ASSERT_EQ(vrd::STATUS_OK, b.setFloat(L"name", 3.0));
    ASSERT_EQ(vrd::STATUS_OK, b.setString(L"unknown", L"u"));
  }));
  RecordingLogHandler handler;
  // Declared outside the block so the results can be checked after the log handler's scope has
  // ended.
  Validated v{};
  {
    ScopedLogHandler scope(handler);
    v = validate(*info, given.get());
  }
  ASSERT_EQ(vrd::STATUS_OK, v.status);
  EXPECT_TRUE(handler.texts().empty());
  // "unknown" is absent, and "scale" is present although it was not given.
  EXPECT_EQ((std::vector<std::wstring>{L"errorHandling", L"name", L"scale"}), sortedKeys(*v.options));
  EXPECT_EQ(0, v.options->getInt(L"errorHandling"));
  // The default "x" is a string. The merged option takes the type of the given value together with
  // the 3.0.
  EXPECT_EQ(vrd::Attributable::PT_FLOAT, v.options->getType(L"name"));
  EXPECT_EQ(3.0, v.options->getFloat(L"name"));
  // No validator is set here, so the default of 1.0 comes through unchanged.
  EXPECT_EQ(1.0, v.options->getFloat(L"scale"));
  EXPECT_EQ(L"ENABLED", stateOf(v, L"name"));
}

// Test that the option-states result is optional and the validated-options
// result is required.
TEST(EncoderInfoImpl, ResultPointers) {
  auto info = describedEncoder();
  const vrd::AttributeMap* options = nullptr;
  // Leaves the states argument out, which must not keep the call from succeeding.
  ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(nullptr, &options));
  MapPtr owned(options);
  EXPECT_EQ(3u, sortedKeys(*options).size());
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, info->createValidatedOptionsAndStates(nullptr, nullptr));
}

// Test that a description without default options answers 34.
TEST(EncoderInfoImpl, NoDefaultOptionsIsNotInitialized) {
  auto info = describedEncoder();
  info->dropDefaultOptions();
  const vrd::AttributeMap* options = nullptr;
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, info->createValidatedOptionsAndStates(nullptr, &options));
  // The failed call must leave the result pointer as it was, so a caller has nothing to release.
  EXPECT_EQ(nullptr, options);
}

// Test that a validator set before the defaults decides the default states
// once and that the values it writes then are dropped.
TEST(EncoderInfoImpl, ValidatorBeforeDefaultsDecidesDefaultStates) {
  auto validator = std::make_shared<RecordingValidator>();
  auto info = std::make_unique<TestEncoderInfo>();
  // Setting the validator before the defaults is the point of the test: setDefaultOptions then
  // runs it at once, as the count of 1 shows.
  info->setValidator(validator);
  info->setDefaultOptions(defaultOptions());
  EXPECT_EQ(1, validator->mCalls);
  EXPECT_EQ(2, validator->mSeenErrorHandling);
  // The validator wrote 2.0 to the builder, yet the stored default is still 1.0. Only its states
  // were kept.
  EXPECT_EQ(1.0, info->defaults().getFloat(L"scale"));
  EXPECT_EQ(vrdx::OptionStates::HIDDEN, info->defaultStates().getState(L"name"));
  EXPECT_EQ(vrdx::OptionStates::ENABLED, info->defaultStates().getState(L"scale"));
  EXPECT_NE(std::string::npos, xmlOf(*info).find("key=\"name_state\" value=\"HIDDEN\""));

  const Validated v = validate(*info, nullptr);
  // Validation runs the validator again instead of relying on the stored states, so the count
  // rises from 1 to 2.
  EXPECT_EQ(2, validator->mCalls);
  EXPECT_EQ(L"HIDDEN", stateOf(v, L"name"));
}

// Test that a validator set after the defaults leaves the default states
// ENABLED and that validating does not change the description.
TEST(EncoderInfoImpl, ValidatorAfterDefaultsActsOnlyWhenValidating) {
  auto validator = std::make_shared<RecordingValidator>();
  auto info = describedEncoder(validator);
  // Every stored state must be ENABLED here, "name" included, because the validator has not run
  // yet.
  for (const std::wstring& key : info->defaultStates().getKeys())
    EXPECT_EQ(vrdx::OptionStates::ENABLED, info->defaultStates().getState(key)) << key;
  // Taken before validating, to be compared with the text afterwards.
  const std::string before = xmlOf(*info);

  const Validated v = validate(*info, nullptr);
  EXPECT_EQ(L"HIDDEN", stateOf(v, L"name"));
  // The validation hid "name" in the map it returned, while the description keeps ENABLED. The
  // states a validator changes must therefore be a copy.
  EXPECT_EQ(vrdx::OptionStates::ENABLED, info->defaultStates().getState(L"name"));
  EXPECT_EQ(1.0, info->defaults().getFloat(L"scale"));
  EXPECT_EQ(before, xmlOf(*info));
}

// Test that option-state maps use the bare keys and the XML the "_state" keys.
TEST(EncoderInfoImpl, StateKeysBareInMapsSuffixedInXML) {
  auto info = describedEncoder();
  const Validated v = validate(*info, nullptr);
  // Validated states use the option's own key, "name" for instance; the "_state" ending belongs to
  // the XML, where options and states stand side by side and would otherwise share a key.
  EXPECT_EQ((std::vector<std::wstring>{L"errorHandling", L"name", L"scale"}), sortedKeys(*v.states));
  const std::string xml = xmlOf(*info);
  for (const char* key : {"errorHandling_state", "name_state", "scale_state"})
    EXPECT_NE(std::string::npos, xml.find(std::string("key=\"") + key + "\" value=\"ENABLED\" type=\"str\"")) << key;
}

// Test that an option key beginning with "/enc/" is logged and refused with
// status 25 while the map stays stored, and that null is refused.
TEST(EncoderInfoImpl, SetDefaultOptionsRefusesEncoderKeys) {
  auto info = std::make_unique<TestEncoderInfo>();
  RecordingLogHandler handler({vrd::LOG_ERROR});
  {
    ScopedLogHandler scope(handler);
    try {
      // The call throws although it has already stored the map, so the checks after the block find
      // "/enc/x" in the description. A caller that catches the exception must not expect the
      // former defaults.
      info->setDefaultOptions(
          makeMap([](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"/enc/x", 1)); }));
      FAIL() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_KEY_NOT_SUPPORTED, e.getStatus());
    }
  }
  EXPECT_EQ((std::vector<std::wstring>{L"encoder option key '/enc/x' must not start with /enc/"}), handler.texts());
  // Confirms that the refused map replaced the one before it.
  EXPECT_EQ((std::vector<std::wstring>{L"/enc/x"}), sortedKeys(info->defaults()));

  try {
    // Null is reported with another exception type than a bad key, so a handler for
    // StatusException alone would not catch it unless the types were related.
    info->setDefaultOptions(nullptr);
    FAIL() << "no exception";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ("default options must not be null", e.what());
  }
}

// Test that an initial-shape attribute key without "/enc/" is logged and
// refused with status 25 while the map stays stored.
TEST(EncoderInfoImpl, SetInitialShapeAttributesRequiresEncoderKeys) {
  // The encoder already has default options, but no initial shape attributes that could answer the
  // check below.
  auto info = describedEncoder();
  RecordingLogHandler handler({vrd::LOG_ERROR});
  {
    ScopedLogHandler scope(handler);
    try {
      // The counterpart of the rule for options: "a" is refused because it lacks the prefix that
      // an option key must not have.
      info->setInitialShapeAttributes(
          makeMap([](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"a", 1)); }));
      FAIL() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_KEY_NOT_SUPPORTED, e.getStatus());
    }
  }
  EXPECT_EQ((std::vector<std::wstring>{L"initial shape attribute key 'a' must start with /enc/"}), handler.texts());
  size_t count = 0;
  // The keys remain readable after the exception, so the map was stored before the check threw.
  const wchar_t* const* keys = info->getInitialShapeAttributeKeys(&count);
  ASSERT_EQ(1u, count);
  EXPECT_STREQ(L"a", keys[0]);
}

// Test that the key check compares key sets, and logs both sets ascending at
// debug level when they differ.
TEST(EncoderInfoImpl, CheckOptionKeys) {
  auto info = describedEncoder();
  // Values differ from the defaults, and "name" is a bool instead of a string. The check must
  // still succeed, since it looks at keys alone.
  MapPtr sameKeys(makeMap([](vrd::AttributeMapBuilder& b) {
    ASSERT_EQ(vrd::STATUS_OK, b.setFloat(L"scale", 5.0));
    ASSERT_EQ(vrd::STATUS_OK, b.setBool(L"name", true));
    ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"errorHandling", 1));
  }));
  // Leaves out "scale".
  MapPtr missing(makeMap([](vrd::AttributeMapBuilder& b) {
    ASSERT_EQ(vrd::STATUS_OK, b.setString(L"name", L""));
    ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"errorHandling", 1));
  }));
  // Has the three required keys and one more; a check for missing keys alone would accept it.
  MapPtr extra(makeMap([](vrd::AttributeMapBuilder& b) {
    ASSERT_EQ(vrd::STATUS_OK, b.setFloat(L"scale", 5.0));
    ASSERT_EQ(vrd::STATUS_OK, b.setString(L"name", L""));
    ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"errorHandling", 1));
    ASSERT_EQ(vrd::STATUS_OK, b.setInt(L"another", 1));
  }));
  // The lines logged before the keys of the map under test. The order counts, because the recorded
  // texts are compared as one vector.
  const std::vector<std::wstring> expectedHead = {L"Encoder option keys do not match required key set!",
                                                  L"Expected keys:",
                                                  L"errorHandling",
                                                  L"name",
                                                  L"scale",
                                                  L"Current keys:"};
  // One map with the answer it must get; a true answer must log nothing.
  struct Case {
    const char* name;
    const vrd::AttributeMap* map;
    bool answer;
    std::vector<std::wstring> currentKeys; // logged after the head; none when the answer is true
  };
  const std::vector<Case> cases = {
      {"same keys", sameKeys.get(), true, {}},
      {"one missing", missing.get(), false, {L"errorHandling", L"name"}},
      {"one extra", extra.get(), false, {L"another", L"errorHandling", L"name", L"scale"}},
  };
  for (const Case& c : cases) {
    // A new handler for each case, so lines of an earlier case do not count.
    RecordingLogHandler handler({vrd::LOG_DEBUG});
    bool answer = false;
    {
      ScopedLogHandler scope(handler);
      answer = info->checkOptionKeys(c.map);
    }
    EXPECT_EQ(c.answer, answer) << c.name;
    std::vector<std::wstring> expected;
    if (!c.answer) {
      // For "one missing" this gives the six lines of the head followed by "errorHandling" and
      // "name", eight in all.
      expected = expectedHead;
      expected.insert(expected.end(), c.currentKeys.begin(), c.currentKeys.end());
    }
    EXPECT_EQ(expected, handler.texts()) << c.name;
  }
  // A null map is answered with false and not with an exception.
  EXPECT_FALSE(info->checkOptionKeys(nullptr));
}

// Test the getters' answers and statuses for empty and missing values.
TEST(EncoderInfoImpl, GetterStatuses) {
  auto info = describedEncoder();
  info->setInitialShapeAttributes(
      makeMap([](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setBool(L"/enc/flag", true)); }));
  vrd::Status status = vrd::STATUS_OK;

  // The type lookup covers both maps: "/enc/flag" comes from the initial shape attributes, "name"
  // from the default options.
  EXPECT_EQ(vrd::Attributable::PT_BOOL, info->getOptionType(L"/enc/flag", &status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(vrd::Attributable::PT_STRING, info->getOptionType(L"name", &status));
  // The key is taken as it is. "name" exists, but adding the prefix does not lead to it.
  EXPECT_EQ(vrd::Attributable::PT_UNDEFINED, info->getOptionType(L"/enc/name", &status));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, status);

  EXPECT_STREQ(L"com.example.TestEncoder", info->getID(&status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  // An unset text is given as an empty string together with an error status, so callers can use
  // the pointer without a null check.
  EXPECT_STREQ(L"", info->getName(&status));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, status);
  EXPECT_STREQ(L"", info->getDescription(&status));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, status);
  vrd::EncoderInfoImpl empty;
  EXPECT_STREQ(L"", empty.getID(&status));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, status);
  // A new description has a merit of 1000 and not 0.
  EXPECT_EQ(1000.0, empty.getMerit(&status));
  EXPECT_EQ(vrd::CT_UNDEFINED, empty.getType(&status));
  // Empty extensions count as a valid answer with STATUS_OK, unlike the empty ID above.
  EXPECT_STREQ(L"", empty.getExtensions(&status));
  EXPECT_EQ(vrd::STATUS_OK, status);

  // "name" is a known option, but without annotations it is reported like a key that does not
  // exist.
  EXPECT_EQ(0u, info->getNumAnnotations(L"name", &status));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, status);
  EXPECT_EQ(nullptr, info->getAnnotation(L"name", 0, &status));
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, status);
  // Hands the new annotation over; the test does not release it.
  info->addAnnotation(L"name", vrdx::AnnotationBuilder::createAnnotation(L"@Hidden"));
  EXPECT_EQ(1u, info->getNumAnnotations(L"name", &status));
  EXPECT_EQ(vrd::STATUS_OK, status);
  ASSERT_NE(nullptr, info->getAnnotation(L"name", 0, &status));
  EXPECT_STREQ(L"@Hidden", info->getAnnotation(L"name", 0)->getName());
  // The key now has one annotation, so index 1 is past the end. That is reported as an illegal
  // value, no longer as a missing key.
  EXPECT_EQ(nullptr, info->getAnnotation(L"name", 1, &status));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, status);
}

// Test the icon array: none, one, and one asked without a count pointer.
TEST(EncoderInfoImpl, Icons) {
  vrd::EncoderInfoImpl info;
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  // Starts at 7 so that the 0 below must have been written by the call.
  size_t count = 7;
  EXPECT_EQ(nullptr, info.getIcons(&count, &status));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(vrd::STATUS_OK, status);

  // Setting null on a description without an icon leaves it without one.
  info.setIcon(nullptr);
  EXPECT_EQ(nullptr, info.getIcons(&count));
  info.setIcon("aWNvbg==");
  const char* const* icons = info.getIcons(&count, &status);
  ASSERT_NE(nullptr, icons);
  EXPECT_EQ(1u, count);
  EXPECT_STREQ("aWNvbg==", icons[0]);
  EXPECT_EQ(vrd::STATUS_OK, status);
  // Without a count pointer the answer is null even though an icon is set, because the caller
  // could not know the length of the array.
  EXPECT_EQ(nullptr, info.getIcons(nullptr, &status));
  EXPECT_EQ(vrd::STATUS_ILLEGAL_VALUE, status);
}

// Test that option states hold each key once, list them ascending and refuse
// unknown keys without adding them.
TEST(OptionStatesImpl, KeysAndUnknownKeys) {
  // "a" is given twice and the keys are out of order; three keys in ascending order must remain.
  vrd::OptionStatesImpl states({L"b", L"a", L"c", L"a"});
  std::vector<std::wstring> keys;
  for (const std::wstring& key : states.getKeys())
    keys.push_back(key);
  EXPECT_EQ((std::vector<std::wstring>{L"a", L"b", L"c"}), keys);
  EXPECT_EQ(vrdx::OptionStates::ENABLED, states.getState(L"b"));
  states.setState(L"b", vrdx::OptionStates::DISABLED);
  EXPECT_EQ(vrdx::OptionStates::DISABLED, states.getState(L"b"));

  // Both calls use the unknown key "z": one reads, the other writes. They are wrapped in functions
  // so that one try block serves both.
  for (const auto& call :
       std::vector<std::function<void()>>{[&] { (void)states.getState(L"z"); }, [&] { states.setState(L"z", 1); }}) {
    try {
      call();
      FAIL() << "no exception";
    } catch (const vrdx::StatusException& e) {
      EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, e.getStatus());
    }
  }
  // Still three keys, so neither refused call added "z" on the way.
  EXPECT_EQ(3u, states.getKeys().size());
  // The number 7 still gets a usable text, the one for ENABLED.
  EXPECT_STREQ(L"ENABLED", vrd::optionStateText(7));
}

// Test the exact XML of a description with empty maps.
TEST(EncoderInfoImpl, XMLOfEmptyMaps) {
  vrd::EncoderInfoImpl info;
  info.setID(L"com.example.ErrorEncoder");
  info.setType(vrd::CT_SRLERROR);
  info.setName(L"Error Encoder");
  info.setDescription(L"Writes rule errors");
  info.setExtensions(vrdx::FileExtensions(L".txt"));
  // Compared character by character, blank lines included, so a change of white space fails too.
  // Neither map was set, yet both blocks are written, and there is no icon element. The merit is
  // the starting value of 1000.
  EXPECT_EQ("<EncoderInfo>\n"
            "\t<ID>com.example.ErrorEncoder</ID>\n"
            "\t<Type>CT_SRLERROR</Type>\n"
            "\t<Name>Error Encoder</Name>\n"
            "\t<Description>Writes rule errors</Description>\n"
            "\t<Extensions>.txt;</Extensions>\n"
            "\t<Merit>1000</Merit>\n"
            "<InitialShapeAttributes>\n"
            "<attributable>\n"
            "</attributable><annotations>\n"
            "</annotations>\n"
            "\n"
            "</InitialShapeAttributes>\n"
            "\n"
            "<DefaultOptions>\n"
            "<attributable>\n"
            "</attributable><annotations>\n"
            "</annotations>\n"
            "\n"
            "</DefaultOptions>\n"
            "</EncoderInfo>",
            xmlOf(info));
}

// Test that a full description's XML parses and holds the values, the state
// keys, the icon and the annotation blocks.
TEST(EncoderInfoImpl, XMLParsesWithPython) {
  VRD_REQUIRE_PYTHON();
  auto info = describedEncoder();
  info->setMerit(2.5);
  info->setIcon("aWNvbg==");
  // The umlaut checks that wide text gets through the XML with its encoding intact.
  info->setInitialShapeAttributes(
      makeMap([](vrd::AttributeMapBuilder& b) { ASSERT_EQ(vrd::STATUS_OK, b.setString(L"/enc/layer", L"L\u00e4")); }));
  // A bare ampersand would make the XML malformed, so the parser succeeds only if this value was
  // escaped.
  info->addAnnotation(L"name", vrdx::AnnotationBuilder::createAnnotation(L"@Label", L"", L"Name & more"));
  info->addAnnotation(L"name", vrdx::AnnotationBuilder::createAnnotation(L"@Order", L"", 3.0));
  info->addAnnotation(L"/enc/layer", vrdx::AnnotationBuilder::createAnnotation(L"@Hidden"));
  // Sorts the attributes, because their order in the map is not fixed, and keeps the annotations
  // in document order, because that is part of what is tested. A missing XML attribute is printed
  // as None.
  const std::string script = R"PY(
import sys, xml.etree.ElementTree as ET
root = ET.fromstring(sys.stdin.buffer.read())
print(root.tag, root.find('Type').text, root.find('Merit').text, root.find('Icon').text)
for block in ('InitialShapeAttributes', 'DefaultOptions'):
    b = root.find(block)
    attrs = sorted((a.get('key'), a.get('value'), a.get('type')) for a in b.find('attributable'))
    print(block, attrs)
    for ann in b.find('annotations'):
        print(' ', ann.get('key'), [(a.get('name'), [(x.get('type'), x.get('key'), x.get('value')) for x in a.find('arguments')]) for a in ann])
)PY";
  const std::string output = vrdtest::runPython(script, xmlOf(*info));
  // Numbers appear in two forms: the option "scale" as 1.0 and the annotation's 3.0 as 3. The None
  // entries show that an empty argument key is left out of the XML.
  EXPECT_EQ("EncoderInfo CT_SRLERROR 2.5 aWNvbg==\n"
            "InitialShapeAttributes [('/enc/layer', 'L\u00e4', 'str')]\n"
            "  /enc/layer [('@Hidden', [])]\n"
            "DefaultOptions [('errorHandling', '2', 'int'), ('errorHandling_state', 'ENABLED', 'str'), "
            "('name', 'x', 'str'), ('name_state', 'ENABLED', 'str'), ('scale', '1.0', 'float'), "
            "('scale_state', 'ENABLED', 'str')]\n"
            "  name [('@Label', [('str', None, 'Name & more')]), ('@Order', [('float', None, '3')])]\n",
            output);
}

// The numbers of a description's XML under the current global locale.
void checkNumbersIgnoreLocale(const std::locale& locale) {
  // The numbers are chosen to expose a locale. At six significant digits the merit 1234567.5
  // becomes 1.23457e+06, and 1234.5 has both a thousands place and a decimal point.
  auto info = describedEncoder();
  info->setMerit(1234567.5);
  info->addAnnotation(L"scale", vrdx::AnnotationBuilder::createAnnotation(L"@Order", L"", 1234.5));
  // The locale has to be in force while the XML is written, since a stream takes the global locale
  // when it is constructed.
  vrdtest::ScopedGlobalLocale scope(locale);
  const std::string xml = xmlOf(*info);
  EXPECT_NE(std::string::npos, xml.find("<Merit>1.23457e+06</Merit>"));
  EXPECT_NE(std::string::npos, xml.find("<argument type=\"float\" value=\"1234.5\"/>"));
  EXPECT_NE(std::string::npos, xml.find("key=\"scale\" value=\"1.0\" type=\"float\""));
}

// Test that numbers in the XML ignore a grouping global locale.
TEST(EncoderInfoImpl, XMLNumbersUnderGroupingLocale) {
  // Digit grouping would turn 1234.5 into something like 1,234.5.
  checkNumbersIgnoreLocale(vrdtest::makeGroupingLocale());
}

// Test that numbers in the XML ignore the German global locale.
TEST(EncoderInfoImpl, XMLNumbersUnderGermanLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  // German number format has a decimal comma, so 1234.5 would come out with a comma in place of
  // the point.
  checkNumbersIgnoreLocale(*german);
}

// Test that a content type out of range makes toXML fail with status 1 and
// the logged message, leaving the buffer alone.
TEST(EncoderInfoImpl, XMLOfTypeOutOfRange) {
  vrd::EncoderInfoImpl info;
  // setType accepts the number as it is; the failure comes later, when toXML needs a name for the
  // type.
  info.setType(static_cast<vrd::ContentType>(14));
  RecordingLogHandler handler({vrd::LOG_ERROR});
  // The text lets the test see whether toXML wrote anything before it failed.
  char buffer[8] = "keep";
  size_t size = sizeof(buffer);
  vrd::Status status = vrd::STATUS_OK;
  {
    ScopedLogHandler scope(handler);
    // The buffer pointer is returned on failure too, so the status is what tells the caller about
    // it.
    EXPECT_EQ(buffer, info.toXML(buffer, &size, &status));
  }
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
  EXPECT_STREQ("keep", buffer);
  EXPECT_EQ(
      (std::vector<std::wstring>{L"EncoderInfoImpl::toXML failed, exception caught: 'content type is out of range'"}),
      handler.texts());
}

// Test the string-buffer rule of toXML.
TEST(EncoderInfoImpl, XMLBufferRule) {
  auto info = describedEncoder();
  const std::string xml = xmlOf(*info);
  // One more than the text for the closing NUL; toXML reports sizes that include it.
  const size_t needed = xml.size() + 1;
  struct Case {
    const char* name;
    size_t size;
    vrd::Status status;
    std::string content; // up to and with the first NUL
  };
  // With the exact size the whole text fits. One less costs the last character, because the NUL
  // still needs its place; with size 1 only the NUL remains.
  const std::vector<Case> cases = {
      {"exact size", needed, vrd::STATUS_OK, xml},
      {"size 1", 1, vrd::STATUS_STRING_TRUNCATED, ""},
      {"larger", needed + 10, vrd::STATUS_OK, xml},
      {"one short", needed - 1, vrd::STATUS_STRING_TRUNCATED, xml.substr(0, xml.size() - 1)},
  };
  for (const Case& c : cases) {
    // Filled with 'X' so that a NUL found later must have been written by toXML.
    std::string buffer(c.size, 'X');
    size_t size = c.size;
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    info->toXML(buffer.data(), &size, &status);
    // The size comes back as the full need even when the text was cut, so a caller can allocate
    // that much and call again.
    EXPECT_EQ(needed, size) << c.name;
    EXPECT_EQ(c.status, status) << c.name;
    EXPECT_EQ(c.content, std::string(buffer.c_str())) << c.name;
    // The string built above ends at the first NUL; this checks that it stands directly behind the
    // content.
    EXPECT_EQ('\0', buffer[c.content.size()]) << c.name;
  }
  // Size 0 is tested apart from the table: a single char outside any buffer shows that not even
  // the NUL is written.
  size_t size = 0;
  vrd::Status status = vrd::STATUS_OK;
  char untouched = 'X';
  info->toXML(&untouched, &size, &status);
  EXPECT_EQ(needed, size);
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, status);
  EXPECT_EQ('X', untouched);
}

// Test that a copy has maps, annotations and icon of its own and shares the
// option states and the validator.
TEST(EncoderInfoImpl, CopyIsDeep) {
  auto validator = std::make_shared<RecordingValidator>();
  auto info = describedEncoder(validator);
  info->setIcon("aWNvbg==");
  info->addAnnotation(L"name", vrdx::AnnotationBuilder::createAnnotation(L"@Label", L"", L"Name"));
  const std::string xml = xmlOf(*info);
  vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfoImpl> copy(info->clone());
  // The addresses must be compared while the source still exists; the next step destroys it.
  EXPECT_NE(info->getAnnotation(L"name", 0), copy->getAnnotation(L"name", 0));
  // From here on, anything the copy merely borrowed from its source would be invalid.
  info.reset();

  EXPECT_EQ(xml, xmlOf(*copy));
  ASSERT_NE(nullptr, copy->getAnnotation(L"name", 0));
  EXPECT_STREQ(L"@Label", copy->getAnnotation(L"name", 0)->getName());
  size_t count = 0;
  EXPECT_STREQ("aWNvbg==", copy->getIcons(&count)[0]);
  const Validated v = validate(*copy, nullptr);
  // The test's validator counts the copy's call, so the copy uses the same validator object and
  // not a duplicate.
  EXPECT_EQ(1, validator->mCalls);
  EXPECT_EQ(2.0, v.options->getFloat(L"scale"));
}

} // namespace
