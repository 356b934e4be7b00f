//===- core/values/Constants.h - Process-wide rule values -----------------===//
#ifndef VRD_CORE_VALUES_CONSTANTS_H
#define VRD_CORE_VALUES_CONSTANTS_H

#include "core/values/Array.h"

namespace GC {

// Each function answers one object for the whole process, made on first use
// and released at unload. Never change what they answer.

/// The empty string, default element of string arrays.
const StringPtr& emptyString();
/// "true": every bool-to-text conversion hands out this object.
const StringPtr& trueString();
/// "false": every bool-to-text conversion hands out this object.
const StringPtr& falseString();

/// Empty arrays (size 0, row count 0), returned wherever a result is empty.
const FloatArrayPtr& emptyFloatArray();
const BoolArrayPtr& emptyBoolArray();
const StringArrayPtr& emptyStringArray();

/// One row holding 0.0.
const FloatArrayPtr& singleZeroFloatArray();
/// One row holding emptyString().
const StringArrayPtr& singleEmptyStringArray();

/// The shared empty array of element type T.
template <typename T> const std::shared_ptr<Array<T>>& emptyArray();
template <> inline const FloatArrayPtr& emptyArray<double>() {
  return emptyFloatArray();
}
template <> inline const BoolArrayPtr& emptyArray<unsigned char>() {
  return emptyBoolArray();
}
template <> inline const StringArrayPtr& emptyArray<StringPtr>() {
  return emptyStringArray();
}

/// The shared bool text.
inline const StringPtr& boolString(bool b) {
  return b ? trueString() : falseString();
}

} // namespace GC

#endif // VRD_CORE_VALUES_CONSTANTS_H
