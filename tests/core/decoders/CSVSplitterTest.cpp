//===- tests/core/decoders/CSVSplitterTest.cpp - Delimiters and cells -----===//
#include "core/decoders/CSVSplitter.h"

#include "core/decoders/CSVDecoder.h"
#include "core/decoders/CSVLayout.h"
#include "core/decoders/DecoderTestSupport.h"
#include "core/decoders/TextReader.h"
#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"

#include <boost/locale/encoding_errors.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The detection one character at a time, with a count vector per line: the
// oracle of the differential tests.
vrdx::CSVLayout referenceLayout(const std::wstring& text, const std::wstring& candidates) {
  if (text.empty())
    return {L'\n', 0, 0};
  std::vector<std::vector<uint64_t>> lines(1, std::vector<uint64_t>(candidates.size(), 0));
  bool quoted = false;
  bool atFieldStart = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (quoted) {
      if (c == L'"') {
        if (i + 1 < text.size() && text[i + 1] == L'"')
          ++i;
        else
          quoted = false;
      }
      continue;
    }
    if (c == L'"') {
      if (atFieldStart) {
        quoted = true;
        atFieldStart = false;
      }
      continue;
    }
    const std::size_t candidate = candidates.rfind(c);
    if (candidate != std::wstring::npos) {
      ++lines.back()[candidate];
      atFieldStart = true;
    } else if (c == L'\n') {
      lines.emplace_back(candidates.size(), 0);
      atFieldStart = true;
    } else {
      atFieldStart = false;
    }
  }
  if (lines.size() == 1) {
    std::size_t best = 0;
    for (std::size_t c = 1; c < candidates.size(); ++c)
      if (lines[0][c] > lines[0][best])
        best = c;
    if (candidates.empty() || lines[0][best] == 0)
      return {L'\n', 1, 1};
    return {candidates[best], 1, lines[0][best] + 1};
  }
  for (std::size_t c = 0; c < candidates.size(); ++c) {
    bool consistent = lines[0][c] > 0;
    for (const std::vector<uint64_t>& line : lines)
      consistent = consistent && line[c] == lines[0][c];
    if (consistent)
      return {candidates[c], lines.size(), lines[0][c] + 1};
  }
  return {L'\n', lines.size(), 1};
}

// The splitting one character at a time into a growing cell.
std::vector<std::wstring> referenceCells(const std::wstring& text, wchar_t delimiter) {
  std::vector<std::wstring> cells;
  std::wstring cell;
  bool quoted = false;
  bool atFieldStart = true;
  auto endCell = [&]() {
    cells.push_back(cell);
    cell.clear();
    atFieldStart = true;
  };
  // One rule per line of the description, in its order.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    const bool ends = !quoted && (c == L'\n' || c == delimiter);
    const bool droppedLineFeed = quoted && c == L'\n';
    const bool escapedQuote = quoted && c == L'"' && i + 1 < text.size() && text[i + 1] == L'"';
    const bool opens = !quoted && c == L'"' && atFieldStart;
    const bool closes = quoted && c == L'"' && !escapedQuote;
    const bool droppedQuote = !quoted && c == L'"' && !atFieldStart;
    if (ends) {
      endCell();
    } else if (escapedQuote) {
      cell += L'"';
      ++i;
    } else if (opens || closes) {
      quoted = opens;
      atFieldStart = false;
    } else if (!droppedLineFeed && !droppedQuote) {
      cell += c;
      atFieldStart = false;
    }
  }
  endCell();
  return cells;
}

// A random text of cleaned characters in which quotes, candidates and line
// feeds fall anywhere: at field starts, inside fields, doubled, unbalanced.
// Cells repeat often, so that shared cells meet differing ones; long plain
// runs cross the edges of blocks of characters.
std::wstring randomText(std::mt19937& random) {
  static const std::vector<std::wstring> pieces = {L",",
                                                   L";",
                                                   L"\t",
                                                   L" ",
                                                   L"=",
                                                   L"\n",
                                                   L"\"",
                                                   L"\"\"",
                                                   L"\"a,b\"",
                                                   L"\"x\ny\"",
                                                   L"1.5",
                                                   L"abc",
                                                   L"-7",
                                                   L"\u00e9t\u00e9",
                                                   L"\u4e2d",
                                                   L"?",
                                                   L"longer cell text",
                                                   L"x",
                                                   L"\"\"\"",
                                                   L"a\"b",
                                                   L"ab",
                                                   L"abcd",
                                                   L"0",
                                                   L"plain_run_of_23_chars__",
                                                   L"\u00e9\u00e9\u00e9\u00e9\u4e2d\u4e2d\u4e2d\u4e2d\u00e9"};
  std::uniform_int_distribution<int> count(0, 60), choice(0, 9);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::wstring text;
  for (int n = count(random); n > 0; --n)
    text += pieces[pick(random)];
  // Often a regular table, so that each delimiter is detected in turn.
  if (choice(random) < 4) {
    const wchar_t delimiters[] = {L',', L';', L'\t', L' ', L'='};
    const wchar_t d = delimiters[choice(random) % 5];
    text.clear();
    const int rows = 1 + choice(random), columns = 1 + choice(random) % 4;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        if (c > 0)
          text.push_back(d);
        const std::wstring& cell = pieces[10 + pick(random) % (pieces.size() - 10)];
        if (cell.find(L'"') == std::wstring::npos)
          text += cell;
      }
      text.push_back(L'\n');
    }
    text.pop_back();
  }
  return text;
}

// A random CSV file in bytes: the UTF-8 of a random text with what only bytes
// have: CR LF and lone CR line ends, characters of every UTF-8 length (some
// above U+FFFF), controls, DEL, a UTF-8 mark, trailing line ends and, in
// about one file of ten, an invalid sequence. Some files are UTF-16LE with
// their mark instead.
std::string randomCSVBytes(std::mt19937& random) {
  static const std::vector<std::string> broken = {"\xc3", "\x80", "\xff", "\xc0\xaf", "\xed\xa0\x80", "\xe4\xb8,",
                                                  "\xf4\x90\x80\x80"};
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::size_t> pickBroken(0, broken.size() - 1);
  const std::wstring text = randomText(random);
  if (percent(random) < 8) {
    std::string bytes = "\xff\xfe";
    for (wchar_t c : text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
  }
  std::string bytes = percent(random) < 15 ? "\xef\xbb\xbf" : "";
  const bool invalid = percent(random) < 10;
  const std::size_t brokenAt = invalid ? std::uniform_int_distribution<std::size_t>(0, text.size())(random) : ~0u;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == brokenAt)
      bytes += broken[pickBroken(random)];
    if (i == text.size())
      break;
    const int roll = percent(random);
    if (text[i] == L'\n') {
      bytes += roll < 30 ? "\r\n" : (roll < 40 ? "\r" : "\n");
      continue;
    }
    bytes += util::toUTF8FromUTF16(text.substr(i, 1));
    if (roll < 3)
      bytes += "\xf0\x9f\x98\x80";
    else if (roll < 5)
      bytes += "\x01";
    else if (roll < 6)
      bytes += "\x7f";
    else if (roll < 8)
      bytes += roll == 6 ? "\xe8\xaa\x9e" : "\xdf\xbf";
  }
  const int tail = percent(random);
  bytes += tail < 10 ? "\r\n\r\n" : (tail < 20 ? "\n\r" : "");
  return bytes;
}

std::vector<std::wstring> cellTextsOf(const std::vector<std::shared_ptr<const std::wstring>>& cells) {
  std::vector<std::wstring> texts;
  for (const auto& cell : cells)
    texts.push_back(*cell);
  return texts;
}

} // namespace

// Test that thousands of random texts give the delimiter, rows, columns and cells of the per-character walks, with
// the standard candidates and with odd lists (a line feed, a quote or a repeated character among them, or eight
// candidates), and that the count handed to the splitter only sizes the list: the layout's, one far too small, one
// far too large and none give the same cells.
TEST(CSVSplitter, AgreesWithPerCharacterWalks) {
  std::mt19937 random(1712);
  const std::vector<std::wstring> candidateLists = {
      vrdx::kCSVDelimiterCandidates, L";,", L"\n,", L"\",;", L",,;", L"", L",;:|!#=\t"};
  std::set<wchar_t> delimiters;
  for (int i = 0; i < 4000; ++i) {
    const std::wstring text = randomText(random);
    const std::wstring& candidates = candidateLists[i % 2 == 0 ? 0 : (i / 2) % candidateLists.size()];
    const vrdx::CSVLayout expected = referenceLayout(text, candidates);
    const vrdx::CSVLayout actual = vrdx::detectCSVLayout(text, candidates);
    ASSERT_EQ(expected.delimiter, actual.delimiter) << util::toOSNarrowFromUTF16(text);
    ASSERT_EQ(expected.rows, actual.rows) << util::toOSNarrowFromUTF16(text);
    ASSERT_EQ(expected.columns, actual.columns) << util::toOSNarrowFromUTF16(text);
    delimiters.insert(actual.delimiter);
    const std::pair<wchar_t, std::size_t> splits[] = {
        {actual.delimiter, actual.rows * actual.columns}, {L',', 1}, {L';', std::size_t(1) << 60}, {L'\n', 0}};
    for (const auto& [delimiter, expectedCells] : splits)
      ASSERT_EQ(referenceCells(text, delimiter), cellTextsOf(vrdx::splitCSVCells(text, delimiter, expectedCells)))
          << util::toOSNarrowFromUTF16(text) << " / " << static_cast<int>(delimiter);
  }
  EXPECT_EQ((std::set<wchar_t>{L'\n', L',', L';', L'\t', L' ', L'='}), delimiters);
}

// Test that a cell keeps the texts alive after the cell list is gone, and that cells sharing a string hold equal
// texts.
TEST(CSVSplitter, CellsOutliveTheirList) {
  std::shared_ptr<const std::wstring> kept;
  {
    const auto cells = vrdx::splitCSVCells(L"alpha,beta,alpha\n\"alpha\",beta,gamma", L',');
    EXPECT_EQ((std::vector<std::wstring>{L"alpha", L"beta", L"alpha", L"alpha", L"beta", L"gamma"}),
              cellTextsOf(cells));
    kept = cells[5];
  }
  EXPECT_EQ(L"gamma", *kept);
}

// Test that thousands of random files in bytes give through the CSV decoder the table that the per-character walks
// give over the text decoder's answer (invalid UTF-8 refused alike), and that the cleaned UTF-8 splits and detects as
// its characters do with odd candidate lists and delimiters.
TEST(CSVSplitter, BytesAgreeWithPerCharacterWalksOverDecodedText) {
  std::mt19937 random(1812);
  const std::vector<std::wstring> candidateLists = {L";,", L"\n,", L"\",;", L",,;", L"", L",;:|!#=\t"};
  vrdx::CSVDecoder decoder;
  int refused = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::string bytes = randomCSVBytes(random);
    SCOPED_TRACE(vrdtest::toHex(bytes));
    std::optional<std::wstring> text;
    try {
      text = vrdx::decodeCleanText(bytes);
    } catch (const boost::locale::conv::conversion_error&) {
    }
    if (!text) {
      ++refused;
      EXPECT_THROW(vrdtest::decodeBytes(decoder, bytes), boost::locale::conv::conversion_error);
      continue;
    }
    while (!text->empty() && text->back() == L'\n')
      text->pop_back();
    const vrdx::CSVLayout layout = referenceLayout(*text, vrdx::kCSVDelimiterCandidates);
    const std::vector<std::wstring> cells =
        text->empty() ? std::vector<std::wstring>{} : referenceCells(*text, layout.delimiter);
    const auto table = vrdtest::decodeTable(decoder, bytes);
    ASSERT_TRUE(table);
    ASSERT_EQ(layout.rows, table->getNumRows());
    ASSERT_EQ(layout.rows == 0 ? 0 : cells.size() / layout.rows, table->getNumColumns());
    ASSERT_EQ(cells, vrdtest::cellTexts(*table));

    const vrdx::TextEncoding encoding = vrdx::detectTextEncoding(bytes);
    if (encoding.kind != vrdx::TextEncoding::UTF8)
      continue;
    std::string cleaned = bytes;
    vrdx::cleanUTF8InPlace(cleaned, encoding.markLength);
    std::string_view utf8 = std::string_view(cleaned).substr(encoding.markLength);
    while (!utf8.empty() && utf8.back() == '\n')
      utf8.remove_suffix(1);
    const std::wstring& candidates = candidateLists[static_cast<std::size_t>(i) % candidateLists.size()];
    const vrdx::CSVLayout expected = referenceLayout(*text, candidates);
    const vrdx::CSVLayout actual = vrdx::detectCSVLayout(utf8, candidates);
    ASSERT_EQ(expected.delimiter, actual.delimiter);
    ASSERT_EQ(expected.rows, actual.rows);
    ASSERT_EQ(expected.columns, actual.columns);
    for (wchar_t delimiter : {L';', L'\n'})
      ASSERT_EQ(referenceCells(*text, delimiter), cellTextsOf(vrdx::splitCSVCells(utf8, delimiter)));
  }
  // Both outcomes were met often.
  EXPECT_GT(refused, 200);
  EXPECT_LT(refused, 800);
}

// Test that the byte splitter refuses a delimiter that no single byte of UTF-8 can be.
TEST(CSVSplitter, ByteSplittingNeedsAnAsciiDelimiter) {
  try {
    (void)vrdx::splitCSVCells(std::string_view("a\xc2\xa7" "b"), L'\u00a7');
    FAIL() << "no exception";
  } catch (const util::RuntimeErrorST& e) {
    EXPECT_STREQ(e.what(), "unexpected delimiter candidate!");
  }
}

namespace {

// A long table whose columns change what they hold down the file: ids that
// never repeat, a kind column of three values that turns into unique names for
// a stretch and back, quoted pairs that repeat, and short cells.
std::wstring tableWithChangingColumns(int rows) {
  std::wstring text;
  for (int r = 0; r < rows; ++r) {
    const bool namesStretch = r >= rows / 3 && r < 2 * rows / 3;
    text += L"id-" + std::to_wstring(r * 7919 % 100003) + L",";
    text += namesStretch ? L"name\u00e9" + std::to_wstring(r) : L"kind\u00e9" + std::to_wstring(r % 3);
    text += L",\"pair, " + std::to_wstring(r % 2) + L"\"," + std::to_wstring(r % 10) + L"\n";
  }
  text.pop_back();
  return text;
}

// How many distinct strings the cells of \p column hold, over the rows from
// \p firstRow on.
std::size_t stringsInColumn(const std::vector<std::shared_ptr<const std::wstring>>& cells, std::size_t columns,
                            std::size_t column, std::size_t firstRow) {
  std::set<const std::wstring*> strings;
  for (std::size_t i = firstRow * columns + column; i < cells.size(); i += columns)
    strings.insert(cells[i].get());
  return strings.size();
}

} // namespace

// Test that long tables give the cells of the per-character walk, as wide text and as UTF-8, while their columns turn
// from repeated values to unique ones and back; and that the repeated cells of the last rows still share a few
// strings, whatever the columns of unique values beside them do.
TEST(CSVSplitter, LongTablesWithColumnsOfUniqueAndRepeatedValues) {
  constexpr int kRows = 9000;
  constexpr std::size_t kColumns = 4;
  const std::wstring text = tableWithChangingColumns(kRows);
  const std::vector<std::wstring> expected = referenceCells(text, L',');
  ASSERT_EQ(kRows * kColumns, expected.size());
  const std::string utf8 = util::toUTF8FromUTF16(text);
  for (const auto& cells : {vrdx::splitCSVCells(text, L','), vrdx::splitCSVCells(std::string_view(utf8), L',')}) {
    ASSERT_EQ(expected, cellTextsOf(cells));
    const std::size_t lastRows = kRows - 1000;
    EXPECT_EQ(1000u, stringsInColumn(cells, kColumns, 0, lastRows));
    EXPECT_LE(stringsInColumn(cells, kColumns, 1, lastRows), 12u);
    EXPECT_LE(stringsInColumn(cells, kColumns, 2, lastRows), 8u);
  }
}
