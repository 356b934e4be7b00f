//===- tests/core/builtins/BuiltinTestValues.h - Values and a fake env ----===//
#ifndef VRD_TESTS_CORE_BUILTINS_BUILTINTESTVALUES_H
#define VRD_TESTS_CORE_BUILTINS_BUILTINTESTVALUES_H

#include "core/values/Array.h"
#include "core/values/BuiltinEnv.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace testvalues {

inline GC::StringPtr str(const wchar_t* t) {
  return std::make_shared<std::wstring>(t);
}

// The values are laid out row by row, so six values with 2 rows make a 2x3 array. The default
// makes a single row.
inline GC::FloatArrayPtr floats(std::vector<double> v, std::uint64_t rows = 1) {
  return GC::makeArray(std::make_shared<std::vector<double>>(std::move(v)), rows);
}

// The elements are unsigned char, not bool, because std::vector<bool> packs its bits and has no
// plain element references.
inline GC::BoolArrayPtr bools(std::vector<unsigned char> v, std::uint64_t rows = 1) {
  return GC::makeArray(std::make_shared<std::vector<unsigned char>>(std::move(v)), rows);
}

// Each text becomes a string object of its own, so tests can tell a shared element from a copied
// one by its pointer.
inline GC::StringArrayPtr strings(std::vector<const wchar_t*> v, std::uint64_t rows = 1) {
  auto e = std::make_shared<std::vector<GC::StringPtr>>();
  for (const wchar_t* t : v)
    e->push_back(str(t));
  return GC::makeArray(std::move(e), rows);
}

// A result as text: bools "true"/"false", strings as they are, floats in the
// rule text, arrays in their text form.
inline std::wstring show(bool b) {
  return b ? L"true" : L"false";
}
inline std::wstring show(const GC::StringPtr& s) {
  return *s;
}
template <typename T> std::wstring show(const std::shared_ptr<GC::Array<T>>& a) {
  return *a->toString();
}

// Tells 0.0 from -0.0, which compare equal as doubles. memcpy reads the bits without breaking the
// aliasing rules.
inline std::uint64_t bitsOf(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

/// Records what the kernels report and print.
class RecordingEnv : public GC::BuiltinEnv {
public:
  void reportWarning(const std::wstring& message) override { warnings.push_back(message); }
  void reportError(const std::wstring& message) override { errors.push_back(message); }
  std::wstring& printBuffer() override { return print; }
  // Reads the field on every call, so a test can change maxSize between two updates on the same
  // environment.
  std::int32_t maxArraySize() const override { return maxSize; }

  std::vector<std::wstring> warnings;
  std::vector<std::wstring> errors;
  std::wstring print;
  std::int32_t maxSize = 100000;
};

} // namespace testvalues

#endif // VRD_TESTS_CORE_BUILTINS_BUILTINTESTVALUES_H
