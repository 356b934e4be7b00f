//===- ParseUInt64Test.cpp - The wcstoull-compatible parser ---------------===//
#include "util/StringConversion.h"

#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cwchar>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

std::string showUInt64(const std::wstring& text, int base) {
  std::string out = "\"";
  for (wchar_t c : text)
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return out + "\" base " + std::to_string(base);
}

template <typename Exception> void expectThrowUInt64(const std::wstring& text, int base, const char* message) {
  try {
    (void)util::parseUInt64(text, base);
    ADD_FAILURE() << "no exception for " << showUInt64(text, base);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), message) << showUInt64(text, base);
  }
}

// Numbers that parse, including the cases that answer 0 for leftovers.
void expectValuesUInt64() {
  struct Case {
    std::wstring text;
    int base;
    uint64_t expected;
  };
  const Case cases[] = {
      {L"12ab", 10, 0},
      {L"ff", 16, 255},
      {L"FF", 16, 255},
      {L" 42", 10, 42},
      {L"\t\n\v\f\r 7", 10, 7},
      {L"\u3000\u00A09", 10, 9},
      {L"+7", 10, 7},
      {L"-1", 10, kMax},
      {L"-0", 10, 0},
      {L"-18446744073709551615", 10, 1},
      {L"18446744073709551615", 10, kMax},
      {L"ffffffffffffffff", 16, kMax},
      {L"0x1F", 16, 31},
      {L"0X1f", 0, 31},
      {L"017", 0, 15},
      {L"17", 0, 17},
      {L"0", 0, 0},
      {L"0x", 16, 0}, // "0" parsed, "x" left over
      {L"0xg", 0, 0}, // the same with base chosen from the text
      {L"09", 0, 0},  // octal: "9" left over
      {L"101", 2, 5},
      {L"z", 36, 35},
      {L"42 ", 10, 0},
      {L"4 2", 10, 0},
      {std::wstring(L"4\0"
                    L"2",
                    3),
       10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(util::parseUInt64(c.text, c.base), c.expected) << showUInt64(c.text, c.base);
  }
}

} // namespace

// Test that numbers parse by the wcstoull rules and leftovers give 0.
TEST(ParseUInt64, Values) {
  expectValuesUInt64();
}

// Test that a global locale with grouping and decimal comma changes nothing.
TEST(ParseUInt64, ValuesUnderGroupingLocale) {
  vrdtest::ScopedGlobalLocale scoped(vrdtest::makeGroupingLocale());
  expectValuesUInt64();
  EXPECT_EQ(util::parseUInt64(L"1.000", 10), 0u);
}

// Test that the German locale (also the C library's) changes nothing.
TEST(ParseUInt64, ValuesUnderGermanLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  expectValuesUInt64();
  EXPECT_EQ(util::parseUInt64(L"1.000", 10), 0u);
}

// Test that unparsable and overflowing texts throw with the runtime's texts.
TEST(ParseUInt64, Errors) {
  const std::pair<std::wstring, int> invalid[] = {{L"", 10},   {L"x", 10},   {L"-", 10},     {L" ", 10},
                                                  {L"+x", 10}, {L"8", 8},    {L"1", 1},      {L"1", 37},
                                                  {L"1", -1},  {L"- 1", 10}, {L"\uFF11", 10}};
  for (const auto& [text, base] : invalid)
    expectThrowUInt64<std::invalid_argument>(text, base, "invalid stoull argument");
  const std::pair<std::wstring, int> outOfRange[] = {{L"10000000000000000", 16},
                                                     {L"18446744073709551616", 10},
                                                     {L"-18446744073709551616", 10},
                                                     {L"99999999999999999999x", 10}};
  for (const auto& [text, base] : outOfRange)
    expectThrowUInt64<std::out_of_range>(text, base, "stoull argument out of range");
}

// Test that random ASCII texts parse as the C library's wcstoull reads them,
// and that the count of characters used is where wcstoull stops.
TEST(ParseUInt64, AgreesWithWcstoull) {
  const wchar_t alphabet[] = L" \t+-0123456789abcdefxXzZ";
  const int bases[] = {0, 2, 8, 10, 16, 36};
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::size_t> length(0, 24);
  std::uniform_int_distribution<std::size_t> pick(0, (sizeof(alphabet) / sizeof(wchar_t)) - 2);
  for (int i = 0; i < 200000; ++i) {
    std::wstring text(length(random), L' ');
    for (wchar_t& c : text)
      c = alphabet[pick(random)];
    const int base = bases[static_cast<std::size_t>(i) % std::size(bases)];

    errno = 0;
    wchar_t* end = nullptr;
    const unsigned long long expected = std::wcstoull(text.c_str(), &end, base);
    const bool noDigits = end == text.c_str();
    const bool range = errno == ERANGE;
    const bool leftover = end != text.c_str() + text.size();
    try {
      std::size_t used = 0;
      const uint64_t value = util::parseUInt64(text, base, &used);
      ASSERT_FALSE(noDigits || range) << showUInt64(text, base);
      ASSERT_EQ(value, leftover ? 0 : expected) << showUInt64(text, base);
      ASSERT_EQ(used, static_cast<std::size_t>(end - text.c_str())) << showUInt64(text, base);
    } catch (const std::invalid_argument&) {
      ASSERT_TRUE(noDigits) << showUInt64(text, base);
    } catch (const std::out_of_range&) {
      ASSERT_TRUE(range && !noDigits) << showUInt64(text, base);
    }
  }
}
