//===- core/cache/CacheXML.cpp - XML description of the default cache -----===//
#include "core/cache/DefaultCache.h"

#include "core/cache/ContentTypeCache.h"
#include "core/cache/PersistentCache.h"
#include "core/errorframe/ErrorFrame.h"
#include "core/hostobjects/StringBuffer.h"
#include "core/xml/XMLWriter.h"

#include <charconv>
#include <locale>
#include <sstream>
#include <string_view>

namespace vrd {

static void writeCacheText(std::ostream& os, std::string_view text) {
  os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// "\n\t<name>value</name>", the value in decimal.
template <typename T> static void writeNumberElement(std::ostream& os, const char* name, T value) {
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), value);
  writeCacheText(os, "\n\t<");
  writeCacheText(os, name);
  writeCacheText(os, ">");
  writeCacheText(os, std::string_view(digits, static_cast<size_t>(end.ptr - digits)));
  writeCacheText(os, "</");
  writeCacheText(os, name);
  writeCacheText(os, ">");
}

static void writeKeyTable(std::ostream& os, const cache::KeyTable& keys) {
  writeCacheText(os, "\n<Key2IDMap>");
  for (const auto& k : keys) {
    writeCacheText(os, "\n\t<Key2IDEntry>");
    writeXMLElement(os, "key", k.first);
    writeNumberElement(os, "id", k.second);
    writeCacheText(os, "\n\t</Key2IDEntry>");
  }
  writeCacheText(os, "\n\t</Key2IDMap>");
}

// An id-to-entry table; each entry writes its own fields.
template <typename EntryTable>
static void writeEntryTable(std::ostream& os, std::string_view tableName, std::string_view entryName,
                            const EntryTable& entries) {
  const auto tag = [&os](std::string_view open, std::string_view name) {
    writeCacheText(os, open);
    writeCacheText(os, name);
    writeCacheText(os, ">");
  };
  tag("\n<", tableName);
  for (const auto& e : entries) {
    tag("\n\t<", entryName);
    writeNumberElement(os, "id", e.first);
    e.second->toXML(os);
    tag("\n\t</", entryName);
  }
  tag("\n\t</", tableName);
}

void DefaultCache::PersistentCache::PersistentEntry::toXML(std::ostream& os) const {
  writeXMLPointerElement(os, "ptr", mData.get());
  writeNumberElement(os, "size", mSize);
  writeNumberElement(os, "lockCount", mLockCount);
  writeNumberElement(os, "refCount", mRefCount);
}

void DefaultCache::PersistentCacheNR::PersistentEntryNR::toXML(std::ostream& os) const {
  PersistentEntry::toXML(os);
  writeXMLPointerElement(os, "hash", reinterpret_cast<const void*>(static_cast<uintptr_t>(mHash)));
}

void DefaultCache::PersistentCache::toXML(std::ostream& os) const {
  std::lock_guard<std::mutex> lock(mMutex);
  writeCacheText(os, "\n<PersistentBlobCache>");
  writeNumberElement(os, "PersistentBlobType", mType);
  writeKeyTable(os, mKeys);
  writeEntryTable(os, "ID2PersistentMap", "PersistentEntry", mEntries);
  writeCacheText(os, "\n</PersistentBlobCache>");
}

void DefaultCache::ContentTypeCache::TransientEntry::toXML(std::ostream& os) const {
  writeXMLPointerElement(os, "ptr", mBlob);
  writeNumberElement(os, "RefCount", mRefCount);
}

void DefaultCache::ContentTypeNR::TransientEntryNR::toXML(std::ostream& os) const {
  TransientEntry::toXML(os);
  if (mPersistentIds.empty())
    return;
  const std::vector<int64_t> ids(mPersistentIds.begin(), mPersistentIds.end());
  writeXMLAttributePersistentIds(os, ids.data(), ids.size());
}

void DefaultCache::ContentTypeCache::toXML(std::ostream& os, uint32_t type) const {
  std::lock_guard<std::mutex> lock(mMutex);
  if (mKeys.empty())
    return;
  writeCacheText(os, "\n<ContentTypeCache>");
  writeNumberElement(os, "ContentType", type);
  writeCacheText(os, "\n<TransientBlobCache>");
  writeKeyTable(os, mKeys);
  writeEntryTable(os, "ID2TransientMap", "TransientEntry", mEntries);
  // Store mutexes under the sub-cache's: the permitted order.
  for (const auto& store : mPersistentCaches)
    store->toXML(os);
  writeCacheText(os, "\n</TransientBlobCache>");
  writeCacheText(os, "\n</ContentTypeCache>");
}

std::string DefaultCache::xmlText() const {
  std::ostringstream os;
  os.imbue(std::locale::classic());
  writeCacheText(os, "<DefaultCache>");
  writeNumberElement(os, "nonRedundand", mNonRedundant ? 1 : 0);
  for (uint32_t type = 0; type < CONTENT_TYPE_COUNT; ++type)
    mSubCaches[type]->toXML(os, type);
  writeCacheText(os, "\n</DefaultCache>");
  return os.str();
}

char* DefaultCache::toXML(char* result, size_t* resultSize, Status* stat) const {
  try {
    return copyToStringBuffer(xmlText(), result, resultSize, stat);
  } catch (...) {
    statusFromCurrentException("DefaultCache::toXML", stat);
    return result;
  }
}

} // namespace vrd
