//===- tests/core/decoders/CSVDecoderTest.cpp - CSV files to tables -------===//
#include "core/decoders/CSVDecoder.h"

#include "core/decoders/CSVLayout.h"
#include "core/decoders/DecoderTestSupport.h"
#include "core/decoders/TableImpl.h"
#include "core/decoders/TextReader.h"
#include "support/PythonOracle.h"
#include "support/TestLocales.h"
#include "util/RuntimeErrorST.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <sstream>

namespace {

using vrdtest::cellTexts;
using vrdtest::decodeTable;
using vrdtest::toHex;

// Encodes BMP text as UTF-16BE behind its mark.
std::string toUTF16BEWithMark(const std::wstring& text) {
  std::string bytes = "\xfe\xff";
  for (wchar_t c : text) {
    bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(c & 0xFF));
  }
  return bytes;
}

std::string toUTF8(const std::wstring& text) {
  return util::toOSNarrowFromUTF16(text);
}

// The delimiter that the decoder detects in \p bytes.
wchar_t detectedDelimiter(const std::string& bytes) {
  std::wstring text = vrdx::decodeCleanText(bytes);
  while (!text.empty() && text.back() == L'\n')
    text.pop_back();
  return vrdx::detectCSVLayout(text).delimiter;
}

// Parses each input file (hex bytes, then the delimiter's code) with Python's
// csv module after decoding it by its mark; prints the row count and the
// cells' UTF-8 as hex, "|" before the cells and "," between them.
const char* const kCsvScript = R"(
import codecs, csv, io, sys
for line in sys.stdin:
    data_hex, delimiter = line.split()
    data = bytes.fromhex(data_hex)
    if data.startswith(codecs.BOM_UTF16_BE):
        text = data[2:].decode('utf-16-be')
    elif data.startswith(codecs.BOM_UTF8):
        text = data[3:].decode('utf-8')
    else:
        text = data.decode('utf-8')
    rows = list(csv.reader(io.StringIO(text, newline=''), delimiter=chr(int(delimiter))))
    cells = [cell.encode('utf-8').hex() for row in rows for cell in row]
    print('%d|%s' % (len(rows), ','.join(cells).upper()))
)";

// A random CSV file: one delimiter among , ; tab and blank, at least two
// columns, every line with the same number of fields; fields holding a
// delimiter candidate, a quote or nothing special; a field with a quote, the
// delimiter or a candidate earlier than the delimiter is quoted whole with
// doubled quotes. No line breaks inside fields and no empty lines.
std::wstring randomCsv(std::mt19937& random) {
  const std::wstring candidates = L",; \t=";
  const wchar_t delimiters[] = {L',', L';', L'\t', L' '};
  const std::wstring plain = L"abcXYZ019.-_\u00e9\u00fc\u20ac\u4e2d";
  const std::wstring special = L"\",; \t=";
  std::uniform_int_distribution<std::size_t> pickDelimiter(0, 3);
  std::uniform_int_distribution<int> rowCount(1, 6), columnCount(2, 5), fieldLength(0, 5), choice(0, 9);
  std::uniform_int_distribution<std::size_t> pickPlain(0, plain.size() - 1), pickSpecial(0, special.size() - 1);
  const wchar_t delimiter = delimiters[pickDelimiter(random)];
  const std::size_t delimiterRank = candidates.find(delimiter);
  const int rows = rowCount(random), columns = columnCount(random);
  const std::wstring lineEnd = choice(random) < 5 ? L"\r\n" : L"\n";
  std::wstring text;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      std::wstring field;
      for (int n = fieldLength(random); n > 0; --n)
        field.push_back(choice(random) < 8 ? plain[pickPlain(random)] : special[pickSpecial(random)]);
      // Unquoted, only candidates after the delimiter may appear, and only
      // with several lines: with one line the most frequent candidate wins.
      bool quote = choice(random) == 0;
      for (wchar_t ch : field) {
        const std::size_t rank = candidates.find(ch);
        if (ch == L'"' || (rank != std::wstring::npos && (rank <= delimiterRank || rows == 1)))
          quote = true;
      }
      if (c > 0)
        text.push_back(delimiter);
      if (quote) {
        text.push_back(L'"');
        for (wchar_t ch : field) {
          text.push_back(ch);
          if (ch == L'"')
            text.push_back(L'"');
        }
        text.push_back(L'"');
      } else {
        text += field;
      }
    }
    if (r + 1 < rows || choice(random) < 5)
      text += lineEnd;
  }
  return text;
}

} // namespace

// Test delimiter, rows, columns and cells of small texts.
TEST(CSVDecoder, Table) {
  struct Case {
    std::string bytes;
    wchar_t delimiter;
    uint64_t rows;
    uint64_t columns;
    std::vector<std::wstring> cells;
  };
  const Case cases[] = {
      {"a,b,c\n1,2,3", L',', 2, 3, {L"a", L"b", L"c", L"1", L"2", L"3"}},
      {"x;y;z;w,v", L';', 1, 4, {L"x", L"y", L"z", L"w,v"}},
      {"a b\nc d e", L'\n', 2, 1, {L"a b", L"c d e"}},
      {"k=v", L'=', 1, 2, {L"k", L"v"}},
      {"a\tb\tc\n1\t2\t3", L'\t', 2, 3, {L"a", L"b", L"c", L"1", L"2", L"3"}},
      {"1 2 3", L' ', 1, 3, {L"1", L"2", L"3"}},
      {"a,b;c", L',', 1, 2, {L"a", L"b;c"}},                      // one line, a tie: the earlier candidate
      {"a;b,c\nd;e,f", L',', 2, 2, {L"a;b", L"c", L"d;e", L"f"}}, // both consistent: the earlier
      {"\"x,y\",z", L',', 1, 2, {L"x,y", L"z"}},
      {"\"a\"\"b\",c", L',', 1, 2, {L"a\"b", L"c"}},
      {"\"a\nb\",c", L',', 1, 2, {L"ab", L"c"}},
      {"a\"b,c", L',', 1, 2, {L"ab", L"c"}},
      {"\"a\"b,c", L',', 1, 2, {L"ab", L"c"}},
      {"\"\",c,\n\"\"\"\",,", L',', 2, 3, {L"", L"c", L"", L"\"", L"", L""}},
      {"a,b\n\nc,d", L'\n', 3, 1, {L"a,b", L"", L"c,d"}},
      {"a,b\n1,2\n\n\n", L',', 2, 2, {L"a", L"b", L"1", L"2"}},
      {"a,b\r\n1,2\r\n", L',', 2, 2, {L"a", L"b", L"1", L"2"}},
      {"a,b\r1,2\r", L',', 2, 2, {L"a", L"b", L"1", L"2"}},
      {"a,b,c\n1,2", L'\n', 2, 1, {L"a,b,c", L"1,2"}},
      {"abc", L'\n', 1, 1, {L"abc"}},
      {" ", L' ', 1, 2, {L"", L""}},
      {" a , b ", L' ', 1, 5, {L"", L"a", L",", L"b", L""}},
      // The blank opens a field for the detection, so the comma in quotes is
      // not counted, but cells are split at commas only: rows are not padded.
      {"x,y\na \"b,c\",d", L',', 2, 2, {L"x", L"y", L"a b", L"c", L"d"}},
      {"", L'\n', 0, 0, {}},
      {"\n\n", L'\n', 0, 0, {}},
      {"\r\n", L'\n', 0, 0, {}},
      {"\xef\xbb\xbf", L'\n', 0, 0, {}},
  };
  vrdx::CSVDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(toHex(c.bytes));
    EXPECT_EQ(detectedDelimiter(c.bytes), c.delimiter);
    const auto table = decodeTable(decoder, c.bytes);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->getNumRows(), c.rows);
    EXPECT_EQ(table->getNumColumns(), c.columns);
    EXPECT_EQ(table->getNumCells(), c.cells.size());
    EXPECT_EQ(cellTexts(*table), c.cells);
  }
}

// Test that a UTF-16BE file with mark, and the CR LF form, give the cells of the UTF-8 twin.
TEST(CSVDecoder, EncodingsAndLineEndsGiveTheSameCells) {
  const std::wstring text = L"n\u00e4me;\u20ac;\"q;\"\"\"\n1;2,5;x\n";
  std::wstring crlf;
  for (wchar_t c : text)
    crlf += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
  vrdx::CSVDecoder decoder;
  const auto twin = decodeTable(decoder, toUTF8(text));
  ASSERT_TRUE(twin);
  const std::vector<std::wstring> expected = {L"n\u00e4me", L"\u20ac", L"q;\"", L"1", L"2,5", L"x"};
  EXPECT_EQ(cellTexts(*twin), expected);
  for (const std::string& bytes : {toUTF16BEWithMark(text), toUTF8(crlf), toUTF16BEWithMark(crlf)}) {
    const auto table = decodeTable(decoder, bytes);
    ASSERT_TRUE(table);
    EXPECT_EQ(cellTexts(*table), expected) << toHex(bytes);
    EXPECT_EQ(table->getNumRows(), 2u);
    EXPECT_EQ(table->getNumColumns(), 3u);
  }
}

namespace {

// Decodes a table and checks the numbers of its cells, and that the same
// vector is answered again.
void expectFloatCells() {
  vrdx::CSVDecoder decoder;
  const auto table = decodeTable(decoder, "3.5; 7;12px;12.5px;abc\n-2e3;1,5;.5;;inf");
  ASSERT_TRUE(table);
  ASSERT_EQ(table->getNumCells(), 10u);
  const auto numbers = table->getFloatCells();
  ASSERT_TRUE(numbers);
  ASSERT_EQ(numbers->size(), 10u);
  const double expected[] = {3.5, 7, 12, 12, NAN, -2000, 1, 0.5, NAN, INFINITY};
  for (std::size_t i = 0; i < numbers->size(); ++i) {
    if (std::isnan(expected[i]))
      EXPECT_TRUE(std::isnan((*numbers)[i])) << i;
    else
      EXPECT_EQ((*numbers)[i], expected[i]) << i;
  }
  EXPECT_EQ(table->getFloatCells(), numbers);
  EXPECT_EQ(table->getFloatCells(), numbers);
}

} // namespace

// Test that cells read as numbers by the cell rules, once, into one shared vector.
TEST(CSVDecoder, FloatCells) {
  expectFloatCells();
}

// Test that the numbers of cells do not follow a decimal-comma global locale.
TEST(CSVDecoder, FloatCellsUnderForeignLocales) {
  {
    vrdtest::ScopedGlobalLocale scoped(vrdtest::makeGroupingLocale());
    expectFloatCells();
  }
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  vrdtest::ScopedGlobalLocale scoped(*german);
  expectFloatCells();
}

// Test that decode replaces earlier results with exactly one table.
TEST(CSVDecoder, ReplacesResultsWithOneTable) {
  vrdx::CSVDecoder decoder;
  std::istringstream stream("a,b");
  std::vector<std::shared_ptr<vrdx::Content>> results{std::make_shared<vrdx::TableImpl>(),
                                                      std::make_shared<vrdx::TableImpl>()};
  std::wstring warnings;
  decoder.decode(results, stream, nullptr, L"k", nullptr, warnings);
  ASSERT_EQ(results.size(), 1u);
  auto table = std::dynamic_pointer_cast<vrdx::Table>(results[0]);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->getNumCells(), 2u);
  EXPECT_EQ(warnings, L"");
  EXPECT_EQ(decoder.getContentType(), vrd::CT_TABLE);
  EXPECT_EQ(decoder.getExtensionType(), vrdx::Extension::ET_DECODER);
}

// Test that a candidate outside ASCII is refused by the detection.
TEST(CSVDecoder, CandidatesMustBeAscii) {
  try {
    (void)vrdx::detectCSVLayout(L"a,b", L",\u00a7");
    FAIL() << "no exception";
  } catch (const util::RuntimeErrorST& e) {
    EXPECT_STREQ(e.what(), "unexpected delimiter candidate!");
  }
}

// Test that random quoted CSV files split like Python's csv module reads them with the detected delimiter.
TEST(CSVDecoder, AgreesWithPythonCsv) {
  VRD_REQUIRE_PYTHON();
  std::mt19937 random(161226);
  std::vector<std::string> files;
  std::string input;
  std::uniform_int_distribution<int> encoding(0, 2);
  std::map<wchar_t, int> delimiters;
  for (int i = 0; i < 400; ++i) {
    const std::wstring text = randomCsv(random);
    const int e = encoding(random);
    const std::string bytes = e == 0 ? toUTF16BEWithMark(text) : (e == 1 ? "\xef\xbb\xbf" : "") + toUTF8(text);
    files.push_back(bytes);
    const wchar_t delimiter = detectedDelimiter(bytes);
    ++delimiters[delimiter];
    input += toHex(bytes) + " " + std::to_string(static_cast<int>(delimiter)) + "\n";
  }
  // The corpus is built so that its own delimiter is the one detected.
  for (wchar_t d : {L',', L';', L'\t', L' '})
    EXPECT_GT(delimiters[d], 50) << static_cast<int>(d);
  EXPECT_EQ(delimiters.size(), 4u);
  std::istringstream output(vrdtest::runPython(kCsvScript, input));
  vrdx::CSVDecoder decoder;
  std::size_t compared = 0;
  for (std::string line; std::getline(output, line) && compared < files.size(); ++compared) {
    const auto table = decodeTable(decoder, files[compared]);
    ASSERT_TRUE(table);
    std::string actual = std::to_string(table->getNumRows()) + "|";
    for (std::size_t c = 0; c < table->getNumCells(); ++c)
      actual += (c ? "," : "") + toHex(toUTF8(*(*table->getStringCells())[c]));
    EXPECT_EQ(actual, line) << toHex(files[compared]);
  }
  EXPECT_EQ(compared, files.size());
}

// Test that the default table has no rows, no columns and shares one empty cell list.
TEST(TableImpl, DefaultIsEmptyAndShared) {
  const vrdx::TableImpl a, b;
  EXPECT_EQ(a.getNumRows(), 0u);
  EXPECT_EQ(a.getNumColumns(), 0u);
  EXPECT_EQ(a.getNumCells(), 0u);
  EXPECT_EQ(a.getStringCells(), b.getStringCells());
  EXPECT_TRUE(a.getFloatCells()->empty());
}
