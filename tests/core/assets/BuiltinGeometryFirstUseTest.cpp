//===- tests/core/assets/BuiltinGeometryFirstUseTest.cpp - The first call -===//
#include "core/assets/BuiltinAssetsTestSupport.h"

#include "core/assets/BuiltinAssets.h"
#include "vrdx/Geometry.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using vrdx::BuiltinAssets;
using vrdx::URI;

// Test, in a fresh process, that the very first request makes the cube with
// that request's URI whatever it asks for (a refused name makes nothing), and that a fixed name first asked
// with a query keeps its fixed mesh name but carries the request's URI.
TEST(BuiltinGeometryFirstUse, CubeCarriesTheFirstRequestsURI) {
  EXPECT_THROW(BuiltinAssets::getBuiltinGeometry(URI::create(L"builtin:sphere_5000_8")), std::out_of_range);
  const auto sphere = BuiltinAssets::getBuiltinGeometry(URI::create(L"builtin:sphere_8_4?first"));
  const auto cube = BuiltinAssets::getBuiltinGeometry(URI::create(L"builtin:cube"));
  EXPECT_NE(sphere, cube);
  EXPECT_EQ(cube->getURI()->wstring(), L"builtin:sphere_8_4?first");
  EXPECT_EQ(vrdtest::coreProxyOf(cube)->mMeshes[0]->mName, "builtin:cube");
  EXPECT_EQ(sphere->getURI()->wstring(), L"builtin:sphere_8_4?first");
  EXPECT_EQ(vrdtest::coreProxyOf(sphere)->mMeshes[0]->mName, "builtin:sphere_8_4?first");

  const auto quad = BuiltinAssets::getBuiltinGeometry(URI::create(L"builtin:quad_zx?first=1"));
  EXPECT_EQ(quad->getURI()->wstring(), L"builtin:quad_zx?first=1");
  EXPECT_EQ(vrdtest::coreProxyOf(quad)->mName, "builtin:quad_zx");
  EXPECT_EQ(BuiltinAssets::getBuiltinGeometry(URI::create(L"builtin:quad_zx")), quad);
}

} // namespace
