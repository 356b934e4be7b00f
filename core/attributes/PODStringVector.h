//===- core/attributes/PODStringVector.h - Strings with C pointers --------===//
#ifndef VRD_CORE_ATTRIBUTES_PODSTRINGVECTOR_H
#define VRD_CORE_ATTRIBUTES_PODSTRINGVECTOR_H

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vrd {

/// Owned copies of strings plus a parallel array of their NUL-terminated
/// texts, for handing a string list to C-style callers. The capacity is fixed
/// when the object is made, so the pointers stay valid while it lives.
template <typename Char> class PODStringVector {
public:
  /// Room for \p capacity strings; it never grows.
  explicit PODStringVector(std::size_t capacity) {
    // Reserved up front: an append never moves the strings, whose texts the
    // pointer array already refers to (short strings live inside the object).
    mStrings.reserve(capacity);
    mPointers.reserve(capacity);
  }

  /// Appends a copy of \p text. Throws std::length_error when the capacity
  /// given at construction is used up.
  void append(std::basic_string_view<Char> text) {
    if (mStrings.size() == mStrings.capacity())
      throw std::length_error("PODStringVector capacity exceeded");
    mStrings.emplace_back(text);
    mPointers.push_back(mStrings.back().c_str());
  }

  PODStringVector(const PODStringVector&) = delete;
  PODStringVector& operator=(const PODStringVector&) = delete;

  const std::vector<std::basic_string<Char>>& strings() const { return mStrings; }
  /// The texts, or null when there are none.
  const Char* const* pointers() const { return mPointers.empty() ? nullptr : mPointers.data(); }
  std::size_t size() const { return mStrings.size(); }

private:
  std::vector<std::basic_string<Char>> mStrings;
  std::vector<const Char*> mPointers;
};

} // namespace vrd

#endif // VRD_CORE_ATTRIBUTES_PODSTRINGVECTOR_H
