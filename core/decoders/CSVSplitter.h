//===- core/decoders/CSVSplitter.h - Delimiter detection and CSV cells ----===//
#ifndef VRD_CORE_DECODERS_CSVSPLITTER_H
#define VRD_CORE_DECODERS_CSVSPLITTER_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vrdx {

/// The delimiter candidates in order of preference: ",", ";", tab, blank, "=".
extern const std::wstring kCSVDelimiterCandidates;

/// What the delimiter detection finds in a text.
struct CSVLayout {
  /// The chosen candidate, or a line feed when none fits (one cell per line).
  wchar_t delimiter;
  /// The number of lines, a line feed counting only outside quotes; 0 for the
  /// empty text.
  uint64_t rows;
};

/// Finds the delimiter and the row count of \p text (cleaned, trailing line
/// feeds removed). A double quote at the start of a field opens quotes; inside
/// quotes a doubled quote is one quote and any other closes them; candidates
/// and line feeds inside quotes do not count. With one line the most frequent
/// candidate wins (the earlier on ties); with more lines the first candidate
/// counted the same non-zero number of times on every line. Throws
/// util::RuntimeErrorST "unexpected delimiter candidate!" when a candidate is
/// not below 128.
CSVLayout detectCSVLayout(std::wstring_view text, const std::wstring& candidates = kCSVDelimiterCandidates);

/// The same for the cleaned text held as UTF-8 (as cleanUTF8InPlace leaves
/// it): every character that the rules look at is one byte below 128, and no
/// byte of another character is below 128.
CSVLayout detectCSVLayout(std::string_view utf8Text, const std::wstring& candidates = kCSVDelimiterCandidates);

/// Splits \p text into cells at \p delimiter and at line feeds outside quotes,
/// in one row-major list. Quotes as in detectCSVLayout; a line feed inside
/// quotes and a quote that neither opens, closes nor is doubled inside quotes
/// are dropped. A text of n delimiters and line ends gives n + 1 cells; cells
/// are not trimmed. The cells share the ownership of one store of strings
/// (any cell keeps them all alive), and cells of equal text may point to one
/// string.
std::vector<std::shared_ptr<const std::wstring>> splitCSVCells(std::wstring_view text, wchar_t delimiter);

/// The same for the cleaned text held as UTF-8 (see detectCSVLayout); the
/// cells are the characters decoded. Throws util::RuntimeErrorST "unexpected
/// delimiter candidate!" when \p delimiter is not below 128.
std::vector<std::shared_ptr<const std::wstring>> splitCSVCells(std::string_view utf8Text, wchar_t delimiter);

} // namespace vrdx

#endif // VRD_CORE_DECODERS_CSVSPLITTER_H
