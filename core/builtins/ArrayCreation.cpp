//===- core/builtins/ArrayCreation.cpp - Array creation -------------------===//
#include "core/builtins/ArrayCreation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace GC {

// Absent strings become emptyString(); other lists pass unchanged.
template <typename T> static PrimitiveElementsPtr<T> withoutAbsentEntries(const PrimitiveElementsPtr<T>& e) {
  return e;
}
template <> PrimitiveElementsPtr<StringPtr> withoutAbsentEntries(const PrimitiveElementsPtr<StringPtr>& e) {
  // The search runs first so that a list without null strings stays shared instead of being
  // copied.
  if (!e || std::find(e->begin(), e->end(), nullptr) == e->end())
    return e;
  // Others may hold the same list, so the replacement happens in a copy.
  auto copy = std::make_shared<std::vector<StringPtr>>(*e);
  std::replace(copy->begin(), copy->end(), StringPtr(), emptyString());
  return copy;
}

template <typename T>
ArrayPtr<T> createArray(BuiltinEnv& env, const PrimitiveElementsPtr<T>& elements, std::int32_t rows) {
  if (!elements || elements->empty())
    return emptyArray<T>();
  checkArraySize(elements->size(), arraySizeLimit(env.maxArraySize()));
  // Negative counts become 0 before the cast; -1 cast directly would turn into 2^64 - 1 rows.
  return makeArray(withoutAbsentEntries<T>(elements), rows > 0 ? static_cast<std::uint64_t>(rows) : 0);
}

[[noreturn]] static void throwMalformedLiteral(const char* fault) {
  throw std::runtime_error(std::string("Malformed array literal: ") + fault);
}

namespace {

// One item of a literal: an element, or an array (null for an empty one).
template <typename T> struct LiteralItem {
  // Both pointers are borrowed from the literal's lists and at most one is set; with both null the
  // item is 0 by 0 and takes no cells.
  const T* element;
  const Array<T>* array;
  std::uint64_t width() const { return element ? 1 : array ? array->columns() : 0; }
  std::uint64_t height() const { return element ? 1 : array ? array->rows() : 0; }
};

} // namespace

// Works in stages: check the lists and line up the items, split them into rows, measure, then copy
// into a grid filled with defaults. Measuring first allows a single allocation, made only after
// the size has passed the limit.
template <typename T>
ArrayPtr<T> buildArray(BuiltinEnv& env, const PrimitiveElementsPtr<T>& elementList, const PrimitiveArraysPtr<T>& arrays,
                       const PrimitiveBoolsPtr& isElement, const PrimitiveIntsPtr& rowStarts) {
  // Items point into this list, which may be a fresh copy, so the local pointer must live until
  // the last item is placed.
  const PrimitiveElementsPtr<T> elements = withoutAbsentEntries<T>(elementList);
  const std::size_t elementCount = elements ? elements->size() : 0;
  const std::size_t arrayCount = arrays ? arrays->size() : 0;
  const std::size_t itemCount = elementCount + arrayCount;

  // Compiled rule files are outside input: the lists must fit together
  // before any of them is indexed.
  if (arrays && isElement && isElement->size() < itemCount)
    throwMalformedLiteral("fewer flags than items");
  std::vector<LiteralItem<T>> items;
  items.reserve(itemCount);
  std::size_t nextElement = 0;
  std::size_t nextArray = 0;
  for (std::size_t k = 0; k < itemCount; ++k) {
    // With arrays present but no flags, each item is taken as an array; any elements then raise
    // the item count above the array count and end in the throw below.
    const bool element = !arrays || (isElement && (*isElement)[k] != 0);
    if (element) {
      if (nextElement >= elementCount)
        throwMalformedLiteral("more element items than elements");
      items.push_back({&(*elements)[nextElement++], nullptr});
    } else {
      if (nextArray >= arrayCount)
        throwMalformedLiteral("more array items than arrays");
      items.push_back({nullptr, (*arrays)[nextArray++].get()});
    }
  }
  // Row i covers the items from starts[i] up to, not including, starts[i + 1]. With 5 items, row
  // starts 0 and 2 become 0, 2, 5: items 0-1 form the first row and 2-4 the second. Equal
  // neighbours are allowed and make a row without items.
  std::vector<std::size_t> starts;
  if (rowStarts) {
    if (rowStarts->empty())
      return emptyArray<T>();
    for (std::int32_t s : *rowStarts) {
      if (s < 0 || static_cast<std::size_t>(s) > itemCount ||
          (!starts.empty() && static_cast<std::size_t>(s) < starts.back()))
        throwMalformedLiteral("row starts out of order");
      starts.push_back(static_cast<std::size_t>(s));
    }
  } else {
    starts.push_back(0);
  }
  // The closing entry gives the last row its end, so the loops below can read starts[i + 1] for
  // every row.
  starts.push_back(itemCount);

  // First pass: the size of every row and of the whole.
  const std::size_t rowCount = starts.size() - 1;
  std::vector<std::uint64_t> heights(rowCount, 0);
  std::uint64_t totalRows = 0;
  std::uint64_t columns = 0;
  // Widths add up within a row while the tallest item sets its height. A single element beside a 2
  // by 3 array makes a row 4 wide and 2 high, and the cell below the element keeps the default.
  for (std::size_t i = 0; i < rowCount; ++i) {
    std::uint64_t width = 0;
    for (std::size_t k = starts[i]; k < starts[i + 1]; ++k) {
      width += items[k].width();
      heights[i] = std::max(heights[i], items[k].height());
    }
    columns = std::max(columns, width);
    totalRows += heights[i];
  }
  // This must come before the allocation: it also proves that totalRows * columns does not
  // overflow.
  detail::checkGridSize(totalRows, columns, arraySizeLimit(env.maxArraySize()));
  if (totalRows == 0 || columns == 0)
    return emptyArray<T>();

  // Second pass: place every item.
  auto out = std::make_shared<std::vector<T>>(totalRows * columns, defaultElement<T>());
  // g is the first grid row of the current literal row and o the first free column within it.
  std::uint64_t g = 0;
  for (std::size_t i = 0; i < rowCount; ++i) {
    std::uint64_t o = 0;
    for (std::size_t k = starts[i]; k < starts[i + 1]; ++k) {
      const LiteralItem<T>& item = items[k];
      if (item.element) {
        (*out)[g * columns + o] = *item.element;
      } else if (item.array) {
        // Arrays are copied one source row at a time, because the grid is usually wider than the
        // array. In a grid of 4 columns with g = 0 and o = 1, source row 1 starts at cell 5.
        const std::uint64_t w = item.array->columns();
        const auto& source = item.array->elements();
        for (std::uint64_t r = 0; r < item.array->rows(); ++r)
          std::copy(source.begin() + r * w, source.begin() + (r + 1) * w, out->begin() + (g + r) * columns + o);
      }
      o += item.width();
    }
    g += heights[i];
  }
  return makeArray(std::move(out), totalRows);
}

// Within 2^-52 of the end, relative to the larger magnitude.
static bool landsOnEnd(double value, double end) {
  // The tolerance scales with the values, so around an end of 0 only an exact 0 passes. A NaN on
  // either side makes the comparison false.
  return std::max(std::fabs(end), std::fabs(value)) * 2.220446049250313e-16 >= std::fabs(value - end);
}

FloatArrayPtr makeSequence(BuiltinEnv& env, double start, double step, double end) {
  // Written as a negated test so that NaN in any argument fails both comparisons and gives the
  // empty array. Equal bounds pass and give one value.
  if (!((step > 0 && end >= start) || (step < 0 && start >= end)))
    return emptyFloatArray();
  // Rounding can leave the count one short, which the second landsOnEnd call repairs. For 0 to 0.3
  // by 0.1 the quotient falls just below 3, so n is 3; the next value, 3 * 0.1, lands on the end,
  // and n becomes 4.
  double n = std::floor((end - start) / step + 1);
  bool snapped = false;
  if (landsOnEnd((n - 1) * step + start, end)) {
    snapped = true;
  } else if (landsOnEnd(n * step + start, end)) {
    n += 1;
    snapped = true;
  }
  const std::uint64_t limit = arraySizeLimit(env.maxArraySize());
  // 2^64 itself and NaN (from infinite bounds) have no integer count.
  if (!(n < 18446744073709551616.0))
    throw std::runtime_error("Array size exceeds maximum size " + std::to_string(limit));
  const auto count = static_cast<std::uint64_t>(n);
  checkArraySize(count, limit);
  auto values = std::make_shared<std::vector<double>>(count);
  // Each value is computed from its index, so rounding errors do not build up as they would with
  // repeated adding.
  for (std::uint64_t h = 0; h < count; ++h)
    (*values)[h] = static_cast<double>(h) * step + start;
  // The count is at least 1 here, since the sign test keeps the quotient from being negative, so a
  // last value exists.
  if (snapped)
    values->back() = end;
  return makeArray(std::move(values), 1);
}

FloatArrayPtr makeSequence(BuiltinEnv& env, double start, double end) {
  return makeSequence(env, start, 1.0, end);
}

// The template bodies live in this file, so other files can link only against the element types
// listed here. A new type needs a line here and its extern counterpart in the header.
template BoolArrayPtr createArray(BuiltinEnv&, const PrimitiveElementsPtr<unsigned char>&, std::int32_t);
template FloatArrayPtr createArray(BuiltinEnv&, const PrimitiveElementsPtr<double>&, std::int32_t);
template StringArrayPtr createArray(BuiltinEnv&, const PrimitiveElementsPtr<StringPtr>&, std::int32_t);
template BoolArrayPtr buildArray(BuiltinEnv&, const PrimitiveElementsPtr<unsigned char>&,
                                 const PrimitiveArraysPtr<unsigned char>&, const PrimitiveBoolsPtr&,
                                 const PrimitiveIntsPtr&);
template FloatArrayPtr buildArray(BuiltinEnv&, const PrimitiveElementsPtr<double>&, const PrimitiveArraysPtr<double>&,
                                  const PrimitiveBoolsPtr&, const PrimitiveIntsPtr&);
template StringArrayPtr buildArray(BuiltinEnv&, const PrimitiveElementsPtr<StringPtr>&,
                                   const PrimitiveArraysPtr<StringPtr>&, const PrimitiveBoolsPtr&,
                                   const PrimitiveIntsPtr&);

} // namespace GC
