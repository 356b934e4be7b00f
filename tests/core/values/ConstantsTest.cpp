//===- tests/core/values/ConstantsTest.cpp - Process-wide rule values -----===//
#include "core/values/Constants.h"

#include <gtest/gtest.h>

namespace {

// Test that the constants hold their values and each call answers one object.
TEST(Constants, ValuesAndIdentity) {
  EXPECT_EQ(L"", *GC::emptyString());
  EXPECT_EQ(L"true", *GC::trueString());
  EXPECT_EQ(L"false", *GC::falseString());
  // Pointers are compared because equal text could also come from two separate objects.
  EXPECT_EQ(GC::emptyString().get(), GC::emptyString().get());
  EXPECT_EQ(GC::trueString().get(), GC::boolString(true).get());
  EXPECT_EQ(GC::falseString().get(), GC::boolString(false).get());
  // The named getters and the template must hand out the same object; unsigned char is the element
  // type of bool arrays.
  EXPECT_EQ(GC::emptyFloatArray().get(), GC::emptyArray<double>().get());
  EXPECT_EQ(GC::emptyBoolArray().get(), GC::emptyArray<unsigned char>().get());
  EXPECT_EQ(GC::emptyStringArray().get(), GC::emptyArray<GC::StringPtr>().get());
  EXPECT_EQ(0u, GC::emptyFloatArray()->size());
  EXPECT_EQ(0u, GC::emptyBoolArray()->rows());
  EXPECT_EQ(0u, GC::emptyStringArray()->size());
  // The size is asserted, not just expected, because element 0 is read below.
  ASSERT_EQ(1u, GC::singleZeroFloatArray()->size());
  EXPECT_EQ(1u, GC::singleZeroFloatArray()->rows());
  EXPECT_EQ(0.0, (*GC::singleZeroFloatArray())[0]);
  ASSERT_EQ(1u, GC::singleEmptyStringArray()->size());
  EXPECT_EQ(1u, GC::singleEmptyStringArray()->rows());
  // The element has to be the shared empty string itself, not an equal copy.
  EXPECT_EQ(GC::emptyString().get(), (*GC::singleEmptyStringArray())[0].get());
}

} // namespace
