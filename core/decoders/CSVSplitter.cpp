//===- core/decoders/CSVSplitter.cpp - CSV text to cells ------------------===//
#include "core/decoders/CSVSplitter.h"

#include "core/decoders/CSVCellMakers.h"
#include "core/decoders/CSVCellStore.h"
#include "core/decoders/CharacterSearch.h"
#include "util/RuntimeErrorST.h"

#include <algorithm>
#include <cstddef>

namespace vrdx {

namespace csv {
namespace {

// Builds a cell that holds quotes, with the per-character rules: \p p is the
// cell's first character, \p quoteAt the first quote in it. Answers the
// position of the delimiter or line feed that ends the cell, or \p end.
template <typename CharT>
const CharT* buildQuotedCell(const CharT* p, const CharT* quoteAt, const CharT* end, CharT delimiter,
                             std::basic_string<CharT>& cell) {
  cell.assign(p, quoteAt);
  bool quoted = false;
  bool atFieldStart = quoteAt == p;
  for (p = quoteAt; p != end; ++p) {
    const CharT c = *p;
    if (c == CharT('\n')) {
      if (!quoted)
        return p;
    } else if (c == CharT('"')) {
      if (quoted) {
        if (end - p > 1 && p[1] == CharT('"')) {
          cell.push_back(CharT('"'));
          ++p;
        } else {
          quoted = false;
        }
      } else if (atFieldStart) {
        quoted = true;
        atFieldStart = false;
      }
    } else if (c == delimiter && !quoted) {
      return p;
    } else {
      cell.push_back(c);
      atFieldStart = false;
    }
  }
  return end;
}

template <typename CharT>
std::vector<std::shared_ptr<const std::wstring>> splitCells(const CharT* begin, const CharT* end, CharT delimiter,
                                                            std::size_t expectedCells) {
  // Reserved once, which saves the regrowth of millions of entries in large
  // tables. Every cell ends at a delimiter or a line feed, or at the end: the
  // count of those is a bound, and the caller's figure spares that pass over
  // the text. No figure reserves past one cell per unit and one.
  const auto units = static_cast<std::size_t>(end - begin);
  const std::size_t reserved =
      expectedCells != 0 ? std::min(expectedCells, units + 1) : 1 + countEither(begin, end, delimiter, CharT('\n'));
  std::vector<std::shared_ptr<const std::wstring>> cells;
  cells.reserve(reserved);

  // Each cell shares the store's ownership instead of a block of its own.
  auto store = std::make_shared<CellStore>();
  const std::shared_ptr<const CellStore> owner = store;
  typename CellMakerFor<CharT>::Type maker(*store, reserved);
  std::basic_string<CharT> quotedCell;
  // Counted from 0 after each line feed.
  std::size_t column = 0;
  for (const CharT* p = begin;;) {
    // Up to the cell's end or its first quote; a cell without quotes is its
    // characters as they stand.
    const CharT* q = findFirstOf(p, end, delimiter, CharT('\n'), CharT('"'));
    const std::wstring* cell = nullptr;
    if (q != end && *q == CharT('"')) {
      q = buildQuotedCell(p, q, end, delimiter, quotedCell);
      cell = maker.fromBuffer(quotedCell, column);
    } else {
      cell = maker.fromText(p, q, column);
    }
    cells.emplace_back(owner, cell);
    if (q == end)
      break;
    column = *q == CharT('\n') ? 0 : column + 1;
    p = q + 1;
  }
  return cells;
}
} // namespace
} // namespace csv

std::vector<std::shared_ptr<const std::wstring>> splitCSVCells(std::wstring_view text, wchar_t delimiter,
                                                               std::size_t expectedCells) {
  return csv::splitCells(text.data(), text.data() + text.size(), delimiter, expectedCells);
}

std::vector<std::shared_ptr<const std::wstring>> splitCSVCells(std::string_view utf8Text, wchar_t delimiter,
                                                               std::size_t expectedCells) {
  if (delimiter < 0 || static_cast<std::size_t>(delimiter) >= csv::kAsciiRange)
    throw util::RuntimeErrorST("unexpected delimiter candidate!");
  return csv::splitCells(utf8Text.data(), utf8Text.data() + utf8Text.size(), static_cast<char>(delimiter),
                         expectedCells);
}

} // namespace vrdx
