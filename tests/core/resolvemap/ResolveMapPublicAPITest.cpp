//===- tests/core/resolvemap/ResolveMapPublicAPITest.cpp - Exported API ---===//
#include "vrd/Init.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Test that a host builds, queries and releases a map through the shared
// library alone.
TEST(ResolveMapPublicAPI, BuildsAndQueriesMaps) {
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  vrd::ResolveMapBuilder* builder = vrd::ResolveMapBuilder::create(&status);
  ASSERT_NE(nullptr, builder);
  EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(L"rules/a.srb", L"file:/C:/a.srb", true));
  EXPECT_EQ(vrd::STATUS_OK, builder->addEntry(L"assets/t.png", L"file:/C:/t.png", false));
  const vrd::ResolveMap* map = builder->createResolveMapAndReset(&status);
  ASSERT_NE(nullptr, map);
  builder->destroy();

  EXPECT_STREQ(L"rules/a.srb", map->findSRBKey(&status));
  wchar_t result[64];
  size_t size = 64;
  map->searchKey(L"", L"Ext=png", result, &size, &status);
  EXPECT_EQ(std::wstring(L"assets/t.png;"), result);

  const auto* extensionMap = dynamic_cast<const vrdx::ResolveMap*>(map);
  ASSERT_NE(nullptr, extensionMap);
  EXPECT_EQ(L"file:/C:/t.png", vrdx::ResolveMap::resolveKeyWithURIFallback(extensionMap, L"assets/t.png")->wstring());
  EXPECT_EQ(L"assets/x.png", vrdx::ResolveMap::anchorRelativeKey(map, L"assets/t.png", L"x.png"));
  EXPECT_EQ(L"a/b", vrdx::ResolveMap::replaceLastKeySegment(L"a/c", L"b"));
  EXPECT_THROW(vrdx::ResolveMap::anchorEmbeddedKey(L"m.fbx", L"../a"), vrdx::StatusException);

  vrd::ResolveMapBuilder* copy = vrd::ResolveMapBuilder::createFromResolveMap(map, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  copy->destroy();
  map->destroy();
}

// Test vrd::createResolveMap through the exports: 34 while the runtime is
// down; once up, 16 for a text that is no URI and 1 for a URI that no
// provider can read.
TEST(ResolveMapPublicAPI, CreateResolveMapAnswersStatuses) {
  vrd::Status status = vrd::STATUS_OK;
  EXPECT_EQ(nullptr, vrd::createResolveMap(L"file:/C:/p.qbx", nullptr, &status));
  EXPECT_EQ(vrd::STATUS_NOT_INITIALIZED, status);

  const vrd::Object* handle = vrd::init(nullptr, 0, vrd::LOG_NONE, &status);
  ASSERT_NE(nullptr, handle);
  EXPECT_EQ(nullptr, vrd::createResolveMap(L"a b", nullptr, &status));
  EXPECT_EQ(vrd::STATUS_INVALID_URI, status);
  EXPECT_EQ(nullptr, vrd::createResolveMap(L"zzz:/p.qbx", nullptr, &status));
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
  handle->destroy();
}

} // namespace
