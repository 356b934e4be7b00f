//===- tests/core/materials/DefaultMaterialInstallTest.cpp - Installing the defaults ===//
//
// Start-up replaces the process defaults once: this executable owns that step.
//
//===----------------------------------------------------------------------===//
#include "core/materials/MaterialTestShader.h"

#include "core/materials/DefaultMaterialInstall.h"
#include "util/Material.h"

#include <gtest/gtest.h>

namespace {

// Test that a reference to the default shader taken before the install stays valid and names the new definition,
// that new materials take the new defaults, and that a material made before keeps the old ones.
TEST(DefaultMaterialInstall, ReplacesDefinitionsNotObjects) {
  const util::Shader& early = util::Shader::getDefaultShader();
  EXPECT_EQ(L"EmptyShader", early.getName());
  const util::Material before(early);
  EXPECT_EQ(nullptr, before.getFloatPtr(vrdtest::KEY_F));

  vrdtest::installTestDefaults();
  EXPECT_EQ(&early, &util::Shader::getDefaultShader());
  EXPECT_EQ(L"TestShader", early.getName());
  EXPECT_EQ(vrdtest::KEY_I, early.getKeyIndex(L"i"));

  const util::Material after(early);
  EXPECT_EQ(0.1, *after.getFloatPtr(vrdtest::KEY_F));
  EXPECT_EQ(nullptr, before.getFloatPtr(vrdtest::KEY_F));
  EXPECT_EQ(L"EmptyShader", before.getValues().mShader.getName());
}

} // namespace
