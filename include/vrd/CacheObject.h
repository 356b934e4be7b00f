//===- vrd/CacheObject.h - The core's own content cache -------------------===//
#ifndef VRD_CACHEOBJECT_H
#define VRD_CACHEOBJECT_H

#include "vrd/Cache.h"
#include "vrd/Export.h"
#include "vrd/Object.h"

namespace vrd {

/// A cache that the host can also describe and destroy as an Object.
class VRD_API CacheObject : public Object, public Cache {
public:
  /// The kinds of cache that create makes.
  enum CacheType : int32_t {
    /// Keeps what it is given.
    CACHE_TYPE_DEFAULT = 0,
    /// Stores identical texture bytes once and lets textures with identical
    /// bytes share one cached texture.
    CACHE_TYPE_NONREDUNDANT = 1
  };

  /// Makes the core's cache of kind \p type; null for any other value. The
  /// caller owns the cache and releases it with destroy(); destroying it
  /// deletes every blob it still holds. Never throws.
  static CacheObject* create(CacheType type);

  CacheObject() = default;
  ~CacheObject() override;

protected:
  CacheObject(const CacheObject& other) : Object(other), Cache(other) {}
  CacheObject& operator=(const CacheObject&) { return *this; }
};

} // namespace vrd

#endif // VRD_CACHEOBJECT_H
