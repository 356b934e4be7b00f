//===- StringConversionTest.cpp - UTF-8, truncation and digit helpers -----===//
#include "util/StringConversion.h"

#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// L"é€😀" and its nine UTF-8 bytes.
const std::wstring kWide = L"\u00E9\u20AC\U0001F600";
const std::string kUtf8 = "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";

// Sets one locale variable of the environment, restoring it on destruction.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : mName(name) {
    if (const char* old = std::getenv(name))
      mOld = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (mOld)
      setenv(mName, mOld->c_str(), 1);
    else
      unsetenv(mName);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* mName;
  std::optional<std::string> mOld;
};

// LANG=C (and LC_ALL, which would override it) applied with
// setlocale(LC_ALL, ""), as a host does at start-up; restores all of it.
class ScopedLangC {
public:
  ScopedLangC() : mOldLocale(std::setlocale(LC_ALL, nullptr)) { std::setlocale(LC_ALL, ""); }
  ~ScopedLangC() { std::setlocale(LC_ALL, mOldLocale.c_str()); }
  ScopedLangC(const ScopedLangC&) = delete;
  ScopedLangC& operator=(const ScopedLangC&) = delete;

private:
  ScopedEnv mLang{"LANG", "C"};
  ScopedEnv mAll{"LC_ALL", "C"};
  std::string mOldLocale;
};

void expectUtf8RoundTrip() {
  EXPECT_EQ(util::toOSNarrowFromUTF16(kWide), kUtf8);
  EXPECT_EQ(util::toUTF16FromOSNarrow(kUtf8), kWide);
}

} // namespace

// Test that the narrow encoding is UTF-8 under the C locale (LANG=C).
TEST(StringConversion, NarrowIsUtf8UnderLangC) {
  ScopedLangC lang;
  ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  expectUtf8RoundTrip();
}

// Test that the narrow encoding stays UTF-8 under a German global locale.
TEST(StringConversion, NarrowIsUtf8UnderGermanLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  expectUtf8RoundTrip();
}

// Test that invalid input is dropped and the conversion goes on.
TEST(StringConversion, InvalidSequencesAreSkipped) {
  struct Case {
    std::string narrow;
    std::wstring wide;
  };
  const Case toWide[] = {
      {"a\xFF"
       "b",
       L"ab"},
      {"a\xC0\xAF"
       "b",
       L"ab"},                     // overlong "/"
      {"a\xED\xA0\x80z", L"az"},   // encoded surrogate
      {"x\xE2\x82", L"x"},         // incomplete at the end
      {"\xF4\x90\x80\x80q", L"q"}, // above U+10FFFF
  };
  for (const Case& c : toWide)
    EXPECT_EQ(util::toUTF16FromOSNarrow(c.narrow), c.wide) << c.narrow;

  const std::wstring loneSurrogate{L'a', static_cast<wchar_t>(0xD800), L'b'};
  EXPECT_EQ(util::toOSNarrowFromUTF16(loneSurrogate), "ab");
  const std::wstring tooLarge{L'a', static_cast<wchar_t>(0x110000), L'b'};
  EXPECT_EQ(util::toOSNarrowFromUTF16(tooLarge), "ab");
}

// Test that both code-page conversions stop at the first embedded NUL.
TEST(StringConversion, EmbeddedNulCutsTheResult) {
  EXPECT_EQ(util::toOSNarrowFromUTF16(std::wstring(L"ab\0cd", 5)), "ab");
  EXPECT_EQ(util::toUTF16FromOSNarrow(std::string("ab\0cd", 5)), L"ab");
  EXPECT_EQ(util::toOSNarrowFromUTF16(std::wstring(L"\0x", 2)), "");
}

// Test that the UTF-8 conversions keep an embedded NUL, skip invalid input
// like the code-page ones, and convert text without NUL identically.
TEST(StringConversion, Utf8ConversionsKeepEmbeddedNul) {
  EXPECT_EQ(util::toUTF8FromUTF16(std::wstring(L"ab\0c\u00E9", 5)), std::string("ab\0c\xC3\xA9", 6));
  EXPECT_EQ(util::toUTF16FromUTF8(std::string("ab\0c\xC3\xA9", 6)), std::wstring(L"ab\0c\u00E9", 5));
  EXPECT_EQ(util::toUTF16FromUTF8(std::string("\0\xFF\0", 3)), std::wstring(L"\0\0", 2));
  const std::wstring loneSurrogate{L'a', L'\0', static_cast<wchar_t>(0xD800), L'b'};
  EXPECT_EQ(util::toUTF8FromUTF16(loneSurrogate), std::string("a\0b", 3));
  EXPECT_EQ(util::toUTF8FromUTF16(kWide), kUtf8);
  EXPECT_EQ(util::toUTF16FromUTF8(kUtf8), kWide);
}

// Test that text needing four bytes per character converts in full (more than
// two bytes per character plus two).
TEST(StringConversion, FourByteCharactersAreNotTruncated) {
  for (std::size_t n : {1u, 2u, 7u, 4096u}) {
    std::wstring wide;
    std::string narrow;
    for (std::size_t i = 0; i < n; ++i) {
      wide += L'\U0001F600';
      narrow += "\xF0\x9F\x98\x80";
    }
    EXPECT_EQ(util::toOSNarrowFromUTF16(wide), narrow) << n;
    EXPECT_EQ(util::toUTF16FromOSNarrow(narrow), wide) << n;
  }
}

// Test that truncation keeps the low byte of every character and the length.
TEST(StringConversion, TruncationKeepsLowByte) {
  EXPECT_EQ(util::toNarrowByTruncation(L"\u0161"), "a");
  EXPECT_EQ(util::toNarrowByTruncation(L"\u00E9"), "\xE9");
  EXPECT_EQ(util::toNarrowByTruncation(std::wstring(L"A\0\U0001F600", 3)), std::string("A\0\0", 3));
  EXPECT_EQ(util::toNarrowByTruncation(L""), "");
}

// Test that the hex helpers give upper-case digits and use only the low byte.
TEST(StringConversion, HexDigits) {
  EXPECT_EQ(util::getHexDigits(), "0123456789ABCDEF");
  EXPECT_EQ(&util::getHexDigits(), &util::getHexDigits());
  const std::pair<uint32_t, const char*> cases[] = {{0, "00"},    {10, "0A"},    {0x5C, "5C"},
                                                    {0xFF, "FF"}, {0x1FF, "FF"}, {0xFFFFFF01u, "01"}};
  for (const auto& [value, text] : cases)
    EXPECT_EQ(util::toHexByte(value), text) << value;
}

// Test that the shared strings are one object each with the right content.
TEST(StringConversion, SharedStrings) {
  EXPECT_TRUE(util::getEmptyWString().empty());
  EXPECT_EQ(&util::getEmptyWString(), &util::getEmptyWString());
  EXPECT_EQ(util::getDecimalDigits(), L"0123456789");
  EXPECT_EQ(&util::getDecimalDigits(), &util::getDecimalDigits());
}
