//===- tests/util/textures/TexturePackerTest.cpp - Packing texture regions ===//
#include "util/TexturePacker.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

namespace util {

// Equality and printing for the checks (found by argument lookup).
bool operator==(const ITexturePacker::Dimension& a, const ITexturePacker::Dimension& b) {
  return a.width == b.width && a.height == b.height && a.bytesPerPixel == b.bytesPerPixel;
}
bool operator==(const ITexturePacker::Rectangle& a, const ITexturePacker::Rectangle& b) {
  return a.atlasIndex == b.atlasIndex && a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax;
}
std::ostream& operator<<(std::ostream& os, const ITexturePacker::Dimension& d) {
  return os << "{" << d.width << "x" << d.height << "x" << d.bytesPerPixel << "}";
}
std::ostream& operator<<(std::ostream& os, const ITexturePacker::Rectangle& r) {
  return os << "{" << r.atlasIndex << ", " << r.xMin << ", " << r.xMax << ", " << r.yMin << ", " << r.yMax << "}";
}

} // namespace util

namespace {

using util::ITexturePacker;
using util::TexturePackerI3s;
using Dim = ITexturePacker::Dimension;
using Rect = ITexturePacker::Rectangle;

struct Packed {
  std::vector<Dim> atlases;
  std::vector<Rect> rects;
};

Packed packI3s(uint32_t maxWidth, uint32_t maxHeight, std::vector<Dim> dims) {
  Packed p;
  TexturePackerI3s packer;
  packer.adjustDimensions(dims);
  packer.pack(maxWidth, maxHeight, dims, p.atlases, p.rects);
  return p;
}

// Test the packing cases worked out by hand: one shared atlas, halving,
// separation by bytes per pixel, a region too large, a second atlas.
TEST(TexturePackerI3s, HandWorkedCases) {
  struct Case {
    const char* what;
    uint32_t maxSide;
    std::vector<Dim> regions;
    std::vector<Dim> atlases;
    std::vector<Rect> rects;
  };
  const Case cases[] = {
      {"three regions share one atlas",
       1024,
       {{600, 300, 4}, {200, 200, 4}, {200, 100, 4}},
       {{1024, 1024, 4}},
       {{0, 0, 1024, 0, 512}, {0, 0, 256, 512, 768}, {0, 256, 512, 512, 640}}},
      {"one region halves the height once", 1024, {{600, 300, 4}}, {{1024, 512, 4}}, {{0, 0, 1024, 0, 512}}},
      {"3 and 4 bytes per pixel never share",
       1024,
       {{100, 100, 3}, {100, 100, 4}, {100, 100, 3}},
       {{256, 128, 3}, {128, 128, 4}},
       {{0, 0, 128, 0, 128}, {1, 0, 128, 0, 128}, {0, 128, 256, 0, 128}}},
      {"too wide alone leaves an empty atlas", 1024, {{1100, 50, 4}}, {{1, 1, 0}}, {{-1, 0, 2048, 0, 64}}},
      {"a fifth 1024 square opens a second atlas",
       2048,
       std::vector<Dim>(5, Dim{1024, 1024, 4}),
       {{2048, 2048, 4}, {1024, 1024, 4}},
       {{0, 0, 1024, 0, 1024},
        {0, 1024, 2048, 0, 1024},
        {0, 0, 1024, 1024, 2048},
        {0, 1024, 2048, 1024, 2048},
        {1, 0, 1024, 0, 1024}}},
      {"a limit of 1500 packs into 1024",
       1500,
       {{1024, 1024, 1}, {2, 2, 1}},
       {{1024, 1024, 1}, {2, 2, 1}},
       {{0, 0, 1024, 0, 1024}, {1, 0, 2, 0, 2}}},
  };
  for (const Case& c : cases) {
    const Packed p = packI3s(c.maxSide, c.maxSide, c.regions);
    EXPECT_EQ(p.atlases, c.atlases) << c.what;
    EXPECT_EQ(p.rects, c.rects) << c.what;
  }
}

// Test the rounding of sides and the identity packer.
TEST(TexturePackerI3s, RoundingAndIdentity) {
  std::vector<Dim> dims{{0, 1, 1}, {5, 8, 3}, {1025, 3, 4}};
  TexturePackerI3s().adjustDimensions(dims);
  EXPECT_EQ(dims, (std::vector<Dim>{{0, 1, 1}, {8, 8, 3}, {2048, 4, 4}}));

  const std::vector<Dim> regions{{5, 7, 3}, {600, 300, 4}, {1, 1, 1}};
  std::vector<Dim> adjusted = regions, atlases;
  std::vector<Rect> rects;
  util::IdentityTexturePacker identity;
  identity.adjustDimensions(adjusted);
  EXPECT_EQ(adjusted, regions);
  identity.pack(16, 16, adjusted, atlases, rects);
  EXPECT_EQ(atlases, regions);
  EXPECT_EQ(rects, (std::vector<Rect>{{0, 0, 5, 0, 7}, {1, 0, 600, 0, 300}, {2, 0, 1, 0, 1}}));
}

bool boxesOverlap(const Rect& a, const Rect& b) {
  return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

// The first cell of a w × h grid in a side × side atlas, rows from the top,
// columns from the left, that overlaps none of \p placed; atlasIndex −1 when
// none is free. Plain re-scan of every cell.
Rect firstFreeCell(uint64_t side, uint64_t w, uint64_t h, const std::vector<Rect>& placed) {
  for (uint64_t r = 0; (r + 1) * h <= side; ++r)
    for (uint64_t c = 0; (c + 1) * w <= side; ++c) {
      const Rect cell{0, uint32_t(c * w), uint32_t((c + 1) * w), uint32_t(r * h), uint32_t((r + 1) * h)};
      if (std::none_of(placed.begin(), placed.end(), [&](const Rect& p) { return boxesOverlap(p, cell); }))
        return cell;
    }
  return Rect{};
}

// Test random region lists against the rules: no overlap, inside the atlas,
// one bytes per pixel per atlas, the first atlas and the first free cell of
// each region's grid in the order of decreasing size, minimal halving, and
// the same result on a second run.
TEST(TexturePackerI3s, RandomListsFollowTheRules) {
  std::mt19937 rng(20261217);
  const uint32_t bpps[] = {1, 3, 4};
  for (int round = 0; round < 60; ++round) {
    const uint32_t side = 256u << (rng() % 5);
    const size_t count = 1 + rng() % 60;
    std::vector<Dim> regions;
    for (size_t i = 0; i < count; ++i) {
      // Mostly small sides, some up to 3000.
      const double scale = std::pow(3000.0, std::uniform_real_distribution<double>(0, 1)(rng));
      regions.push_back(Dim{static_cast<uint32_t>(scale), 1 + static_cast<uint32_t>(rng() % 300), bpps[rng() % 3]});
      if (rng() % 2)
        std::swap(regions.back().width, regions.back().height);
    }
    const Packed p = packI3s(side, side, regions);
    const Packed again = packI3s(side, side, regions);
    ASSERT_EQ(p.atlases, again.atlases);
    ASSERT_EQ(p.rects, again.rects);
    ASSERT_EQ(p.rects.size(), count);

    std::vector<Dim> rounded = regions;
    TexturePackerI3s().adjustDimensions(rounded);
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
      order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const uint64_t areaA = uint64_t(rounded[a].width) * rounded[a].height;
      const uint64_t areaB = uint64_t(rounded[b].width) * rounded[b].height;
      return areaA != areaB ? areaA > areaB : rounded[a].height > rounded[b].height;
    });
    // Replay the placements in packing order.
    std::vector<std::vector<Rect>> placed(p.atlases.size());
    std::vector<uint32_t> atlasBpp(p.atlases.size(), 0);
    for (size_t i : order) {
      const Rect& r = p.rects[i];
      const uint64_t w = rounded[i].width, h = rounded[i].height;
      ASSERT_EQ(uint64_t(r.xMax) - r.xMin, w);
      ASSERT_EQ(uint64_t(r.yMax) - r.yMin, h);
      const size_t firstCandidate = r.atlasIndex < 0 ? p.atlases.size() : static_cast<size_t>(r.atlasIndex);
      for (size_t k = 0; k < firstCandidate; ++k)
        ASSERT_TRUE((atlasBpp[k] != 0 && atlasBpp[k] != regions[i].bytesPerPixel) ||
                    firstFreeCell(side, w, h, placed[k]).atlasIndex < 0)
            << "round " << round << " region " << i << " fits an earlier atlas " << k;
      if (r.atlasIndex < 0) {
        ASSERT_TRUE(w > side || h > side || w == 0 || h == 0) << "round " << round << " region " << i;
        continue;
      }
      const size_t k = static_cast<size_t>(r.atlasIndex);
      Rect expected = firstFreeCell(side, w, h, placed[k]);
      expected.atlasIndex = r.atlasIndex;
      ASSERT_EQ(r, expected) << "round " << round << " region " << i;
      ASSERT_TRUE(atlasBpp[k] == 0 || atlasBpp[k] == regions[i].bytesPerPixel);
      atlasBpp[k] = regions[i].bytesPerPixel;
      placed[k].push_back(r);
    }
    for (size_t k = 0; k < p.atlases.size(); ++k) {
      const Dim& a = p.atlases[k];
      EXPECT_EQ(a.bytesPerPixel, atlasBpp[k]);
      uint32_t right = 0, bottom = 0;
      for (const Rect& r : placed[k]) {
        right = std::max(right, r.xMax);
        bottom = std::max(bottom, r.yMax);
      }
      EXPECT_LE(right, a.width);
      EXPECT_LE(bottom, a.height);
      // Halving once more would cut a region (or the side is 1).
      EXPECT_TRUE(a.width == 1 || right > a.width / 2) << "round " << round << " atlas " << k;
      EXPECT_TRUE(a.height == 1 || bottom > a.height / 2) << "round " << round << " atlas " << k;
      if (k > 0) {
        EXPECT_FALSE(placed[k].empty());
      }
    }
  }
}

// A shelf packer in python as the yardstick of packing efficiency: regions by
// decreasing height, first fit over the shelves of all atlases of the same
// bytes per pixel, a new shelf or atlas when none fits. Input lines "w h bpp"
// (sides already rounded), output "atlases placedArea atlasArea".
const char* const kShelfPacker = R"PY(
import sys
side = int(sys.stdin.readline())
items = [tuple(map(int, line.split())) for line in sys.stdin if line.strip()]
items.sort(key=lambda t: (-t[1], -t[0]))
atlases = []  # [bpp, shelves [y, height, used width], next y, right, bottom]
placed = 0
for w, h, bpp in items:
    if w > side or h > side:
        continue
    done = False
    for a in atlases:
        if a[0] != bpp:
            continue
        for s in a[1]:
            if h <= s[1] and s[2] + w <= side:
                a[3] = max(a[3], s[2] + w); a[4] = max(a[4], s[0] + h)
                s[2] += w; done = True; break
        if not done and a[2] + h <= side:
            a[1].append([a[2], h, w]); a[3] = max(a[3], w); a[4] = max(a[4], a[2] + h)
            a[2] += h; done = True
        if done:
            break
    if not done:
        atlases.append([bpp, [[0, h, w]], h, w, h])
    placed += w * h
def shrink(n):
    p = 1
    while p < n:
        p *= 2
    return p
area = sum(shrink(a[3]) * shrink(a[4]) for a in atlases)
print(len(atlases), placed, area)
)PY";

struct Efficiency {
  size_t atlases = 0;
  double occupancy = 0;
};

Efficiency shelfEfficiency(uint32_t side, const std::vector<Dim>& rounded) {
  std::ostringstream input;
  input << side << "\n";
  for (const Dim& d : rounded)
    input << d.width << " " << d.height << " " << d.bytesPerPixel << "\n";
  std::istringstream out(vrdtest::runPython(kShelfPacker, input.str()));
  Efficiency e;
  double placed = 0, area = 0;
  out >> e.atlases >> placed >> area;
  e.occupancy = placed / area;
  return e;
}

Efficiency ourEfficiency(uint32_t side, const std::vector<Dim>& regions) {
  const Packed p = packI3s(side, side, regions);
  std::vector<Dim> rounded = regions;
  TexturePackerI3s().adjustDimensions(rounded);
  double placed = 0, area = 0;
  for (size_t i = 0; i < rounded.size(); ++i)
    if (p.rects[i].atlasIndex >= 0)
      placed += double(rounded[i].width) * rounded[i].height;
  for (const Dim& a : p.atlases)
    area += double(a.width) * a.height;
  return Efficiency{p.atlases.size(), placed / area};
}

// Test packing efficiency against the shelf packer on squarish lists: at most
// one atlas more and at least 0.9 of its occupancy. Thin strips are only
// recorded (the grid of the region's own size can lose there).
TEST(TexturePackerI3s, EfficiencyAgainstAShelfPacker) {
  VRD_REQUIRE_PYTHON();
  const uint32_t side = 2048;
  std::mt19937 rng(7);
  const uint32_t bpps[] = {1, 3, 4};
  for (int round = 0; round < 8; ++round) {
    std::vector<Dim> regions;
    for (int i = 0; i < 120; ++i) {
      const double s = std::exp(std::uniform_real_distribution<double>(std::log(8.0), std::log(1024.0))(rng));
      const double aspect = std::uniform_real_distribution<double>(0.7, 1.4)(rng);
      regions.push_back(Dim{static_cast<uint32_t>(s), static_cast<uint32_t>(s * aspect), bpps[rng() % 3]});
    }
    std::vector<Dim> rounded = regions;
    TexturePackerI3s().adjustDimensions(rounded);
    const Efficiency shelf = shelfEfficiency(side, rounded), ours = ourEfficiency(side, regions);
    EXPECT_LE(ours.atlases, shelf.atlases + 1) << "round " << round;
    EXPECT_GE(ours.occupancy, 0.9 * shelf.occupancy) << "round " << round;
  }
  for (bool wide : {true, false}) {
    std::vector<Dim> strips;
    for (int i = 0; i < 3000; ++i) {
      const uint32_t length = 64 + static_cast<uint32_t>(rng() % 960), thickness = 1 + static_cast<uint32_t>(rng() % 8);
      strips.push_back(wide ? Dim{length, thickness, 4} : Dim{thickness, length, 4});
    }
    std::vector<Dim> rounded = strips;
    TexturePackerI3s().adjustDimensions(rounded);
    const Efficiency shelf = shelfEfficiency(side, rounded), ours = ourEfficiency(side, strips);
    RecordProperty(wide ? "wide_strips" : "tall_strips",
                   std::to_string(ours.atlases) + " atlases, shelf " + std::to_string(shelf.atlases));
    std::printf("%s strips: %zu atlases (occupancy %.3f), shelf packer %zu (%.3f)\n", wide ? "wide" : "tall",
                ours.atlases, ours.occupancy, shelf.atlases, shelf.occupancy);
  }
}

} // namespace
