//===- core/builtins/UVSetNumber.h - A rule's float as a uv-set number ----===//
#ifndef VRD_CORE_BUILTINS_UVSETNUMBER_H
#define VRD_CORE_BUILTINS_UVSETNUMBER_H

#include <cstdint>
#include <string>

namespace GC {

/// The uv-set number a rule means by \p value: rounded to the nearest
/// integer, ties to even; a negative integer wraps as an unsigned 64-bit
/// number does (-1 is 2^64 - 1). NaN and values outside [-2^63, 2^64) have
/// no number: false, \p set untouched.
bool toUVSetNumber(double value, uint64_t& set);

/// The text "Illegal uvset <n>, returning 0!" for \p value: the wrapped
/// number, or the float's text when it has none ("nan").
std::wstring illegalUVSetMessage(double value);

} // namespace GC

#endif // VRD_CORE_BUILTINS_UVSETNUMBER_H
