//===- util/predicates/PredicateConstants.cpp - Robust predicate bounds ---===//
#include "util/predicates/PredicateConstants.h"

#include "util/RuntimeErrorST.h"

#include <cfloat>
#include <limits>

static_assert(std::numeric_limits<double>::is_iec559, "the predicates need IEEE-754 doubles");
static_assert(FLT_EVAL_METHOD == 0, "the predicates need double arithmetic without excess precision");

namespace util {
namespace predicates {

namespace {

constexpr double kEpsilon = 1.0 / 9007199254740992.0; // 2^-53
constexpr double kSplitter = 134217729.0;             // 2^27 + 1

constexpr PredicateConstants fromEpsilon(double e, double splitter) {
  return PredicateConstants{e,
                            splitter,
                            (3.0 + 8.0 * e) * e,
                            (3.0 + 16.0 * e) * e,
                            (2.0 + 12.0 * e) * e,
                            (9.0 + 64.0 * e) * e * e,
                            (7.0 + 56.0 * e) * e,
                            (3.0 + 28.0 * e) * e,
                            (26.0 + 288.0 * e) * e * e};
}

// Valid before start-up too: the predicates may run without the runtime, so
// start-up only checks the values and never writes them.
constexpr PredicateConstants gConstants = fromEpsilon(kEpsilon, kSplitter);

bool operator==(const PredicateConstants& a, const PredicateConstants& b) {
  return a.epsilon == b.epsilon && a.splitter == b.splitter && a.resulterrbound == b.resulterrbound &&
         a.ccwerrboundA == b.ccwerrboundA && a.ccwerrboundB == b.ccwerrboundB && a.ccwerrboundC == b.ccwerrboundC &&
         a.o3derrboundA == b.o3derrboundA && a.o3derrboundB == b.o3derrboundB && a.o3derrboundC == b.o3derrboundC;
}

} // namespace

const PredicateConstants& predicateConstants() {
  return gConstants;
}

void computePredicateConstants() {
  // volatile keeps the compiler from folding the loop with other rules than
  // the machine's own.
  volatile double check = 1.0;
  volatile double lastcheck;
  double epsilon = 1.0;
  double splitter = 1.0;
  bool everyOther = true;
  do {
    lastcheck = check;
    epsilon *= 0.5;
    if (everyOther)
      splitter *= 2.0;
    everyOther = !everyOther;
    check = 1.0 + epsilon;
  } while (check != 1.0 && check != lastcheck);
  splitter += 1.0;
  if (!(fromEpsilon(epsilon, splitter) == gConstants))
    throw RuntimeErrorST("robust predicate constants: unexpected floating-point arithmetic");
}

} // namespace predicates
} // namespace util
