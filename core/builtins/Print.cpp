//===- core/builtins/Print.cpp - The print builtin ------------------------===//
#include "core/builtins/Print.h"

#include "core/values/ValueText.h"

namespace GC {

// The print forms all pass through here, so a value and its line feed are added to env's buffer in
// one place. The returned reference is to the caller's argument, and each print form copies it
// into its own result before that argument can go away.
template <typename T> static const T& printLine(BuiltinEnv& env, const T& value) {
  std::wstring& buffer = env.printBuffer();
  appendValueText(buffer, value);
  buffer += L'\n';
  return value;
}

double print(BuiltinEnv& env, double x) {
  return printLine(env, x);
}
bool print(BuiltinEnv& env, bool b) {
  return printLine(env, b);
}
StringPtr print(BuiltinEnv& env, const StringPtr& s) {
  return printLine(env, s);
}
FloatArrayPtr print(BuiltinEnv& env, const FloatArrayPtr& a) {
  return printLine(env, a);
}
BoolArrayPtr print(BuiltinEnv& env, const BoolArrayPtr& a) {
  return printLine(env, a);
}
StringArrayPtr print(BuiltinEnv& env, const StringArrayPtr& a) {
  return printLine(env, a);
}

} // namespace GC
