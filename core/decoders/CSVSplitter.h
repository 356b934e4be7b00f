//===- core/decoders/CSVSplitter.h - CSV text to cells --------------------===//
#ifndef VRD_CORE_DECODERS_CSVSPLITTER_H
#define VRD_CORE_DECODERS_CSVSPLITTER_H

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vrdx {

/// Splits \p text into cells at \p delimiter and at line feeds outside quotes,
/// in one row-major list. Quotes as in detectCSVLayout; a line feed inside
/// quotes and a quote that neither opens, closes nor is doubled inside quotes
/// are dropped. A text of n delimiters and line ends gives n + 1 cells; cells
/// are not trimmed. The cells share the ownership of one store of strings
/// (any cell keeps them all alive), and cells of equal text may point to one
/// string. \p expectedCells, where not 0, is how many cells the caller
/// expects (a CSVLayout's rows times columns): it only sizes the list, which
/// spares a count over the text; a wrong figure costs time, never cells.
std::vector<std::shared_ptr<const std::wstring>> splitCSVCells(std::wstring_view text, wchar_t delimiter,
                                                               std::size_t expectedCells = 0);

/// The same for the cleaned text held as UTF-8 (see detectCSVLayout); the
/// cells are the characters decoded. Throws util::RuntimeErrorST "unexpected
/// delimiter candidate!" when \p delimiter is not below 128.
std::vector<std::shared_ptr<const std::wstring>> splitCSVCells(std::string_view utf8Text, wchar_t delimiter,
                                                               std::size_t expectedCells = 0);

} // namespace vrdx

#endif // VRD_CORE_DECODERS_CSVSPLITTER_H
