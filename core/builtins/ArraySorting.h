//===- core/builtins/ArraySorting.h - Sort orders as index arrays ---------===//
//
// Ascending and stable. Floats: NaN after every number, NaNs equal, -0 equal
// to 0. Strings: by wide character value, a proper prefix first (an absent
// string counts as empty). The source is never changed.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_BUILTINS_ARRAYSORTING_H
#define VRD_CORE_BUILTINS_ARRAYSORTING_H

#include "core/values/Array.h"

namespace GC {

/// For every row, the linear positions of its elements in ascending order,
/// with the source's row count; rows of one column stay as they are. An empty
/// source gives emptyFloatArray(), one element singleZeroFloatArray().
template <typename T> FloatArrayPtr sortIndices(const Array<T>& source);

/// The row numbers in ascending row order (rows compare element by element),
/// as one row. No rows give emptyFloatArray(), one row singleZeroFloatArray().
template <typename T> FloatArrayPtr sortRowIndices(const Array<T>& source);

extern template FloatArrayPtr sortIndices(const Array<double>&);
extern template FloatArrayPtr sortIndices(const Array<StringPtr>&);
extern template FloatArrayPtr sortRowIndices(const Array<double>&);
extern template FloatArrayPtr sortRowIndices(const Array<StringPtr>&);

} // namespace GC

#endif // VRD_CORE_BUILTINS_ARRAYSORTING_H
