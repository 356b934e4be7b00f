//===- core/databackend/CachedAnswer.h - isCached asked once per change ---===//
//
// An encoder asks whether a shape's geometry is cached for every shape it
// adds, and most shapes repeat a few geometries. The core's own cache
// versions its content, so an answer kept with the version it was read under
// stands until the cache changes, without the key's look-up under the lock.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_DATABACKEND_CACHEDANSWER_H
#define VRD_CORE_DATABACKEND_CACHEDANSWER_H

#include "vrd/ContentType.h"

#include <cstdint>
#include <memory>

namespace vrd {
class Cache;
}

namespace vrdx {

class URI;

namespace DataBackend {

/// An answer of isCached with what it was asked of and the cache's version
/// it was read under; a fresh one holds nothing.
struct CachedAnswer {
  const vrd::Cache* mCache = nullptr;
  const URI* mURI = nullptr;
  vrd::ContentType mType = vrd::CT_UNDEFINED;
  /// 0 while nothing is kept.
  uint64_t mVersion = 0;
  bool mCached = false;
};

/// What isCached(\p cache, \p type, \p uri) answers. From \p answer when it
/// was kept for the same cache, type and URI object and the core's cache has
/// not changed since; otherwise asked, and kept in \p answer when the cache is
/// the core's. The caller holds \p uri as long as it keeps \p answer.
bool isCached(vrd::Cache* cache, vrd::ContentType type, const std::shared_ptr<URI>& uri, CachedAnswer& answer);

} // namespace DataBackend
} // namespace vrdx

#endif // VRD_CORE_DATABACKEND_CACHEDANSWER_H
