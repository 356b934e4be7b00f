//===- core/values/PrimitiveArrays.h - The interpreter's plain arrays -----===//
//
// The lists that compiled code makes and fills with its array instructions
// and hands to the array-creation builtins. Each is held by shared pointer;
// the pointer may be null, and so may the entries of the string and array
// lists (compiled code stored nothing there).
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_VALUES_PRIMITIVEARRAYS_H
#define VRD_CORE_VALUES_PRIMITIVEARRAYS_H

#include "core/values/Array.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace GC {

/// Bools, one byte each, 0 or 1; zero-filled when made.
using PrimitiveBools = std::vector<unsigned char>;
/// Doubles; 0.0-filled when made.
using PrimitiveDoubles = std::vector<double>;
/// 32-bit ints (the row starts of array literals).
using PrimitiveInts = std::vector<std::int32_t>;
/// Shared strings; made with every entry null.
using PrimitiveStrings = std::vector<StringPtr>;
/// Shared rule arrays of element type T; made with every entry null.
template <typename T> using PrimitiveArrays = std::vector<std::shared_ptr<Array<T>>>;

using PrimitiveBoolsPtr = std::shared_ptr<PrimitiveBools>;
using PrimitiveDoublesPtr = std::shared_ptr<PrimitiveDoubles>;
using PrimitiveIntsPtr = std::shared_ptr<PrimitiveInts>;
using PrimitiveStringsPtr = std::shared_ptr<PrimitiveStrings>;
template <typename T> using PrimitiveArraysPtr = std::shared_ptr<PrimitiveArrays<T>>;
using PrimitiveFloatArraysPtr = PrimitiveArraysPtr<double>;
using PrimitiveBoolArraysPtr = PrimitiveArraysPtr<unsigned char>;
using PrimitiveStringArraysPtr = PrimitiveArraysPtr<StringPtr>;

/// The element list of a rule array of element type T: a two-argument
/// array creation shares it as the array's elements.
template <typename T> using PrimitiveElementsPtr = std::shared_ptr<std::vector<T>>;

} // namespace GC

#endif // VRD_CORE_VALUES_PRIMITIVEARRAYS_H
