//===- tests/core/hostobjects/StatusTest.cpp - Status texts and exceptions ===//
#include "vrd/Status.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

namespace {

// The fixed texts, typed in independently of the implementation.
const std::pair<int, const char*> kStatusTexts[] = {
    {0, "Ok."},
    {1, "Unspecified error."},
    {2, "Out of memory."},
    {4, "Not all initial shapes could be generated. Check generate errors."},
    {5, "Initial shape not compatible with encoder."},
    {6, "File not found."},
    {7, "File already exists."},
    {8, "Could not open file."},
    {9, "Could not close file."},
    {10, "Could not write to file."},
    {11, "Could not read from file."},
    {12, "Could not seek in file."},
    {13, "Could not tell write position in file."},
    {14, "Seeking not supported by callback object."},
    {15, "Empty file."},
    {16, "Invalid URI."},
    {17, "StreamAdaptor not found."},
    {18, "ResolveMapProvider not found."},
    {19, "Decoder not found."},
    {20, "Encoder not found."},
    {21, "Unable to resolve."},
    {22, "Check error parameter."},
    {23, "Key not found."},
    {24, "Key already taken."},
    {25, "Key not supported."},
    {26, "String truncated."},
    {27, "Illegal callback object."},
    {28, "Illegal log handler."},
    {29, "Illegal log level."},
    {30, "Illegal value."},
    {31, "No rule file."},
    {32, "No initial shape."},
    {33, "SRB error."},
    {34, "Not initialized."},
    {35, "Already initialized."},
    {36, "Inconsistent texture parameters."},
    {37, "Canceled."},
    {38, "Unknown attribute."},
    {39, "Unknown rule."},
    {40, "Arguments mismatch."},
    {41, "Buffer to small."},
    {42, "Unknown format."},
    {43, "Encode failed"},
    {44, "Attributes already set."},
    {45, "Attributes not set."},
    {46, "Geometry already set."},
    {47, "Geometry not set."},
    {48, "Illegal geometry."},
    {49, "No geometry."},
    {50, "No srb file found."},
    {51, "More than one srb file found."},
};

// Test that every status 0-51 but the reserved 3 answers its fixed text.
TEST(Status, FixedTextsOfAllKnownValues) {
  for (const auto& [value, text] : kStatusTexts)
    EXPECT_STREQ(text, vrd::getStatusDescription(static_cast<vrd::Status>(value))) << value;
}

// Test that the reserved status 3 has a text of its own.
TEST(Status, ReservedValueHasAText) {
  const char* text = vrd::getStatusDescription(vrd::STATUS_RESERVED);
  ASSERT_NE(nullptr, text);
  EXPECT_STRNE("Unknown status code.", text);
}

// Test that statuses outside 0-51 share one fallback text.
TEST(Status, UnknownValuesAnswerTheFallbackText) {
  for (int v : {-1, 52, INT_MAX, INT_MIN})
    EXPECT_STREQ("Unknown status code.", vrd::getStatusDescription(static_cast<vrd::Status>(v))) << v;
}

// Test that the texts are static: repeated calls answer the same pointer.
TEST(Status, TextsAreStatic) {
  for (int v : {0, 3, 26, 51, 52, -1})
    EXPECT_EQ(vrd::getStatusDescription(static_cast<vrd::Status>(v)),
              vrd::getStatusDescription(static_cast<vrd::Status>(v)))
        << v;
}

// Test that the two constructors compose what() as documented.
TEST(StatusException, WhatComposesDescriptionAndText) {
  EXPECT_STREQ("Key not found.", vrdx::StatusException(vrd::STATUS_KEY_NOT_FOUND).what());
  EXPECT_STREQ("Key not found. abc", vrdx::StatusException(vrd::STATUS_KEY_NOT_FOUND, "abc").what());
  EXPECT_STREQ("Encoder not found. x", vrdx::StatusException(vrd::STATUS_ENCODER_NOT_FOUND, "x").what());
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, vrdx::StatusException(vrd::STATUS_KEY_NOT_FOUND).getStatus());
  EXPECT_EQ(vrd::STATUS_KEY_NOT_FOUND, vrdx::StatusException(vrd::STATUS_KEY_NOT_FOUND, "abc").getStatus());
}

// Test that copies keep status and text, also when the source is gone, and
// that assignment replaces both.
TEST(StatusException, CopyAndAssignmentKeepStatusAndText) {
  auto* original = new vrdx::StatusException(vrd::STATUS_ENCODER_NOT_FOUND, "x");
  vrdx::StatusException copy(*original);
  delete original;
  EXPECT_EQ(vrd::STATUS_ENCODER_NOT_FOUND, copy.getStatus());
  EXPECT_STREQ("Encoder not found. x", copy.what());

  vrdx::StatusException assigned(vrd::STATUS_OK);
  assigned = copy;
  EXPECT_EQ(vrd::STATUS_ENCODER_NOT_FOUND, assigned.getStatus());
  EXPECT_STREQ("Encoder not found. x", assigned.what());

  assigned = vrdx::StatusException(vrd::STATUS_CANCELED);
  EXPECT_EQ(vrd::STATUS_CANCELED, assigned.getStatus());
  EXPECT_STREQ("Canceled.", assigned.what());
}

// Test that a StatusException is caught as a std::exception with its text.
TEST(StatusException, CaughtAsStdException) {
  try {
    throw vrdx::StatusException(vrd::STATUS_NO_RULEFILE, "r.srb");
  } catch (const std::exception& e) {
    EXPECT_STREQ("No rule file. r.srb", e.what());
    return;
  }
  FAIL() << "not caught";
}

} // namespace
