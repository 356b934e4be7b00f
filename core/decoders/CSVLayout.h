//===- core/decoders/CSVLayout.h - Delimiter and rows of a CSV text -------===//
#ifndef VRD_CORE_DECODERS_CSVLAYOUT_H
#define VRD_CORE_DECODERS_CSVLAYOUT_H

#include <cstdint>
#include <string>
#include <string_view>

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
  /// The cells of a line split at the delimiter as counted here: one more than
  /// the delimiters of the first line, which every line has as many of; 1
  /// without a delimiter, 0 for the empty text. A quote right after another
  /// candidate opens quotes here but not in the split, so rows times columns
  /// sizes the split's cell list but does not promise its length.
  uint64_t columns;
};

/// Finds the delimiter, the row count and the columns of \p text (cleaned,
/// trailing line feeds removed). A double quote at the start of a field opens
/// quotes; inside quotes a doubled quote is one quote and any other closes
/// them; candidates and line feeds inside quotes do not count. With one line
/// the most frequent candidate wins (the earlier on ties); with more lines the
/// first candidate counted the same non-zero number of times on every line.
/// Throws util::RuntimeErrorST "unexpected delimiter candidate!" when a
/// candidate is not below 128.
CSVLayout detectCSVLayout(std::wstring_view text, const std::wstring& candidates = kCSVDelimiterCandidates);

/// The same for the cleaned text held as UTF-8 (as cleanUTF8InPlace leaves
/// it): every character that the rules look at is one byte below 128, and no
/// byte of another character is below 128.
CSVLayout detectCSVLayout(std::string_view utf8Text, const std::wstring& candidates = kCSVDelimiterCandidates);

} // namespace vrdx

#endif // VRD_CORE_DECODERS_CSVLAYOUT_H
