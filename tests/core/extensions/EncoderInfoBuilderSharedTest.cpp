//===- tests/core/extensions/EncoderInfoBuilderSharedTest.cpp - Plug-in view ===//
//
// Describes an encoder the way a plug-in does: through the shared core's
// exported classes only.
//
//===----------------------------------------------------------------------===//
#include "vrd/AttributeMapBuilder.h"
#include "vrd/EncoderInfo.h"
#include "vrdx/BoolFromString.h"
#include "vrdx/EncodeOptionsAnnotator.h"
#include "vrdx/EncodeOptionsValidator.h"
#include "vrdx/EncoderInfoBuilder.h"
#include "vrdx/StatusException.h"
#include "vrdx/StringEnum.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Walks through a plug-in's use of the builder: describe an encoder, annotate its options, set a
// validator, then let the finished description validate two option sets. ModeValidator derives the
// state of "detail" from the value of "mode", so the test needs both keys in the default options.
// The description is created before anything is validated, and the maps it returns are wrapped at
// once because the caller has to release them.
const vrdx::StringEnum::PodItem MODES[] = {{0, L"fast", L"Fast"}, {1, L"exact", L"Exact"}};

// Disables "detail" unless "mode" is "exact".
class ModeValidator : public vrdx::EncodeOptionsValidator {
public:
  // Changes states only, so the builder for option values stays unnamed.
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& /*optionsBuilder*/,
                std::shared_ptr<vrdx::OptionStates>& states) override {
    // Constructing a std::wstring from a null pointer is undefined, so "mode" has to be a string
    // option; the defaults below see to that.
    const std::wstring mode = options->getString(L"mode");
    states->setState(L"detail", mode == L"exact" ? vrdx::OptionStates::ENABLED : vrdx::OptionStates::DISABLED);
  }
};

// Test that a plug-in can describe, annotate and validate its encoder through
// the exported classes.
TEST(EncoderInfoBuilderShared, DescribeAnnotateValidate) {
  vrdx::EncoderInfoBuilder builder;
  builder.setID(L"com.example.Plugin");
  builder.setType(vrd::CT_GEOMETRY);
  builder.setExtension(L".xyz");
  builder.setValidator(std::make_shared<ModeValidator>());
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> options(vrd::AttributeMapBuilder::create());
  ASSERT_EQ(vrd::STATUS_OK, options->setString(L"mode", L"fast"));
  ASSERT_EQ(vrd::STATUS_OK, options->setBool(L"detail", true));
  builder.setDefaultOptions(options->createAttributeMap());
  vrdx::EncodeOptionsAnnotator annotator(builder);
  const std::wstring mode = L"mode";
  annotator.option(mode).setLabel(L"Mode").setEnumerants(vrdx::StringEnum(MODES));
  // The map holds "mode" and "detail", and initial shape attribute keys must start with "/enc/",
  // so the builder refuses it with a status exception.
  EXPECT_THROW(builder.setInitialShapeAttributes(options->createAttributeMap()), vrdx::StatusException);

  vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(builder.createAndReset());
  // The label is one annotation and the enumeration the other.
  EXPECT_EQ(2u, info->getNumAnnotations(L"mode"));
  EXPECT_STREQ(L".xyz;", info->getExtensions());

  // Changes the mode from the default "fast" to "exact", which should turn "detail" from DISABLED
  // to ENABLED.
  ASSERT_EQ(vrd::STATUS_OK, options->setString(L"mode", L"exact"));
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> given(options->createAttributeMap());
  const vrd::AttributeMap* validated = nullptr;
  const vrd::AttributeMap* states = nullptr;
  ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(given.get(), &validated, &states));
  // Takes ownership before validated and states are overwritten by the second call below;
  // otherwise the first pair of maps would leak.
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> ownedValidated(validated);
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> ownedStates(states);
  EXPECT_STREQ(L"ENABLED", states->getString(L"detail"));
  // A null option map stands for the defaults, where the mode is "fast".
  ASSERT_EQ(vrd::STATUS_OK, info->createValidatedOptionsAndStates(nullptr, &validated, &states));
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> ownedDefaults(validated);
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> ownedDefaultStates(states);
  EXPECT_STREQ(L"DISABLED", states->getString(L"detail"));
  EXPECT_TRUE(vrdx::boolFromString(std::string("Yes")));
}

} // namespace
