//===- bench/codecs/unreal/AtlasPagesBench.cpp - Atlas pages on request ---===//
//
// One 4096² page of 300 RGB8 regions: BM_AtlasKindByKind renders the page's
// four textures one at a time through an Atlas (each released before the
// next), BM_WriteAtlasesSamePage renders them at once with the single-page
// writeAtlases on the same layout and views. Rendering on request should
// cost nothing extra.
//
//===----------------------------------------------------------------------===//
#include "codecs/common/AtlasPages.h"
#include "codecs/common/MultipleAtlasPacker.h"
#include "codecs/common/TextureAtlas.h"

#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace {

using namespace common::TextureAtlas;

// A constant colour of the region's size (no resizing, which would need
// the codecs plug-in): the channels other than diffuse.
class ConstantView : public ITextureView {
public:
  ConstantView(uint32_t w, uint32_t h) : mW(w), mH(h) {}
  uint32_t width() const override { return mW; }
  uint32_t height() const override { return mH; }
  std::wstring name() const override { return L"<DEFAULT>"; }
  uint8_t pixel(uint32_t, uint32_t, uint8_t) const override { return 90; }
  vrdx::Texture::PixelFormat format() const override { return vrdx::Texture::RGB8; }
  bool isDefault() const override { return true; }

private:
  uint32_t mW, mH;
};

struct PageScene {
  AtlasLayout layout;
  ChannelViews views;
  std::vector<AtlasRegion> regions;
};

const PageScene& pageScene() {
  static const PageScene s = [] {
    PageScene scene;
    MultipleAtlasPacker packer;
    packer.atlasSize = 4096;
    packer.maximumRegionSize = 4070;
    vrdx::TextureBuilder builder;
    for (uint32_t i = 0; i < 300; ++i) {
      const uint32_t w = 70 + i % 31, h = 60 + (i * 7) % 41;
      auto* buffer = new uint8_t[std::size_t(w) * h * 3];
      for (std::size_t k = 0; k < std::size_t(w) * h * 3; ++k)
        buffer[k] = uint8_t(k * 13 + i);
      scene.views.views[0].push_back(createIdentityView(
          builder.createTexture(vrdx::URI::create(L"memory://bench/r.raw"), w, h, vrdx::Texture::RGB8, buffer)));
      const auto constant = std::make_shared<ConstantView>(w, h);
      for (std::size_t c = 1; c < CHANNEL_COUNT; ++c)
        scene.views.views[c].push_back(constant);
      scene.views.regionScales.push_back(1.0);
    }
    const std::vector<AtlasLayout> pages = packer.pack(scene.views);
    if (pages.size() != 1)
      throw std::logic_error("the bench scene needs one page");
    scene.layout = pages[0];
    scene.regions.resize(300);
    return scene;
  }();
  return s;
}

void BM_AtlasKindByKind(benchmark::State& state) {
  const PageScene& scene = pageScene();
  for (auto _ : state) {
    Atlas atlas(scene.layout, scene.views, scene.regions, L"bench_0");
    for (uint32_t kind = 0; kind < CHANNEL_COUNT; ++kind) {
      benchmark::DoNotOptimize(atlas.texture(AtlasChannel(kind)).get());
      atlas.release(AtlasChannel(kind));
    }
  }
  state.counters["pageWidth"] = double(scene.layout.width);
}
BENCHMARK(BM_AtlasKindByKind)->Unit(benchmark::kMillisecond);

void BM_WriteAtlasesSamePage(benchmark::State& state) {
  const PageScene& scene = pageScene();
  for (auto _ : state) {
    AtlasSet set = writeAtlases(scene.layout, scene.views, scene.regions, true, L"bench_0");
    benchmark::DoNotOptimize(set.textures[0].get());
  }
}
BENCHMARK(BM_WriteAtlasesSamePage)->Unit(benchmark::kMillisecond);

} // namespace
