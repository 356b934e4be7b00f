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

bool operator==(const PredicateConstants& a, const PredicateConstants& b) {
  return a.epsilon == b.epsilon && a.splitter == b.splitter && a.resulterrbound == b.resulterrbound &&
         a.ccwerrboundA == b.ccwerrboundA && a.ccwerrboundB == b.ccwerrboundB && a.ccwerrboundC == b.ccwerrboundC &&
         a.o3derrboundA == b.o3derrboundA && a.o3derrboundB == b.o3derrboundB && a.o3derrboundC == b.o3derrboundC;
}

} // namespace

const PredicateConstants& predicateConstants() {
  // Valid before start-up too: the predicates may run without the runtime, so
  // start-up only checks the values and never writes them.
  return kPredicateConstants;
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
  if (!(predicateConstantsFrom(epsilon, splitter) == kPredicateConstants))
    throw RuntimeErrorST("robust predicate constants: unexpected floating-point arithmetic");
}

} // namespace predicates
} // namespace util
