//===- tests/core/logging/LogFormatterTest.cpp - Record texts -------------===//
#include "core/logging/RecordingLogHandler.h"
#include "support/TestLocales.h"

#include "util/StringConversion.h"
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
#include <typeinfo>
#include <variant>
#include <vector>

namespace {

using vrdtest::RecordingLogHandler;
using vrdtest::ScopedLogHandler;
using vrdx::LogFormatter;

// Level of most records here. It must not lie below the global level in force, or the record would
// not reach mHandler.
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
  // With this facet in force, 1234567 prints as 1.234.567 and 0.5 as 0,5, so a stream that picks
  // up the global locale shows up in the text.
  wchar_t do_decimal_point() const override { return L','; }
  wchar_t do_thousands_sep() const override { return L'.'; }
  // The character has the value 3, not the digit '3': groups of three digits, repeated to the
  // left.
  std::string do_grouping() const override { return "\3"; }
};

// GoogleTest builds a new fixture for each test, so a test starts with its own empty mHandler.
// Records arrive there when a formatter is destroyed, which is why the tests compare texts only
// after the formatter's statement or block has ended.
class LogFormatterTest : public ::testing::Test {
protected:
  void SetUp() override { mScope = std::make_unique<ScopedLogHandler>(mHandler); }
  // Ends the scope while mHandler still exists.
  void TearDown() override { mScope.reset(); }

  // Declared before mScope, so that it is also destroyed after it.
  RecordingLogHandler mHandler;
  std::unique_ptr<ScopedLogHandler> mScope;
};

// A URI that answers a fixed text and validity.
class FakeURI : public vrdx::URI {
public:
  // The text is taken by value and moved into place, so the URI owns what wstring() refers to.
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
  // Decides between the URI's own text and "(invalid url content)" in the rendered record.
  bool mValid;
  // Backs the getters that return a reference. Returning a temporary there would leave the caller
  // with a dangling reference.
  std::wstring mEmpty;
};

// One rendering check. The emit function must create and destroy its formatter before it returns,
// since destruction is what hands the record to the handler.
struct TextCase {
  const char* name;
  std::function<void()> emit;
  std::wstring expected;
};

// In most cases the formatter is a temporary that dies at the semicolon, which emits the record.
// The prefix cases fix some uneven rules: a null pointer or an empty string object adds nothing,
// while an empty C string still adds ": ". The prefix is joined to the format before parsing, so
// prefix "%1%" with format "b" and value 7 gives "7: b". Exception text is not parsed as a format,
// so "50% done" stays as it is.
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
         // The 64-bit values do not fit into 32 bits, and the last is the largest uint64_t, so
         // narrowing or a signed conversion would change the expected digits.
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
         // Vectors of strings and doubles print their size and then spaces inside the brackets, so
         // an empty one gives "(0) [ ]".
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
         // The array is passed as pointer and count and takes the one placeholder of the default
         // format. A null pointer with count 0 gives "array (0) []".
         LogFormatter(kInfo).log(values, 2);
       },
       L"array (2) [1, 2]"},
      {"unsigned vector",
       [] {
         // A vector of unsigned takes the array form, not the "(2) [ ... ]" form of the other
         // vectors.
         LogFormatter(kInfo) % std::vector<unsigned>{1, 2};
       },
       L"array (2) [1, 2]"},
      {"exception", [] { LogFormatter(kInfo, std::runtime_error("50% done")); }, L"50% done"},
      {"text and exception", [] { LogFormatter(kInfo, std::string("ctx: "), std::runtime_error("e")); }, L"ctx: e"},
      {"utf-8 text",
       [] {
         // The literal is split because a hex escape takes in all hex digits that follow: "\x9Fe"
         // would be read as a single escape. The bytes C3 BC, C3 9F and E2 9C 93 decode to U+00FC,
         // U+00DF and U+2713.
         LogFormatter(kInfo) % std::string("Gr\xC3\xBC\xC3\x9F"
                                           "e \xE2\x9C\x93");
       },
       L"Gr\u00FC\u00DFe \u2713"},
      {"utf-8 format", [] { LogFormatter(kInfo, std::string("\xC3\xA9 %1%")) % 1; }, L"\u00E9 1"},
      {"invalid utf-8 skipped",
       [] {
         // Split for the same reason, as 'b' is a hex digit. The byte FF cannot occur in UTF-8; it
         // is dropped and the text around it is kept, giving "ab".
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
         // The corners are printed as one pair per axis: {0, 1, 2} and {3, 4, 5} become (0, 3) (1,
         // 4) (2, 5).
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
    // The handler is shared by all cases, so the records of the case before must go first.
    mHandler.clear();
    c.emit();
    // Comparing the whole list also checks that the case emitted exactly one record.
    EXPECT_EQ(std::vector<std::wstring>{c.expected}, mHandler.texts()) << c.name;
  }
}

// Test that numbers ignore a global locale with "," as decimal point and
// digit grouping.
TEST_F(LogFormatterTest, NumbersIgnoreGlobalLocale) {
  {
    // The locale takes ownership of the new facet and deletes it with its last user. The inner
    // block limits the global change to the two records below.
    vrdtest::ScopedGlobalLocale guard(std::locale(vrdtest::makeGroupingLocale(), new WideGroupingNumpunct));
    LogFormatter(kInfo, std::string("%1% %2% %3%")) % (1.0 / 3) % 1234567 % std::vector<double>{0.5};
    const uint32_t values[] = {1234567};
    // Covers the array path as well, where the elements must print as 1234567 without grouping.
    LogFormatter(kInfo).log(values, 1);
  }
  // The extra parentheses keep the comma between the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<std::wstring>{L"0.333333 1234567 (1) [ 0.5 ]", L"array (1) [1234567]"}), mHandler.texts());
}

// Test that numbers ignore a German global locale (C++ and C library).
TEST_F(LogFormatterTest, NumbersIgnoreGermanLocale) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  {
    vrdtest::ScopedGlobalLocale guard(*german);
    // Under German rules these would read 0,333333, 1.234.567 and 0,50. The directive "%3$.2f"
    // takes the third value with two decimals.
    LogFormatter(kInfo, std::string("%1% %2% %3$.2f")) % (1.0 / 3) % 1234567 % 0.5;
  }
  EXPECT_EQ(std::vector<std::wstring>{L"0.333333 1234567 0.50"}, mHandler.texts());
}

// Test that LogFwd fixes its level.
TEST_F(LogFormatterTest, LogFwdUsesItsLevel) {
  // The second template argument picks the level; the value 3 is expected to give LOG_WARNING.
  vrdx::LogFwd<1, 3, LogFormatter>("x %s") % "y";
  auto records = mHandler.records();
  // ASSERT stops the test here if there is no record, so that records[0] below is never read from
  // an empty list.
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(L"x y", records[0].text);
  EXPECT_EQ(vrd::LOG_WARNING, records[0].level);
}

// Test that a bad format throws from the constructor and logs nothing.
TEST_F(LogFormatterTest, BadFormatThrowsFromConstructor) {
  // "%1" ends before its directive is complete. The format is parsed during construction, so the
  // error comes before any value is fed.
  EXPECT_THROW(LogFormatter(kInfo, std::string("%1")), boost::io::bad_format_string);
  using ErrorFwd = vrdx::LogFwd<1, 4, LogFormatter>;
  // The alias above is needed because the preprocessor would take the commas between the template
  // arguments as macro argument separators.
  EXPECT_THROW(ErrorFwd("%1"), boost::io::bad_format_string);
  EXPECT_TRUE(mHandler.records().empty());
}

// Test that one value too many throws from operator% and the record is still
// emitted.
TEST_F(LogFormatterTest, TooManyValuesThrowsButEmits) {
  {
    // A named object in its own block outlives the throw, so its destructor can still emit at the
    // closing brace.
    LogFormatter f(kInfo, std::string("a %1%"));
    f % 1;
    // The rejected value must not disturb the one already in place: the text stays "a 1".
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
    // The error reaches the caller only through getMessage. The destructor, run at the end of this
    // block, still emits the record.
    EXPECT_THROW(f.getMessage(), boost::io::too_few_args);
  }
  // The temporary is destroyed inside the macro, so this covers the destructor too; an exception
  // escaping a destructor normally ends the process.
  EXPECT_NO_THROW(LogFormatter(kInfo, std::string("%s and %s")) % "x");
  // An unfilled placeholder renders as nothing and the text around it remains, hence the trailing
  // spaces.
  EXPECT_EQ((std::vector<std::wstring>{L"a 1 b ", L"x and "}), mHandler.texts());
}

// Test that a record below the global level reaches no handler.
TEST_F(LogFormatterTest, BelowGlobalLevelReachesNothing) {
  // The global level itself still passes: LOG_ERROR is emitted and only the lower LOG_WARNING is
  // dropped.
  vrd::setLogLevel(vrd::LOG_ERROR);
  LogFormatter(vrd::LOG_WARNING) % "w";
  LogFormatter(vrd::LOG_ERROR) % "e";
  EXPECT_EQ(std::vector<std::wstring>{L"e"}, mHandler.texts());
}

// Every outcome of one record, written so two runs compare as text: how the
// constructor, each value and the message request ended.
struct RecordOutcome {
  // Holds "ok" or the described error. After an error here, the other two members stay empty.
  std::string constructed;
  // One entry per value in feeding order, each "ok" or the described error.
  std::vector<std::string> fed;
  // The text or the described error; empty also when the case does not ask for the message.
  std::string message;

  bool operator==(const RecordOutcome& o) const {
    return constructed == o.constructed && fed == o.fed && message == o.message;
  }
};

// Lets GoogleTest print both outcomes readably when a comparison fails.
std::ostream& operator<<(std::ostream& os, const RecordOutcome& o) {
  os << "{" << o.constructed << " |";
  for (const std::string& f : o.fed)
    os << " " << f;
  return os << " | " << o.message << "}";
}

// The dynamic type, text and numbers of a format error.
std::string describeError(const std::exception& e) {
  std::ostringstream os;
  // The type name depends on the compiler, which does no harm because both sides of a comparison
  // come from the same build.
  os << typeid(e).name() << " '" << e.what() << "'";
  // The casts give null for other types, so only the numbers of the matching error are added.
  // Positions count characters of the parsed text: "\xC3\xA9 %1" has four wide characters but five
  // bytes, so parsing the bytes would give different numbers.
  if (auto* bad = dynamic_cast<const boost::io::bad_format_string*>(&e))
    os << " pos " << bad->get_pos() << " next " << bad->get_next();
  if (auto* many = dynamic_cast<const boost::io::too_many_args*>(&e))
    os << " cur " << many->get_cur() << " expected " << many->get_expected();
  if (auto* few = dynamic_cast<const boost::io::too_few_args*>(&e))
    os << " cur " << few->get_cur() << " expected " << few->get_expected();
  return os.str();
}

using FormatValue = std::variant<int, std::string>;

struct FormatErrorCase {
  const char* format;
  std::vector<FormatValue> values;
  // When false, the record is destroyed without its text having been asked for, which leaves
  // unfilled placeholders to the destructor.
  bool askMessage;
};

// Formats and value counts at the edges of what the format parser accepts.
std::vector<FormatErrorCase> formatErrorCases() {
  // No outcomes are listed, since bareOutcome supplies them. The highest placeholder sets how many
  // values are due: "%1% %1%" takes one, so the second of {1, 2} is too many, while "%2%" takes
  // two, so {1} is too few. "%1% %s" mixes numbered and unnumbered directives, which Boost
  // rejects.
  return {
      {"%1", {}, true},
      {"%", {}, true},
      {"abc %", {1}, true},
      {"a %1$", {1}, true},
      {"%|1", {1}, true},
      {"%1% %s", {1, 2}, true},
      {"%1% %3%", {1, 2, 3}, true},
      {"\xC3\xA9 %1", {1}, true},
      {"\xFF%1%", {std::string("x")}, true},
      {"a %1%", {1, 2, 3}, true},
      {"plain", {1}, true},
      {"", {std::string("x")}, true},
      {"%1% %1%", {1, 2}, true},
      {"%s %s", {std::string("a"), std::string("b"), std::string("c")}, true},
      {"%1$s %2$d %1$s", {std::string("a"), 2, 3}, true},
      {"a %1% b %2%", {1}, true},
      {"%s and %s", {std::string("x")}, false},
      {"%2%", {1}, true},
      {"%%", {}, true},
      {"%s %d %x", {std::string("x"), 3, 255}, true},
      {"%1% %2%", {1, 2}, false},
  };
}

// The outcome of a bare boost::wformat given the same format and values.
RecordOutcome bareOutcome(const FormatErrorCase& c) {
  RecordOutcome o;
  try {
    // The classic locale matches the formatter's independence from the global one.
    boost::wformat f(util::toUTF16FromOSNarrow(c.format), std::locale::classic());
    o.constructed = "ok";
    for (const FormatValue& v : c.values) {
      // Each value has its own try, so a rejected one is noted and the next is still fed.
      try {
        if (const int* i = std::get_if<int>(&v))
          f % *i;
        else
          f % util::toUTF16FromOSNarrow(std::get<std::string>(v));
        o.fed.push_back("ok");
      } catch (const std::exception& e) {
        o.fed.push_back(describeError(e));
      }
    }
    if (c.askMessage) {
      try {
        o.message = util::toOSNarrowFromUTF16(f.str());
      } catch (const std::exception& e) {
        o.message = describeError(e);
      }
    }
  } catch (const std::exception& e) {
    // Reached when the format itself is rejected, as the inner blocks catch the errors of feeding
    // and rendering.
    o.constructed = describeError(e);
  }
  return o;
}

// The constructor forms whose formats are looked up differently.
enum class FormatForm { String, CharPointer, WideString };

// Mirrors bareOutcome step by step for a MessageFormatter, so that the two results can be compared
// directly. The record is emitted before the function returns, and the caller can then count
// records.
RecordOutcome recordOutcome(vrd::LogLevel level, const FormatErrorCase& c, FormatForm form) {
  RecordOutcome o;
  try {
    // Held by pointer so that the switch can choose the constructor while the object lives until
    // the end of the try block.
    std::unique_ptr<MessageFormatter> f;
    switch (form) {
    case FormatForm::String: f = std::make_unique<MessageFormatter>(level, std::string(c.format)); break;
    case FormatForm::CharPointer:
      // The null prefix selects the constructor with a prefix but adds no text, so error positions
      // stay those of the bare format.
      f = std::make_unique<MessageFormatter>(level, c.format, static_cast<const char*>(nullptr));
      break;
    case FormatForm::WideString:
      f = std::make_unique<MessageFormatter>(level, util::toUTF16FromOSNarrow(c.format));
      break;
    }
    o.constructed = "ok";
    for (const FormatValue& v : c.values) {
      try {
        // Passes the int or the string with its own type, so the matching operator% is chosen.
        std::visit([&f](const auto& x) { *f % x; }, v);
        o.fed.push_back("ok");
      } catch (const std::exception& e) {
        o.fed.push_back(describeError(e));
      }
    }
    if (c.askMessage) {
      try {
        o.message = util::toOSNarrowFromUTF16(f->getMessage());
      } catch (const std::exception& e) {
        o.message = describeError(e);
      }
    }
  } catch (const std::exception& e) {
    o.constructed = describeError(e);
  }
  return o;
}

// Test that bad formats, values beyond the placeholders and missing values
// raise exactly what a bare boost::wformat raises, whether the record is
// wanted, below the global level or wanted by no handler, and that only the
// wanted record reaches a handler.
TEST(LogFormatterErrors, SameErrorsWhetherRenderedOrNot) {
  // Takes errors only, so a warning passes the global level and still finds no taker. The fixture
  // is not used because its handler accepts warnings.
  RecordingLogHandler errorsOnly({vrd::LOG_ERROR});
  ScopedLogHandler errorsScope(errorsOnly, vrd::LOG_INFO);
  for (const FormatErrorCase& c : formatErrorCases()) {
    // Computed once per format, since neither the level nor the constructor form may change the
    // outcome.
    const RecordOutcome expected = bareOutcome(c);
    for (FormatForm form : {FormatForm::String, FormatForm::CharPointer, FormatForm::WideString}) {
      // Twice each: the second run finds the format already parsed.
      for (int run = 0; run < 2; ++run) {
        const std::string name = std::string("'") + c.format + "' form " + std::to_string(int(form));
        errorsOnly.clear();
        EXPECT_EQ(expected, recordOutcome(vrd::LOG_DEBUG, c, form)) << name << " below global level";
        EXPECT_EQ(expected, recordOutcome(vrd::LOG_WARNING, c, form)) << name << " wanted by no handler";
        // Installed only after the two unwanted runs, and gone at the end of each pass, so that
        // the next pass again starts with no handler for warnings.
        RecordingLogHandler wanted({vrd::LOG_WARNING});
        ScopedLogHandler wantedScope(wanted, vrd::LOG_INFO);
        EXPECT_EQ(expected, recordOutcome(vrd::LOG_WARNING, c, form)) << name << " wanted";
        // Value errors do not cost the record: "a %1%" with three values still emits one, while
        // "%1" emits none because construction failed.
        EXPECT_EQ(expected.constructed == "ok" ? 1u : 0u, wanted.records().size()) << name;
        EXPECT_TRUE(errorsOnly.records().empty()) << name;
      }
    }
  }
}

// Test that a record below the level keeps every kind of value as it was fed:
// its text, asked for or emitted after the level was lowered, equals the text
// of the same record rendered at once.
TEST_F(LogFormatterTest, UnrenderedRecordKeepsEveryValueKind) {
  const auto feed = [](LogFormatter& f) {
    // The array is gone once the lambda returns, yet the text is asked for later. An unrendered
    // record must therefore hold its own copy of the elements, or their text, and not the pointer.
    const uint32_t array[] = {7, 8};
    f % short(-3) % std::string("n\xC3\xA9") % L"c-wide" % std::wstring(L"wide") % 0.25f % (1.0 / 3) %
        int64_t(-5000000000) % uint64_t(18446744073709551615u) % static_cast<unsigned short>(9) %
        std::vector<std::string>{"a"} % std::shared_ptr<vrdx::URI>() % static_cast<const char*>(nullptr) %
        static_cast<const wchar_t*>(nullptr) % static_cast<unsigned char>(65) % vrd::STATUS_OK;
    // Supplies the sixteenth value, for "%16%", after the fifteen fed above.
    f.log(array, 2);
  };
  // The hex directive shows that the short keeps its width: -3 gives fffd, where an int would give
  // fffffffd. "%3$8s" pads "c-wide" with two spaces on the left, and "%4$-6s" pads "wide" with two
  // on the right.
  const std::string format = "%1$x %2% %3$8s %4$-6s| %5% %6$.3f %7% %8% %9% %10% %11% %12% %13% %14% %15% %16%";
  std::wstring rendered;
  {
    MessageFormatter f(kInfo, format);
    feed(f);
    rendered = f.getMessage();
  }
  EXPECT_EQ(L"fffd n\u00E9   c-wide wide  | 0.25 0.333 -5000000000 18446744073709551615 9 (1) [ a ] "
            L"(invalid url pointer) (null) (null) 65 0 array (2) [7, 8]",
            rendered);
  // Puts kInfo below the global level, so the next two formatters start out unrendered.
  vrd::setLogLevel(vrd::LOG_ERROR);
  {
    MessageFormatter f(kInfo, format);
    feed(f);
    // This formatter dies while the level is still LOG_ERROR, so it adds no record.
    EXPECT_EQ(rendered, f.getMessage());
  }
  {
    LogFormatter f(kInfo, format);
    feed(f);
    // Lowered while the record is open: it is emitted after all.
    vrd::setLogLevel(vrd::LOG_TRACE);
  }
  // One record comes from the first block and one from the last.
  EXPECT_EQ((std::vector<std::wstring>{rendered, rendered}), mHandler.texts());
}

// Test that a value fed after the text was asked for starts the values
// afresh, as boost::format does once it has rendered, rendered or not.
TEST_F(LogFormatterTest, ValueAfterMessageRestartsValues) {
  // LOG_TRACE covers the rendered record and LOG_ERROR the unrendered one; both must behave alike.
  for (vrd::LogLevel globalLevel : {vrd::LOG_TRACE, vrd::LOG_ERROR}) {
    vrd::setLogLevel(globalLevel);
    MessageFormatter f(kInfo, std::string("%1% %2%"));
    f % 1 % 2;
    EXPECT_EQ(L"1 2", f.getMessage());
    // Drops 1 and 2, so the record now holds one value of two and the next request throws. That
    // failed request does not restart the values: adding 4 completes "3 4".
    f % 3;
    EXPECT_THROW(f.getMessage(), boost::io::too_few_args);
    f % 4;
    EXPECT_EQ(L"3 4", f.getMessage());
  }
}

// Test that many distinct formats below the level (more than any cache of
// parsed formats holds) each still raise and render as they should.
TEST_F(LogFormatterTest, ManyDistinctFormatsBelowLevel) {
  vrd::setLogLevel(vrd::LOG_ERROR);
  for (int i = 0; i < 1000; ++i) {
    const std::string n = std::to_string(i);
    // Every third format has a second placeholder. For i = 3, one value is too few until 0 is
    // added, giving "3 3 0"; for i = 4, the second value is refused and the text stays "4 4".
    MessageFormatter f(kInfo, n + " %1%" + (i % 3 == 0 ? " %2%" : ""));
    f % i;
    if (i % 3 == 0) {
      EXPECT_THROW(f.getMessage(), boost::io::too_few_args) << i;
      f % 0;
    } else {
      EXPECT_THROW(f % 0, boost::io::too_many_args) << i;
    }
    EXPECT_EQ(util::toUTF16FromOSNarrow(n + " " + n + (i % 3 == 0 ? " 0" : "")), f.getMessage()) << i;
    // A bad format must throw from the constructor even though its record would be dropped.
    EXPECT_THROW(MessageFormatter(kInfo, n + " %"), boost::io::bad_format_string) << i;
  }
  // All these records lie below LOG_ERROR, so asking for their text must not emit them.
  EXPECT_TRUE(mHandler.records().empty());
}

} // namespace
