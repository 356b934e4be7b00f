//===- core/cache/CacheXML.cpp - XML description of the default cache -----===//
#include "core/cache/DefaultCache.h"

#include "core/cache/ContentTypeCache.h"
#include "core/cache/PersistentCache.h"

#include <stdexcept>

namespace vrd {

char* DefaultCache::toXML(char* result, size_t*, Status* stat) const {
  if (stat != nullptr)
    *stat = STATUS_UNSPECIFIED_ERROR;
  return result;
}

void DefaultCache::ContentTypeCache::toXML(std::ostream&) const {}
void DefaultCache::ContentTypeCache::TransientEntry::toXML(std::ostream&) const {}
void DefaultCache::ContentTypeNR::TransientEntryNR::toXML(std::ostream&) const {}
void DefaultCache::PersistentCache::toXML(std::ostream&) const {}
void DefaultCache::PersistentCache::PersistentEntry::toXML(std::ostream&) const {}
void DefaultCache::PersistentCacheNR::PersistentEntryNR::toXML(std::ostream&) const {}

} // namespace vrd
