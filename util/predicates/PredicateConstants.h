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

/// The bounds that follow from epsilon and the splitter.
constexpr PredicateConstants predicateConstantsFrom(double e, double splitter) {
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

/// The IEEE double values (epsilon 2^-53, splitter 2^27 + 1), constant from
/// load on, so that the predicates' first stages can be inlined; valid
/// without start-up.
inline constexpr PredicateConstants kPredicateConstants = predicateConstantsFrom(1.0 / 9007199254740992.0, 134217729.0);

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
