//===- codecs/common/Grid.h - Initial shapes spread over square cells -----===//
#ifndef VRD_CODECS_COMMON_GRID_H
#define VRD_CODECS_COMMON_GRID_H

#include "util/StringConversion.h"
#include "util/ToIntChecked.h"
#include "vrd/LogLevel.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace common {

/// Groups initial shapes into cells of the x-z plane by the centre of their
/// bounds. T is the object that stands for a cell in the output; a derived
/// grid makes it under a parent and writes the cells' bounds when it goes.
template <typename T, typename Parent> class Grid {
public:
  using CellKey = std::pair<std::int64_t, std::int64_t>;
  struct Cell {
    T object;
    vrdx::BoundingBox bounds;
  };

  /// A size of the largest double makes one single cell.
  explicit Grid(double cellSize) : mCellSize(cellSize) {}
  virtual ~Grid() = default;

  Grid(const Grid&) = delete;
  Grid& operator=(const Grid&) = delete;

  /// The cell object for bounds of \p initialShape, created under \p parent
  /// on first use; the bounds grow the cell's. A centre whose cell index has
  /// no 64-bit value (NaN, huge) goes to cell 0, 0 with a warning.
  T getCell(const Parent& parent, const vrdx::BoundingBox& bounds, const std::wstring& initialShape) {
    const CellKey key = keyOf(bounds, initialShape);
    auto found = mCells.find(key);
    if (found != mCells.end()) {
      found->second.bounds.add(bounds);
      return found->second.object;
    }
    T object = createCell(parent, getCellName(key));
    mCells.emplace(key, Cell{object, bounds});
    return object;
  }

  /// "c_" + x + "_" + z in decimal.
  virtual std::string getCellName(const CellKey& key) const {
    return "c_" + std::to_string(key.first) + "_" + std::to_string(key.second);
  }

  double cellSize() const { return mCellSize; }
  const std::map<CellKey, Cell>& cells() const { return mCells; }

protected:
  virtual T createCell(const Parent& parent, const std::string& name) = 0;

  std::map<CellKey, Cell> mCells;

private:
  CellKey keyOf(const vrdx::BoundingBox& bounds, const std::wstring& initialShape) const {
    if (mCellSize == std::numeric_limits<double>::max())
      return {0, 0};
    const auto centre = bounds.getCenter();
    const std::optional<std::int64_t> x = util::toIntChecked<std::int64_t>(std::floor(centre[0] / mCellSize));
    const std::optional<std::int64_t> z = util::toIntChecked<std::int64_t>(std::floor(centre[2] / mCellSize));
    if (x && z)
      return {*x, *z};
    vrdx::LogFwd<1, vrd::LOG_WARNING, vrdx::LogFormatter>(
        "initial shape '%1%': the centre of its bounds has no grid cell, placed in cell 0, 0") %
        util::toUTF8FromUTF16(initialShape);
    return {0, 0};
  }

  double mCellSize;
};

} // namespace common

#endif // VRD_CODECS_COMMON_GRID_H
