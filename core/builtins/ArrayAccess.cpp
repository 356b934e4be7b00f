//===- core/builtins/ArrayAccess.cpp - Positions, masks and grid checks ---===//
#include "core/builtins/ArrayAccess.h"

#include "core/builtins/ArrayUpdate.h"

#include <stdexcept>
#include <string>

namespace GC {

// Turns masks into position lists and holds the size checks behind array reads. The mask forms of
// item run through maskToIndices first and then continue as the index-array forms. Grid results
// pass checkGridSize before their memory is allocated.
FloatArrayPtr maskToIndices(const BoolArray& mask) {
  const auto& m = mask.elements();
  std::size_t n = 0;
  for (unsigned char b : m)
    n += b != 0 ? 1 : 0;
  if (n == 0)
    return emptyFloatArray();
  auto positions = std::make_shared<std::vector<double>>();
  positions->reserve(n);
  for (std::size_t i = 0; i < m.size(); ++i)
    if (m[i] != 0)
      positions->push_back(static_cast<double>(i));
  return makeArray(std::move(positions), 1);
}

void detail::checkGridSize(std::uint64_t rows, std::uint64_t columns, std::uint64_t limit) {
  std::uint64_t n = 0;
  // A wrapped product could pass for a small one: 2^32 rows by 2^32 columns would come out as 0
  // and slip under the limit.
  if (__builtin_mul_overflow(rows, columns, &n))
    detail::throwSizeOverflow();
  checkArraySize(n, limit);
}

void detail::throwSizeOverflow() {
  throw std::runtime_error("Array size exceeds maximum size");
}

void detail::throwCountMismatch(std::uint64_t indices, std::uint64_t values) {
  throw std::runtime_error("Array sizes do not match: " + std::to_string(indices) + " vs. " + std::to_string(values));
}

} // namespace GC
