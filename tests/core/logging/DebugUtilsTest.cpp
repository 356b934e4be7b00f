//===- tests/core/logging/DebugUtilsTest.cpp - Box and report-set texts ---===//
#include "core/logging/RecordingLogHandler.h"
#include "support/TestLocales.h"

#include "vrdx/BoundingBox.h"
#include "vrdx/DebugUtils.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/Reports.h"

#include <gtest/gtest.h>

#include <ios>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;

// Checks the text that the stream operators of vrdx::DebugUtils write for bounding boxes and
// report sets, first with default formatting, then with a changed precision, flag or locale, and
// last through LogFormatter. The box and report helpers write one value into a new stream and
// return its string, so no formatting state carries over between rows. Tests that need such state,
// or the returned stream itself, call the operator on a stream of their own. Expected texts are
// compared whole, so a single changed blank or line feed fails a test.
vrdx::ReportText text(const wchar_t* value) {
  return std::make_shared<const std::wstring>(value);
}

std::string narrowBoxText(const vrdx::BoundingBox& box) {
  std::ostringstream os;
  vrdx::DebugUtils::operator<<(os, box);
  return os.str();
}

std::wstring wideBoxText(const vrdx::BoundingBox& box) {
  std::wostringstream os;
  vrdx::DebugUtils::operator<<(os, box);
  return os.str();
}

std::wstring reportsText(const std::shared_ptr<vrdx::Reports>& reports) {
  std::wostringstream os;
  // The qualified call matters: a plain os << reports could pick the standard operator for
  // shared_ptr, which prints the address and not the reports.
  vrdx::DebugUtils::operator<<(os, reports);
  return os.str();
}

// Test the box form through the narrow and the wide operator, which answer
// their stream, in a default stream's six significant digits.
TEST(DebugUtils, BoxFormNarrowAndWide) {
  struct Row {
    std::vector<double> min;
    std::vector<double> max;
    const char* text;
  };
  // Each pair is one axis as (min, max), so the corners (0, 0, 0) and (2, 4, 6) give (0, 2) (0, 4)
  // (0, 6). The second row crosses the limits of default notation: 1234567 has seven digits before
  // the point and is rounded to 1.23457e+06, and 1e-7 is small enough to be written with an
  // exponent.
  const std::vector<Row> rows{
      {{0, 0, 0}, {2, 4, 6}, "[ (0, 2) (0, 4) (0, 6) ]"},
      {{-1.5, 1.0 / 3.0, 1e-7}, {1234567, 2.5, 1e21}, "[ (-1.5, 1.23457e+06) (0.333333, 2.5) (1e-07, 1e+21) ]"},
  };
  for (const Row& row : rows) {
    const vrdx::BoundingBox box(row.min, row.max);
    EXPECT_EQ(narrowBoxText(box), row.text);
    // The row's text is plain ASCII, so copying it char by char into a wide string is a correct
    // conversion. The temporary std::string only supplies the length for the end pointer.
    EXPECT_EQ(wideBoxText(box), std::wstring(row.text, row.text + std::string(row.text).size()));
  }
  std::ostringstream narrow;
  std::wostringstream wide;
  // Comparing addresses shows that the operator returns the very stream it was given, which
  // chained insertions rely on.
  EXPECT_EQ(&vrdx::DebugUtils::operator<<(narrow, vrdx::BoundingBox()), &narrow);
  EXPECT_EQ(&vrdx::DebugUtils::operator<<(wide, vrdx::BoundingBox()), &wide);
}

// Test the report-set form: one line per non-empty list in the order bools,
// floats, strings, each entry " (key = value) ", "}" without a line feed,
// and "reports {\n}" for an empty pointer or a set of empty lists.
TEST(DebugUtils, ReportSetForm) {
  // The typed parameter lets the rows pass nested braces, which a forwarding call such as
  // make_shared cannot deduce.
  const auto bools = [](vrdx::BoolReportEntries entries) {
    return std::make_shared<vrdx::Reports>(entries, vrdx::FloatReportEntries(), vrdx::StringReportEntries());
  };
  struct Row {
    const char* what;
    std::shared_ptr<vrdx::Reports> reports;
    std::wstring text;
  };
  // Every entry brings its own blank on both sides, which is why two neighbours stand two blanks
  // apart. Entries with the same key are both kept, in the order given, and an empty string value
  // leaves nothing between "= " and ")".
  const std::vector<Row> rows{
      {"empty pointer", nullptr, L"reports {\n}"},
      {"empty lists", std::make_shared<vrdx::Reports>(), L"reports {\n}"},
      {"one bool", bools({{text(L"k"), true}}), L"reports {\n   bools  : [ (k = 1) ]\n}"},
      {"two bools", bools({{text(L"a"), false}, {text(L"a"), true}}),
       L"reports {\n   bools  : [ (a = 0)  (a = 1) ]\n}"},
      {"all three lists, given in another order",
       std::make_shared<vrdx::Reports>(
           vrdx::BoolReportEntries{{text(L"p"), true}},
           vrdx::FloatReportEntries{{text(L"area"), 20}, {text(L"h"), 1.0 / 3.0}},
           vrdx::StringReportEntries{{text(L"kind"), text(L"Gr\u00FC\u00DFe \U0001F600")}, {text(L"e"), text(L"")}}),
       L"reports {\n   bools  : [ (p = 1) ]\n   floats : [ (area = 20)  (h = 0.333333) ]\n"
       L"   strings: [ (kind = Gr\u00FC\u00DFe \U0001F600)  (e = ) ]\n}"},
      {"strings only",
       std::make_shared<vrdx::Reports>(vrdx::BoolReportEntries(), vrdx::FloatReportEntries(),
                                       vrdx::StringReportEntries{{text(L"s"), text(L"v")}}),
       L"reports {\n   strings: [ (s = v) ]\n}"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(reportsText(row.reports), row.text) << row.what;

  std::wostringstream os;
  // The empty pointer must return the stream too, not just write the empty form.
  EXPECT_EQ(&vrdx::DebugUtils::operator<<(os, std::shared_ptr<vrdx::Reports>()), &os);
}

// Test that numbers and bools follow the caller's stream: its precision, its
// locale ("the stream's current number formatting") and its bool insertion.
TEST(DebugUtils, NumbersFollowTheCallersStream) {
  const vrdx::BoundingBox third({1.0 / 3.0, 0.5, 0}, {1, 1, 1});
  std::ostringstream narrow;
  // Ten significant digits turn one third into 0.3333333333, while 0.5 and 1 stay short because
  // default notation drops trailing zeros.
  narrow.precision(10);
  vrdx::DebugUtils::operator<<(narrow, third);
  EXPECT_EQ(narrow.str(), "[ (0.3333333333, 1) (0.5, 1) (0, 1) ]");

  const auto reports =
      std::make_shared<vrdx::Reports>(vrdx::BoolReportEntries{{text(L"b"), true}},
                                      vrdx::FloatReportEntries{{text(L"f"), 1.0 / 3.0}}, vrdx::StringReportEntries());
  std::wostringstream wide;
  wide.precision(10);
  // With boolalpha set, the entry reads "true" where the table above expects 1.
  wide << std::boolalpha;
  vrdx::DebugUtils::operator<<(wide, reports);
  EXPECT_EQ(wide.str(), L"reports {\n   bools  : [ (b = true) ]\n   floats : [ (f = 0.3333333333) ]\n}");

  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  std::ostringstream germanNarrow;
  // Only this stream gets the German locale. Its decimal comma appears inside the numbers, while
  // the ", " between min and max is fixed text, so the first axis reads (0,333333, 1).
  germanNarrow.imbue(*german);
  vrdx::DebugUtils::operator<<(germanNarrow, third);
  EXPECT_EQ(germanNarrow.str(), "[ (0,333333, 1) (0,5, 1) (0, 1) ]");
  std::wostringstream germanWide;
  germanWide.imbue(*german);
  vrdx::DebugUtils::operator<<(germanWide, third);
  EXPECT_EQ(germanWide.str(), L"[ (0,333333, 1) (0,5, 1) (0, 1) ]");
}

// Test that the log formatter writes report sets in the same form, numbers
// in the classic locale whatever the global locale is.
TEST(DebugUtils, LogFormatterWritesReportSets) {
  RecordingLogHandler handler;
  const ScopedLogHandler scope(handler);
  const auto reports = std::make_shared<vrdx::Reports>(vrdx::BoolReportEntries{{text(L"k"), true}},
                                                       vrdx::FloatReportEntries{{text(L"f"), 0.5}},
                                                       vrdx::StringReportEntries{{text(L"s"), text(L"\u00FC")}});
  vrdx::LogFormatter(vrd::LOG_INFO, std::string("%1%")) % reports;
  // The full stop comes right after the closing brace in the expected text, which shows that the
  // form adds no line feed when it is embedded in a longer message.
  vrdx::LogFormatter(vrd::LOG_INFO, std::string("got %1%.")) % std::shared_ptr<vrdx::Reports>();
  vrdx::LogFormatter(vrd::LOG_DEBUG, std::string("%s")) %
      std::make_shared<vrdx::Reports>(vrdx::BoolReportEntries{{text(L"k"), true}}, vrdx::FloatReportEntries(),
                                      vrdx::StringReportEntries());
  EXPECT_EQ(handler.texts(), (std::vector<std::wstring>{
                                 L"reports {\n   bools  : [ (k = 1) ]\n   floats : [ (f = 0.5) ]\n"
                                 L"   strings: [ (s = \u00FC) ]\n}",
                                 L"got reports {\n}.",
                                 L"reports {\n   bools  : [ (k = 1) ]\n}",
                             }));

  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  // Drops the three records above, so the last comparison sees only the one made under the German
  // locale.
  handler.clear();
  {
    // A new stream takes the global locale when it is constructed, so a formatter that relied on
    // that default would write 0,5 here. The expected text keeps 0.5.
    const vrdtest::ScopedGlobalLocale global(*german);
    vrdx::LogFormatter(vrd::LOG_INFO, std::string("%1%")) % reports;
  }
  EXPECT_EQ(handler.texts(),
            (std::vector<std::wstring>{L"reports {\n   bools  : [ (k = 1) ]\n   floats : [ (f = 0.5) ]\n"
                                       L"   strings: [ (s = \u00FC) ]\n}"}));
}

} // namespace
