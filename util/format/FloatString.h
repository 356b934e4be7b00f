//===- util/format/FloatString.h - Text form of rule floats ---------------===//
#ifndef VRD_UTIL_FORMAT_FLOATSTRING_H
#define VRD_UTIL_FORMAT_FLOATSTRING_H

#include <string>

namespace util {

/// Appends the rule language's text of x to text: "nan" for any NaN, "inf" or
/// "-inf", "0" or "-0", otherwise up to 15 fraction digits (15 minus the count
/// of integer digits below 1e15) without trailing zeros, positional for
/// 1e-5 < |x| < 1e16 and scientific ("1.0e16", "1.5e-07") outside, with a
/// final ".0" removed ("100", but "100000000000000." keeps its point).
/// Independent of every locale; never throws except std::bad_alloc.
void appendFloatString(std::wstring& text, double x);

} // namespace util

#endif // VRD_UTIL_FORMAT_FLOATSTRING_H
