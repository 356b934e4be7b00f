//===- tests/core/shapes/ShapeImplTest.cpp - The core's shape view --------===//
#include "core/shapes/ShapeImpl.h"

#include "core/attributestore/AttributeStoreTestSupport.h"
#include "core/derivation/ShapeTreeFixtures.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Test that the encoders read a view's rule attributes through its
// derivation's store and the record's index set, with the rule class's
// types (the store's name rewrite included).
TEST(ShapeImpl, RuleAttributesThroughTheEncoderServices) {
  auto context = vrdtest::makeDerivationContext();
  context->mRuleClass = std::make_shared<SRB>();
  context->mRuleClass->mCompilerVersion = {2, 10};
  // Both spellings are declared with type 2, which the getType check at the end of this part reads
  // back as FLOAT.
  context->mRuleClass->mAttributeTypes = {{L"height", 2}, {L"Default$height", 2}};
  // The value is written under the plain name only. The set that writeFloat returns has to be
  // attached to the root shape, since the view finds its attributes through that record.
  context->mRootShape->setAttrIndexSet(vrdtest::writeFloat(context->mAttributeStore, nullptr, L"height", 10.0));
  // The view gets a bare pointer to a shape the context owns, so the context must outlive every
  // use of the view.
  const vrdx::ShapeImpl view(context->mRootShape.get(), context, nullptr);

  // Addresses are compared, so an equal copy of the store would not pass.
  EXPECT_EQ(&view.getAttributeStore(), &context->mAttributeStore);
  EXPECT_EQ(view.getAttrIndexSet(), context->mRootShape->mAttrIndexSet);
  EXPECT_EQ(&view.getRuleClass(), context->mRuleClass.get());
  const auto values = vrdx::CoreEncoderServices().getRuleAttributeValues(view);
  double height = 0.0;
  // Written as height, found as Default$height: 10.0 can only come from the store, as the local
  // starts at 0.0.
  EXPECT_TRUE(values->findFloat(L"Default$height", height));
  EXPECT_EQ(height, 10.0);
  EXPECT_EQ(values->getType(L"height"), vrdx::RuleAttributeType::FLOAT);

  // Clearing the class after the view was built shows that getRuleClass looks it up in the shared
  // context on each call. It comes last because the checks above need the class.
  context->mRuleClass.reset();
  EXPECT_EQ(vrdtest::thrownText<std::logic_error>([&] { view.getRuleClass(); }),
            "ShapeImpl: the derivation context has no rule class");
}

// Test that the members not built yet fail with their own names, through
// the extension interface an encoder uses.
TEST(ShapeImpl, MembersNotBuiltYetSaySo) {
  auto context = vrdtest::makeDerivationContext();
  const auto view = std::make_shared<vrdx::ShapeImpl>(context->mRootShape.get(), context, nullptr);
  const vrdx::Shape& shape = *view;
  // Each name is both the failure label and the end of the expected message, so it must match the
  // member its lambda calls. A member that starts to return a value has to leave this list.
  const std::vector<std::pair<std::string, std::function<void()>>> members{
      {"getGeometry", [&] { shape.getGeometry(); }},
      {"getMaterial", [&] { shape.getMaterial(); }},
      {"getShapeSymbol", [&] { shape.getShapeSymbol(); }},
      {"getTrimPlanes", [&] { shape.getTrimPlanes(); }},
      {"getKeys", [&] { shape.getKeys(); }},
      {"hasKey", [&] { shape.hasKey(L".ID"); }},
      {"getType", [&] { shape.getType(L".ID"); }},
      {"getBool", [&] { shape.getBool(L"trim.vertical"); }},
      {"getInt", [&] { shape.getInt(L".ID"); }},
      {"getFloat", [&] { shape.getFloat(L"scope.sx"); }},
      {"getString", [&] { shape.getString(L"comp.sel"); }},
      {"getBoolArray", [&] { shape.getBoolArray(L"a"); }},
      {"getIntArray", [&] { shape.getIntArray(L"a"); }},
      {"getFloatArray", [&] { shape.getFloatArray(L"a"); }},
      {"getStringArray", [&] { shape.getStringArray(L"a"); }},
      {"getBlindData", [&] { shape.getBlindData(L"/PK/extractAttributesUsage"); }},
  };
  for (const auto& m : members) {
    // Each lambda runs twice, once for the status and once for the text; for getKeys the text ends
    // in ShapeImpl::getKeys.
    EXPECT_EQ(vrdtest::thrownStatus(m.second), 1) << m.first;
    EXPECT_EQ(vrdtest::thrownText<vrdx::StatusException>(m.second),
              "Unspecified error. not implemented: ShapeImpl::" + m.first);
  }
}

} // namespace
