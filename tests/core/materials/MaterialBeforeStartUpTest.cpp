//===- tests/core/materials/MaterialBeforeStartUpTest.cpp - Early materials ===//
//
// Materials made before the built-in shader exists hold none of its keys, in
// their own values or their defaults: their named getters must answer the
// type's default instead of reading through null.
//
//===----------------------------------------------------------------------===//
#include "core/materials/PlenwickShader.h"
#include "support/Thrown.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Test that a material built before start-up answers 0, false and "" for the built-in attributes afterwards, while
// a material built after start-up answers the built-in defaults.
TEST(MaterialBeforeStartUp, AnswersTypeDefaults) {
  ASSERT_EQ(0u, vrd::getDefinePlenwickShaderCallCount()) << "run the whole executable";
  EXPECT_EQ("unknown SRL map name: colormap", vrdtest::thrownText<std::invalid_argument>([] {
              vrdx::Material::getShaderTextureArrayKeyAndIndexFromSRLMapName(L"colormap");
            }));
  const auto early = vrdx::MaterialBuilder().createShared();
  vrd::definePlenwickShader();

  EXPECT_EQ(0.0, early->color_r());
  EXPECT_EQ(0.0, early->opacity());
  EXPECT_EQ(L"", early->name());
  EXPECT_EQ(L"", early->dirtmap());
  EXPECT_FALSE(early->doubleSided());
  EXPECT_EQ((std::vector<double>{0.0, 0.0, 0.0}), early->diffuseColor());
  EXPECT_EQ(L"EmptyShader", early->shader());
  EXPECT_THROW(early->diffuseMap(), std::invalid_argument);

  const auto late = vrdx::MaterialBuilder().createShared();
  EXPECT_EQ(1.0, late->color_r());
  EXPECT_EQ(L"PlenwickMaterial", late->name());
  EXPECT_EQ((std::pair<std::wstring, size_t>(L"diffuseMap", 0)),
            vrdx::Material::getShaderTextureArrayKeyAndIndexFromSRLMapName(L"colormap"));
}

} // namespace
