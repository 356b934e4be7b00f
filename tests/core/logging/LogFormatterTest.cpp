//===- tests/core/logging/LogFormatterTest.cpp - Record texts -------------===//
#include "core/logging/RecordingLogHandler.h"
#include "support/TestLocales.h"

#include "vrd/Log.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/DebugUtils.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/URI.h"

#include <boost/format.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
using vrdx::LogFormatter;

constexpr vrd::LogLevel kInfo = vrd::LOG_INFO;

// Exposes the protected getMessage.
class MessageFormatter : public LogFormatter {
public:
  using LogFormatter::getMessage;
  using LogFormatter::LogFormatter;
};

// The wide twin of vrdtest::GroupingNumpunct: wide formats read this one.
class WideGroupingNumpunct : public std::numpunct<wchar_t> {
protected:
  wchar_t do_decimal_point() const override { return L','; }
  wchar_t do_thousands_sep() const override { return L'.'; }
  std::string do_grouping() const override { return "\3"; }
};

class LogFormatterTest : public ::testing::Test {
protected:
  void SetUp() override { mScope = std::make_unique<ScopedLogHandler>(mHandler); }
  void TearDown() override { mScope.reset(); }

  RecordingLogHandler mHandler;
  std::unique_ptr<ScopedLogHandler> mScope;
};

// A URI that answers a fixed text and validity.
class FakeURI : public vrdx::URI {
public:
  FakeURI(std::wstring text, bool valid) : mText(std::move(text)), mValid(valid) {}
  bool isValid() const override { return mValid; }
  bool isFilePath() const override { return false; }
  bool isComposite() const override { return false; }
  std::shared_ptr<URI> getNestedURI() const override { return nullptr; }
  const std::wstring& wstring() const override { return mText; }
  std::string string() const override { return {}; }
  std::wstring getNativeString() const override { return {}; }
  const std::wstring& getScheme() const override { return mEmpty; }
  const std::wstring& getAuthority() const override { return mEmpty; }
  std::wstring getPath() const override { return {}; }
  std::wstring getBaseName() const override { return {}; }
  const std::wstring& getExtension() const override { return mEmpty; }
  bool hasQuery() const override { return false; }
  std::wstring getQueryValue(const std::wstring&) const override { return {}; }
  const std::wstring& getQuery() const override { return mEmpty; }
  bool hasFragment() const override { return false; }
  std::wstring getFragmentValue(const std::wstring&) const override { return {}; }
  const std::wstring& getFragment() const override { return mEmpty; }

private:
  std::wstring mText;
  bool mValid;
  std::wstring mEmpty;
};

struct TextCase {
  const char* name;
  std::function<void()> emit;
  std::wstring expected;
};

std::vector<TextCase> textCases() {
  return {
      {"level only", [] { LogFormatter(kInfo) % "s"; }, L"s"},
      {"pointer prefix", [] { LogFormatter(kInfo, "a %1% b", "p") % "v"; }, L"p: a v b"},
      {"null pointer prefix", [] { LogFormatter(kInfo, "a %1% b", static_cast<const char*>(nullptr)) % "v"; },
       L"a v b"},
      {"empty pointer prefix", [] { LogFormatter(kInfo, "a %1% b", "") % "v"; }, L": a v b"},
      {"wide pointer prefix", [] { LogFormatter(kInfo, L"a %1% b", L"p") % L"v"; }, L"p: a v b"},
      {"string empty prefix", [] { LogFormatter(kInfo, std::string("x"), std::string()); }, L"x"},
      {"string prefix", [] { LogFormatter(kInfo, std::string("x%1%"), std::string("p")) % 1; }, L"p: x1"},
      {"wide string narrow prefix", [] { LogFormatter(kInfo, std::wstring(L"x"), std::string("p")); }, L"p: x"},
      {"wide string wide prefix", [] { LogFormatter(kInfo, std::wstring(L"x"), std::wstring()); }, L"x"},
      {"prefix is part of format", [] { LogFormatter(kInfo, std::string("b"), std::string("%1%")) % 7; }, L"7: b"},
      {"null const char*", [] { LogFormatter(kInfo) % static_cast<const char*>(nullptr); }, L"(null)"},
      {"null const wchar_t*", [] { LogFormatter(kInfo) % static_cast<const wchar_t*>(nullptr); }, L"(null)"},
      {"unsigned char", [] { LogFormatter(kInfo) % static_cast<unsigned char>(65); }, L"65"},
      {"signed char", [] { LogFormatter(kInfo) % static_cast<signed char>(-1); }, L"-1"},
      {"status", [] { LogFormatter(kInfo) % vrd::STATUS_ENCODER_NOT_FOUND; }, L"20"},
      {"log level", [] { LogFormatter(kInfo) % vrd::LOG_NONE; }, L"1000"},
      {"integers",
       [] {
         LogFormatter(kInfo, std::string("%1% %2% %3% %4% %5% %6%")) % short(-3) % -4 % int64_t(-5000000000) % 6u %
             static_cast<unsigned short>(7) % uint64_t(18446744073709551615u);
       },
       L"-3 -4 -5000000000 6 7 18446744073709551615"},
      {"double default", [] { LogFormatter(kInfo, std::string("%1%")) % (1.0 / 3); }, L"0.333333"},
      {"double printf", [] { LogFormatter(kInfo, std::string("%.2f")) % (1.0 / 3); }, L"0.33"},
      {"float", [] { LogFormatter(kInfo) % 0.25f; }, L"0.25"},
      {"printf directives", [] { LogFormatter(kInfo, std::string("%s=%d %x %%")) % "k" % 12 % 255; }, L"k=12 ff %"},
      {"empty string vector", [] { LogFormatter(kInfo) % std::vector<std::string>{}; }, L"(0) [ ]"},
      {"string vector",
       [] {
         LogFormatter(kInfo) % std::vector<std::string>{"a", "b"};
       },
       L"(2) [ a, b ]"},
      {"wide string vector",
       [] {
         LogFormatter(kInfo) % std::vector<std::wstring>{L"a", L"\u00E9"};
       },
       L"(2) [ a, \u00E9 ]"},
      {"double vector", [] { LogFormatter(kInfo) % std::vector<double>{0.5}; }, L"(1) [ 0.5 ]"},
      {"empty array", [] { LogFormatter(kInfo).log(nullptr, 0); }, L"array (0) []"},
      {"array",
       [] {
         const uint32_t values[] = {1, 2};
         LogFormatter(kInfo).log(values, 2);
       },
       L"array (2) [1, 2]"},
      {"unsigned vector",
       [] {
         LogFormatter(kInfo) % std::vector<unsigned>{1, 2};
       },
       L"array (2) [1, 2]"},
      {"exception", [] { LogFormatter(kInfo, std::runtime_error("50% done")); }, L"50% done"},
      {"text and exception", [] { LogFormatter(kInfo, std::string("ctx: "), std::runtime_error("e")); }, L"ctx: e"},
      {"utf-8 text",
       [] {
         LogFormatter(kInfo) % std::string("Gr\xC3\xBC\xC3\x9F"
                                           "e \xE2\x9C\x93");
       },
       L"Gr\u00FC\u00DFe \u2713"},
      {"utf-8 format", [] { LogFormatter(kInfo, std::string("\xC3\xA9 %1%")) % 1; }, L"\u00E9 1"},
      {"invalid utf-8 skipped",
       [] {
         LogFormatter(kInfo) % std::string("a\xFF"
                                           "b");
       },
       L"ab"},
      {"embedded NUL ends narrow text", [] { LogFormatter(kInfo) % std::string("ab\0cd", 5); }, L"ab"},
      {"wide text", [] { LogFormatter(kInfo) % std::wstring(L"\U0001F600"); }, L"\U0001F600"},
      {"empty URI pointer", [] { LogFormatter(kInfo) % std::shared_ptr<vrdx::URI>(); }, L"(invalid url pointer)"},
      {"invalid URI", [] { LogFormatter(kInfo) % std::shared_ptr<vrdx::URI>(std::make_shared<FakeURI>(L"x:", false)); },
       L"(invalid url content)"},
      {"valid URI",
       [] {
         LogFormatter(kInfo, std::string("uri %1%")) %
             std::shared_ptr<vrdx::URI>(std::make_shared<FakeURI>(L"file:/a/\u00E9.obj", true));
       },
       L"uri file:/a/\u00E9.obj"},
      {"bounding box",
       [] {
         LogFormatter(kInfo) % vrdx::BoundingBox({0, 1, 2}, {3, 4, 5});
       },
       L"[ (0, 3) (1, 4) (2, 5) ]"},
      {"LogFwd", [] { vrdx::LogFwd<1, 2, LogFormatter>("x %s") % "y"; }, L"x y"},
      {"LogFwd exception", [] { vrdx::LogFwd<1, 2, LogFormatter>("ctx: ", std::runtime_error("50%")); }, L"ctx: 50%"},
  };
}

// Test the rendered text of each constructor and value type.
TEST_F(LogFormatterTest, RendersEachFormAndValue) {
  for (const TextCase& c : textCases()) {
    mHandler.clear();
    c.emit();
    EXPECT_EQ(std::vector<std::wstring>{c.expected}, mHandler.texts()) << c.name;
  }
}

// Test that numbers ignore a global locale with "," as decimal point and
// digit grouping.
TEST_F(LogFormatterTest, NumbersIgnoreGlobalLocale) {
  {
    vrdtest::ScopedGlobalLocale guard(std::locale(vrdtest::makeGroupingLocale(), new WideGroupingNumpunct));
    LogFormatter(kInfo, std::string("%1% %2% %3%")) % (1.0 / 3) % 1234567 % std::vector<double>{0.5};
    const uint32_t values[] = {1234567};
    LogFormatter(kInfo).log(values, 1);
  }
  EXPECT_EQ((std::vector<std::wstring>{L"0.333333 1234567 (1) [ 0.5 ]", L"array (1) [1234567]"}), mHandler.texts());
}

// Test that numbers ignore a German global locale (C++ and C library).
TEST_F(LogFormatterTest, NumbersIgnoreGermanLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  {
    vrdtest::ScopedGlobalLocale guard(*german);
    LogFormatter(kInfo, std::string("%1% %2% %3$.2f")) % (1.0 / 3) % 1234567 % 0.5;
  }
  EXPECT_EQ(std::vector<std::wstring>{L"0.333333 1234567 0.50"}, mHandler.texts());
}

// Test that LogFwd fixes its level.
TEST_F(LogFormatterTest, LogFwdUsesItsLevel) {
  vrdx::LogFwd<1, 3, LogFormatter>("x %s") % "y";
  auto records = mHandler.records();
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(L"x y", records[0].text);
  EXPECT_EQ(vrd::LOG_WARNING, records[0].level);
}

// Test that a bad format throws from the constructor and logs nothing.
TEST_F(LogFormatterTest, BadFormatThrowsFromConstructor) {
  EXPECT_THROW(LogFormatter(kInfo, std::string("%1")), boost::io::bad_format_string);
  using ErrorFwd = vrdx::LogFwd<1, 4, LogFormatter>;
  EXPECT_THROW(ErrorFwd("%1"), boost::io::bad_format_string);
  EXPECT_TRUE(mHandler.records().empty());
}

// Test that one value too many throws from operator% and the record is still
// emitted.
TEST_F(LogFormatterTest, TooManyValuesThrowsButEmits) {
  {
    LogFormatter f(kInfo, std::string("a %1%"));
    f % 1;
    EXPECT_THROW(f % 2, boost::io::too_many_args);
  }
  EXPECT_EQ(std::vector<std::wstring>{L"a 1"}, mHandler.texts());
}

// Test that too few values neither throw nor abort at destruction and emit
// one record, while getMessage throws.
TEST_F(LogFormatterTest, TooFewValuesEmitsOneRecord) {
  {
    MessageFormatter f(kInfo, std::string("a %1% b %2%"));
    f % 1;
    EXPECT_THROW(f.getMessage(), boost::io::too_few_args);
  }
  EXPECT_NO_THROW(LogFormatter(kInfo, std::string("%s and %s")) % "x");
  EXPECT_EQ((std::vector<std::wstring>{L"a 1 b ", L"x and "}), mHandler.texts());
}

// Test that a record below the global level reaches no handler.
TEST_F(LogFormatterTest, BelowGlobalLevelReachesNothing) {
  vrd::setLogLevel(vrd::LOG_ERROR);
  LogFormatter(vrd::LOG_WARNING) % "w";
  LogFormatter(vrd::LOG_ERROR) % "e";
  EXPECT_EQ(std::vector<std::wstring>{L"e"}, mHandler.texts());
}

} // namespace
