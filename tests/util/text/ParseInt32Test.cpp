//===- ParseInt32Test.cpp - The stoi-compatible parser --------------------===//
#include "util/StringConversion.h"

#include "support/TestLocales.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cwchar>
#include <random>
#include <stdexcept>
#include <string>

namespace {

std::string show(const std::wstring& text) {
  std::string out = "\"";
  for (wchar_t c : text)
    out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  return out + "\"";
}

template <typename Exception> void expectThrow(const std::wstring& text, const char* message) {
  try {
    (void)util::parseInt32(text);
    ADD_FAILURE() << "no exception for " << show(text);
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), message) << show(text);
  }
}

void expectValues() {
  const std::pair<std::wstring, int32_t> cases[] = {
      {L"10", 10},
      {L" 10", 10},
      {L"\u3000\t10", 10},
      {L"20x", 20},
      {L"-1", -1},
      {L"+7", 7},
      {L"007", 7},
      {L"1.9", 1},
      {L"2147483647", INT32_MAX},
      {L"-2147483648", INT32_MIN},
      {L"12 34", 12},
      {L"0x10", 0},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(util::parseInt32(text), expected) << show(text);
}

} // namespace

// Test that the leading number is read and what follows it is ignored.
TEST(ParseInt32, Values) {
  expectValues();
}

// Test that a global locale with grouping and decimal comma, and the German locale, change nothing.
TEST(ParseInt32, ValuesUnderForeignLocales) {
  {
    vrdtest::ScopedGlobalLocale scoped(vrdtest::makeGroupingLocale());
    expectValues();
    EXPECT_EQ(util::parseInt32(L"1.000"), 1);
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  expectValues();
  EXPECT_EQ(util::parseInt32(L"1.000"), 1);
}

// Test that texts without a number and numbers outside 32 bits throw with the runtime's texts.
TEST(ParseInt32, Errors) {
  for (const wchar_t* text : {L"", L"x", L" ", L"-", L"+ 1", L"- 1", L"abc", L"\uFF11"})
    expectThrow<std::invalid_argument>(text, "invalid stoi argument");
  for (const wchar_t* text : {L"2147483648", L"-2147483649", L"99999999999", L"99999999999999999999999x"})
    expectThrow<std::out_of_range>(text, "stoi argument out of range");
}

// Test that random ASCII texts parse as the C library's wcstol reads them, limited to 32 bits as std::stoi does.
TEST(ParseInt32, AgreesWithWcstol) {
  const wchar_t alphabet[] = L" \t+-0123456789x";
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::size_t> length(0, 14);
  std::uniform_int_distribution<std::size_t> pick(0, (sizeof(alphabet) / sizeof(wchar_t)) - 2);
  for (int i = 0; i < 200000; ++i) {
    std::wstring text(length(random), L' ');
    for (wchar_t& c : text)
      c = alphabet[pick(random)];
    errno = 0;
    wchar_t* end = nullptr;
    const long expected = std::wcstol(text.c_str(), &end, 10);
    const bool noDigits = end == text.c_str();
    const bool range = errno == ERANGE || expected < INT32_MIN || expected > INT32_MAX;
    try {
      const int32_t value = util::parseInt32(text);
      ASSERT_FALSE(noDigits || range) << show(text);
      ASSERT_EQ(value, expected) << show(text);
    } catch (const std::invalid_argument&) {
      ASSERT_TRUE(noDigits) << show(text);
    } catch (const std::out_of_range&) {
      ASSERT_TRUE(range && !noDigits) << show(text);
    }
  }
}
