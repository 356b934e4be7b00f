//===- core/builtins/ArraySorting.cpp - Index sorting ---------------------===//
#include "core/builtins/ArraySorting.h"

#include "core/values/Constants.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace GC {

// Strict weak orders of the elements.
static bool sortsBefore(double a, double b) {
  // A plain a < b would make NaN tie with every number while 1 < 2 still holds, and
  // std::stable_sort needs ties to be transitive. Here (3, NaN) answers true, while (NaN, 3) and
  // (NaN, NaN) answer false.
  return !std::isnan(a) && (std::isnan(b) || a < b);
}
static bool sortsBefore(const StringPtr& a, const StringPtr& b) {
  const std::wstring& x = a ? *a : *emptyString();
  const std::wstring& y = b ? *b : *emptyString();
  return x.compare(y) < 0;
}

static FloatArrayPtr positionsAsArray(const std::vector<std::uint64_t>& positions, std::uint64_t rows) {
  auto elements = std::make_shared<std::vector<double>>(positions.size());
  std::transform(positions.begin(), positions.end(), elements->begin(),
                 [](std::uint64_t p) { return static_cast<double>(p); });
  return makeArray(std::move(elements), rows);
}

// The shared answers for fewer than two entries; null otherwise.
static FloatArrayPtr trivialOrder(std::uint64_t n) {
  // Callers pass different counts: sortIndices passes the number of elements, sortRowIndices the
  // number of rows. One row of five columns is therefore trivial only for sortRowIndices.
  if (n == 0)
    return emptyFloatArray();
  if (n == 1)
    return singleZeroFloatArray();
  return nullptr;
}

static std::vector<std::uint64_t> identityOrder(std::uint64_t n) {
  std::vector<std::uint64_t> positions(n);
  std::iota(positions.begin(), positions.end(), std::uint64_t(0));
  return positions;
}

template <typename T> FloatArrayPtr sortIndices(const Array<T>& source) {
  if (FloatArrayPtr trivial = trivialOrder(source.size()))
    return trivial;
  std::vector<std::uint64_t> positions = identityOrder(source.size());
  const std::uint64_t columns = source.columns();
  // With one column each row holds a single element, so the identity order is already the answer.
  if (columns >= 2) {
    const auto& e = source.elements();
    // The comparator receives positions and looks up the elements, so only the position list is
    // reordered.
    const auto before = [&e](std::uint64_t p, std::uint64_t q) { return sortsBefore(e[p], e[q]); };
    // Each slice of columns positions is sorted on its own and keeps linear positions, not column
    // numbers. For two rows {3, 1, 2} and {9, 7, 8} the result is {1, 2, 0} and {4, 5, 3}.
    for (auto row = positions.begin(); row != positions.end(); row += columns)
      std::stable_sort(row, row + columns, before);
  }
  return positionsAsArray(positions, source.rows());
}

template <typename T> FloatArrayPtr sortRowIndices(const Array<T>& source) {
  if (FloatArrayPtr trivial = trivialOrder(source.rows()))
    return trivial;
  std::vector<std::uint64_t> positions = identityOrder(source.rows());
  const std::uint64_t columns = source.columns();
  const auto& e = source.elements();
  const auto before = [&e, columns](std::uint64_t p, std::uint64_t q) {
    for (std::uint64_t c = 0; c < columns; ++c) {
      const auto& a = e[p * columns + c];
      const auto& b = e[q * columns + c];
      // Testing both directions separates a decision from a tie, and only a tie moves on to the
      // next column. Rows {1, 5} and {1, 2} tie in column 0, then 2 before 5 gives the order 1, 0.
      if (sortsBefore(a, b))
        return true;
      if (sortsBefore(b, a))
        return false;
    }
    // Equal rows must answer false to keep the order strict; the stable sort then leaves them in
    // source order.
    return false;
  };
  std::stable_sort(positions.begin(), positions.end(), before);
  return positionsAsArray(positions, 1);
}

// The template bodies are visible only here, so another element type needs an instantiation here
// and an extern declaration in the header.
template FloatArrayPtr sortIndices(const Array<double>&);
template FloatArrayPtr sortIndices(const Array<StringPtr>&);
template FloatArrayPtr sortRowIndices(const Array<double>&);
template FloatArrayPtr sortRowIndices(const Array<StringPtr>&);

} // namespace GC
