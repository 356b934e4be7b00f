//===- util/predicates/PredicateConstants.h - Robust predicate bounds -----===//
//
// The machine epsilon, the splitter and the error bounds of the adaptive
// orientation predicates. They hold the IEEE double values from load on;
// start-up recomputes them from the machine's arithmetic and checks them.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_UTIL_PREDICATES_PREDICATECONSTANTS_H
#define VRD_UTIL_PREDICATES_PREDICATECONSTANTS_H

namespace util {
namespace predicates {

/// The constants.
struct PredicateConstants {
  double epsilon;
  double splitter;
  double resulterrbound;
  double ccwerrboundA;
  double ccwerrboundB;
  double ccwerrboundC;
  double o3derrboundA;
  double o3derrboundB;
  double o3derrboundC;
};

/// The process's constants.
const PredicateConstants& predicateConstants();

/// Computes the constants by halving epsilon until 1 + epsilon no longer
/// changes and checks them against the stored ones. Throws
/// util::RuntimeErrorST when the arithmetic does not give the IEEE double
/// values (a build with unsafe float options). Safe on any thread.
void computePredicateConstants();

} // namespace predicates
} // namespace util

#endif // VRD_UTIL_PREDICATES_PREDICATECONSTANTS_H
