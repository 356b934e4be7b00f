//===- core/builtins/ArrayUpdate.h - Copy-on-write updates: setElems -------===//
//
// setElems answers a copy of the array with some elements replaced, grown
// with default elements when a position lies past the end. The argument is
// never changed. Invalid positions (NaN, infinities, negative after rounding
// to nearest-even) are skipped; when no position remains the argument itself
// is answered and nothing is allocated. Checks run in this order, the first
// failing one throwing std::runtime_error:
//   1. a value array's element count against the index count ("Array sizes do
//      not match: I vs. V"), or its shape against the grid ("Array dimensions
//      do not match: (RxC) vs. (RxC)");
//   2. positions in argument order ("Array size exceeds maximum size" from
//      2^64 on);
//   3. growth ("Array size exceeds maximum size" beyond 64 bits, "Array size N
//      exceeds maximum size L" beyond env.maxArraySize()).
// Writes inside the array never check the limit. One-row and empty arrays
// grow to the right, arrays of several rows grow down by whole rows. The
// largest position is found first, so a call grows and copies once.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_BUILTINS_ARRAYUPDATE_H
#define VRD_CORE_BUILTINS_ARRAYUPDATE_H

#include "core/builtins/ArrayAccess.h"

#include <algorithm>
#include <limits>

namespace GC {

/// A grown (or copied) element list with its row and column counts.
template <typename T> struct GrownElements {
  std::shared_ptr<std::vector<T>> elements;
  std::uint64_t rows;
  std::uint64_t columns;
};

namespace detail {

[[noreturn]] void throwCountMismatch(std::uint64_t indices, std::uint64_t values);

} // namespace detail

/// A new list with at least row + 1 rows and column + 1 columns: a copy when
/// the array is large enough, else the old rows placed in a grid of defaults.
template <typename T>
GrownElements<T> growToFit(const Array<T>& a, std::uint64_t row, std::uint64_t column, std::uint64_t limit) {
  const std::uint64_t rows = a.rows();
  const std::uint64_t columns = a.columns();
  if (row == kNoPosition || column == kNoPosition)
    detail::throwSizeOverflow();
  const std::uint64_t newRows = std::max(rows, row + 1);
  const std::uint64_t newColumns = std::max(columns, column + 1);
  if (newRows == rows && newColumns == columns)
    return {std::make_shared<std::vector<T>>(a.elements()), rows, columns};
  detail::checkGridSize(newRows, newColumns, limit);
  auto grown = std::make_shared<std::vector<T>>(newRows * newColumns, defaultElement<T>());
  const auto& old = a.elements();
  for (std::uint64_t r = 0; r < rows; ++r)
    std::copy(old.begin() + r * columns, old.begin() + (r + 1) * columns, grown->begin() + r * newColumns);
  return {std::move(grown), newRows, newColumns};
}

/// Grows for a linear position: (p / columns, p mod columns) on several rows,
/// else (0, p). List position p of the result is the addressed cell.
template <typename T> GrownElements<T> growToFitPosition(const Array<T>& a, std::uint64_t p, std::uint64_t limit) {
  if (a.rows() > 1)
    return growToFit(a, p / a.columns(), p % a.columns(), limit);
  return growToFit(a, 0, p, limit);
}

namespace detail {

// Value sources: one value for every cell, or entry k of a value array.
// OneValue holds a copy: a reference could alias the list being written,
// and the compiler would reload it for every write.
template <typename T> struct OneValue {
  T value;
  const T& operator()(std::size_t) const { return value; }
};
template <typename T> struct ValueList {
  const Array<T>& values;
  const T& operator()(std::size_t k) const { return values[k]; }
};

template <typename T> ArrayPtr<T> finish(GrownElements<T>& g) {
  return makeArray(std::move(g.elements), g.rows);
}

template <typename T, typename Values>
ArrayPtr<T> writePositions(const ArrayPtr<T>& a, const FloatArray& indices, const Values& values, std::uint64_t limit) {
  const std::uint64_t largest = maxArrayIndex(indices);
  if (largest == kNoPosition)
    return a;
  auto g = growToFitPosition(*a, largest, limit);
  // Plain pointers: the writes cannot then force reloads of the vectors.
  T* const e = g.elements->data();
  const double* const entries = indices.elements().data();
  const std::size_t n = indices.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t p = toArrayIndex(entries[i]);
    if (p != kNoPosition)
      e[p] = values(i);
  }
  return finish(g);
}

template <typename T, typename Values>
ArrayPtr<T> writeRows(const ArrayPtr<T>& a, const FloatArray& rows, double column, const Values& values,
                      std::uint64_t limit) {
  const std::uint64_t largest = maxArrayIndex(rows);
  if (largest == kNoPosition)
    return a;
  const std::uint64_t c = toArrayIndex(column);
  if (c == kNoPosition)
    return a;
  auto g = growToFit(*a, largest, c, limit);
  std::vector<T>& e = *g.elements;
  const auto& entries = rows.elements();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::uint64_t r = toArrayIndex(entries[i]);
    if (r != kNoPosition)
      e[g.columns * r + c] = values(i);
  }
  return finish(g);
}

template <typename T, typename Values>
ArrayPtr<T> writeColumns(const ArrayPtr<T>& a, double row, const FloatArray& columns, const Values& values,
                         std::uint64_t limit) {
  const std::uint64_t r = toArrayIndex(row);
  if (r == kNoPosition)
    return a;
  const std::uint64_t largest = maxArrayIndex(columns);
  if (largest == kNoPosition)
    return a;
  auto g = growToFit(*a, r, largest, limit);
  std::vector<T>& e = *g.elements;
  const auto& entries = columns.elements();
  for (std::size_t j = 0; j < entries.size(); ++j) {
    const std::uint64_t c = toArrayIndex(entries[j]);
    if (c != kNoPosition)
      e[g.columns * r + c] = values(j);
  }
  return finish(g);
}

template <typename T, typename Values>
ArrayPtr<T> writeGrid(const ArrayPtr<T>& a, const FloatArray& rows, const FloatArray& columns, const Values& values,
                      std::uint64_t limit) {
  const std::uint64_t largestRow = maxArrayIndex(rows);
  const std::uint64_t largestColumn = maxArrayIndex(columns);
  if (largestRow == kNoPosition || largestColumn == kNoPosition)
    return a;
  auto g = growToFit(*a, largestRow, largestColumn, limit);
  std::vector<T>& e = *g.elements;
  const auto& rowEntries = rows.elements();
  const auto& columnEntries = columns.elements();
  // i and j count every entry, valid or not, so a value array stays aligned.
  for (std::size_t i = 0; i < rowEntries.size(); ++i) {
    const std::uint64_t r = toArrayIndex(rowEntries[i]);
    if (r == kNoPosition)
      continue;
    for (std::size_t j = 0; j < columnEntries.size(); ++j) {
      const std::uint64_t c = toArrayIndex(columnEntries[j]);
      if (c != kNoPosition)
        e[g.columns * r + c] = values(i * columnEntries.size() + j);
    }
  }
  return finish(g);
}

template <typename T> void checkCounts(const FloatArray& indices, const Array<T>& values) {
  if (indices.size() != values.size())
    throwCountMismatch(indices.size(), values.size());
}

template <typename T> void checkGrid(const FloatArray& rows, const FloatArray& columns, const Array<T>& values) {
  if (values.rows() != rows.size() || values.columns() != columns.size())
    throwDimensionMismatch(rows.size(), columns.size(), values.rows(), values.columns());
}

template <typename T> using Value = typename Array<T>::value_type;

} // namespace detail

// The index-array forms, with one value v or a value array V.

/// Form 1: position x.
template <typename T> ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, double x, const detail::Value<T>& v) {
  const std::uint64_t p = toArrayIndex(x);
  if (p == kNoPosition)
    return a;
  auto g = growToFitPosition(*a, p, arraySizeLimit(env.maxArraySize()));
  (*g.elements)[p] = v;
  return detail::finish(g);
}

/// Form 2: row x, column y.
template <typename T>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, double x, double y, const detail::Value<T>& v) {
  const std::uint64_t r = toArrayIndex(x);
  const std::uint64_t c = toArrayIndex(y);
  if (r == kNoPosition || c == kNoPosition)
    return a;
  auto g = growToFit(*a, r, c, arraySizeLimit(env.maxArraySize()));
  (*g.elements)[g.columns * r + c] = v;
  return detail::finish(g);
}

/// Form 3: the linear positions of an index array.
template <typename T>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, const FloatArrayPtr& indices, const detail::Value<T>& v) {
  return detail::writePositions(a, *indices, detail::OneValue<T>{v}, arraySizeLimit(env.maxArraySize()));
}
template <typename T>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, const FloatArrayPtr& indices, const ArrayPtr<T>& values) {
  detail::checkCounts(*indices, *values);
  return detail::writePositions(a, *indices, detail::ValueList<T>{*values}, arraySizeLimit(env.maxArraySize()));
}

/// Form 5: the rows of an index array in column y.
template <typename T>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, const FloatArrayPtr& rows, double y,
                     const detail::Value<T>& v) {
  return detail::writeRows(a, *rows, y, detail::OneValue<T>{v}, arraySizeLimit(env.maxArraySize()));
}
template <typename T>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, const FloatArrayPtr& rows, double y,
                     const ArrayPtr<T>& values) {
  detail::checkCounts(*rows, *values);
  return detail::writeRows(a, *rows, y, detail::ValueList<T>{*values}, arraySizeLimit(env.maxArraySize()));
}

/// Form 7: row x at the columns of an index array.
template <typename T>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, double x, const FloatArrayPtr& columns,
                     const detail::Value<T>& v) {
  return detail::writeColumns(a, x, *columns, detail::OneValue<T>{v}, arraySizeLimit(env.maxArraySize()));
}
template <typename T>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, double x, const FloatArrayPtr& columns,
                     const ArrayPtr<T>& values) {
  detail::checkCounts(*columns, *values);
  return detail::writeColumns(a, x, *columns, detail::ValueList<T>{*values}, arraySizeLimit(env.maxArraySize()));
}

/// Form 9: every (row, column) pair of two index arrays; a value array must
/// have |rows| rows and |columns| columns.
template <typename T>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, const FloatArrayPtr& rows, const FloatArrayPtr& columns,
                     const detail::Value<T>& v) {
  return detail::writeGrid(a, *rows, *columns, detail::OneValue<T>{v}, arraySizeLimit(env.maxArraySize()));
}
template <typename T>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, const FloatArrayPtr& rows, const FloatArrayPtr& columns,
                     const ArrayPtr<T>& values) {
  detail::checkGrid(*rows, *columns, *values);
  return detail::writeGrid(a, *rows, *columns, detail::ValueList<T>{*values}, arraySizeLimit(env.maxArraySize()));
}

// The mask forms: each mask stands for the index array of its true positions
// (so a value array is compared with the count of true elements).

/// Form 4.
template <typename T, typename V>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, const BoolArrayPtr& mask, const V& value) {
  return setElems<T>(env, a, maskToIndices(*mask), value);
}
/// Form 6.
template <typename T, typename V>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, const BoolArrayPtr& rowMask, double y, const V& value) {
  return setElems<T>(env, a, maskToIndices(*rowMask), y, value);
}
/// Form 8.
template <typename T, typename V>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, double x, const BoolArrayPtr& columnMask, const V& value) {
  return setElems<T>(env, a, x, maskToIndices(*columnMask), value);
}
/// Form 10.
template <typename T, typename V>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, const BoolArrayPtr& rowMask, const FloatArrayPtr& columns,
                     const V& value) {
  return setElems<T>(env, a, maskToIndices(*rowMask), columns, value);
}
/// Form 11.
template <typename T, typename V>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, const FloatArrayPtr& rows, const BoolArrayPtr& columnMask,
                     const V& value) {
  return setElems<T>(env, a, rows, maskToIndices(*columnMask), value);
}
/// Form 12.
template <typename T, typename V>
ArrayPtr<T> setElems(BuiltinEnv& env, const ArrayPtr<T>& a, const BoolArrayPtr& rowMask, const BoolArrayPtr& columnMask,
                     const V& value) {
  return setElems<T>(env, a, maskToIndices(*rowMask), maskToIndices(*columnMask), value);
}

} // namespace GC

#endif // VRD_CORE_BUILTINS_ARRAYUPDATE_H
