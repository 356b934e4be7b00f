//===- core/builtins/ArrayQueries.cpp - Array queries and transpose -------===//
#include "core/builtins/ArrayQueries.h"

#include <cmath>

namespace GC {

// Searches, totals and transposes arrays by walking their element lists in row-by-row order. The
// findFirst overloads differ in the test they hand to firstMatch, which returns the first linear
// position as a double, or -1. No function changes its input, though transpose may return the very
// same array.
template <typename T, typename Match> static double firstMatch(const Array<T>& a, const Match& match) {
  const auto& e = a.elements();
  for (std::size_t i = 0; i < e.size(); ++i)
    if (match(e[i]))
      return static_cast<double>(i);
  return -1;
}

double findFirst(const BoolArray& a, bool value) {
  const unsigned char v = value ? 1 : 0;
  return firstMatch(a, [v](unsigned char e) { return e == v; });
}

double findFirst(const FloatArray& a, double x, double tolerance) {
  // Equal infinities need this branch: their difference is NaN, which fails the tolerance test
  // below.
  if (tolerance == 0)
    return firstMatch(a, [x](double e) { return e == x; });
  return firstMatch(a, [x, tolerance](double e) { return tolerance >= std::fabs(e - x); });
}

double findFirst(const StringArray& a, const StringPtr& s) {
  const std::wstring& wanted = *s;
  // A null entry counts as an empty string, just as sum adds no text for it.
  return firstMatch(a, [&wanted](const StringPtr& e) { return e ? *e == wanted : wanted.empty(); });
}

double sum(const BoolArray& a) {
  double n = 0;
  for (unsigned char b : a.elements())
    n += b != 0 ? 1 : 0;
  return n;
}

double sum(const FloatArray& a) {
  double total = 0.0;
  for (double x : a.elements())
    total += x;
  return total;
}

StringPtr sum(const StringArray& a) {
  // Adding up the lengths first lets the text grow without reallocating.
  std::size_t length = 0;
  for (const StringPtr& s : a.elements())
    length += s ? s->size() : 0;
  auto text = std::make_shared<std::wstring>();
  text->reserve(length);
  for (const StringPtr& s : a.elements())
    if (s)
      *text += *s;
  return text;
}

template <typename T> std::shared_ptr<Array<T>> transpose(const std::shared_ptr<Array<T>>& a) {
  const std::uint64_t n = a->size();
  if (n < 2)
    return a;
  const std::uint64_t rows = a->rows();
  // A single row or column keeps its element order when transposed, so copying the list and
  // changing the row count is enough.
  if (rows == n || rows == 1)
    return makeArray(std::make_shared<std::vector<T>>(a->elements()), rows == n ? 1 : n);
  const std::uint64_t columns = a->columns();
  auto out = std::make_shared<std::vector<T>>(n);
  const auto& e = a->elements();
  // Cell (i, j) moves to (j, i). The 2 by 3 list 1 2 3 4 5 6 becomes 1 4 2 5 3 6 with 3 rows.
  for (std::uint64_t i = 0; i < rows; ++i)
    for (std::uint64_t j = 0; j < columns; ++j)
      (*out)[j * rows + i] = e[i * columns + j];
  return makeArray(std::move(out), columns);
}

template std::shared_ptr<Array<double>> transpose(const std::shared_ptr<Array<double>>&);
template std::shared_ptr<Array<unsigned char>> transpose(const std::shared_ptr<Array<unsigned char>>&);
template std::shared_ptr<Array<StringPtr>> transpose(const std::shared_ptr<Array<StringPtr>>&);

} // namespace GC
