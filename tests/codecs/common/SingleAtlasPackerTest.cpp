//===- tests/codecs/common/SingleAtlasPackerTest.cpp ----------------------===//
#include "codecs/common/SingleAtlasPacker.h"

#include "SizeOnlyView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace common::TextureAtlas;

namespace {

using vrdtest::SizeOnlyView;

struct RegionSpec {
  uint32_t width, height;
  double scale;
};

ChannelViews viewsOf(const std::vector<RegionSpec>& regions) {
  ChannelViews views;
  for (const RegionSpec& r : regions) {
    // The region's size is the largest over its channels.
    views.views[0].push_back(std::make_shared<SizeOnlyView>(r.width, 1));
    views.views[1].push_back(std::make_shared<SizeOnlyView>(1, r.height));
    views.views[2].push_back(std::make_shared<SizeOnlyView>(std::min(32u, r.width), std::min(32u, r.height)));
    views.views[3].push_back(std::make_shared<SizeOnlyView>(r.width / 2 + 1, r.height / 2 + 1));
    views.regionScales.push_back(r.scale);
  }
  return views;
}

SingleAtlasPacker encoderPacker(double texelSize) {
  SingleAtlasPacker packer;
  packer.border = 22;
  packer.minimumCellSize = 32;
  packer.minimumSize = 10;
  packer.atlasSize = 2048;
  packer.maximumRegionSize = 2026;
  packer.texelSize = texelSize;
  return packer;
}

bool isPowerOfTwo(uint32_t v) {
  return v != 0 && (v & (v - 1)) == 0;
}

TEST(SingleAtlasPackerTest, SizesOneRegion) {
  struct Case {
    const char* what;
    RegionSpec region;
    double texelSize;
    uint32_t width, height;
  };
  const Case cases[] = {
      {"texels coarse enough", {100, 60, 80.0}, 1.0, 100, 60},
      {"larger than a region may be", {4096, 1024, 1.0}, 0.0, 2026, 506},
      {"no world scale", {512, 256, 0.0}, 1.0, 20, 10},
      {"no texel size", {512, 256, 5.0}, 0.0, 512, 256},
      {"five times too fine", {1000, 1000, 200.0}, 1.0, 234, 234},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto layouts = encoderPacker(c.texelSize).pack(viewsOf({c.region}));
    ASSERT_EQ(1u, layouts.size());
    const AtlasLayout& layout = layouts[0];
    ASSERT_EQ(1u, layout.regionSizes.size());
    EXPECT_EQ(c.width, layout.regionSizes[0].width);
    EXPECT_EQ(c.height, layout.regionSizes[0].height);
    EXPECT_EQ(std::vector<int32_t>{0}, layout.regionOrder);
  }
  const AtlasLayout one = encoderPacker(1.0).pack(viewsOf({{100, 60, 80.0}}))[0];
  EXPECT_EQ(128u, one.width);
  EXPECT_EQ(128u, one.height);
  const AtlasPlacement& p = one.placements[0];
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 128, 0, 128}),
            (std::vector<uint32_t>{uint32_t(p.page), p.x0, p.x1, p.y0, p.y1}));
}

TEST(SingleAtlasPackerTest, ShrinkStepKeepsTheShapeAndStopsAtTheMinimum) {
  struct Case {
    uint32_t w, h, newW, newH;
    bool again;
  };
  const Case cases[] = {{200, 100, 106, 53, true}, {10, 40, 10, 10, false}, {2026, 2026, 1002, 1002, true}};
  const SingleAtlasPacker packer = encoderPacker(1.0);
  for (const Case& c : cases) {
    Dimension d{c.w, c.h, 4};
    EXPECT_EQ(c.again, packer.shrinkStep(d)) << c.w << "x" << c.h;
    EXPECT_EQ(c.newW, d.width);
    EXPECT_EQ(c.newH, d.height);
  }
}

// Equal keys: the vacancy goes down the right child, so region 2 is shrunk
// second; a heap that refills the root from the end would take region 1.
TEST(SingleAtlasPackerTest, EqualKeysShrinkInTheQueuesOwnOrder) {
  const AtlasLayout layout =
      encoderPacker(1.0).pack(viewsOf({{2026, 2026, 2026.0}, {1000, 1000, 1000.0}, {2026, 2026, 2026.0}}))[0];
  ASSERT_EQ(3u, layout.regionSizes.size());
  EXPECT_EQ(1002u, layout.regionSizes[0].width);
  EXPECT_EQ(1000u, layout.regionSizes[1].width);
  EXPECT_EQ(1002u, layout.regionSizes[2].width);
  EXPECT_EQ(1002u, layout.regionSizes[2].height);
  for (const AtlasPlacement& p : layout.placements)
    EXPECT_EQ(0, p.page);
  EXPECT_EQ(2048u, layout.width);
  EXPECT_EQ(2048u, layout.height);
}

TEST(SingleAtlasPackerTest, PagePackingPlacesOnTheCoresGrid) {
  std::vector<AtlasPage> pages;
  std::vector<AtlasPlacement> placements;
  packPages(128, 128, {{64, 64, 4}, {64, 64, 4}, {128, 32, 4}}, pages, placements);
  ASSERT_EQ(1u, pages.size());
  EXPECT_EQ(128u, pages[0].width);
  EXPECT_EQ(128u, pages[0].height);
  EXPECT_EQ(4u, pages[0].key);
  const std::vector<std::vector<uint32_t>> expected{{0, 64, 0, 64}, {64, 128, 0, 64}, {0, 128, 64, 96}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(0, placements[i].page);
    EXPECT_EQ(expected[i],
              (std::vector<uint32_t>{placements[i].x0, placements[i].x1, placements[i].y0, placements[i].y1}));
  }

  // Too large for a page: unplaced, with its rounded size; keys never mix.
  packPages(128, 128, {{200, 20, 4}, {30, 30, 3}, {30, 30, 4}}, pages, placements);
  EXPECT_EQ(-1, placements[0].page);
  EXPECT_EQ((std::vector<uint32_t>{0, 256, 0, 32}),
            (std::vector<uint32_t>{placements[0].x0, placements[0].x1, placements[0].y0, placements[0].y1}));
  ASSERT_EQ(2u, pages.size());
  EXPECT_NE(placements[1].page, placements[2].page);
  EXPECT_EQ(32u, pages[0].width);
  EXPECT_EQ(32u, pages[0].height);
}

TEST(SingleAtlasPackerTest, SeededRegionSetsGiveSoundRepeatableLayouts) {
  std::mt19937 random(20261217);
  std::uniform_int_distribution<uint32_t> side(1, 4096), count(1, 40);
  std::uniform_real_distribution<double> scale(0.0, 100.0), texel(0.0, 0.5);
  for (int set = 0; set < 500; ++set) {
    std::vector<RegionSpec> regions(count(random));
    for (RegionSpec& r : regions)
      r = RegionSpec{side(random), side(random), scale(random)};
    const SingleAtlasPacker packer = encoderPacker(texel(random));
    const ChannelViews views = viewsOf(regions);
    const AtlasLayout layout = packer.pack(views)[0];
    const AtlasLayout again = packer.pack(views)[0];
    SCOPED_TRACE(set);
    ASSERT_EQ(regions.size(), layout.regionSizes.size());
    ASSERT_EQ(regions.size(), layout.placements.size());
    for (size_t i = 0; i < regions.size(); ++i) {
      const Dimension& d = layout.regionSizes[i];
      const AtlasPlacement& p = layout.placements[i];
      EXPECT_LE(d.width, std::max(regions[i].width, 10u));
      EXPECT_LE(d.height, std::max(regions[i].height, 10u));
      EXPECT_GE(d.width, std::min(regions[i].width, 10u));
      EXPECT_GE(d.height, std::min(regions[i].height, 10u));
      EXPECT_TRUE(isPowerOfTwo(p.x1 - p.x0) && isPowerOfTwo(p.y1 - p.y0));
      EXPECT_GE(p.x1 - p.x0, d.width + 22);
      EXPECT_GE(p.y1 - p.y0, d.height + 22);
      EXPECT_EQ(again.placements[i].page, p.page);
      EXPECT_EQ(again.placements[i].x0, p.x0);
      EXPECT_EQ(again.placements[i].y0, p.y0);
      EXPECT_EQ(again.regionSizes[i].width, d.width);
      if (p.page != 0)
        continue;
      EXPECT_LE(p.x1, layout.width);
      EXPECT_LE(p.y1, layout.height);
      for (size_t j = 0; j < i; ++j) {
        const AtlasPlacement& q = layout.placements[j];
        if (q.page == 0) {
          EXPECT_FALSE(p.x0 < q.x1 && q.x0 < p.x1 && p.y0 < q.y1 && q.y0 < p.y1) << i << " overlaps " << j;
        }
      }
    }
  }
}

} // namespace
