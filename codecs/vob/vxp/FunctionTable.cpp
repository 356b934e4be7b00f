//===- codecs/vob/vxp/FunctionTable.cpp - The layer's operations by name --===//
#include "codecs/vob/vxp/FunctionTable.h"

#include <cstring>

namespace vxp {

// Expands to one exact, case-sensitive comparison per listed name, tried in list order; a name
// that matches none falls through to null.
void* findBuiltinOperation(const char* name) {
  if (name == nullptr)
    return nullptr;
// The string and the address come from the same token, so a name cannot drift from its function.
#define VRD_VXP_FIND(operation)                                                                                        \
  if (std::strcmp(name, #operation) == 0)                                                                              \
    return reinterpret_cast<void*>(&vxp::operation);
  VRD_VXP_OPERATIONS(VRD_VXP_FIND)
#undef VRD_VXP_FIND
  return nullptr;
}

// Works on a local copy and stops at the first name the resolver lacks, so the caller's table ends
// up either complete or cleared, never half filled.
bool bindFunctionTable(Resolver resolve, FunctionTable& table) {
  FunctionTable bound;
#define VRD_VXP_BIND(operation)                                                                                        \
  bound.operation = reinterpret_cast<decltype(bound.operation)>(resolve(#operation));                                  \
  if (bound.operation == nullptr) {                                                                                    \
    table = FunctionTable();                                                                                           \
    return false;                                                                                                      \
  }
  VRD_VXP_OPERATIONS(VRD_VXP_BIND)
#undef VRD_VXP_BIND
  table = bound;
  return true;
}

// The local static is initialised once, even with concurrent first calls. The result of binding
// can be ignored because resolver and binder expand the same list.
const FunctionTable& builtinFunctionTable() {
  static const FunctionTable table = [] {
    FunctionTable bound;
    bindFunctionTable(&findBuiltinOperation, bound);
    return bound;
  }();
  return table;
}

} // namespace vxp
