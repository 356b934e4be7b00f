//===- vrdx/Builder.h - Base of the description builders ------------------===//
#ifndef VRDX_BUILDER_H
#define VRDX_BUILDER_H

#include <string>

namespace vrdx {

/// Base of builders of host objects of type T (a const vrd::Annotation or a
/// const vrd::EncoderInfo).
template <typename T> class Builder {
public:
  /// A new object from the builder's state, owned by the caller (release it
  /// with destroy()); the builder is unchanged. \p warnings (may be null)
  /// would receive warnings; the builders of this library write none.
  virtual T* create(std::wstring* warnings = nullptr) const = 0;
  /// As create(), then the builder starts over from its initial state.
  virtual T* createAndReset(std::wstring* warnings = nullptr) = 0;

protected:
  Builder() = default;
  Builder(const Builder&) = default;
  Builder& operator=(const Builder&) = default;
  // Builders are deleted through their own class.
  ~Builder() = default;
};

} // namespace vrdx

#endif // VRDX_BUILDER_H
