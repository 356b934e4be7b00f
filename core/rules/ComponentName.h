//===- core/rules/ComponentName.h - Names of component selectors ----------===//
#ifndef VRD_CORE_RULES_COMPONENTNAME_H
#define VRD_CORE_RULES_COMPONENTNAME_H

#include <cstdint>
#include <string>

/// The name of component selector \p selector as rules write it: the constant
/// of the "Comp" enumeration with that value, each "$" written "."
/// ("object$front" is "object.front"); empty for -1, the selector of a shape
/// no component split made. Throws util::RuntimeErrorST "No enum 'Comp'
/// found in map!" for a value the enumeration does not hold.
std::wstring getComponentName(int32_t selector);

#endif // VRD_CORE_RULES_COMPONENTNAME_H
