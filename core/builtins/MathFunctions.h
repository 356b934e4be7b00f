//===- core/builtins/MathFunctions.h - Math builtins ----------------------===//
//
// Angles are degrees. The kernels check nothing themselves: the interpreter's
// float check runs before the call where the builtin table asks for it, so
// isnan and isinf see NaN and infinities. Array forms keep the argument's row
// count; an empty argument gives the shared empty array. Nothing throws.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_BUILTINS_MATHFUNCTIONS_H
#define VRD_CORE_BUILTINS_MATHFUNCTIONS_H

#include "core/values/Array.h"
#include "core/values/BuiltinEnv.h"

namespace GC {

/// Degrees to radians and back, as the rule language defines them.
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;

/// The sign bit cleared (-0 gives 0, NaN stays NaN).
double abs(double x);
FloatArrayPtr abs(const FloatArrayPtr& a);
double sin(double degrees);
double cos(double degrees);
double tan(double degrees);
/// Outside [-1, 1]: a warning through env and a NaN with a clear sign bit.
double asin(BuiltinEnv& env, double x);
double acos(BuiltinEnv& env, double x);
double atan(double x);
/// atan2(y, x) in degrees.
double atan2(double y, double x);
/// Below 0: a warning through env and a NaN with a clear sign bit;
/// sqrt(-0) is -0 and a NaN argument gives NaN without a warning.
double sqrt(BuiltinEnv& env, double x);
double ln(double x);
double log10(double x);
double exp(double x);
double pow(double base, double exponent);
double ceil(double x);
FloatArrayPtr ceil(const FloatArrayPtr& a);
double floor(double x);
FloatArrayPtr floor(const FloatArrayPtr& a);
/// Nearest integer, halves to even (rint(2.5) = 2, rint(-0.5) = -0).
double rint(double x);
FloatArrayPtr rint(const FloatArrayPtr& a);
bool isnan(double x);
BoolArrayPtr isnan(const FloatArrayPtr& a);
bool isinf(double x);
BoolArrayPtr isinf(const FloatArrayPtr& a);
/// For floats the same as isnan; a string is null when it is exactly U+E000.
bool isNull(double x);
BoolArrayPtr isNull(const FloatArrayPtr& a);
bool isNull(const StringPtr& s);
BoolArrayPtr isNull(const StringArrayPtr& a);

} // namespace GC

#endif // VRD_CORE_BUILTINS_MATHFUNCTIONS_H
