//===- core/cache/Cache.cpp - vrd::Cache and vrd::CacheObject -------------===//
#include "vrd/Cache.h"
#include "vrd/CacheObject.h"

#include "core/cache/DefaultCache.h"

namespace vrd {

Cache::~Cache() = default;

void Cache::deleteTransientBlob(const void* blob) {
  if (blob == nullptr)
    return;
  // The blob's type is unknown here; its contract is that its first virtual
  // function is its destructor. Under the Itanium C++ ABI that puts the
  // complete-object destructor in vtable slot 0 and the deleting destructor,
  // which also frees the object, in slot 1 (a base at a non-zero offset has a
  // thunk there that adjusts the pointer).
  using DeletingDestructor = void (*)(void*);
  void* object = const_cast<void*>(blob);
  void* const* vtable = *static_cast<void* const* const*>(object);
  reinterpret_cast<DeletingDestructor>(vtable[1])(object);
}

CacheObject::~CacheObject() = default;

CacheObject* CacheObject::create(CacheType type) {
  if (type != CACHE_TYPE_DEFAULT && type != CACHE_TYPE_NONREDUNDANT)
    return nullptr;
  try {
    return new DefaultCache(type == CACHE_TYPE_NONREDUNDANT);
  } catch (...) {
    // Only memory can run out here; the host sees null as for a bad type.
    return nullptr;
  }
}

} // namespace vrd
