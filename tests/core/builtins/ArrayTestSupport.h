//===- tests/core/builtins/ArrayTestSupport.h - Array test helpers --------===//
#ifndef VRD_TESTS_CORE_BUILTINS_ARRAYTESTSUPPORT_H
#define VRD_TESTS_CORE_BUILTINS_ARRAYTESTSUPPORT_H

#include "tests/core/builtins/BuiltinTestValues.h"

#include <charconv>
#include <cmath>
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

/// A double as Python's float() reads it back exactly: "nan", "inf", "-inf"
/// or the shortest round-trip text.
inline std::string pythonFloatText(double x) {
  if (std::isnan(x))
    return "nan";
  if (std::isinf(x))
    return x > 0 ? "inf" : "-inf";
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr);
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
