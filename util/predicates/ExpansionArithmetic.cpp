//===- util/predicates/ExpansionArithmetic.cpp - Exact double sums --------===//
#include "util/predicates/ExpansionArithmetic.h"

namespace util {
namespace predicates {

// Merges e and f by magnitude through a running sum q; every nonzero rounding error goes to h, so
// h fills smallest first. Both lengths must be at least 1. With e = {1} and f = {2^-60}, q starts
// at 2^-60, adding 1 leaves the error 2^-60, and h = {2^-60, 1}.
int fastExpansionSumZeroElim(int elen, const double* e, int flen, const double* f, double* h) {
  // The heads are read only while their index is in range: the arrays hold
  // exactly their components.
  int eindex = 0;
  int findex = 0;
  double enow = e[0];
  double fnow = f[0];
  auto nextE = [&] { enow = ++eindex < elen ? e[eindex] : 0.0; };
  auto nextF = [&] { fnow = ++findex < flen ? f[findex] : 0.0; };
  // The smaller magnitude goes first; on equal magnitudes the one from f.
  auto eFirst = [&] { return (fnow > enow) == (fnow > -enow); };
  double q;
  if (eFirst()) {
    q = enow;
    nextE();
  } else {
    q = fnow;
    nextF();
  }
  int hindex = 0;
  double qnew, hh;
  if (eindex < elen && findex < flen) {
    if (eFirst()) {
      // Only here is q still a single component no larger than the next one, as fastTwoSum
      // requires; later sums need twoSum.
      fastTwoSum(enow, q, qnew, hh);
      nextE();
    } else {
      fastTwoSum(fnow, q, qnew, hh);
      nextF();
    }
    q = qnew;
    if (hh != 0.0)
      h[hindex++] = hh;
    while (eindex < elen && findex < flen) {
      if (eFirst()) {
        twoSum(q, enow, qnew, hh);
        nextE();
      } else {
        twoSum(q, fnow, qnew, hh);
        nextF();
      }
      q = qnew;
      if (hh != 0.0)
        h[hindex++] = hh;
    }
  }
  while (eindex < elen) {
    twoSum(q, enow, qnew, hh);
    nextE();
    q = qnew;
    if (hh != 0.0)
      h[hindex++] = hh;
  }
  while (findex < flen) {
    twoSum(q, fnow, qnew, hh);
    nextF();
    q = qnew;
    if (hh != 0.0)
      h[hindex++] = hh;
  }
  // {1} plus {-1} leaves q = 0 and no errors, so one 0 is stored.
  if (q != 0.0 || hindex == 0)
    h[hindex++] = q;
  return hindex;
}

// The first product yields one error and each later one up to two; with the final q that makes at
// most 2 · elen components.
int scaleExpansionZeroElim(int elen, const double* e, double b, double* h) {
  double bhi, blo;
  split(b, bhi, blo);
  double q, hh;
  twoProductPresplit(e[0], b, bhi, blo, q, hh);
  int hindex = 0;
  if (hh != 0.0)
    h[hindex++] = hh;
  for (int eindex = 1; eindex < elen; ++eindex) {
    double product1, product0, sum;
    twoProductPresplit(e[eindex], b, bhi, blo, product1, product0);
    twoSum(q, product0, sum, hh);
    if (hh != 0.0)
      h[hindex++] = hh;
    fastTwoSum(product1, sum, q, hh);
    if (hh != 0.0)
      h[hindex++] = hh;
  }
  if (q != 0.0 || hindex == 0)
    h[hindex++] = q;
  return hindex;
}

} // namespace predicates
} // namespace util
