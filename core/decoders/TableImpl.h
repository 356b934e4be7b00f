//===- core/decoders/TableImpl.h - Table content --------------------------===//
#ifndef VRD_CORE_DECODERS_TABLEIMPL_H
#define VRD_CORE_DECODERS_TABLEIMPL_H

#include "vrdx/Table.h"

#include <cstdint>
#include <mutex>

namespace vrdx {

/// Table content: fixed cells, and their numbers computed once on request
/// under the table's mutex.
class TableImpl final : public Table {
public:
  /// 0 rows, 0 columns and the one shared empty cell list.
  TableImpl();
  /// \p cells must not be null.
  TableImpl(uint64_t rows, uint64_t columns, StringCellsPtr cells);
  ~TableImpl() override;

  uint64_t getNumColumns() const override;
  uint64_t getNumRows() const override;
  uint64_t getNumCells() const override;
  StringCellsPtr getStringCells() const override;
  FloatCellsPtr getFloatCells() const override;

private:
  uint64_t mRows;
  uint64_t mColumns;
  StringCellsPtr mCells;
  mutable std::mutex mMutex;
  mutable FloatCellsPtr mFloatCells;
};

} // namespace vrdx

#endif // VRD_CORE_DECODERS_TABLEIMPL_H
