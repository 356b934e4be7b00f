//===- core/textures/CachedDatablock.cpp - A pinned persistent cache blob -===//
#include "core/textures/CachedDatablock.h"

namespace vrdx {

CachedDatablock::CachedDatablock(vrd::Cache* cache, const std::wstring& key, vrd::Cache::PersistentBlobType type)
    : Datablock(nullptr, 0), mCache(cache), mKey(key), mType(type) {
  size_t size = 0;
  mData = static_cast<const uint8_t*>(mCache->getPersistentBlob(mType, mKey.c_str(), &size));
  mSize = size;
}

CachedDatablock::~CachedDatablock() {
  mCache->releasePersistentBlob(mType, mKey.c_str());
}

} // namespace vrdx
