//===- tests/core/errorframe/StringUtilsTest.cpp - Host text conversions --===//
#include "core/errorframe/StringUtilsTesting.h"
#include "vrd/StringUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vrd::StringUtils;

// Test the buffer rule on a two-byte UTF-8 result.
TEST(StringUtils, Utf8ResultUnderTheBufferRule) {
  char small[2] = {'x', 'x'};
  size_t size = sizeof(small);
  vrd::Status status = vrd::STATUS_OK;
  StringUtils::toUTF8FromUTF16(L"\u00e9", small, &size, &status);
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, status);
  EXPECT_EQ(3u, size);
  char exact[3];
  size = sizeof(exact);
  StringUtils::toUTF8FromUTF16(L"\u00e9", exact, &size, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(std::string("\xC3\xA9", 3), std::string(exact, 3));
}

// Test that invalid UTF-8 is skipped and that sizes count wchar_t.
TEST(StringUtils, WideResults) {
  wchar_t buffer[8];
  size_t size = 8;
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  StringUtils::toUTF16FromUTF8("a\xFF" "b", buffer, &size, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(std::wstring(L"ab"), std::wstring(buffer));
  size = 0;
  StringUtils::toUTF16FromUTF8("\xF0\x9F\x98\x80", nullptr, &size, &status);
  EXPECT_EQ(2u, size); // one wchar_t and the NUL
  EXPECT_EQ(vrd::STATUS_STRING_TRUNCATED, status);
  size = 8;
  StringUtils::toUTF16FromOSNarrow("\xC3\xA9", buffer, &size, &status);
  EXPECT_EQ(std::wstring(L"\u00e9"), std::wstring(buffer));
}

// Test that the system narrow encoding is UTF-8 and sized by the conversion.
TEST(StringUtils, NarrowIsUtf8) {
  char buffer[8];
  size_t size = sizeof(buffer);
  vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
  StringUtils::toOSNarrowFromUTF16(L"\U0001F600", buffer, &size, &status);
  EXPECT_EQ(vrd::STATUS_OK, status);
  EXPECT_EQ(5u, size);
  EXPECT_EQ(std::string("\xF0\x9F\x98\x80"), std::string(buffer));
}

// Test percent encoding of URI text.
TEST(StringUtils, PercentEncode) {
  char buffer[16];
  size_t size = sizeof(buffer);
  StringUtils::percentEncode("a b", buffer, &size);
  EXPECT_EQ(std::string("a%20b"), std::string(buffer));
  EXPECT_EQ(6u, size);
}

// Test that a failure inside sets the status; only toOSNarrowFromUTF16
// resets the size.
TEST(StringUtils, FailuresGoThroughTheErrorFrame) {
  vrd::failStringUtilsConversionsForTest(true);
  char narrow[8] = "keep";
  wchar_t wide[8] = L"keep";
  size_t size = 8;
  vrd::Status status = vrd::STATUS_OK;
  StringUtils::toOSNarrowFromUTF16(L"x", narrow, &size, &status);
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
  EXPECT_EQ(0u, size);
  size = 8;
  status = vrd::STATUS_OK;
  StringUtils::toUTF8FromUTF16(L"x", narrow, &size, &status);
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
  EXPECT_EQ(8u, size);
  StringUtils::toUTF16FromUTF8("x", wide, &size, &status);
  StringUtils::toUTF16FromOSNarrow("x", wide, &size, &status);
  StringUtils::percentEncode("x", narrow, &size, nullptr);
  EXPECT_EQ(8u, size);
  EXPECT_EQ(std::string("keep"), std::string(narrow));
  vrd::failStringUtilsConversionsForTest(false);
}

} // namespace
