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
  /// No strings and no room for any (see assignSingle).
  PODStringVector() = default;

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

  /// Copies the strings with the same capacity; the copy's pointers refer to
  /// its own strings.
  PODStringVector(const PODStringVector& other) : PODStringVector(other.mStrings.capacity()) {
    for (const auto& s : other.mStrings)
      append(s);
  }
  PODStringVector& operator=(const PODStringVector& other) {
    if (this != &other) {
      PODStringVector copy(other);
      mStrings.swap(copy.mStrings);
      mPointers.swap(copy.mPointers);
    }
    return *this;
  }

  /// Replaces the content with exactly one string, a copy of \p text (not
  /// null).
  void assignSingle(const Char* text) {
    PODStringVector single(1);
    single.append(text);
    mStrings.swap(single.mStrings);
    mPointers.swap(single.mPointers);
  }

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
