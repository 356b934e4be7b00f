//===- core/textures/CachedDatablock.h - A pinned persistent cache blob ---===//
#ifndef VRD_CORE_TEXTURES_CACHEDDATABLOCK_H
#define VRD_CORE_TEXTURES_CACHEDDATABLOCK_H

#include "util/Datablock.h"
#include "vrd/Cache.h"

#include <string>

namespace vrdx {

/// The bytes of one persistent blob, read in place from the cache. The blob
/// is pinned (vrd::Cache::getPersistentBlob) while the block lives.
class CachedDatablock final : public util::Datablock {
public:
  /// Pins the blob; the cache's look-up error (std::out_of_range for the
  /// default cache) propagates and nothing is pinned.
  CachedDatablock(vrd::Cache* cache, const std::wstring& key, vrd::Cache::PersistentBlobType type);
  /// Gives the pin back.
  ~CachedDatablock() override;

private:
  vrd::Cache* mCache;
  std::wstring mKey;
  vrd::Cache::PersistentBlobType mType;
};

} // namespace vrdx

#endif // VRD_CORE_TEXTURES_CACHEDDATABLOCK_H
