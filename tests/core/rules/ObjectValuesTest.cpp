//===- tests/core/rules/ObjectValuesTest.cpp - Field values of instances --===//
#include "core/rules/SRB.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Test that fields never written read as zero values, that each kind of value
// is kept per field record, and that a second store replaces the first.
TEST(ObjectValuesTest, UnwrittenFieldsReadZeroAndStoresReplace) {
  SRB::Field flag, number, text;
  Object object(nullptr);
  EXPECT_EQ(object.getBoolValue(&flag), 0);
  EXPECT_EQ(object.getFloatValue(&number), 0.0);
  EXPECT_EQ(object.getSharedValue(&text), nullptr);

  object.setBoolValue(&flag, 1);
  object.setFloatValue(&number, 2.5);
  auto first = std::make_shared<std::wstring>(L"a");
  object.setSharedValue(&text, first);
  object.setFloatValue(&number, -4.0);
  auto second = std::make_shared<std::wstring>(L"b");
  object.setSharedValue(&text, second);

  EXPECT_EQ(object.getBoolValue(&flag), 1);
  EXPECT_EQ(object.getFloatValue(&number), -4.0);
  EXPECT_EQ(object.getSharedValue(&text), second);
  EXPECT_EQ(first.use_count(), 1) << "the replaced reference is released";
  // values of one field record do not leak into another kind's map
  EXPECT_EQ(object.getFloatValue(&flag), 0.0);
  EXPECT_EQ(object.getBoolValue(&number), 0);
}

} // namespace
