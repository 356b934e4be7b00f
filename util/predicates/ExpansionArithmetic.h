//===- util/predicates/ExpansionArithmetic.h - Exact double sums ----------===//
//
// Error-free transformations of IEEE doubles and the two expansion
// operations the orientation predicates need. An expansion is an array of
// doubles whose exact sum is the value, ordered by increasing magnitude,
// non-overlapping, without zero components; its length travels beside it.
// Everything here needs round-to-nearest double arithmetic without excess
// precision or contraction (the build has -ffp-contract=off).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_PREDICATES_EXPANSIONARITHMETIC_H
#define VRD_UTIL_PREDICATES_EXPANSIONARITHMETIC_H

#include "util/predicates/PredicateConstants.h"

namespace util {
namespace predicates {

/// x + y = a + b exactly, x = fl(a + b). \pre |a| >= |b| (or a = 0)
inline void fastTwoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bvirt = x - a;
  y = b - bvirt;
}

/// x + y = a + b exactly, x = fl(a + b).
inline void twoSum(double a, double b, double& x, double& y) {
  x = a + b;
  const double bvirt = x - a;
  const double avirt = x - bvirt;
  const double bround = b - bvirt;
  const double around = a - avirt;
  y = around + bround;
}

/// The rounding error y of x = fl(a - b): x + y = a - b exactly.
inline double twoDiffTail(double a, double b, double x) {
  const double bvirt = a - x;
  const double avirt = x + bvirt;
  const double bround = bvirt - b;
  const double around = a - avirt;
  return around + bround;
}

/// x + y = a - b exactly, x = fl(a - b).
inline void twoDiff(double a, double b, double& x, double& y) {
  x = a - b;
  y = twoDiffTail(a, b, x);
}

/// hi + lo = a, each half of at most 26 significant bits.
inline void split(double a, double& hi, double& lo) {
  const double c = kPredicateConstants.splitter * a;
  const double abig = c - a;
  hi = c - abig;
  lo = a - hi;
}

/// x + y = a * b exactly, b already split into bhi + blo.
inline void twoProductPresplit(double a, double b, double bhi, double blo, double& x, double& y) {
  x = a * b;
  double ahi, alo;
  split(a, ahi, alo);
  const double err1 = x - ahi * bhi;
  const double err2 = err1 - alo * bhi;
  const double err3 = err2 - ahi * blo;
  y = alo * blo - err3;
}

/// x + y = a * b exactly, x = fl(a * b).
inline void twoProduct(double a, double b, double& x, double& y) {
  double bhi, blo;
  split(b, bhi, blo);
  twoProductPresplit(a, b, bhi, blo, x, y);
}

/// x2 + x1 + x0 = (a1 + a0) - b exactly.
inline void twoOneDiff(double a1, double a0, double b, double& x2, double& x1, double& x0) {
  double i;
  twoDiff(a0, b, i, x0);
  twoSum(a1, i, x2, x1);
}

/// The 4-component expansion x3 + x2 + x1 + x0 of (a1 + a0) - (b1 + b0).
inline void twoTwoDiff(double a1, double a0, double b1, double b0, double& x3, double& x2, double& x1, double& x0) {
  double j, zero;
  twoOneDiff(a1, a0, b0, j, zero, x0);
  twoOneDiff(j, zero, b1, x3, x2, x1);
}

/// The 4-component expansion x[3] + ... + x[0] of a * b - c * d.
inline void twoTwoDiffOfProducts(double a, double b, double c, double d, double x[4]) {
  double ab1, ab0, cd1, cd0;
  twoProduct(a, b, ab1, ab0);
  twoProduct(c, d, cd1, cd0);
  twoTwoDiff(ab1, ab0, cd1, cd0, x[3], x[2], x[1], x[0]);
}

/// x3 + x2 + x1 + x0 = (a1 + a0) * b exactly.
inline void twoOneProduct(double a1, double a0, double b, double& x3, double& x2, double& x1, double& x0) {
  double bhi, blo;
  split(b, bhi, blo);
  double i, j, zero, k;
  twoProductPresplit(a0, b, bhi, blo, i, x0);
  twoProductPresplit(a1, b, bhi, blo, j, zero);
  twoSum(i, zero, k, x1);
  fastTwoSum(j, k, x3, x2);
}

/// h = e + f; answers h's length (at least 1; a zero sum is one 0
/// component). h needs room for elen + flen components and must not be e
/// or f.
int fastExpansionSumZeroElim(int elen, const double* e, int flen, const double* f, double* h);

/// h = e * b; answers h's length (at least 1). h needs room for 2 · elen
/// components and must not be e.
int scaleExpansionZeroElim(int elen, const double* e, double b, double* h);

/// The sum of the components, smallest first: an approximation of the
/// expansion's value.
inline double estimateExpansion(int elen, const double* e) {
  double q = e[0];
  for (int i = 1; i < elen; ++i)
    q += e[i];
  return q;
}

} // namespace predicates
} // namespace util

#endif // VRD_UTIL_PREDICATES_EXPANSIONARITHMETIC_H
