//===- tests/codecs/common/AtlasPagesResidentTest.cpp - Atlas pages' memory ===//
//
// Three 2048-pixel pages walked kind by kind, each texture released before
// the next: the peak resident size grows by less than two page textures
// (one page's four would be twice that). A process of its own, without sanitizers.
//
//===----------------------------------------------------------------------===//
#include "AtlasTestMaterials.h"
#include "TestTextures.h"

#include "codecs/common/AtlasPages.h"
#include "support/PeakResident.h"

#include <gtest/gtest.h>

namespace {

using namespace common::TextureAtlas;

class AtlasPagesResident : public vrdtest::StartedCoreTest {};

} // namespace

// Test that walking three pages kind by kind holds one page texture at once.
TEST_F(AtlasPagesResident, OneRenderedTextureAtATime) {
  std::vector<AtlasRegion> inputs;
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> pixels(std::size_t(2000) * 2000 * 3, uint8_t(40 * i + 1));
    const auto texture = vrdtest::makeTexture(L"memory://1/big.png", 2000, 2000, vrdx::Texture::RGB8, pixels);
    AtlasRegion r;
    r.material = vrdtest::makeMaterial([&](auto& b) { vrdtest::setMap(b, L"diffuseMap", texture); });
    const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 0};
    r.uvBox = vrdx::BoundingBox(lo, hi);
    r.uvScaleSum = 1.0;
    r.uvScaleCount = 1;
    inputs.push_back(r);
  }
  MultipleAtlasPacker packer;
  packer.atlasSize = 2048;
  packer.maximumRegionSize = 2022;
  const std::vector<std::unique_ptr<Atlas>> atlases = createAtlases(inputs, L"big", packer);
  ASSERT_EQ(3u, atlases.size());
  const long before = vrdtest::peakResidentKiB();
  for (const auto& atlas : atlases)
    for (uint32_t kind = 0; kind < CHANNEL_COUNT; ++kind) {
      // The other kinds are defaults here, rendered at the reduced scale.
      ASSERT_TRUE(atlas->texture(AtlasChannel(kind)));
      if (kind == DIFFUSE_OPACITY) {
        ASSERT_EQ(2048u, atlas->texture(AtlasChannel(kind))->getWidth());
      }
      atlas->release(AtlasChannel(kind));
    }
  const long grown = vrdtest::peakResidentKiB() - before;
  // Below one page's four textures, and below two page textures: holding
  // the three diffuse pages at once would pass the first bound alone.
  const long oneTexture = 2048L * 2048 * 3 / 1024;
  EXPECT_LT(grown, 2 * oneTexture) << "grew " << grown << " KiB";
}
