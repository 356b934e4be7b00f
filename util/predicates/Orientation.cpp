//===- util/predicates/Orientation.cpp - Adaptive orientation stages ------===//
#include "util/predicates/Orientation.h"

#include "util/predicates/ExpansionArithmetic.h"

#include <utility>

namespace util {

using namespace predicates;

// Works in stages and stops at the first estimate that reaches its error bound, because its sign
// is then certain. For a = (1, 1), b = (2, 2), c = (0, 0) both products are 2 and detsum is 4; B
// sums to 0, below the bound, and since all tails are 0 the answer is 0.
double orient2dAdapt(const double* a, const double* b, const double* c, double detsum) {
  const PredicateConstants& k = kPredicateConstants;
  const double acx = a[0] - c[0];
  const double bcx = b[0] - c[0];
  const double acy = a[1] - c[1];
  const double bcy = b[1] - c[1];

  double B[4];
  // B is the exact determinant of the rounded differences; only what the subtractions above lost
  // is still missing.
  twoTwoDiffOfProducts(acx, bcy, acy, bcx, B);
  double det = estimateExpansion(4, B);
  double errbound = k.ccwerrboundB * detsum;
  if (det >= errbound || -det >= errbound)
    return det;

  const double acxtail = twoDiffTail(a[0], c[0], acx);
  const double bcxtail = twoDiffTail(b[0], c[0], bcx);
  const double acytail = twoDiffTail(a[1], c[1], acy);
  const double bcytail = twoDiffTail(b[1], c[1], bcy);
  // With no tails the differences were exact, so B is already the whole determinant.
  if (acxtail == 0.0 && acytail == 0.0 && bcxtail == 0.0 && bcytail == 0.0)
    return det;

  errbound = k.ccwerrboundC * detsum + k.resulterrbound * std::fabs(det);
  // Adds the terms with one tail in plain arithmetic. Products of two tails are left out here, so
  // the bound has to cover them.
  det += (acx * bcytail + bcy * acxtail) - (acy * bcxtail + bcx * acytail);
  if (det >= errbound || -det >= errbound)
    return det;

  double u[4];
  double C1[8], C2[12], D[16];
  // Each exact addition brings up to 4 more components: 4 + 4 = 8, then 12, then 16, which sets
  // the buffer sizes.
  twoTwoDiffOfProducts(acxtail, bcy, acytail, bcx, u);
  const int c1length = fastExpansionSumZeroElim(4, B, 4, u, C1);
  twoTwoDiffOfProducts(acx, bcytail, acy, bcxtail, u);
  const int c2length = fastExpansionSumZeroElim(c1length, C1, 4, u, C2);
  twoTwoDiffOfProducts(acxtail, bcytail, acytail, bcxtail, u);
  const int dlength = fastExpansionSumZeroElim(c2length, C2, 4, u, D);
  // Components do not overlap and grow in magnitude, so the last one alone decides the sign.
  return D[dlength - 1];
}

namespace {

/// The running sum of the exact stage of orient3dAdapt: two buffers that
/// swap after every addition.
class ExactSum {
public:
  ExactSum(const double* first, int length) {
    for (int i = 0; i < length; ++i)
      mOne[i] = first[i];
    mLength = length;
  }
  // The addition cannot write over its own input, so the result goes to the idle buffer, and the
  // swap makes that the current sum. The caller's e must lie outside both buffers.
  void add(const double* e, int length) {
    mLength = fastExpansionSumZeroElim(mLength, mNow, length, e, mOther);
    std::swap(mNow, mOther);
  }
  double mostSignificant() const { return mNow[mLength - 1]; }

private:
  // Room for the longest sum orient3dAdapt can build: 24 from fin, 3 · 16 for bct, cat and abt, 3
  // · 8 for the z tails, 6 · 8 for the tail pairs and 3 · 16 for the last three, together 192.
  double mOne[192];
  double mTwo[192];
  // These point into the object itself, so a member-wise copy would still refer to the source's
  // buffers; pass the sum by reference.
  double* mNow = mOne;
  double* mOther = mTwo;
  int mLength = 0;
};

/// The tail expansion of one point's x and y tails against the other two
/// points' coordinates: (xtail · p1y − ytail · p1x) into first, and
/// (ytail · p2x − xtail · p2y) into second, with short forms when a tail
/// is 0. Answers the two lengths.
void tailProducts(double xtail, double ytail, double p1x, double p1y, double p2x, double p2y, double first[4],
                  int& firstLength, double second[4], int& secondLength) {
  if (xtail == 0.0) {
    if (ytail == 0.0) {
      // A single 0 rather than length 0, because the expansion routines read the first component
      // unconditionally.
      first[0] = 0.0;
      second[0] = 0.0;
      firstLength = secondLength = 1;
      return;
    }
    twoProduct(-ytail, p1x, first[1], first[0]);
    twoProduct(ytail, p2x, second[1], second[0]);
    firstLength = secondLength = 2;
    return;
  }
  if (ytail == 0.0) {
    twoProduct(xtail, p1y, first[1], first[0]);
    twoProduct(-xtail, p2y, second[1], second[0]);
    firstLength = secondLength = 2;
    return;
  }
  twoTwoDiffOfProducts(xtail, p1y, ytail, p1x, first);
  twoTwoDiffOfProducts(ytail, p2x, xtail, p2y, second);
  firstLength = secondLength = 4;
}

/// Adds (xtail · ytail) · z, and the same times ztail when ztail is not 0;
/// nothing when either tail is 0. \p negate flips the product's sign.
void addTailTailTerms(ExactSum& sum, double xtail, double ytail, bool negate, double z, double ztail) {
  if (xtail == 0.0 || ytail == 0.0)
    return;
  double p1, p0;
  // The sign goes onto one factor before multiplying; negation is exact, so nothing is lost.
  twoProduct(negate ? -xtail : xtail, ytail, p1, p0);
  double u[4];
  twoOneProduct(p1, p0, z, u[3], u[2], u[1], u[0]);
  sum.add(u, 4);
  if (ztail != 0.0) {
    twoOneProduct(p1, p0, ztail, u[3], u[2], u[1], u[0]);
    sum.add(u, 4);
  }
}

} // namespace

// Expands the determinant along the z column: the minors bc, ca and ab of the x and y differences
// are scaled by adz, bdz and cdz and summed. Like orient2dAdapt it returns as soon as an estimate
// reaches its bound. The minors are kept, as the exact stage scales them again by the z tails.
double orient3dAdapt(const double* a, const double* b, const double* c, const double* d, double permanent) {
  const PredicateConstants& k = kPredicateConstants;
  const double adx = a[0] - d[0], bdx = b[0] - d[0], cdx = c[0] - d[0];
  const double ady = a[1] - d[1], bdy = b[1] - d[1], cdy = c[1] - d[1];
  const double adz = a[2] - d[2], bdz = b[2] - d[2], cdz = c[2] - d[2];

  double bc[4], ca[4], ab[4];
  double adet[8], bdet[8], cdet[8], abdet[16], fin[192];
  twoTwoDiffOfProducts(bdx, cdy, cdx, bdy, bc);
  const int alen = scaleExpansionZeroElim(4, bc, adz, adet);
  twoTwoDiffOfProducts(cdx, ady, adx, cdy, ca);
  const int blen = scaleExpansionZeroElim(4, ca, bdz, bdet);
  twoTwoDiffOfProducts(adx, bdy, bdx, ady, ab);
  const int clen = scaleExpansionZeroElim(4, ab, cdz, cdet);
  const int ablen = fastExpansionSumZeroElim(alen, adet, blen, bdet, abdet);
  // At most 8 + 8 + 8 = 24 components; fin feeds both this estimate and the exact sum below.
  const int finlength = fastExpansionSumZeroElim(ablen, abdet, clen, cdet, fin);
  double det = estimateExpansion(finlength, fin);
  double errbound = k.o3derrboundB * permanent;
  if (det >= errbound || -det >= errbound)
    return det;

  const double adxtail = twoDiffTail(a[0], d[0], adx);
  const double bdxtail = twoDiffTail(b[0], d[0], bdx);
  const double cdxtail = twoDiffTail(c[0], d[0], cdx);
  const double adytail = twoDiffTail(a[1], d[1], ady);
  const double bdytail = twoDiffTail(b[1], d[1], bdy);
  const double cdytail = twoDiffTail(c[1], d[1], cdy);
  const double adztail = twoDiffTail(a[2], d[2], adz);
  const double bdztail = twoDiffTail(b[2], d[2], bdz);
  const double cdztail = twoDiffTail(c[2], d[2], cdz);
  if (adxtail == 0.0 && bdxtail == 0.0 && cdxtail == 0.0 && adytail == 0.0 && bdytail == 0.0 && cdytail == 0.0 &&
      adztail == 0.0 && bdztail == 0.0 && cdztail == 0.0)
    return det;

  // The second part allows for the rounding in det itself, the first for the tail products that
  // the correction omits.
  errbound = k.o3derrboundC * permanent + k.resulterrbound * std::fabs(det);
  det +=
      (adz * ((bdx * cdytail + cdy * bdxtail) - (bdy * cdxtail + cdx * bdytail)) + adztail * (bdx * cdy - bdy * cdx)) +
      (bdz * ((cdx * adytail + ady * cdxtail) - (cdy * adxtail + adx * cdytail)) + bdztail * (cdx * ady - cdy * adx)) +
      (cdz * ((adx * bdytail + bdy * adxtail) - (ady * bdxtail + bdx * adytail)) + cdztail * (adx * bdy - ady * bdx));
  if (det >= errbound || -det >= errbound)
    return det;

  // Exact: every remaining tail term, in the order of the published method.
  ExactSum sum(fin, finlength);
  double atB[4], atC[4], btC[4], btA[4], ctA[4], ctB[4];
  int atBlen, atClen, btClen, btAlen, ctAlen, ctBlen;
  // Each call takes one point's tails and fills its share of the two minors that contain this
  // point; atB belongs to ab and atC to ca.
  tailProducts(adxtail, adytail, bdx, bdy, cdx, cdy, atB, atBlen, atC, atClen);
  tailProducts(bdxtail, bdytail, cdx, cdy, adx, ady, btC, btClen, btA, btAlen);
  tailProducts(cdxtail, cdytail, adx, ady, bdx, bdy, ctA, ctAlen, ctB, ctBlen);

  double bct[8], cat[8], abt[8], w[16], v[12];
  // bct is the part of the minor bc that is linear in the x and y tails: bdxtail · cdy − bdytail ·
  // cdx from btC plus cdytail · bdx − cdxtail · bdy from ctB. cat and abt do the same for ca and
  // ab.
  const int bctlen = fastExpansionSumZeroElim(btClen, btC, ctBlen, ctB, bct);
  // w is filled while the arguments are evaluated and merged before the next call reuses it.
  sum.add(w, scaleExpansionZeroElim(bctlen, bct, adz, w));
  const int catlen = fastExpansionSumZeroElim(ctAlen, ctA, atClen, atC, cat);
  sum.add(w, scaleExpansionZeroElim(catlen, cat, bdz, w));
  const int abtlen = fastExpansionSumZeroElim(atBlen, atB, btAlen, btA, abt);
  sum.add(w, scaleExpansionZeroElim(abtlen, abt, cdz, w));

  // The exact minors of the rounded differences times the z tails; a zero tail would add nothing.
  if (adztail != 0.0)
    sum.add(v, scaleExpansionZeroElim(4, bc, adztail, v));
  if (bdztail != 0.0)
    sum.add(v, scaleExpansionZeroElim(4, ca, bdztail, v));
  if (cdztail != 0.0)
    sum.add(v, scaleExpansionZeroElim(4, ab, cdztail, v));

  // The products of an x and a y tail, two for each minor with opposite signs, each times the z
  // difference and z tail of the third point: a's and b's tails go with cdz and cdztail.
  addTailTailTerms(sum, adxtail, bdytail, false, cdz, cdztail);
  addTailTailTerms(sum, adxtail, cdytail, true, bdz, bdztail);
  addTailTailTerms(sum, bdxtail, cdytail, false, adz, adztail);
  addTailTailTerms(sum, bdxtail, adytail, true, cdz, cdztail);
  addTailTailTerms(sum, cdxtail, adytail, false, bdz, bdztail);
  addTailTailTerms(sum, cdxtail, bdytail, true, adz, adztail);

  // Last come the linear minor parts times the z tails. bct, cat and abt must still hold their
  // values from above, while w may be overwritten.
  if (adztail != 0.0)
    sum.add(w, scaleExpansionZeroElim(bctlen, bct, adztail, w));
  if (bdztail != 0.0)
    sum.add(w, scaleExpansionZeroElim(catlen, cat, bdztail, w));
  if (cdztail != 0.0)
    sum.add(w, scaleExpansionZeroElim(abtlen, abt, cdztail, w));
  return sum.mostSignificant();
}

} // namespace util
