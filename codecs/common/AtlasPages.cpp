//===- codecs/common/AtlasPages.cpp - One atlas per atlas page ------------===//
#include "codecs/common/AtlasPages.h"

#include "vrdx/Texture.h"

namespace common {
namespace TextureAtlas {

// Splits packed atlas inputs into one object per page and renders that page's textures on demand.
// createAtlases packs all inputs together, then copies each page's share in regionOrder, which
// keeps the page's views and regions parallel. The constructor holds the layout twice, as packed
// and with every placement on page 0; texture() and mappings() work from the second.
Atlas::Atlas(AtlasLayout layout, ChannelViews views, std::vector<AtlasRegion> regions, std::wstring name)
    : mLayout(std::move(layout)), mViews(std::move(views)), mRegions(std::move(regions)), mName(std::move(name)) {
  mRenderLayout = mLayout;
  for (AtlasPlacement& p : mRenderLayout.placements)
    p.page = 0;
}

std::shared_ptr<vrdx::Texture> Atlas::texture(AtlasChannel kind) {
  // Binding a reference lets the assignment below fill the cache slot itself.
  std::shared_ptr<vrdx::Texture>& texture = mTextures.at(kind);
  if (!texture)
    texture = renderAtlasTexture(mRenderLayout, mViews, kind, true, mName);
  return texture;
}

void Atlas::release(AtlasChannel kind) {
  mTextures.at(kind).reset();
}

std::vector<RegionMapping> Atlas::mappings() const {
  return mapRegions(mRegions, mViews.views[DIFFUSE_OPACITY], mRenderLayout);
}

std::vector<std::unique_ptr<Atlas>> createAtlases(const std::vector<AtlasRegion>& inputs, const std::wstring& baseName,
                                                  const MultipleAtlasPacker& packer) {
  std::vector<std::unique_ptr<Atlas>> atlases;
  if (inputs.empty())
    return atlases;
  const ChannelViews views = createCutViews(inputs);
  std::vector<AtlasLayout> pages = packer.pack(views);
  atlases.reserve(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    ChannelViews pageViews;
    std::vector<AtlasRegion> pageRegions;
    // Here j indexes the full input list, while the copies count from 0: a regionOrder of {4, 1}
    // makes input 4 the page's region 0.
    for (const int32_t j : pages[i].regionOrder) {
      const std::size_t input = std::size_t(j);
      pageRegions.push_back(inputs[input]);
      for (std::size_t c = 0; c < CHANNEL_COUNT; ++c)
        pageViews.views[c].push_back(views.views[c][input]);
      if (input < views.regionScales.size())
        pageViews.regionScales.push_back(views.regionScales[input]);
    }
    // The layout may be moved only now, after the loop over its regionOrder.
    atlases.push_back(std::make_unique<Atlas>(std::move(pages[i]), std::move(pageViews), std::move(pageRegions),
                                              baseName + L"_" + std::to_wstring(i)));
  }
  return atlases;
}

} // namespace TextureAtlas
} // namespace common
