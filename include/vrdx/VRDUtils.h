//===- vrdx/VRDUtils.h - Holders of host objects --------------------------===//
#ifndef VRDX_VRDUTILS_H
#define VRDX_VRDUTILS_H

#include "vrd/Object.h"

#include <memory>

namespace vrdx {
namespace VRDUtils {

/// Deleter that releases a host object with destroy().
struct ObjectDestroyer {
  void operator()(const vrd::Object* object) const {
    if (object != nullptr)
      object->destroy();
  }
};

/// Keeps a host object (T derives from vrd::Object) in a std::shared_ptr
/// that releases it with destroy() when the last copy goes.
template <typename T> class ObjectPtr {
public:
  ObjectPtr() = default;
  /// Takes ownership of \p object (may be null).
  explicit ObjectPtr(T* object) : mObject(object, ObjectDestroyer()) {}
  ObjectPtr(const ObjectPtr&) = default;
  ObjectPtr& operator=(const ObjectPtr&) = default;
  virtual ~ObjectPtr() = default;

  T* get() const { return mObject.get(); }
  T* operator->() const { return mObject.get(); }
  T& operator*() const { return *mObject; }
  explicit operator bool() const { return static_cast<bool>(mObject); }

private:
  std::shared_ptr<T> mObject;
};

} // namespace VRDUtils
} // namespace vrdx

#endif // VRDX_VRDUTILS_H
