//===- core/builtins/Print.h - The print builtin --------------------------===//
#ifndef VRD_CORE_BUILTINS_PRINT_H
#define VRD_CORE_BUILTINS_PRINT_H

#include "core/values/Array.h"
#include "core/values/BuiltinEnv.h"

namespace GC {

// Each form appends the value's text and one line feed to env's print buffer
// and answers its argument (the same object for strings and arrays).
double print(BuiltinEnv& env, double x);
bool print(BuiltinEnv& env, bool b);
StringPtr print(BuiltinEnv& env, const StringPtr& s);
FloatArrayPtr print(BuiltinEnv& env, const FloatArrayPtr& a);
BoolArrayPtr print(BuiltinEnv& env, const BoolArrayPtr& a);
StringArrayPtr print(BuiltinEnv& env, const StringArrayPtr& a);

} // namespace GC

#endif // VRD_CORE_BUILTINS_PRINT_H
