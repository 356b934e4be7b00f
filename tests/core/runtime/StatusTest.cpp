//===- tests/core/runtime/StatusTest.cpp - Status texts and exceptions ----===//
#include "vrd/Status.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Test that statuses outside 0-51 share one fallback text.
TEST(Status, UnknownValuesAnswerTheFallbackText) {
  for (int v : {-1, 52, INT_MAX, INT_MIN})
    EXPECT_STREQ("Unknown status code.", vrd::getStatusDescription(static_cast<vrd::Status>(v))) << v;
}

// Test that the two constructors compose what() as documented.
TEST(StatusException, WhatComposesDescriptionAndText) {
  EXPECT_STREQ("Key not found.", vrdx::StatusException(vrd::STATUS_KEY_NOT_FOUND).what());
  EXPECT_STREQ("Key not found. abc", vrdx::StatusException(vrd::STATUS_KEY_NOT_FOUND, "abc").what());
  EXPECT_STREQ("Encoder not found. x", vrdx::StatusException(vrd::STATUS_ENCODER_NOT_FOUND, "x").what());
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, vrdx::StatusException(vrd::STATUS_KEY_NOT_FOUND, "abc").getStatus());
}

} // namespace
