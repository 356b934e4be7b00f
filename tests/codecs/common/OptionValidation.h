//===- tests/codecs/common/OptionValidation.h - Encoder options as the host validates them ===//
//
// Options given by a test, completed with an encoder description's defaults
// and corrected by its validator, with the states of every option; and a
// table of such cases with the values and states expected.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_COMMON_OPTIONVALIDATION_H
#define VRD_TESTS_CODECS_COMMON_OPTIONVALIDATION_H

#include "core/logging/RecordingLogHandler.h"
#include "support/OptionTexts.h"

#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Log.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vrdtest {

using Writer = std::function<void(vrd::AttributeMapBuilder&)>;

struct Validated {
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options;
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> states;

  std::string value(const wchar_t* key) const { return valueText(*options, key); }
  std::string state(const wchar_t* key) const { return utf8Text(states->getString(key)); }
};

// The host's view: the options given, completed with the defaults and
// corrected by the validator, with the states of every option.
inline Validated validate(const vrd::EncoderInfo& info, const Writer& write) {
  const vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> builder(vrd::AttributeMapBuilder::create());
  write(*builder);
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> given(builder->createAttributeMapAndReset());
  const vrd::AttributeMap* options = nullptr;
  const vrd::AttributeMap* states = nullptr;
  EXPECT_EQ(vrd::STATUS_OK, info.createValidatedOptionsAndStates(given.get(), &options, &states));
  return {vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>(options),
          vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>(states)};
}

struct Expectation {
  const wchar_t* key;
  std::string value; // empty: not checked
  std::string state; // empty: not checked
};

struct Case {
  const char* name;
  Writer write;
  std::vector<Expectation> expected;
};

inline Writer both(Writer a, Writer b) {
  return [a, b](vrd::AttributeMapBuilder& builder) {
    a(builder);
    b(builder);
  };
}

/// Validates every case of \p cases with \p info and checks the values and
/// states it expects; the validator must not log.
template <size_t N> void expectValidatedCases(const vrd::EncoderInfo& info, const Case (&cases)[N]) {
  RecordingLogHandler log;
  ASSERT_EQ(vrd::STATUS_OK, vrd::addLogHandler(&log));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Validated v = validate(info, c.write);
    for (const Expectation& e : c.expected) {
      if (!e.value.empty()) {
        EXPECT_EQ(e.value, v.value(e.key)) << utf8Text(e.key);
      }
      if (!e.state.empty()) {
        EXPECT_EQ(e.state, v.state(e.key)) << utf8Text(e.key);
      }
    }
  }
  EXPECT_EQ(vrd::STATUS_OK, vrd::removeLogHandler(&log));
  EXPECT_TRUE(log.texts().empty());
}

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_OPTIONVALIDATION_H
