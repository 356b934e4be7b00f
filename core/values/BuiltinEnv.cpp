//===- core/values/BuiltinEnv.cpp - Interpreter services for builtins -----===//
#include "core/values/BuiltinEnv.h"

namespace GC {

BuiltinEnv::~BuiltinEnv() = default;

} // namespace GC
