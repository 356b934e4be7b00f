//===- vrdx/Table.h - Table content ---------------------------------------===//
#ifndef VRDX_TABLE_H
#define VRDX_TABLE_H

#include "vrd/Export.h"
#include "vrdx/Content.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {

/// A decoded table: text cells in row-major order, and on request the same
/// cells as numbers. Rows need not have equal lengths: the cells are not
/// padded, and the column count is the cell count divided by the row count.
/// Immutable after decoding and safe to read from any thread.
class VRD_API Table : public Content {
public:
  using CellPtr = std::shared_ptr<const std::wstring>;
  using StringCells = std::vector<CellPtr>;
  using StringCellsPtr = std::shared_ptr<const StringCells>;
  using FloatCellsPtr = std::shared_ptr<const std::vector<double>>;

  ~Table() override;
  /// The cell count divided by the row count (integer division); 0 without rows.
  virtual uint64_t getNumColumns() const = 0;
  virtual uint64_t getNumRows() const = 0;
  /// The length of the cell vector.
  virtual uint64_t getNumCells() const = 0;
  /// The cells, row by row; never null.
  virtual StringCellsPtr getStringCells() const = 0;
  /// Every cell read as a number (NaN where a cell holds none), in cell
  /// order. Computed on the first call; every call answers the same vector.
  virtual FloatCellsPtr getFloatCells() const = 0;

protected:
  Table() = default;
  Table(const Table&) = default;
  Table& operator=(const Table&) = default;
};

} // namespace vrdx

#endif // VRDX_TABLE_H
