//===- tests/codecs/materialfile/MaterialFileLineTest.cpp - Record lines ===//
#include "codecs/materialfile/MaterialFileLine.h"

#include "util/StringConversion.h"

#include <gtest/gtest.h>

namespace {

// Test the record lines: plain values as they are, values that the table
// decoder would split (its delimiter candidates) or unquote in double
// quotes with inner quotes doubled, line breaks as blanks.
TEST(MaterialFileLine, QuotesWhatTheTableDecoderWouldSplit) {
  struct Case {
    const wchar_t* value;
    const wchar_t* line;
  };
  const Case cases[] = {
      {L"brick", L"name,brick\n"},
      {L"", L"name,\n"},
      {L"0.25", L"name,0.25\n"},
      {L"façade/ü.png", L"name,façade/ü.png\n"},
      {L"My Brick Wall", L"name,\"My Brick Wall\"\n"},
      {L"a,b", L"name,\"a,b\"\n"},
      {L"a;b", L"name,\"a;b\"\n"},
      {L"a\tb", L"name,\"a\tb\"\n"},
      {L"a=b", L"name,\"a=b\"\n"},
      {L"say \"hi\"", L"name,\"say \"\"hi\"\"\"\n"},
      {L"\"", L"name,\"\"\"\"\n"},
      {L"two\nlines", L"name,\"two lines\"\n"},
      {L"cr\r\nlf", L"name,\"cr  lf\"\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::wstring(c.line), materialfile::formatMaterialFileLine(L"name", c.value))
        << util::toUTF8FromUTF16(c.value);
}

} // namespace
