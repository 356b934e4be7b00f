//===- tests/util/format/KarmaFloatOracle.h - Reference float text -------===//
#ifndef VRD_TESTS_UTIL_FORMAT_KARMAFLOATORACLE_H
#define VRD_TESTS_UTIL_FORMAT_KARMAFLOATORACLE_H

#include <string>

namespace oracle {

/// The rule float text written straight from its policy list with a narrow
/// Karma generator; the library's text must equal it byte for byte.
std::string ruleFloatText(double x);

} // namespace oracle

#endif
