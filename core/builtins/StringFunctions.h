//===- core/builtins/StringFunctions.h - len, find, count, substring, split ===//
//
// Positions and lengths count wide characters from 0. Only splitString can
// fail: with the array size error, or by reporting a regular-expression error
// through the environment.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_BUILTINS_STRINGFUNCTIONS_H
#define VRD_CORE_BUILTINS_STRINGFUNCTIONS_H

#include "core/values/Array.h"
#include "core/values/BuiltinEnv.h"

namespace GC {

/// The number of characters of text.
double len(const StringPtr& text);

/// The position of occurrence n (from 0; a fraction counts as the next whole
/// number) of pattern in text, occurrences never overlapping; -1 when there is
/// none, when n is negative or when pattern is empty.
double find(const StringPtr& text, const StringPtr& pattern, double n);

/// The number of non-overlapping occurrences of pattern; 0 when text or
/// pattern is empty.
double count(const StringPtr& text, const StringPtr& pattern);

/// The characters from start up to, not including, end. Both are rounded to
/// the nearest integer (ties to even), NaN counts as 0 and values beyond the
/// int32 range are clamped to it; start is raised to 0, end lowered to the
/// length. end below start gives emptyString() itself.
StringPtr substring(const StringPtr& text, double start, double end);

/// Cuts text at each occurrence of separator and answers the pieces as one
/// row; an empty text gives emptyStringArray() itself. A separator that
/// starts with '$' is a Perl regular expression (a single character outside
/// ".$|()[^?*+\" stays plain). An empty separator gives emptyString(), each
/// character, emptyString(). A regular-expression error is reported through
/// env.reportError and the pieces made so far are answered. Throws
/// std::runtime_error "Array size N exceeds maximum size L" when the pieces
/// outgrow env.maxArraySize().
StringArrayPtr splitString(BuiltinEnv& env, const StringPtr& text, const StringPtr& separator);

} // namespace GC

#endif // VRD_CORE_BUILTINS_STRINGFUNCTIONS_H
