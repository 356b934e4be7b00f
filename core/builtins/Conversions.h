//===- core/builtins/Conversions.h - bool, float, str, sel, array casts ---===//
//
// Conversions never fail, never report and never change their argument.
// Identity forms answer the argument object itself; bool texts are the shared
// trueString()/falseString(). Array forms keep the argument's row count and
// need no size check (the element count does not change).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_BUILTINS_CONVERSIONS_H
#define VRD_CORE_BUILTINS_CONVERSIONS_H

#include "core/values/Array.h"

namespace GC {

bool toBool(bool b);
/// False only for values equal to zero (0 and -0); NaN is true.
bool toBool(double x);
/// False for exactly "f", "false", "0" and "0." followed by one to six
/// zeros; every other text, the empty one included, is true.
bool toBool(const StringPtr& s);

double toFloat(double x);
double toFloat(bool b);
/// stringToFloat of the text: NaN when it holds no number.
double toFloat(const StringPtr& s);

/// A new string with the float's text.
StringPtr str(double x);
StringPtr str(bool b);
StringPtr str(const StringPtr& s);
StringPtr str(const FloatArrayPtr& a);
StringPtr str(const BoolArrayPtr& a);
StringPtr str(const StringArrayPtr& a);
StringPtr sel(const StringPtr& s);

FloatArrayPtr floatArray();
FloatArrayPtr floatArray(const FloatArrayPtr& a);
FloatArrayPtr floatArray(const BoolArrayPtr& a);
FloatArrayPtr floatArray(const StringArrayPtr& a);
BoolArrayPtr boolArray();
BoolArrayPtr boolArray(const FloatArrayPtr& a);
BoolArrayPtr boolArray(const BoolArrayPtr& a);
BoolArrayPtr boolArray(const StringArrayPtr& a);
StringArrayPtr stringArray();
StringArrayPtr stringArray(const FloatArrayPtr& a);
StringArrayPtr stringArray(const BoolArrayPtr& a);
StringArrayPtr stringArray(const StringArrayPtr& a);

} // namespace GC

#endif // VRD_CORE_BUILTINS_CONVERSIONS_H
