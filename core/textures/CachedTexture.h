//===- core/textures/CachedTexture.h - Texture storage in the host cache --===//
#ifndef VRD_CORE_TEXTURES_CACHEDTEXTURE_H
#define VRD_CORE_TEXTURES_CACHEDTEXTURE_H

#include "util/Texture.h"
#include "vrd/Cache.h"

#include <memory>
#include <string>

namespace vrdx {

/// A storage object whose header (persistent blob type 0) and pixels (type
/// 1) live in the host's cache under the texture's URI text. The header is
/// pinned for the object's life, the pixels for the life of each block that
/// getData hands out.
class CachedTexture final : public util::Texture {
public:
  /// Pins the header blob of \p key. When \p holdsTaken is set, destruction
  /// gives back one insertion hold on each blob (the holds of whoever inserted
  /// them); a caller that inserted nothing passes false. Throws the cache's
  /// look-up error for an absent key, std::runtime_error "texture blob size
  /// mismatch" when the header blob is not 1208 bytes, and
  /// std::invalid_argument "texture cache must be given" for a null cache.
  CachedTexture(vrd::Cache* cache, const std::wstring& key, bool holdsTaken = true);
  ~CachedTexture() override;

  /// A new block pinning the pixel blob on every call. Throws the cache's
  /// look-up error, or std::runtime_error "texture blob size mismatch" when
  /// the blob is shorter than the header's byte count.
  std::shared_ptr<const util::Datablock> getData() const override;

private:
  vrd::Cache* mCache;
  std::wstring mKey;
  bool mHoldsTaken;
};

} // namespace vrdx

#endif // VRD_CORE_TEXTURES_CACHEDTEXTURE_H
