//===- vrdx/SharedPtrBuilder.h - Builder of shared content ----------------===//
#ifndef VRDX_SHAREDPTRBUILDER_H
#define VRDX_SHAREDPTRBUILDER_H

#include <memory>
#include <string>

namespace vrdx {

/// Base of the builders that hand out content of type T in a std::shared_ptr.
/// Builders are deleted through their other bases, never through this one.
template <typename T> class SharedPtrBuilder {
public:
  SharedPtrBuilder() = default;

  /// New content from a copy of the builder's state; the builder is
  /// unchanged. Clean-ups are appended to \p warnings when it is not null.
  virtual std::shared_ptr<T> createShared(std::wstring* warnings = nullptr) const = 0;
  /// New content that takes over the builder's state; the builder is empty
  /// afterwards.
  virtual std::shared_ptr<T> createSharedAndReset(std::wstring* warnings = nullptr) = 0;

protected:
  SharedPtrBuilder(const SharedPtrBuilder&) = default;
  SharedPtrBuilder& operator=(const SharedPtrBuilder&) = default;
  ~SharedPtrBuilder() = default;
};

} // namespace vrdx

#endif // VRDX_SHAREDPTRBUILDER_H
