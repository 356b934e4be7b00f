//===- codecs/unreal/ds/SharedPointers.h - Shared references of the layer -===//
#ifndef VRD_CODECS_UNREAL_DS_SHAREDPOINTERS_H
#define VRD_CODECS_UNREAL_DS_SHAREDPOINTERS_H

#include <memory>
#include <utility>

namespace unreal::ds {

/// A shared element that may be empty.
template <typename T> using TSharedPtr = std::shared_ptr<T>;
/// A shared element that is never empty: every function of this layer that
/// answers one makes the object itself (MakeShared), so callers never test it.
template <typename T> using TSharedRef = std::shared_ptr<T>;

template <typename T, typename... Args> TSharedRef<T> MakeShared(Args&&... args) {
  return std::make_shared<T>(std::forward<Args>(args)...);
}

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_SHAREDPOINTERS_H
