//===- core/values/ValueText.h - Text of single rule values ---------------===//
#ifndef VRD_CORE_VALUES_VALUETEXT_H
#define VRD_CORE_VALUES_VALUETEXT_H

#include "core/values/Array.h"
#include "core/values/Constants.h"
#include "util/format/FloatString.h"

#include <string>

namespace GC {

// Appends the text a rule sees of one value: floats as appendFloatString,
// bools "true"/"false", strings as they are, arrays their cached text.
inline void appendValueText(std::wstring& out, double x) {
  util::appendFloatString(out, x);
}
inline void appendValueText(std::wstring& out, bool b) {
  out += *boolString(b);
}
inline void appendValueText(std::wstring& out, const StringPtr& s) {
  out += *s;
}
template <typename T> void appendValueText(std::wstring& out, const std::shared_ptr<Array<T>>& a) {
  out += *a->toString();
}

// A first guess of a value's text length, for reserving.
inline std::size_t valueTextHint(double) {
  return 24;
}
inline std::size_t valueTextHint(bool) {
  return 5;
}
inline std::size_t valueTextHint(const StringPtr& s) {
  return s->size();
}

} // namespace GC

#endif // VRD_CORE_VALUES_VALUETEXT_H
