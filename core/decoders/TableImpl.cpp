//===- core/decoders/TableImpl.cpp - Table content ------------------------===//
#include "core/decoders/TableImpl.h"

#include "core/decoders/StringToFloat.h"

#include <utility>
#include <vector>

namespace vrdx {

static const Table::StringCellsPtr& sharedEmptyCells() {
  static const Table::StringCellsPtr empty = std::make_shared<const Table::StringCells>();
  return empty;
}

TableImpl::TableImpl() : mRows(0), mColumns(0), mCells(sharedEmptyCells()) {}

TableImpl::TableImpl(uint64_t rows, uint64_t columns, StringCellsPtr cells)
    : mRows(rows), mColumns(columns), mCells(std::move(cells)) {}

TableImpl::~TableImpl() = default;

uint64_t TableImpl::getNumColumns() const {
  return mColumns;
}

uint64_t TableImpl::getNumRows() const {
  return mRows;
}

// Counts the list itself, not rows times columns; the constructor stores all three as given.
uint64_t TableImpl::getNumCells() const {
  return mCells->size();
}

Table::StringCellsPtr TableImpl::getStringCells() const {
  return mCells;
}

Table::FloatCellsPtr TableImpl::getFloatCells() const {
  // Held during the whole conversion, so threads asking at the same time wait and then share one
  // list.
  std::lock_guard<std::mutex> lock(mMutex);
  if (!mFloatCells) {
    auto numbers = std::make_shared<std::vector<double>>();
    numbers->reserve(mCells->size());
    // Each cell adds one number, NaN where its text has none, so both lists keep the same indexes.
    for (const CellPtr& cell : *mCells)
      numbers->push_back(stringToFloat(*cell));
    // Set only once the list is complete: if an allocation throws earlier, the field stays null
    // and the next call starts again.
    mFloatCells = std::move(numbers);
  }
  return mFloatCells;
}

} // namespace vrdx
