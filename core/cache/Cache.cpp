//===- core/cache/Cache.cpp - vrd::Cache and vrd::CacheObject -------------===//
#include "vrd/Cache.h"
#include "vrd/CacheObject.h"

#include "core/cache/DefaultCache.h"
#include "core/cache/TransientBlob.h"

namespace vrd {

Cache::~Cache() = default;

TransientBlob::~TransientBlob() = default;

void Cache::deleteTransientBlob(const void* blob) {
  // Every transient blob the core files is a TransientBlob handed over as an
  // untyped pointer to that base.
  delete static_cast<const TransientBlob*>(blob);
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
