//===- tests/core/builtins/StringFunctionsTest.cpp - String builtins ------===//
#include "core/builtins/StringFunctions.h"

#include "core/values/Constants.h"
#include "support/PythonOracle.h"
#include "tests/core/builtins/ArrayTestSupport.h"
#include "util/StringConversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>

namespace {

using namespace testvalues;

// Test that find counts non-overlapping occurrences and rounds n up.
TEST(StringFunctions, Find) {
  const auto abcb = str(L"abcb");
  const auto b = str(L"b");
  EXPECT_EQ(1, GC::find(abcb, b, 0));
  EXPECT_EQ(3, GC::find(abcb, b, 1));
  EXPECT_EQ(3, GC::find(abcb, b, 0.5));
  EXPECT_EQ(-1, GC::find(abcb, b, 2));
  EXPECT_EQ(-1, GC::find(abcb, b, -1));
  EXPECT_EQ(-1, GC::find(abcb, b, 1e300));
  EXPECT_EQ(-1, GC::find(abcb, str(L""), 0));
  EXPECT_EQ(2, GC::find(str(L"aaaa"), str(L"aa"), 1));
  EXPECT_EQ(-1, GC::find(str(L"aaaa"), str(L"aa"), 2));
}

// Test that count and len count characters and non-overlapping occurrences.
TEST(StringFunctions, CountAndLen) {
  EXPECT_EQ(2, GC::count(str(L"aaaa"), str(L"aa")));
  EXPECT_EQ(0, GC::count(str(L""), str(L"a")));
  EXPECT_EQ(0, GC::count(str(L"a"), str(L"")));
  EXPECT_EQ(3, GC::len(str(L"abc")));
  EXPECT_EQ(1, GC::len(str(L"\U0001F600")));
}

// Test that substring rounds to even, clamps, and answers the shared empty string when end < start.
TEST(StringFunctions, Substring) {
  const auto hello = str(L"hello");
  EXPECT_EQ(L"el", *GC::substring(hello, 1, 3));
  EXPECT_EQ(L"ll", *GC::substring(hello, 2.5, 4.5));
  EXPECT_EQ(L"hello", *GC::substring(hello, -5, 99));
  EXPECT_EQ(GC::emptyString().get(), GC::substring(hello, 4, 2).get());
  EXPECT_EQ(GC::emptyString().get(), GC::substring(hello, 9, 12).get());
  // Out-of-range and NaN bounds, which a plain int conversion leaves undefined.
  EXPECT_EQ(L"hello", *GC::substring(hello, 0, 1e300));
  EXPECT_EQ(L"he", *GC::substring(hello, -1e300, 2));
  EXPECT_EQ(L"he", *GC::substring(hello, kNaN, 2));
  EXPECT_EQ(GC::emptyString().get(), GC::substring(hello, 1e300, -1e300).get());
}

struct SplitCase {
  const wchar_t* text;
  const wchar_t* separator;
  std::vector<std::wstring> pieces;
};

// Test that splitString cuts at plain and regular-expression separators into one row.
TEST(StringFunctions, SplitTable) {
  const SplitCase cases[] = {
      {L"a,b,,c", L",", {L"a", L"b", L"", L"c"}},
      {L",a,", L",", {L"", L"a", L""}},
      {L"a::b:::c", L"::", {L"a", L"b", L":c"}},
      {L"a.b", L".", {L"a", L"b"}},
      {L"a.b", L"$.", {L"", L"", L"", L""}},
      {L"axb", L"$x", {L"a", L"b"}},
      {L"abc", L"x", {L"abc"}},
      {L"a1b22c", L"$\\d+", {L"a", L"b", L"c"}},
      {L"abc", L"", {L"", L"a", L"b", L"c", L""}},
      {L"abc", L"$", {L"", L"a", L"b", L"c", L""}},
      {L"abc", L"$x*", {L"", L"a", L"b", L"c", L""}},
  };
  for (const SplitCase& c : cases) {
    RecordingEnv env;
    const auto r = GC::splitString(env, str(c.text), str(c.separator));
    EXPECT_EQ(c.pieces, valuesOf(r)) << c.text << " by " << c.separator;
    EXPECT_EQ(1u, r->rows()) << c.text << " by " << c.separator;
    EXPECT_TRUE(env.errors.empty());
  }
}

// Test that the character split ends in the shared empty string and an empty text gives the shared empty array.
TEST(StringFunctions, SplitSharedResults) {
  RecordingEnv env;
  const auto r = GC::splitString(env, str(L"abc"), str(L""));
  EXPECT_EQ(GC::emptyString().get(), (*r)[0].get());
  EXPECT_EQ(GC::emptyString().get(), (*r)[4].get());
  EXPECT_EQ(GC::emptyStringArray().get(), GC::splitString(env, str(L""), str(L",")).get());
}

// Test that regular-expression errors are reported once with Boost's text and the pieces made so far answered.
TEST(StringFunctions, SplitRegexErrors) {
  RecordingEnv env;
  const auto r = GC::splitString(env, str(L"a(b"), str(L"$("));
  EXPECT_EQ(0u, r->size());
  EXPECT_EQ(0u, r->rows());
  ASSERT_EQ(1u, env.errors.size());
  EXPECT_EQ(L"Unmatched marking parenthesis ( or \\(.  The error occurred while parsing the regular expression: "
            L"'(>>>HERE>>>'.",
            env.errors[0]);

  RecordingEnv env2;
  const auto r2 = GC::splitString(env2, str((L"x," + std::wstring(40, L'a')).c_str()), str(L"$,|(a+)+b"));
  EXPECT_EQ(std::vector<std::wstring>{L"x"}, valuesOf(r2));
  ASSERT_EQ(1u, env2.errors.size());
  EXPECT_EQ(L"The complexity of matching the regular expression exceeded predefined bounds.  Try refactoring the "
            L"regular expression to make each choice made by the state machine unambiguous.  This exception is "
            L"thrown to prevent \"eternal\" matches that take an indefinite period time to locate.",
            env2.errors[0]);
}

// Test that too many pieces throw the size error for each kind of separator.
TEST(StringFunctions, SplitSizeLimit) {
  RecordingEnv env;
  env.maxSize = 2;
  EXPECT_EQ("Array size 3 exceeds maximum size 2", errorOf([&] { GC::splitString(env, str(L"a,b,c"), str(L",")); }));
  EXPECT_EQ("Array size 3 exceeds maximum size 2", errorOf([&] { GC::splitString(env, str(L"a::b::c"), str(L"::")); }));
  EXPECT_EQ("Array size 3 exceeds maximum size 2", errorOf([&] { GC::splitString(env, str(L"a1b2c"), str(L"$\\d")); }));
  EXPECT_EQ("no error", errorOf([&] { GC::splitString(env, str(L"a,b"), str(L",")); }));
  env.maxSize = 3;
  EXPECT_EQ("Array size 4 exceeds maximum size 3", errorOf([&] { GC::splitString(env, str(L"ab"), str(L"")); }));
  env.maxSize = 0;
  EXPECT_EQ("Array size 1 exceeds maximum size 0", errorOf([&] { GC::splitString(env, str(L"abc"), str(L"x")); }));
  env.maxSize = -4;
  EXPECT_EQ("Array size 1 exceeds maximum size 0", errorOf([&] { GC::splitString(env, str(L"abc"), str(L"xy")); }));
  EXPECT_TRUE(env.errors.empty());
}

} // namespace

namespace {

// Test that size errors and regular-expression classes do not follow the global locale.
TEST(StringFunctions, IndependentOfTheGlobalLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  for (const std::locale& locale : {*german, vrdtest::makeGroupingLocale()}) {
    vrdtest::ScopedGlobalLocale scoped(locale);
    RecordingEnv env;
    env.maxSize = 1000;
    const std::wstring text = std::wstring(1000, L',');
    EXPECT_EQ("Array size 1001 exceeds maximum size 1000",
              errorOf([&] { GC::splitString(env, str(text.c_str()), str(L",")); }));
    const auto pieces = GC::splitString(env, str(L"x\u00e9y z"), str(L"$\\w+"));
    EXPECT_EQ((std::vector<std::wstring>{L"", L"\u00e9", L" ", L""}), valuesOf(pieces));
  }
}

// Pieces cut by the split rule from Python's matches; one output line per case.
const char* const kRegexSplitOracle = R"PY(
import re
import sys
for line in sys.stdin:
    pattern, text = [bytes.fromhex(h).decode() for h in line.split()]
    pieces, begin = [], 0
    for m in re.finditer(pattern, text, re.M | re.S | re.A):
        pieces.append(text[begin:m.start()])
        begin = m.end()
    pieces.append(text[begin:])
    print(" ".join(p.encode().hex().upper() or "-" for p in pieces))
)PY";

// The low byte of every character in hexadecimal; the texts are ASCII.
std::string hexOf(const std::wstring& w) {
  std::string out;
  for (wchar_t c : w)
    out += util::toHexByte(static_cast<std::uint32_t>(c));
  return out;
}

// Test that regular-expression splits give the pieces Python's matcher gives in multi-line, dot-all, ASCII mode.
TEST(StringFunctions, RegexSplitAgreesWithPython) {
  VRD_REQUIRE_PYTHON();
  const std::wstring patterns[] = {L"\\d+", L"[,;]",  L"a|b", L"x*",    L"a*",   L".",    L"^",    L"$",
                                   L"\\s+", L",\\s*", L"\\b", L"(?=b)", L"\\w+", L"a\\n", L"^a|b$"};
  const wchar_t alphabet[] = L"ab,; x12\n\tdb";
  std::mt19937 random(7);
  std::vector<std::wstring> texts = {L"a\nb", L"\n", L"ab\n\nba", L"x", L"a1b22c"};
  while (texts.size() < 150) {
    std::wstring t(1 + random() % 12, L' ');
    for (wchar_t& c : t)
      c = alphabet[random() % (sizeof alphabet / sizeof alphabet[0] - 1)];
    texts.push_back(t);
  }
  std::string input;
  std::vector<std::string> ours;
  RecordingEnv env;
  for (const auto& p : patterns) {
    for (const auto& t : texts) {
      input += hexOf(p) + " " + hexOf(t) + "\n";
      std::string line;
      const auto pieces = GC::splitString(env, str(t.c_str()), str((L"$" + p).c_str()));
      for (const auto& piece : pieces->elements())
        line += (line.empty() ? "" : " ") + (piece->empty() ? std::string("-") : hexOf(*piece));
      ours.push_back(line);
    }
  }
  EXPECT_TRUE(env.errors.empty());
  std::istringstream expected(vrdtest::runPython(kRegexSplitOracle, input));
  std::string line;
  int mismatches = 0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    ASSERT_TRUE(std::getline(expected, line));
    if (line != ours[i] && ++mismatches <= 10)
      ADD_FAILURE() << "case " << i << ": python " << line << " ours " << ours[i];
  }
  EXPECT_EQ(0, mismatches);
}

} // namespace
