//===- tests/core/builtins/ArrayTestSupport.h - Array test helpers --------===//
#ifndef VRD_TESTS_CORE_BUILTINS_ARRAYTESTSUPPORT_H
#define VRD_TESTS_CORE_BUILTINS_ARRAYTESTSUPPORT_H

#include "tests/core/builtins/BuiltinTestValues.h"

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace testvalues {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

/// The text of the runtime error f throws, or "no error".
inline std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

/// The elements of a float array.
inline std::vector<double> valuesOf(const GC::FloatArrayPtr& a) {
  return a->elements();
}

/// The elements of a bool array as 0/1 ints.
inline std::vector<int> valuesOf(const GC::BoolArrayPtr& a) {
  return std::vector<int>(a->elements().begin(), a->elements().end());
}

/// The texts of a string array.
inline std::vector<std::wstring> valuesOf(const GC::StringArrayPtr& a) {
  std::vector<std::wstring> out;
  for (const auto& s : a->elements())
    out.push_back(*s);
  return out;
}

} // namespace testvalues

#endif // VRD_TESTS_CORE_BUILTINS_ARRAYTESTSUPPORT_H
