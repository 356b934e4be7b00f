//===- core/processor/MaterialEditCache.cpp - Memo of material edits ------===//
#include "core/processor/MaterialEditCache.h"

#include <cmath>

namespace materialedit {

namespace {

// Needs nothing but operator<. For bools false sorts before true; a NaN would compare equal to
// everything, so doubles are screened before they get here.
template <typename T> int compareOrdered(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int compareContainers(const util::detail::MaterialContainer& a, const util::detail::MaterialContainer& b) {
  if (a == b)
    return 0;
  return a < b ? -1 : 1;
}

} // namespace

int compareMaterials(const util::Material& a, const util::Material& b) {
  if (a == b)
    return 0;
  // A difference in the own values decides at once; the defaults only break ties.
  if (const int c = compareContainers(a.getValues(), b.getValues()))
    return c;
  return compareContainers(a.getDefaults(), b.getDefaults());
}

int compareValues(double a, double b) {
  const bool nanA = std::isnan(a), nanB = std::isnan(b);
  // With a NaN and b 5 this compares true with false and gives 1, placing the NaN last; two NaNs
  // give 0.
  if (nanA || nanB)
    return compareOrdered(nanA, nanB);
  return compareOrdered(a, b);
}

int compareValues(bool a, bool b) {
  return compareOrdered(a, b);
}

int compareValues(const std::wstring& a, const std::wstring& b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Lexicographic, with length as the tie-break: {1, 9} sorts before {2}, and {1, 2} before {1, 2,
// 0}.
int compareValues(const std::vector<double>& a, const std::vector<double>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (const int c = compareValues(a[i], b[i]))
      return c;
  return compareOrdered(a.size(), b.size());
}

int compareValues(const std::vector<std::wstring>& a, const std::vector<std::wstring>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (const int c = compareValues(a[i], b[i]))
      return c;
  return compareOrdered(a.size(), b.size());
}

} // namespace materialedit
