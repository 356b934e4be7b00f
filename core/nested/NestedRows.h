//===- core/nested/NestedRows.h - Rows of inline and the booleans ---------===//
#ifndef VRD_CORE_NESTED_NESTEDROWS_H
#define VRD_CORE_NESTED_NESTEDROWS_H

#include "core/nested/NestedDerivation.h"

namespace nested {

/// Binds _$inlined, union, intersect, subtract and _$boolOp to the builtin
/// dispatch; nested derivations borrow their executors from \p pools.
void installNestedRows(ExecutorPoolSource pools = nullptr);

} // namespace nested

#endif // VRD_CORE_NESTED_NESTEDROWS_H
