//===- tests/core/callbacks/DefaultSRLHandlerTest.cpp - Rule-output lines -===//
#include "CallbacksTestSupport.h"

#include "util/StringConversion.h"
#include "vrd/FileOutputCallbacks.h"
#include "vrd/MemoryOutputCallbacks.h"

#include <gtest/gtest.h>

#include <functional>
#include <locale>
#include <string>
#include <vector>

namespace {

using vrd::MemoryOutputCallbacks;
using vrd::SimpleOutputCallbacks;
using vrdtest::hex;
using vrdtest::ObjectPtr;

// Checks the text that rule errors, prints, reports and attributes leave in their outputs, and how
// those outputs open and close. A table of LineCase rows pairs one callback call with its output,
// exact bytes and status; one test runs it with all outputs open and another with none. The other
// tests cover repeated and failing opens, float texts under several locales, and the output
// encoding. The values of Output are block indices, so they hold only for callbacks made by
// makeOpen.
enum Output : size_t { LOG = 0, ERRORS = 1, PRINTS = 2, REPORTS = 3 };

// Memory callbacks with the log and the three rule outputs open, as blocks 0-3.
ObjectPtr<MemoryOutputCallbacks> makeOpen(SimpleOutputCallbacks::StringEncoding encoding) {
  ObjectPtr<MemoryOutputCallbacks> cb(MemoryOutputCallbacks::create(encoding, L"gen.log", nullptr));
  // Blocks are numbered in the order they are opened, after the log that create makes, so these
  // three calls must keep the order of Output. EXPECT is used because ASSERT cannot return from a
  // function that has a result.
  EXPECT_EQ(cb->openSRLErrorOutput(L"errors.txt"), vrd::STATUS_OK);
  EXPECT_EQ(cb->openSRLPrintOutput(L"prints.txt"), vrd::STATUS_OK);
  EXPECT_EQ(cb->openSRLReportOutput(L"reports.txt"), vrd::STATUS_OK);
  return cb;
}

std::string handlerBlockBytes(const MemoryOutputCallbacks& cb, size_t index) {
  size_t size = 0;
  const uint8_t* data = cb.getBlock(index, &size);
  // A null block reads as empty text, since a string must not be built from a null pointer. A
  // caller therefore can't tell an absent block from an empty one.
  return data == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
}

// The bytes are expected in the named output alone. Rows that leave out the status expect
// STATUS_OK.
struct LineCase {
  const char* what;
  std::function<vrd::Status(vrd::Callbacks&)> call;
  Output output;
  std::string bytes;
  vrd::Status status = vrd::STATUS_OK;
};

std::vector<LineCase> lineCases() {
  // Static storage lets the lambdas below use these arrays without a capture and keeps them alive
  // after the table is returned.
  static const double floats[] = {0.5, 1, 2, 3, 4, 5};
  static const bool bools[] = {true, false};
  static const wchar_t* const strings[] = {L"a", L"b c"};
  // Line ends differ by writer: asset, report and attribute lines end in "\r\n", srlError lines in
  // a bare "\n", and srlPrint adds none. Newlines inside an error or print message become "\r\n".
  // Asset level 2 fails and writes nothing, while level 5 only loses its heading. Numbers are
  // padded to a least width, never cut. For arrays, a row count above 1 gives rows x (count /
  // rows): 6 values in 2 rows print (2x3), in 4 rows (4x1) by integer division, and all 6 values
  // are still listed.
  return {
      {"generateError",
       [](vrd::Callbacks& c) { return c.generateError(3, vrd::STATUS_INITIAL_SHAPE_NOT_COMPATIBLE, L"bad"); }, LOG,
       "error at shape 3 (status 5): bad\r\n"},
      {"generateError null",
       [](vrd::Callbacks& c) { return c.generateError(3, vrd::STATUS_INITIAL_SHAPE_NOT_COMPATIBLE, nullptr); }, LOG,
       "error at shape 3 (status 5): (null)\r\n"},
      {"generateError negative status",
       [](vrd::Callbacks& c) { return c.generateError(12345, vrd::Status(-2), L"x\ny"); }, LOG,
       "error at shape 12345 (status -2): x\r\ny\r\n"},
      {"assetWarning", [](vrd::Callbacks& c) { return c.assetError(0, 1, L"k", L"u", L"m"); }, ERRORS,
       "AssetWarning    0 'k' 'u' 'm'\r\n"},
      {"assetError", [](vrd::Callbacks& c) { return c.assetError(0, 0, L"k", L"u", L"m"); }, ERRORS,
       "AssetError      0 'k' 'u' 'm'\r\n"},
      {"asset level 2", [](vrd::Callbacks& c) { return c.assetError(0, 2, L"k", L"u", L"m"); }, ERRORS, "",
       vrd::STATUS_UNSPECIFIED_ERROR},
      {"asset level 5", [](vrd::Callbacks& c) { return c.assetError(0, 5, L"k", L"u", L"m"); }, ERRORS,
       "   0 'k' 'u' 'm'\r\n"},
      {"asset wide index", [](vrd::Callbacks& c) { return c.assetError(12345, 1, L"k", L"u", L"m"); }, ERRORS,
       "AssetWarning  12345 'k' 'u' 'm'\r\n"},
      {"srlError", [](vrd::Callbacks& c) { return c.srlError(0, 12, vrd::SRLERROR_ERROR, 3, 255, L"msg"); }, ERRORS,
       "SRLError      0    12    3 0x      ff msg\n"},
      {"srlWarning", [](vrd::Callbacks& c) { return c.srlError(7, -1, vrd::SRLERROR_WARNING, -3, -1, L"w"); }, ERRORS,
       "SRLWarning    7    -1   -3 0xffffffff w\n"},
      {"srlInfo", [](vrd::Callbacks& c) { return c.srlError(1, 123456, vrd::SRLERROR_INFO, 12345, 0x1234abcd, L"i"); },
       ERRORS, "SRLInfo       1 123456 12345 0x1234abcd i\n"},
      {"srlError level 7", [](vrd::Callbacks& c) { return c.srlError(0, 12, vrd::SRLErrorLevel(7), 3, 255, L"msg"); },
       ERRORS, "   0    12    3 0x      ff msg\n"},
      {"srlPrint", [](vrd::Callbacks& c) { return c.srlPrint(0, 1, L"hello\nworld"); }, PRINTS, "hello\r\nworld"},
      {"srlReportBool", [](vrd::Callbacks& c) { return c.srlReportBool(1, 2, L"k", true); }, REPORTS,
       "  1     2 'k' true\r\n"},
      {"srlReportFloat", [](vrd::Callbacks& c) { return c.srlReportFloat(1, 2, L"k", 1234567.0); }, REPORTS,
       "  1     2 'k' 1.23457e+06\r\n"},
      {"srlReportString", [](vrd::Callbacks& c) { return c.srlReportString(1, 2, L"k", L"v"); }, REPORTS,
       "  1     2 'k' 'v'\r\n"},
      {"attrBool", [](vrd::Callbacks& c) { return c.attrBool(1, 2, L"k", false); }, REPORTS,
       "  1     2 'k' false [evalBool]\r\n"},
      {"attrFloat", [](vrd::Callbacks& c) { return c.attrFloat(1, 2, L"k", 0.1); }, REPORTS,
       "  1     2 'k' 0.10000000000000000555  [evalFloat]\r\n"},
      {"attrString", [](vrd::Callbacks& c) { return c.attrString(1, 2, L"k", L"v"); }, REPORTS,
       "  1     2 'k' 'v' [evalString]\r\n"},
      {"attrFloatArray rows 2", [](vrd::Callbacks& c) { return c.attrFloatArray(1, 2, L"k", floats, 6, 2); }, REPORTS,
       "  1     2 'k' (2x3) [0.5,1,2,3,4,5] [evalFloatArray]\r\n"},
      {"attrFloatArray rows 1", [](vrd::Callbacks& c) { return c.attrFloatArray(1, 2, L"k", floats, 6, 1); }, REPORTS,
       "  1     2 'k' (6) [0.5,1,2,3,4,5] [evalFloatArray]\r\n"},
      {"attrFloatArray rows 0", [](vrd::Callbacks& c) { return c.attrFloatArray(1, 2, L"k", floats, 6, 0); }, REPORTS,
       "  1     2 'k' (6) [0.5,1,2,3,4,5] [evalFloatArray]\r\n"},
      {"attrFloatArray rows 4", [](vrd::Callbacks& c) { return c.attrFloatArray(1, 2, L"k", floats, 6, 4); }, REPORTS,
       "  1     2 'k' (4x1) [0.5,1,2,3,4,5] [evalFloatArray]\r\n"},
      {"attrStringArray empty", [](vrd::Callbacks& c) { return c.attrStringArray(1, 2, L"k", nullptr, 0, 0); }, REPORTS,
       "  1     2 'k' (0) [] [evalStringArray]\r\n"},
      {"attrStringArray", [](vrd::Callbacks& c) { return c.attrStringArray(1, 2, L"k", strings, 2, 1); }, REPORTS,
       "  1     2 'k' (2) [a,b c] [evalStringArray]\r\n"},
      {"attrBoolArray", [](vrd::Callbacks& c) { return c.attrBoolArray(1, 2, L"k", bools, 2, 1); }, REPORTS,
       "  1     2 'k' (2) [true,false] [evalBoolArray]\r\n"},
  };
}

// Test the exact bytes of every rule-output line with encoding 1, each landing in its own output only.
TEST(DefaultSRLHandler, LineFormats) {
  for (const LineCase& c : lineCases()) {
    // New callbacks for each row keep the text of earlier rows out of the blocks.
    auto cb = makeOpen(SimpleOutputCallbacks::SE_UTF8);
    EXPECT_EQ(c.call(*cb), c.status) << c.what;
    // All four blocks are read, so text that also lands in a wrong output fails the row.
    for (size_t block = LOG; block <= REPORTS; ++block)
      EXPECT_EQ(handlerBlockBytes(*cb, block), block == c.output ? c.bytes : "") << c.what << ", block " << block;
  }
}

// Test that writers whose output is not open write nothing and answer 0 (asset level 2 still answers 1).
TEST(DefaultSRLHandler, WritersWithoutOutputs) {
  for (const LineCase& c : lineCases()) {
    // Null names leave even the log without a block, so any block found after the call would have
    // been made by the writer itself.
    ObjectPtr<MemoryOutputCallbacks> cb(
        MemoryOutputCallbacks::create(SimpleOutputCallbacks::SE_UTF8, nullptr, nullptr));
    EXPECT_EQ(c.call(*cb), c.status) << c.what;
    EXPECT_EQ(cb->getNumBlocks(), 0u) << c.what;
  }
}

// Test that a second open keeps the first output, and that close forgets the output so it can be opened again.
TEST(DefaultSRLHandler, OpenTwiceAndClose) {
  // Without a log the first output opened becomes block 0, unlike in makeOpen.
  ObjectPtr<MemoryOutputCallbacks> cb(MemoryOutputCallbacks::create(SimpleOutputCallbacks::SE_UTF8, nullptr, nullptr));
  // Closing an output that was never opened, or was closed already, still answers STATUS_OK.
  EXPECT_EQ(cb->closeSRLErrorOutput(), vrd::STATUS_OK);
  EXPECT_EQ(cb->openSRLErrorOutput(L"first"), vrd::STATUS_OK);
  EXPECT_EQ(cb->openSRLErrorOutput(L"second"), vrd::STATUS_OK);
  ASSERT_EQ(cb->getNumBlocks(), 1u);
  EXPECT_EQ(std::wstring(cb->getBlockName(0)), L"first");
  EXPECT_EQ(std::wstring(cb->getBlockEncoderId(0)), L"com.ostrell.vrd.core.SRLErrorEncoder");
  EXPECT_EQ(cb->getBlockContentType(0), vrd::CT_SRLERROR);
  // The shape indices are null while a block is open and become a non-null, empty list on closing.
  // The checks below use this to tell the two states apart.
  EXPECT_EQ(cb->getBlockInitialShapeIndices(0), nullptr);

  EXPECT_EQ(cb->closeSRLErrorOutput(), vrd::STATUS_OK);
  EXPECT_NE(cb->getBlockInitialShapeIndices(0), nullptr);
  EXPECT_EQ(cb->getBlockInitialShapeIndexCount(0), 0u);
  // A write after the close answers STATUS_OK, but its text is dropped and the closed block stays
  // empty.
  EXPECT_EQ(cb->assetError(0, 1, L"k", L"u", L"m"), vrd::STATUS_OK);
  EXPECT_EQ(handlerBlockBytes(*cb, 0), "");
  EXPECT_EQ(cb->closeSRLErrorOutput(), vrd::STATUS_OK);

  EXPECT_EQ(cb->openSRLPrintOutput(L"p"), vrd::STATUS_OK);
  EXPECT_EQ(cb->openSRLReportOutput(L"r"), vrd::STATUS_OK);
  // Opening again after a close adds a new block at index 3 and does not reuse block 0.
  EXPECT_EQ(cb->openSRLErrorOutput(L"again"), vrd::STATUS_OK);
  ASSERT_EQ(cb->getNumBlocks(), 4u);
  EXPECT_EQ(std::wstring(cb->getBlockEncoderId(1)), L"com.ostrell.vrd.core.SRLPrintEncoder");
  EXPECT_EQ(cb->getBlockContentType(1), vrd::CT_SRLPRINT);
  EXPECT_EQ(std::wstring(cb->getBlockEncoderId(2)), L"com.ostrell.vrd.core.SRLReportEncoder");
  EXPECT_EQ(cb->getBlockContentType(2), vrd::CT_SRLREPORT);
  EXPECT_EQ(std::wstring(cb->getBlockName(3)), L"again");
  EXPECT_EQ(cb->closeSRLPrintOutput(), vrd::STATUS_OK);
  EXPECT_EQ(cb->closeSRLReportOutput(), vrd::STATUS_OK);
  EXPECT_NE(cb->getBlockInitialShapeIndices(1), nullptr);
  EXPECT_NE(cb->getBlockInitialShapeIndices(2), nullptr);
  EXPECT_EQ(cb->getBlockInitialShapeIndices(3), nullptr);
}

// Test that a failing rule-output open answers the open's status and leaves the output closed.
TEST(DefaultSRLHandler, FailingOpenLeavesTheOutputClosed) {
  // Declared before the callbacks and so destroyed after them.
  vrdtest::TempFolder temp;
  ObjectPtr<vrd::FileOutputCallbacks> cb(vrd::FileOutputCallbacks::create(
      util::toUTF16FromOSNarrow(temp.path().string()).c_str(), SimpleOutputCallbacks::SE_UTF8, nullptr, nullptr));
  // The name leads out of the output folder, and the open is refused.
  EXPECT_EQ(cb->openSRLErrorOutput(L"../outside.txt"), vrd::STATUS_COULD_NOT_OPEN_FILE);
  // This write is accepted but goes nowhere. The same line is written again after the good open,
  // and the file must hold it just once.
  EXPECT_EQ(cb->srlError(0, 1, vrd::SRLERROR_ERROR, 2, 3, L"m"), vrd::STATUS_OK);
  EXPECT_EQ(cb->closeSRLErrorOutput(), vrd::STATUS_OK);
  EXPECT_EQ(cb->openSRLErrorOutput(L"errors.txt"), vrd::STATUS_OK);
  EXPECT_EQ(cb->srlError(0, 1, vrd::SRLERROR_ERROR, 2, 3, L"m"), vrd::STATUS_OK);
  EXPECT_EQ(cb->closeSRLErrorOutput(), vrd::STATUS_OK);
  EXPECT_EQ(vrdtest::readFile(temp.path() / "errors.txt"), "SRLError      0     1    2 0x       3 m\n");
}

// Test that the report and attribute float texts equal python's "%g" and "%.20g", also under foreign locales.
TEST(DefaultSRLHandler, FloatTextsMatchPrintf) {
  VRD_REQUIRE_PYTHON();
  // The values sit where "%g" changes form: 123456 stays plain but 1234567 becomes 1.23457e+06,
  // 0.0001 stays plain but 1e-5 becomes 1e-05, and 9.9999995 rounds up to 10. Negative zero, the
  // smallest subnormal and values near the top of the range are included too.
  const std::vector<double> values = {0.0,     -0.0,    0.1,         1.0 / 3,   1234567.0, 1e-5,          123456.0,
                                      1e21,    -2.5e-7, 100000.0,    1e16,      0.000123,  1e300,         5e-324,
                                      1.5e308, 65536.5, 0.999999949, 9.9999995, 1e-4,      123456789012.0};
  std::string input;
  for (double v : values) {
    char buffer[40];
    // Hexadecimal floats carry a double exactly, so Python formats the very same values. Input and
    // expected text are both made before the locale is changed.
    std::snprintf(buffer, sizeof(buffer), "%a\n", v);
    input += buffer;
  }
  std::string expected;
  ASSERT_NO_THROW(
      expected = vrdtest::runPython(
          "import sys\nfor a in sys.stdin.read().split():\n    v = float.fromhex(a)\n    print(\"%g|%.20g\" % (v, v))",
          input));

  // Each call makes new callbacks and formats all values again, so it shows the effect of the
  // global locale in force at that moment.
  auto render = [&] {
    auto cb = makeOpen(SimpleOutputCallbacks::SE_UTF8);
    for (double v : values) {
      EXPECT_EQ(cb->srlReportFloat(0, 0, L"k", v), vrd::STATUS_OK);
      EXPECT_EQ(cb->attrFloat(0, 0, L"k", v), vrd::STATUS_OK);
    }
    // Each value's two lines become "%g|%.20g".
    const std::string text = handlerBlockBytes(*cb, REPORTS);
    std::string result;
    const std::string head = "  0     0 'k' ";
    size_t pos = 0;
    // Each pass takes two lines: the report line up to its "\r\n", then the attribute line up to
    // its tag. The steps of 2 and 15 are the lengths of those two endings. For 0.1 the result is
    // "0.1|0.10000000000000000555".
    for (size_t i = 0; i < values.size(); ++i) {
      const size_t g = text.find("\r\n", pos);
      result += text.substr(pos + head.size(), g - pos - head.size()) + "|";
      pos = g + 2;
      const size_t e = text.find("  [evalFloat]\r\n", pos);
      result += text.substr(pos + head.size(), e - pos - head.size()) + "\n";
      pos = e + 15;
    }
    return result;
  };
  EXPECT_EQ(render(), expected);
  {
    // The inner braces end this locale object before the German one is set.
    vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
    EXPECT_EQ(render(), expected);
  }
  // German writes a comma as the decimal mark, so a writer that followed the global locale would
  // give "0,1" for 0.1.
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  EXPECT_EQ(render(), expected);
}

// Test that a UTF-16 output holding an asset warning and a rule error decodes whole, and that the rule error is
// valid UTF-8 in a UTF-8 output.
TEST(DefaultSRLHandler, RuleErrorLinesFollowTheOutputEncoding) {
  VRD_REQUIRE_PYTHON();
  vrdtest::TempFolder temp;
  // Both passes write the same file, so the second comparison holds only if opening replaces the
  // earlier content.
  for (const auto encoding : {SimpleOutputCallbacks::SE_UTF16, SimpleOutputCallbacks::SE_UTF8}) {
    ObjectPtr<vrd::FileOutputCallbacks> cb(vrd::FileOutputCallbacks::create(
        util::toUTF16FromOSNarrow(temp.path().string()).c_str(), encoding, nullptr, nullptr));
    ASSERT_EQ(cb->openSRLErrorOutput(L"errors.txt"), vrd::STATUS_OK);
    EXPECT_EQ(cb->assetError(0, 1, L"k", L"u", L"m"), vrd::STATUS_OK);
    EXPECT_EQ(cb->srlError(1, 12, vrd::SRLERROR_ERROR, 3, 255, L"Fehler \u00E4"), vrd::STATUS_OK);
    // The output is closed before Python reads the file, so the whole text has to be there by
    // then.
    EXPECT_EQ(cb->closeSRLErrorOutput(), vrd::STATUS_OK);
    std::string out;
    // Path and codec travel as two input lines. Decoding raises an error on bytes that are not
    // valid in the codec, which fails the script. Printing the text as hex of its UTF-8 form keeps
    // the console's encoding and line-end handling out of the comparison.
    ASSERT_NO_THROW(out = vrdtest::runPython("import sys\npath, codec = sys.stdin.read().split(\"\\n\")[:2]\n"
                                             "print(open(path, \"rb\").read().decode(codec).encode(\"utf-8\").hex())",
                                             (temp.path() / "errors.txt").string() + "\n" +
                                                 (encoding == SimpleOutputCallbacks::SE_UTF16 ? "utf-16" : "utf-8") +
                                                 "\n"));
    // Both encodings must decode to the same text, with "\r\n" after the asset line and a bare
    // "\n" after the rule error. The final newline comes from Python's print.
    EXPECT_EQ(out,
              hex("AssetWarning    0 'k' 'u' 'm'\r\nSRLError      1    12    3 0x      ff Fehler \xC3\xA4\n") + "\n")
        << "encoding " << encoding;
  }
}

} // namespace
