//===- core/builtins/ArrayAccess.h - Element reads: _$item -----------------===//
//
// Positions are doubles rounded to the nearest integer, ties to even. A
// position that is NaN, negative after rounding or past the end reads the
// element type's default (false, 0.0, emptyString()); nothing is reported.
// Array results never share the indexed array's element list; an empty index
// array or a mask without true elements gives the shared empty array.
//
// Forms by their index arguments: 1 position, 2 row and column, 3 index
// array, 4 mask, 5 row indices and column, 6 row mask and column, 7 row and
// column indices, 8 row and column mask, 9-12 row and column indices or masks.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_BUILTINS_ARRAYACCESS_H
#define VRD_CORE_BUILTINS_ARRAYACCESS_H

#include "core/values/Array.h"
#include "core/values/BuiltinEnv.h"
#include "core/values/Constants.h"
#include "util/ToIntChecked.h"

#include <cmath>
#include <limits>

namespace GC {

template <typename T> using ArrayPtr = std::shared_ptr<Array<T>>;

/// The default element: false, 0.0 or emptyString().
template <typename T> T defaultElement() {
  return T();
}
template <> inline StringPtr defaultElement<StringPtr>() {
  return emptyString();
}

/// The positions of the true elements of mask, in list order, as one row;
/// emptyFloatArray() when there is none.
FloatArrayPtr maskToIndices(const BoolArray& mask);

namespace detail {

/// Throws std::runtime_error "Array size exceeds maximum size".
[[noreturn]] void throwSizeOverflow();

} // namespace detail

/// The answer of the position functions below when there is no position.
/// No double converts to it (the largest below 2^64 is 2^64 - 2048).
constexpr std::uint64_t kNoPosition = std::numeric_limits<std::uint64_t>::max();

/// A write position, or kNoPosition for NaN, infinities and values below 0
/// after rounding to nearest-even (-0.5 gives 0). Throws std::runtime_error
/// "Array size exceeds maximum size" from 2^64 on.
inline std::uint64_t toArrayIndex(double x) {
  if (!std::isfinite(x))
    return kNoPosition;
  const double p = std::rint(x);
  if (p < 0)
    return kNoPosition;
  // The signed conversion is the cheap one on x86-64.
  if (p < 9223372036854775808.0)
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(p));
  // From 2^64 on no position exists; the conversion would be undefined.
  const auto position = util::toIntChecked<std::uint64_t>(p);
  if (!position)
    detail::throwSizeOverflow();
  return *position;
}

/// The largest toArrayIndex of the entries in list order, or kNoPosition
/// when none gives a position; throws as toArrayIndex does.
inline std::uint64_t maxArrayIndex(const FloatArray& indices) {
  std::uint64_t largest = kNoPosition;
  for (double x : indices.elements()) {
    const std::uint64_t p = toArrayIndex(x);
    if (p != kNoPosition && (largest == kNoPosition || p > largest))
      largest = p;
  }
  return largest;
}

/// The list position of a read position below size, or kNoPosition.
inline std::uint64_t readPosition(double x, std::uint64_t size) {
  if (std::isnan(x))
    return kNoPosition;
  const double p = std::rint(x);
  // Compared as doubles first, so infinities never reach the conversion.
  if (p < 0 || p >= static_cast<double>(size))
    return kNoPosition;
  // Below a vector's size, so below 2^63: the cheap signed conversion fits.
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(p));
}

/// Form 1: the element at linear position x, or the default.
template <typename T> T itemAt(const Array<T>& a, double x) {
  const std::uint64_t p = readPosition(x, a.size());
  return p != kNoPosition ? a[p] : defaultElement<T>();
}

/// Form 2: the element at (row, column), or the default.
template <typename T> T itemAt(const Array<T>& a, double row, double column) {
  const std::uint64_t r = readPosition(row, a.rows());
  if (r == kNoPosition)
    return defaultElement<T>();
  const std::uint64_t c = readPosition(column, a.columns());
  if (c == kNoPosition)
    return defaultElement<T>();
  return a.at(r, c);
}

namespace detail {

template <typename T> std::shared_ptr<std::vector<T>> newElements(std::uint64_t n) {
  return std::make_shared<std::vector<T>>(n);
}

/// |R| x |C| under the limit, the product checked for overflow.
void checkGridSize(std::uint64_t rows, std::uint64_t columns, std::uint64_t limit);

} // namespace detail

/// Form 3: one element per entry of indices, shaped like indices.
template <typename T> ArrayPtr<T> selectItems(const Array<T>& a, const FloatArray& indices) {
  if (indices.empty())
    return emptyArray<T>();
  auto out = detail::newElements<T>(indices.size());
  T* o = out->data();
  for (double x : indices.elements())
    *o++ = itemAt(a, x);
  return makeArray(std::move(out), indices.rows());
}

/// Form 5: (R[k], column) for every k, as one column.
template <typename T> ArrayPtr<T> selectItems(const Array<T>& a, const FloatArray& rows, double column) {
  if (rows.empty())
    return emptyArray<T>();
  auto out = detail::newElements<T>(rows.size());
  T* o = out->data();
  for (double r : rows.elements())
    *o++ = itemAt(a, r, column);
  return makeArray(std::move(out), rows.size());
}

/// Form 7: (row, C[k]) for every k, as one row.
template <typename T> ArrayPtr<T> selectItems(const Array<T>& a, double row, const FloatArray& columns) {
  if (columns.empty())
    return emptyArray<T>();
  auto out = detail::newElements<T>(columns.size());
  T* o = out->data();
  for (double c : columns.elements())
    *o++ = itemAt(a, row, c);
  return makeArray(std::move(out), 1);
}

/// Form 9: the grid of (R[j], C[k]) with |R| rows. Throws std::runtime_error
/// "Array size N exceeds maximum size L" before allocating a grid beyond limit.
template <typename T>
ArrayPtr<T> selectItems(const Array<T>& a, const FloatArray& rows, const FloatArray& columns, std::uint64_t limit) {
  if (rows.empty() || columns.empty())
    return emptyArray<T>();
  detail::checkGridSize(rows.size(), columns.size(), limit);
  auto out = detail::newElements<T>(rows.size() * columns.size());
  T* o = out->data();
  for (double r : rows.elements())
    for (double c : columns.elements())
      *o++ = itemAt(a, r, c);
  return makeArray(std::move(out), rows.size());
}

// The twelve _$item forms over shared values. Forms 9-12 read the size limit
// from env.

template <typename T> T item(const ArrayPtr<T>& a, double x) {
  return itemAt(*a, x);
}
template <typename T> T item(const ArrayPtr<T>& a, double row, double column) {
  return itemAt(*a, row, column);
}
template <typename T> ArrayPtr<T> item(const ArrayPtr<T>& a, const FloatArrayPtr& indices) {
  return selectItems(*a, *indices);
}
template <typename T> ArrayPtr<T> item(const ArrayPtr<T>& a, const BoolArrayPtr& mask) {
  return selectItems(*a, *maskToIndices(*mask));
}
template <typename T> ArrayPtr<T> item(const ArrayPtr<T>& a, const FloatArrayPtr& rows, double column) {
  return selectItems(*a, *rows, column);
}
template <typename T> ArrayPtr<T> item(const ArrayPtr<T>& a, const BoolArrayPtr& rowMask, double column) {
  return selectItems(*a, *maskToIndices(*rowMask), column);
}
template <typename T> ArrayPtr<T> item(const ArrayPtr<T>& a, double row, const FloatArrayPtr& columns) {
  return selectItems(*a, row, *columns);
}
template <typename T> ArrayPtr<T> item(const ArrayPtr<T>& a, double row, const BoolArrayPtr& columnMask) {
  return selectItems(*a, row, *maskToIndices(*columnMask));
}
template <typename T>
ArrayPtr<T> item(BuiltinEnv& env, const ArrayPtr<T>& a, const FloatArrayPtr& rows, const FloatArrayPtr& columns) {
  return selectItems(*a, *rows, *columns, arraySizeLimit(env.maxArraySize()));
}
template <typename T>
ArrayPtr<T> item(BuiltinEnv& env, const ArrayPtr<T>& a, const BoolArrayPtr& rowMask, const FloatArrayPtr& columns) {
  return selectItems(*a, *maskToIndices(*rowMask), *columns, arraySizeLimit(env.maxArraySize()));
}
template <typename T>
ArrayPtr<T> item(BuiltinEnv& env, const ArrayPtr<T>& a, const FloatArrayPtr& rows, const BoolArrayPtr& columnMask) {
  return selectItems(*a, *rows, *maskToIndices(*columnMask), arraySizeLimit(env.maxArraySize()));
}
template <typename T>
ArrayPtr<T> item(BuiltinEnv& env, const ArrayPtr<T>& a, const BoolArrayPtr& rowMask, const BoolArrayPtr& columnMask) {
  return selectItems(*a, *maskToIndices(*rowMask), *maskToIndices(*columnMask), arraySizeLimit(env.maxArraySize()));
}

} // namespace GC

#endif // VRD_CORE_BUILTINS_ARRAYACCESS_H
