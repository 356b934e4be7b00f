//===- tests/core/shapeviews/ShapeImplTest.cpp - The core's shape view ----===//
#include "core/shapeviews/ShapeImpl.h"

#include "core/attributestore/AttributeStoreTestSupport.h"
#include "core/derivation/ShapeTreeFixtures.h"
#include "core/materials/MaterialImpl.h"
#include "core/materials/MaterialObjectSupport.h"
#include "support/Thrown.h"

#include "util/TrimPlane.h"
#include "vrdx/Mesh.h"
#include "vrdx/TrimPlane.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

const auto* const gShaderEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

// Test that the encoders read a view's rule attributes through its
// derivation's store and the record's index set, with the rule class's
// types (the store's name rewrite included).
TEST(ShapeImpl, RuleAttributesThroughTheEncoderServices) {
  auto context = vrdtest::makeDerivationContext();
  context->mRuleClass = std::make_shared<SRB>();
  context->mRuleClass->mCompilerVersion = {2, 10};
  context->mRuleClass->mAttributeTypes = {{L"height", 2}, {L"Default$height", 2}};
  context->mRootShape->setAttrIndexSet(vrdtest::writeFloat(context->mAttributeStore, nullptr, L"height", 10.0));
  const vrdx::ShapeImpl view(context->mRootShape.get(), context, nullptr);

  EXPECT_EQ(&view.getAttributeStore(), &context->mAttributeStore);
  EXPECT_EQ(view.getAttrIndexSet(), context->mRootShape->mAttrIndexSet);
  EXPECT_EQ(&view.getRuleClass(), context->mRuleClass.get());
  const auto values = vrdx::CoreEncoderServices().getRuleAttributeValues(view);
  double height = 0.0;
  EXPECT_TRUE(values->findFloat(L"Default$height", height));
  EXPECT_EQ(height, 10.0);
  EXPECT_EQ(values->getType(L"height"), vrdx::RuleAttributeType::FLOAT);

  context->mRuleClass.reset();
  EXPECT_EQ(vrdtest::thrownText<std::logic_error>([&] { view.getRuleClass(); }),
            "ShapeImpl: the derivation context has no rule class");
}

// Test that a view makes its material once, equal to the record's, that
// views of records sharing a geometry proxy share one geometry object, and
// that trim planes are converted once, in the record's order, as the
// derivation's converter keeps them.
TEST(ShapeImpl, ContentObjectsAreMadeOnce) {
  auto context = vrdtest::makeDerivationContext();
  Shape& first = *context->mRootShape;
  first.mMaterial.diffuseColor({0.25, 0.5, 0.75});
  Shape second(first, false);
  util::MeshFace face(util::IndexList{0, 1, 2});
  for (const char* name : {"left", "right"})
    second.mTrimPlanes.push_back(std::make_shared<util::TrimPlane>(
        std::string(name), std::vector<util::Vector3<double>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, face,
        util::Vector3<double>{0, 0, 0}, util::Vector3<double>{1, 0, 0}));
  const auto firstView = std::make_shared<vrdx::ShapeImpl>(&first, context, nullptr);
  const auto secondView = std::make_shared<vrdx::ShapeImpl>(&second, context, nullptr);
  const vrdx::Shape& view = *secondView;

  const auto material = view.getMaterial();
  ASSERT_NE(material, nullptr);
  EXPECT_EQ(view.getMaterial(), material);
  EXPECT_TRUE(dynamic_cast<const vrdx::MaterialImpl&>(*material).getMaterial() == second.mMaterial);
  EXPECT_NE(firstView->getMaterial(), material);

  const auto geometry = view.getGeometry();
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(firstView->getGeometry(), geometry);

  EXPECT_TRUE(firstView->getTrimPlanes().empty());
  const auto& planes = view.getTrimPlanes();
  ASSERT_EQ(planes.size(), 2u);
  EXPECT_EQ(&view.getTrimPlanes(), &planes);
  EXPECT_EQ(view.getTrimPlanes().size(), 2u);
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(planes[i], context->mGeometryConverter.getTrimPlane(second.mTrimPlanes[i]));
  EXPECT_EQ(planes[0]->getMesh()->getName(), std::wstring(L"left"));
}

// Test the shape symbol and its two integer halves: a record no rule call
// made, one made by a call without a rule, and rules of file 1 under import
// indices 0 and 2.
TEST(ShapeImpl, ShapeSymbol) {
  auto context = vrdtest::makeDerivationContext();
  Shape& root = *context->mRootShape;
  SRB file;
  file.mLoadId = 1;
  SRB::Method rule;
  rule.mIndex = 5;
  rule.mOwner = &file;
  struct Case {
    const char* name;
    bool hasParent;
    bool assigned;
    const SRB::Method* rule;
    int32_t importIndex;
    int64_t symbol;
    int32_t low;
    int32_t high;
  };
  const Case cases[] = {
      {"root", false, true, &rule, 0, -1, 65535, -65536},
      {"not made by a rule call", true, false, nullptr, -1, -1, 65535, -65536},
      {"call without a rule", true, true, nullptr, 0, 0, 0, 0},
      {"import 0", true, true, &rule, 0, 65541, 5, 65536},
      {"import 2", true, true, &rule, 2, 8590000133, 5, 65536},
  };
  for (const Case& c : cases) {
    Shape record(root, false);
    record.mParent = c.hasParent ? &root : nullptr;
    record.mRuleAssigned = c.assigned;
    record.mRule = c.rule;
    record.mRuleOwnerIndex = c.importIndex;
    const vrdx::ShapeImpl view(&record, context, nullptr);
    EXPECT_EQ(view.getShapeSymbol(), c.symbol) << c.name;
    EXPECT_EQ(view.getInt(L".shapeSymbol0"), c.low) << c.name;
    EXPECT_EQ(view.getInt(L".shapeSymbol1"), c.high) << c.name;
  }
}

} // namespace
