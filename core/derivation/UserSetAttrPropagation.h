//===- core/derivation/UserSetAttrPropagation.h - Passing user-set values on ===//
//
// The derivation's cache for handing the values the host set on to the
// attributes computed from them. Only its place in the derivation context
// exists yet: nothing fills or reads it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DERIVATION_USERSETATTRPROPAGATION_H
#define VRD_CORE_DERIVATION_USERSETATTRPROPAGATION_H

class UserSetAttrPropagation {};

#endif // VRD_CORE_DERIVATION_USERSETATTRPROPAGATION_H
