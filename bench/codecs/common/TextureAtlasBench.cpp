//===- bench/codecs/common/TextureAtlasBench.cpp - Atlas packing and filling ===//
//
// Packing: one page-packing round over 2,000 cells against stb_rect_pack on
// the same power-of-two cells (goal: at most 5 times the peer), and a whole
// pack() whose regions need many shrink steps (its rounds are counted).
// Filling: writeAtlases of 300 RGB8 regions of 256² (packed and reduced by
// the packer to fit one 2048² page, views already of their region size)
// against a bare memcpy of the same pixels (goal: at most 3 times).
//
//===----------------------------------------------------------------------===//
#include "codecs/common/SingleAtlasPacker.h"
#include "codecs/common/TextureAtlas.h"
#include "codecs/common/TextureConversions.h"

#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <benchmark/benchmark.h>
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>

#include <cstring>
#include <random>

namespace {

using namespace common::TextureAtlas;

std::vector<Dimension> randomCells() {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> exponent(3, 7);
  std::vector<Dimension> cells;
  for (int i = 0; i < 2000; ++i)
    cells.push_back(Dimension{1u << exponent(rng), 1u << exponent(rng), 4});
  return cells;
}

void BM_PackPagesRound2000(benchmark::State& state) {
  const std::vector<Dimension> cells = randomCells();
  std::vector<AtlasPage> pages;
  std::vector<AtlasPlacement> placements;
  for (auto _ : state) {
    packPages(2048, 2048, cells, pages, placements);
    benchmark::DoNotOptimize(placements.data());
  }
  state.counters["pages"] = double(pages.size());
}
BENCHMARK(BM_PackPagesRound2000)->Unit(benchmark::kMillisecond);

// The peer: one stb_rect_pack call per page until every cell is placed.
void BM_StbRectPack2000(benchmark::State& state) {
  const std::vector<Dimension> cells = randomCells();
  std::vector<stbrp_node> nodes(2048);
  size_t pages = 0;
  for (auto _ : state) {
    std::vector<stbrp_rect> left(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
      left[i] = stbrp_rect{int(i), stbrp_coord(cells[i].width), stbrp_coord(cells[i].height), 0, 0, 0};
    pages = 0;
    while (!left.empty()) {
      stbrp_context context;
      stbrp_init_target(&context, 2048, 2048, nodes.data(), int(nodes.size()));
      stbrp_pack_rects(&context, left.data(), int(left.size()));
      std::vector<stbrp_rect> next;
      for (const stbrp_rect& r : left)
        if (!r.was_packed)
          next.push_back(r);
      ++pages;
      left.swap(next);
    }
    benchmark::DoNotOptimize(pages);
  }
  state.counters["pages"] = double(pages);
}
BENCHMARK(BM_StbRectPack2000)->Unit(benchmark::kMillisecond);

// A view with a size and a constant colour: enough for the packer, and a
// constant channel that needs no atlas.
class PlainView : public ITextureView {
public:
  PlainView(uint32_t w, uint32_t h, bool constant) : mW(w), mH(h), mConstant(constant) {}
  uint32_t width() const override { return mW; }
  uint32_t height() const override { return mH; }
  std::wstring name() const override { return L"plain"; }
  uint8_t pixel(uint32_t, uint32_t, uint8_t) const override { return 200; }
  vrdx::Texture::PixelFormat format() const override { return vrdx::Texture::RGB8; }
  bool isDefault() const override { return mConstant; }

private:
  uint32_t mW, mH;
  bool mConstant;
};

ChannelViews plainViews(const std::vector<Dimension>& sizes, const std::vector<double>& scales) {
  ChannelViews views;
  const auto constant = std::make_shared<PlainView>(1, 1, true);
  for (size_t i = 0; i < sizes.size(); ++i) {
    views.views[0].push_back(std::make_shared<PlainView>(sizes[i].width, sizes[i].height, false));
    for (size_t c = 1; c < CHANNEL_COUNT; ++c)
      views.views[c].push_back(constant);
    views.regionScales.push_back(scales[i]);
  }
  return views;
}

void BM_PackManyShrinkSteps(benchmark::State& state) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<uint32_t> side(600, 2026);
  std::uniform_real_distribution<double> scale(1.0, 100.0);
  std::vector<Dimension> sizes;
  std::vector<double> scales;
  for (int i = 0; i < 400; ++i) {
    sizes.push_back(Dimension{side(rng), side(rng), 4});
    scales.push_back(scale(rng));
  }
  const ChannelViews views = plainViews(sizes, scales);
  SingleAtlasPacker packer;
  AtlasLayout layout;
  for (auto _ : state) {
    layout = packer.pack(views)[0];
    benchmark::DoNotOptimize(layout.placements.data());
  }
  // Every step after the area phase repacks: rounds = steps left + 1 (shown
  // by a single-region count of shrunk sizes).
  size_t shrunk = 0;
  for (size_t i = 0; i < sizes.size(); ++i)
    shrunk += layout.regionSizes[i].width < sizes[i].width ? 1 : 0;
  state.counters["regionsShrunk"] = double(shrunk);
  state.counters["atlasWidth"] = double(layout.width);
}
BENCHMARK(BM_PackManyShrinkSteps)->Unit(benchmark::kMillisecond);

struct FillScene {
  AtlasLayout layout;
  ChannelViews views;
  std::vector<AtlasRegion> regions;
  size_t pixelBytes = 0;
};

const FillScene& fillScene() {
  static const FillScene s = [] {
    FillScene scene;
    const std::vector<Dimension> sizes(300, Dimension{256, 256, 4});
    scene.layout = SingleAtlasPacker().pack(plainViews(sizes, std::vector<double>(300, 1.0)))[0];
    scene.views = plainViews(scene.layout.regionSizes, std::vector<double>(300, 1.0));
    vrdx::TextureBuilder builder;
    for (size_t i = 0; i < 300; ++i) {
      const Dimension& d = scene.layout.regionSizes[i];
      const size_t bytes = size_t(d.width) * d.height * 3;
      auto* buffer = new uint8_t[bytes];
      for (size_t k = 0; k < bytes; ++k)
        buffer[k] = uint8_t(k * 13 + i);
      scene.views.views[0][i] = createIdentityView(builder.createTexture(
          vrdx::URI::create(L"memory://bench/r.raw"), d.width, d.height, vrdx::Texture::RGB8, buffer));
      scene.pixelBytes += bytes;
    }
    scene.regions.resize(300);
    return scene;
  }();
  return s;
}

void BM_WriteAtlases300(benchmark::State& state) {
  const FillScene& scene = fillScene();
  for (auto _ : state) {
    AtlasSet set = writeAtlases(scene.layout, scene.views, scene.regions, false, L"bench");
    benchmark::DoNotOptimize(set.textures[0].get());
  }
  state.counters["atlasWidth"] = double(scene.layout.width);
  state.counters["regionBytes"] = double(scene.pixelBytes);
}
BENCHMARK(BM_WriteAtlases300)->Unit(benchmark::kMillisecond);

// The baseline: the same region pixels copied into a fresh atlas buffer.
void BM_MemcpySamePixels(benchmark::State& state) {
  const FillScene& scene = fillScene();
  const size_t atlasBytes = size_t(scene.layout.width) * scene.layout.height * 3;
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> atlas(new uint8_t[atlasBytes]());
    size_t offset = 0;
    for (const TextureViewPtr& view : scene.views.views[0]) {
      const auto texture = view->getTexture();
      std::memcpy(atlas.get() + offset, texture->getBuffer(), texture->getBufferSize());
      offset = (offset + texture->getBufferSize()) % (atlasBytes - texture->getBufferSize());
    }
    benchmark::DoNotOptimize(atlas.get());
  }
}
BENCHMARK(BM_MemcpySamePixels)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// What making the 2048² RGB8 result a texture costs by itself (the core
// digests every texture's pixels when it is built).
void BM_AtlasTextureConstruction(benchmark::State& state) {
  const FillScene& scene = fillScene();
  const size_t atlasBytes = size_t(scene.layout.width) * scene.layout.height * 3;
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> atlas(new uint8_t[atlasBytes]());
    auto texture = common::createRawTexture(atlas, scene.layout.width, scene.layout.height, vrdx::Texture::RGB8, L"x");
    benchmark::DoNotOptimize(texture.get());
  }
}
BENCHMARK(BM_AtlasTextureConstruction)->Unit(benchmark::kMillisecond);

} // namespace
