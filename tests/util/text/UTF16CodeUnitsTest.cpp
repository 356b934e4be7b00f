//===- UTF16CodeUnitsTest.cpp - Wide text as UTF-16 code units ------------===//
#include "util/UTF16CodeUnits.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Test that BMP characters stay single units, others become surrogate pairs
// and invalid code points are dropped.
TEST(UTF16CodeUnits, EncodesPairsAndDropsInvalidValues) {
  struct Case {
    std::wstring text;
    std::u16string units;
  };
  const Case cases[] = {
      {L"", u""},
      {L"ab", u"ab"},
      {L"\u00E4\uFFFF", u"\u00E4\uFFFF"},
      {std::wstring(1, wchar_t(0x1F600)), {char16_t(0xD83D), char16_t(0xDE00)}},
      {std::wstring(1, wchar_t(0x10000)), {char16_t(0xD800), char16_t(0xDC00)}},
      {std::wstring(1, wchar_t(0x10FFFF)), {char16_t(0xDBFF), char16_t(0xDFFF)}},
      {std::wstring{L'a', wchar_t(0xD800), L'b', wchar_t(0xDFFF)}, u"ab"},
      {std::wstring{L'a', wchar_t(0x110000), L'b'}, u"ab"},
      {std::wstring(L"a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases)
    EXPECT_EQ(util::toUTF16CodeUnits(c.text), c.units) << "case of length " << c.text.size();
}

} // namespace
