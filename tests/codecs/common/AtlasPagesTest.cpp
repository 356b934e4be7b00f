//===- tests/codecs/common/AtlasPagesTest.cpp - Atlases over many pages ---===//
#include "AtlasOracle.h"
#include "AtlasTestMaterials.h"
#include "SizeOnlyView.h"
#include "TestTextures.h"

#include "codecs/common/AtlasPages.h"
#include "codecs/common/MultipleAtlasPacker.h"
#include "support/PythonOracle.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace common::TextureAtlas;

namespace {

// Channel 0 gets the given size and the other channels 1 × 1, so the tests steer region sizes
// through channel 0 alone. Each view list and regionScales hold one entry per region at the same
// index.
ChannelViews sizedViews(const std::vector<std::pair<uint32_t, uint32_t>>& sizes) {
  ChannelViews views;
  for (const auto& [w, h] : sizes) {
    for (std::size_t c = 0; c < CHANNEL_COUNT; ++c)
      views.views[c].push_back(std::make_shared<vrdtest::SizeOnlyView>(c == 0 ? w : 1, c == 0 ? h : 1));
    views.regionScales.push_back(1.0);
  }
  return views;
}

// The uv box is the flat unit square, so the region uses its whole texture once. The numpy test
// counts on this when it hands the oracle the full texture as the crop.
AtlasRegion regionOf(const std::shared_ptr<vrdx::Material>& material) {
  AtlasRegion r;
  r.material = material;
  const double lo[3] = {0, 0, 0}, hi[3] = {1, 1, 0};
  r.uvBox = vrdx::BoundingBox(lo, hi);
  r.uvScaleSum = 1.0;
  r.uvScaleCount = 1;
  return r;
}

class AtlasPages : public vrdtest::StartedCoreTest {};

} // namespace

// Test the region sizes and pages: a too large region scaled to the largest
// side, regions spread over pages without shrinking, nothing for nothing.
TEST(MultipleAtlasPackerTest, PagesInsteadOfShrinking) {
  const MultipleAtlasPacker packer;
  const std::vector<Dimension> big = packer.regionSizes(sizedViews({{10000, 5000}}));
  ASSERT_EQ(1u, big.size());
  // Both sides shrink by one factor: 10000 becomes 8166, so 5000 becomes 5000 * 0.8166 = 4083. The
  // two sums below fix the border at 26 pixels, which brings the longer side to exactly 8192.
  EXPECT_EQ(8166u, big[0].width);
  EXPECT_EQ(4083u, big[0].height);
  EXPECT_EQ(8192u, big[0].width + uint32_t(packer.border));
  EXPECT_EQ(4109u, big[0].height + uint32_t(packer.border));
  const std::vector<AtlasLayout> one = packer.pack(sizedViews({{10000, 5000}}));
  ASSERT_EQ(1u, one.size());
  EXPECT_EQ(std::vector<int32_t>{0}, one[0].regionOrder);

  // No two of the three large regions fit on one 8192-pixel page: even 5000 × 5000 with 5000 ×
  // 4000 needs 10000 side by side or at least 9000 stacked. Hence at least three pages, while the
  // 100-pixel region can join another one.
  const std::vector<AtlasLayout> many = packer.pack(sizedViews({{5000, 5000}, {100, 100}, {5000, 4000}, {6000, 5000}}));
  ASSERT_LE(3u, many.size());
  std::set<int32_t> seen;
  // regionOrder, placements and regionSizes run in parallel: slot k of a page belongs to input
  // regionOrder[k]. The packer may reorder inputs, so the expected width is looked up by that
  // index and not by k.
  for (std::size_t p = 0; p < many.size(); ++p)
    for (std::size_t k = 0; k < many[p].regionOrder.size(); ++k) {
      EXPECT_EQ(int32_t(p), many[p].placements[k].page);
      seen.insert(many[p].regionOrder[k]);
      const int32_t j = many[p].regionOrder[k];
      const uint32_t widths[] = {5000, 100, 5000, 6000};
      EXPECT_EQ(widths[j], many[p].regionSizes[k].width) << "input " << j;
    }
  EXPECT_EQ((std::set<int32_t>{0, 1, 2, 3}), seen);
  EXPECT_TRUE(packer.pack(ChannelViews()).empty());
}

// Test the atlases of three small pages: names, every kind rendered (also
// one whose views are all defaults), mappings per page, and textures
// rendered one at a time when the caller releases them.
TEST_F(AtlasPages, RenderOnRequest) {
  std::vector<AtlasRegion> inputs;
  for (int i = 0; i < 3; ++i) {
    const auto texture = vrdtest::makePatternTexture(L"memory://" + std::to_wstring(i + 1) + L"/t.png", 300, 300,
                                                     vrdx::Texture::RGB8, vrdtest::coordinatePixel);
    inputs.push_back(regionOf(vrdtest::makeMaterial([&](auto& b) { vrdtest::setMap(b, L"diffuseMap", texture); })));
  }
  MultipleAtlasPacker packer;
  // With the border of 26, a 486-pixel region fills the 512-pixel page. Two 300-pixel regions
  // would need 2 * 326 = 652 pixels, so each input lands unscaled on a page of its own.
  packer.atlasSize = 512;
  packer.maximumRegionSize = 486;
  const std::vector<std::unique_ptr<Atlas>> atlases = createAtlases(inputs, L"city", packer);
  ASSERT_EQ(3u, atlases.size());
  const wchar_t* suffixes[] = {L"DiffuseAtlas", L"RoughnessMetallicAtlas", L"EmissiveAtlas", L"NormalAtlas"};
  // Weak pointers to the textures of all pages show which are still alive without keeping them
  // alive.
  std::vector<std::weak_ptr<vrdx::Texture>> rendered;
  std::set<const vrdx::Material*> materials;
  for (std::size_t i = 0; i < atlases.size(); ++i) {
    Atlas& atlas = *atlases[i];
    EXPECT_EQ(L"city_" + std::to_wstring(i), atlas.name());
    ASSERT_EQ(1u, atlas.regions().size());
    materials.insert(atlas.regions()[0].material.get());
    ASSERT_EQ(1u, atlas.mappings().size());
    EXPECT_EQ(atlas.regions()[0].material, atlas.mappings()[0].material);
    for (uint32_t kind = 0; kind < CHANNEL_COUNT; ++kind) {
      // This pointer must stay local to the loop body. It dies at the end of each pass, after
      // release has dropped the atlas's hold, so the next pass counts only its own texture; kept
      // outside the loop, it would raise the count above one.
      std::shared_ptr<vrdx::Texture> texture = atlas.texture(AtlasChannel(kind));
      ASSERT_TRUE(texture) << "page " << i << " kind " << kind;
      EXPECT_EQ(atlas.name() + suffixes[kind], texture->getURI()->getQueryValue(vrdx::URI::QUERY_TEXTURE_NAME));
      EXPECT_EQ(texture, atlas.texture(AtlasChannel(kind)));
      rendered.push_back(texture);
      std::size_t alive = 0;
      for (const auto& w : rendered)
        alive += w.expired() ? 0 : 1;
      EXPECT_EQ(1u, alive);
      atlas.release(AtlasChannel(kind));
    }
  }
  EXPECT_EQ(3u, materials.size());
  EXPECT_TRUE(createAtlases({}, L"none").empty());
}

// Test seeded inputs over small pages: every page's diffuse atlas equals a
// numpy rebuild from the source crops (the oracle of the one-page atlas),
// uncovered normal pixels are (127, 127, 255), and each page maps its own
// regions.
TEST_F(AtlasPages, SeededPagesMatchANumpyRebuild) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::mt19937 random(1229);
  std::uniform_int_distribution<int> side(64, 200), byte(0, 255);
  std::vector<AtlasRegion> inputs;
  for (int i = 0; i < 14; ++i) {
    const uint32_t w = uint32_t(side(random)), h = uint32_t(side(random));
    std::vector<uint8_t> noise(std::size_t(w) * h * 3);
    for (uint8_t& b : noise)
      b = uint8_t(byte(random));
    // All textures share one URI but carry different noise, so mixing up two of them by URI would
    // show as a mismatch with the rebuild.
    const auto diffuse = vrdtest::makeTexture(L"memory://1/d.png", w, h, vrdx::Texture::RGB8, noise);
    inputs.push_back(regionOf(vrdtest::makeMaterial([&](auto& b) { vrdtest::setMap(b, L"diffuseMap", diffuse); })));
  }
  MultipleAtlasPacker packer;
  packer.atlasSize = 512;
  packer.maximumRegionSize = 486;
  const std::vector<std::unique_ptr<Atlas>> atlases = createAtlases(inputs, L"city", packer);
  ASSERT_LE(2u, atlases.size());
  // Text for the oracle, one block per page: a line with width, height, 3 and the atlas bytes in
  // hex, then a line for each region with its numbers and source bytes, then "end".
  std::string input;
  std::size_t regions = 0;
  bool gapSeen = false;
  for (const auto& atlas : atlases) {
    const auto texture = atlas->texture(DIFFUSE_OPACITY);
    ASSERT_EQ(atlas->layout().width, texture->getWidth());
    input += std::to_string(texture->getWidth()) + " " + std::to_string(texture->getHeight()) + " 3 " +
             vrdtest::hexOf(texture->getBuffer(), texture->getBufferSize()) + "\n";
    std::vector<bool> covered(std::size_t(texture->getWidth()) * texture->getHeight(), false);
    for (std::size_t k = 0; k < atlas->regions().size(); ++k) {
      const AtlasPlacement& p = atlas->layout().placements[k];
      const auto full = createMaterialViews(atlas->regions()[k].material)[DIFFUSE_OPACITY]->getTexture();
      // Eleven numbers in a fixed order: the placement, the source size, 3 bytes per pixel, then
      // the crop as x from 0 to width and y from 0 to height, which is the whole texture.
      for (uint32_t v : {p.x0, p.x1, p.y0, p.y1, full->getWidth(), full->getHeight(), 3u, 0u, full->getWidth(), 0u,
                         full->getHeight()})
        input += std::to_string(v) + " ";
      input += vrdtest::hexOf(full->getBuffer(), full->getBufferSize()) + "\n";
      // Placement ranges are half open. They are clipped to the texture, since an index past its
      // edge would fall into the next row or outside covered.
      for (uint32_t y = p.y0; y < p.y1 && y < texture->getHeight(); ++y)
        for (uint32_t x = p.x0; x < p.x1 && x < texture->getWidth(); ++x)
          covered[std::size_t(y) * texture->getWidth() + x] = true;
    }
    input += "end\n";
    EXPECT_EQ(atlas->regions().size(), atlas->mappings().size());
    regions += atlas->regions().size();
    atlas->release(DIFFUSE_OPACITY);
    const auto normal = atlas->texture(NORMAL);
    for (std::size_t i = 0; i < covered.size() && !gapSeen; ++i)
      if (!covered[i]) {
        gapSeen = true;
        const uint8_t* px = normal->getBuffer() + 3 * i;
        EXPECT_EQ((std::vector<uint8_t>{127, 127, 255}), std::vector<uint8_t>(px, px + 3));
      }
    atlas->release(NORMAL);
  }
  EXPECT_EQ(inputs.size(), regions);
  EXPECT_TRUE(gapSeen);
  // One Python run judges all pages, so it starts only after the loop has written every block. It
  // answers with one line per page, in page order.
  std::istringstream answers(vrdtest::runPython(vrdtest::ATLAS_ORACLE, input));
  std::string answer;
  for (std::size_t page = 0; page < atlases.size(); ++page) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(std::getline(answers, answer));
    EXPECT_EQ("ok", answer);
  }
}
