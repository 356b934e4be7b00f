//===- codecs/common/AtlasPages.h - One atlas per atlas page --------------===//
#ifndef VRD_CODECS_COMMON_ATLASPAGES_H
#define VRD_CODECS_COMMON_ATLASPAGES_H

#include "codecs/common/MultipleAtlasPacker.h"
#include "codecs/common/TextureAtlas.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Texture;
}

namespace common {
namespace TextureAtlas {

/// The atlas of one page: its layout, its inputs' views and regions and its
/// name. Its four textures are rendered only when asked for and kept until
/// released, so a caller that writes pages one kind at a time holds one
/// page-sized texture at a time. Every kind is rendered, also when all its
/// views are defaults.
class Atlas {
public:
  /// \p layout with the page's own regions (any page index), \p views and
  /// \p regions in the same order.
  Atlas(AtlasLayout layout, ChannelViews views, std::vector<AtlasRegion> regions, std::wstring name);

  /// "<base name>_<page>".
  const std::wstring& name() const { return mName; }
  /// The page's layout as the packer gave it (page index kept).
  const AtlasLayout& layout() const { return mLayout; }
  const std::vector<AtlasRegion>& regions() const { return mRegions; }
  /// The texture of \p kind, named "<name>DiffuseAtlas" and so on; rendered
  /// on the first call after construction or release.
  std::shared_ptr<vrdx::Texture> texture(AtlasChannel kind);
  /// Forgets the texture of \p kind (the caller's references keep it alive).
  void release(AtlasChannel kind);
  /// Where each region lies on this page.
  std::vector<RegionMapping> mappings() const;

private:
  AtlasLayout mLayout;
  AtlasLayout mRenderLayout; // the same cells on page 0, as the renderer draws them
  ChannelViews mViews;
  std::vector<AtlasRegion> mRegions;
  std::wstring mName;
  std::array<std::shared_ptr<vrdx::Texture>, CHANNEL_COUNT> mTextures;
};

/// The atlases of \p inputs packed by \p packer, one per page in page order,
/// named "<baseName>_0", "<baseName>_1", …; none for no inputs.
std::vector<std::unique_ptr<Atlas>> createAtlases(const std::vector<AtlasRegion>& inputs, const std::wstring& baseName,
                                                  const MultipleAtlasPacker& packer = MultipleAtlasPacker());

} // namespace TextureAtlas
} // namespace common

#endif // VRD_CODECS_COMMON_ATLASPAGES_H
