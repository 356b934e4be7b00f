//===- tests/core/attributestore/MapAttributeStoreTest.cpp - Keyed values -===//
#include "core/attributestore/MapAttributeStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Test that every registration gives a fresh number and the name keeps the latest.
TEST(MapAttributeStoreBuilder, RegisterName) {
  MapAttributeStoreBuilder builder;
  EXPECT_EQ(1, builder.registerName(L"streetWidth"));
  EXPECT_EQ(2, builder.registerName(L"streetWidth"));
  EXPECT_EQ(3, builder.registerName(L"other"));
  EXPECT_EQ((std::map<std::wstring, int32_t>{{L"other", 3}, {L"streetWidth", 2}}), builder.mNames);
}

// Test float entries: appended, keyed per number, overwritten by a repeated key, NaN ignored.
TEST(MapAttributeStoreBuilder, AddFloat) {
  auto builder = std::make_unique<MapAttributeStoreBuilder>();
  const int32_t n = builder->registerName(L"streetWidth");
  builder->addFloat(n, 0.0, 5.0);
  builder->addFloat(n, 2.0, 7.5);
  builder->addFloat(n, 0.0, 6.0);
  builder->addFloat(n, 1.0, std::nan(""));
  builder->addFloat(n, std::nan(""), 1.0);
  builder->addFloat(9, 3.0, 1.0);
  EXPECT_EQ((std::vector<double>{5.0, 7.5, 6.0, 1.0}), builder->mFloats);
  EXPECT_EQ((std::map<double, int32_t>{{0.0, 2}, {2.0, 1}}), builder->mFloatMaps.at(n));
  EXPECT_EQ((std::map<double, int32_t>{{3.0, 3}}), builder->mFloatMaps.at(9));
  const std::unique_ptr<MapAttributeStore> store = std::move(builder);
  EXPECT_TRUE(store->mBools.empty());
  EXPECT_TRUE(store->mStrings.empty());
  EXPECT_TRUE(store->mBoolMaps.empty());
}

} // namespace
