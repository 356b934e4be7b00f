//===- core/builtins/ArrayQueries.h - size, findFirst, sum, transpose -----===//
//
// Counts and positions are answered as doubles; a search that finds nothing
// answers -1. None of these throws or reports. An absent string element
// counts as the empty string.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_BUILTINS_ARRAYQUERIES_H
#define VRD_CORE_BUILTINS_ARRAYQUERIES_H

#include "core/values/Array.h"

namespace GC {

template <typename T> double size(const Array<T>& a) {
  return static_cast<double>(a.size());
}
template <typename T> double nRows(const Array<T>& a) {
  return static_cast<double>(a.rows());
}
template <typename T> double nColumns(const Array<T>& a) {
  return static_cast<double>(a.columns());
}

/// The first position holding value.
double findFirst(const BoolArray& a, bool value);
/// The first position of an element e with e == x when tolerance is 0 (of
/// either sign), else with tolerance >= |e - x| (so a negative or NaN
/// tolerance, and NaN elements, never match).
double findFirst(const FloatArray& a, double x, double tolerance);
/// The first position of a string with the same characters as s.
double findFirst(const StringArray& a, const StringPtr& s);

/// findFirst under its other name; the one-float form is the exact search.
inline double index(const BoolArray& a, bool value) {
  return findFirst(a, value);
}
inline double index(const FloatArray& a, double x) {
  return findFirst(a, x, 0.0);
}
inline double index(const FloatArray& a, double x, double tolerance) {
  return findFirst(a, x, tolerance);
}
inline double index(const StringArray& a, const StringPtr& s) {
  return findFirst(a, s);
}

/// The number of true elements.
double sum(const BoolArray& a);
/// 0.0 plus every element, strictly left to right.
double sum(const FloatArray& a);
/// Every element appended in order (a new string; empty for an empty array).
StringPtr sum(const StringArray& a);

/// Rows and columns exchanged. Fewer than two elements answer a itself; a
/// single row or column is copied with the other row count.
template <typename T> std::shared_ptr<Array<T>> transpose(const std::shared_ptr<Array<T>>& a);

extern template std::shared_ptr<Array<double>> transpose(const std::shared_ptr<Array<double>>&);
extern template std::shared_ptr<Array<unsigned char>> transpose(const std::shared_ptr<Array<unsigned char>>&);
extern template std::shared_ptr<Array<StringPtr>> transpose(const std::shared_ptr<Array<StringPtr>>&);

} // namespace GC

#endif // VRD_CORE_BUILTINS_ARRAYQUERIES_H
