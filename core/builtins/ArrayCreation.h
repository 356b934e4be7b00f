//===- core/builtins/ArrayCreation.h - Arrays from lists, literals, ranges -===//
//
// Every creation is bounded by env.maxArraySize(): beyond it they throw
// std::runtime_error "Array size N exceeds maximum size L" before allocating.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_BUILTINS_ARRAYCREATION_H
#define VRD_CORE_BUILTINS_ARRAYCREATION_H

#include "core/builtins/ArrayAccess.h"
#include "core/values/PrimitiveArrays.h"

namespace GC {

/// An array over elements (shared, not copied) with the given row count; a
/// row count that is not positive or does not divide the size gives one row.
/// An absent or empty list gives the shared empty array. Absent strings are
/// replaced by emptyString() in a copy, made only when there is one.
template <typename T>
ArrayPtr<T> createArray(BuiltinEnv& env, const PrimitiveElementsPtr<T>& elements, std::int32_t rows);

/// An array literal: items are single elements (taken in order from elements)
/// and whole arrays (taken in order from arrays), placed side by side within a
/// row and rows stacked, cells left over keeping the default. Item k is an
/// element when arrays is absent or isElement[k] is set. rowStarts gives the
/// first item of each row (absent: one row; present and empty: an empty
/// result). An absent list counts as empty, an absent array as an empty item.
/// Throws std::runtime_error naming the fault for lists that do not fit
/// together (too few flags, more element or array items than the lists hold,
/// row starts decreasing or past the item count).
template <typename T>
ArrayPtr<T> buildArray(BuiltinEnv& env, const PrimitiveElementsPtr<T>& elements, const PrimitiveArraysPtr<T>& arrays,
                       const PrimitiveBoolsPtr& isElement, const PrimitiveIntsPtr& rowStarts);

/// start, start + step, ... up to end as one row; value h is h * step + start,
/// and the last is end itself when it lands within 2^-52 (relative) of it.
/// Steps of the wrong sign, zero or NaN, and NaN bounds give emptyFloatArray().
/// A count from 2^64 on (infinite or NaN ranges too) throws "Array size exceeds
/// maximum size L".
FloatArrayPtr makeSequence(BuiltinEnv& env, double start, double step, double end);

/// makeSequence with step 1.
FloatArrayPtr makeSequence(BuiltinEnv& env, double start, double end);

extern template BoolArrayPtr createArray(BuiltinEnv&, const PrimitiveElementsPtr<unsigned char>&, std::int32_t);
extern template FloatArrayPtr createArray(BuiltinEnv&, const PrimitiveElementsPtr<double>&, std::int32_t);
extern template StringArrayPtr createArray(BuiltinEnv&, const PrimitiveElementsPtr<StringPtr>&, std::int32_t);
extern template BoolArrayPtr buildArray(BuiltinEnv&, const PrimitiveElementsPtr<unsigned char>&,
                                        const PrimitiveArraysPtr<unsigned char>&, const PrimitiveBoolsPtr&,
                                        const PrimitiveIntsPtr&);
extern template FloatArrayPtr buildArray(BuiltinEnv&, const PrimitiveElementsPtr<double>&,
                                         const PrimitiveArraysPtr<double>&, const PrimitiveBoolsPtr&,
                                         const PrimitiveIntsPtr&);
extern template StringArrayPtr buildArray(BuiltinEnv&, const PrimitiveElementsPtr<StringPtr>&,
                                          const PrimitiveArraysPtr<StringPtr>&, const PrimitiveBoolsPtr&,
                                          const PrimitiveIntsPtr&);

} // namespace GC

#endif // VRD_CORE_BUILTINS_ARRAYCREATION_H
