//===- codecs/common/SingleAtlasPacker.cpp - Sizes and places atlas regions ===//
#include "codecs/common/SingleAtlasPacker.h"

#include <algorithm>
#include <cmath>

namespace common {
namespace TextureAtlas {

// Chooses pixel sizes for texture regions so that they fit one square atlas, then places them.
// SingleAtlasPacker::pack merges the channels into one size per region, caps it, and lowers it to
// the wanted texel density. A queue then yields the region with the finest pixels for each
// shrinkStep, first until the estimated cell area fits the page, then until packPages reports
// fewer than two pages or no region can shrink further. Sizes are kept without the border, which
// is added only for cell computations and packing.
AbstractAtlasPacker::~AbstractAtlasPacker() = default;

namespace {

// Goes into bytesPerPixel of every cell, so cells never differ in that field when they reach the
// packer.
constexpr uint32_t SHARED_PAGE_KEY = 4;

uint64_t roundUp(uint64_t n) {
  return util::TexturePackerI3s::roundUpToPowerOfTwo(n);
}
uint64_t roundDown(uint64_t n) {
  return util::TexturePackerI3s::roundDownToPowerOfTwo(n);
}

// Clamps before the cast, because converting a negative or too large double to uint32_t is
// undefined.
uint32_t toSide(double v) {
  return v <= 0.0 ? 0 : v >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(v);
}

// A binary min-heap of regions keyed by the world length of one pixel. Ties
// are broken exactly as written (parent strictly greater moves, vacancy goes
// down the right child on equal keys), so equal keys come out in a fixed,
// documented order that std::push_heap/pop_heap do not promise.
class ShrinkQueue {
public:
  bool empty() const { return mEntries.empty(); }

  void push(double key, size_t region) {
    mEntries.push_back({key, region});
    moveUp(mEntries.size() - 1);
  }

  // Needs a non-empty queue. The vacancy at the root sinks to a leaf along the smaller children,
  // then the last entry fills it and moves up to restore the heap order.
  size_t pop() {
    const size_t top = mEntries[0].region;
    size_t vacancy = 0;
    const size_t n = mEntries.size();
    for (;;) {
      const size_t left = 2 * vacancy + 1, right = left + 1;
      if (left >= n)
        break;
      const size_t child = right < n && mEntries[right].key <= mEntries[left].key ? right : left;
      mEntries[vacancy] = mEntries[child];
      vacancy = child;
    }
    // When the vacancy is already the last slot, there is no entry to move into it.
    if (vacancy != n - 1) {
      mEntries[vacancy] = mEntries[n - 1];
      mEntries.pop_back();
      moveUp(vacancy);
    } else {
      mEntries.pop_back();
    }
    return top;
  }

private:
  struct Entry {
    double key;
    size_t region;
  };

  void moveUp(size_t i) {
    const Entry entry = mEntries[i];
    while (i > 0) {
      const size_t parent = (i - 1) / 2;
      if (!(mEntries[parent].key > entry.key))
        break;
      mEntries[i] = mEntries[parent];
      i = parent;
    }
    mEntries[i] = entry;
  }

  std::vector<Entry> mEntries;
};

} // namespace

// Replaces the contents of pages and placements, so callers can reuse the same vectors for
// repeated runs. The packer is built once, on the first call.
void packPages(uint32_t width, uint32_t height, const std::vector<Dimension>& cells, std::vector<AtlasPage>& pages,
               std::vector<AtlasPlacement>& placements) {
  static const util::TexturePackerI3s packer;
  std::vector<Dimension> atlases;
  std::vector<util::ITexturePacker::Rectangle> rectangles;
  packer.pack(width, height, cells, atlases, rectangles);
  pages.clear();
  pages.reserve(atlases.size());
  for (const Dimension& a : atlases)
    pages.push_back(AtlasPage{a.width, a.height, a.bytesPerPixel});
  placements.clear();
  placements.reserve(rectangles.size());
  for (const auto& r : rectangles)
    placements.push_back(AtlasPlacement{r.atlasIndex, r.xMin, r.xMax, r.yMin, r.yMax});
}

// Shrinks a region to the next smaller power-of-two cell, keeping its proportions up to truncation
// and the minimum. Returns false once both sides are at the minimum, which tells the caller not to
// queue it again.
bool SingleAtlasPacker::shrinkStep(Dimension& size) const {
  // The - 1 makes a side that exactly fills its cell drop to the next one. With border 2, 100x50
  // gives cells 64 and 32, ratios 0.62 and 0.6; the larger one wins and the result is 62x31.
  const uint64_t cw = roundDown(uint64_t(size.width) + border - 1);
  const uint64_t ch = roundDown(uint64_t(size.height) + border - 1);
  const double sw = cw < uint64_t(minimumCellSize) ? 0.0 : double(int64_t(cw) - border) / size.width;
  const double sh = ch < uint64_t(minimumCellSize) ? 0.0 : double(int64_t(ch) - border) / size.height;
  const double s = std::max(sw, sh);
  const uint32_t minimum = uint32_t(std::max(minimumSize, 1));
  size.width = std::max(minimum, toSide(std::trunc(size.width * s)));
  size.height = std::max(minimum, toSide(std::trunc(size.height * s)));
  return size.width > minimum || size.height > minimum;
}

std::vector<AtlasLayout> SingleAtlasPacker::pack(const ChannelViews& views) const {
  const size_t n = views.regionScales.size();
  std::vector<Dimension> sizes(n, Dimension{0, 0, SHARED_PAGE_KEY});
  // Takes the largest width and height over all channels, since they share one layout. A channel
  // may have fewer views than there are regions.
  for (const auto& channel : views.views)
    for (size_t i = 0; i < n && i < channel.size(); ++i) {
      sizes[i].width = std::max(sizes[i].width, channel[i]->width());
      sizes[i].height = std::max(sizes[i].height, channel[i]->height());
    }
  const uint32_t minimum = uint32_t(std::max(minimumSize, 1));
  for (size_t i = 0; i < n; ++i) {
    Dimension& d = sizes[i];
    // A view without pixels still gets a region, so no ratio below divides by 0.
    d.width = std::max(d.width, 1u);
    d.height = std::max(d.height, 1u);
    if (d.width > maximumRegionSize || d.height > maximumRegionSize) {
      // The smaller ratio brings the longer side to the limit and keeps the aspect: with a limit
      // of 4096, 8192x2048 becomes 4096x1024.
      const double f = std::min(double(maximumRegionSize) / d.height, double(maximumRegionSize) / d.width);
      d.width = std::max(minimum, toSide(std::trunc(d.width * f)));
      d.height = std::max(minimum, toSide(std::trunc(d.height * f)));
    }
    // Ratio of wanted pixels to the mean side; below 1 the region is finer than texelSize asks.
    // Scale 1 at texelSize 0.01 wants 100 pixels, so 256x256 gives about 0.39.
    const double c = views.regionScales[i] / texelSize / ((double(d.width) + double(d.height)) * 0.5);
    if (c < 1.0) {
      // Rounds the wanted side up to a full cell, so no paid-for space is wasted: 100 pixels plus
      // border 2 need a 128 cell, which leaves 126 pixels.
      const double sw =
          double(int64_t(roundUp(uint64_t(std::max(0.0, border + std::ceil(d.width * c))))) - border) / d.width;
      const double sh =
          double(int64_t(roundUp(uint64_t(std::max(0.0, border + std::ceil(d.height * c))))) - border) / d.height;
      const double s = std::max(sw, sh);
      // Rounding up to a cell can exceed the present size; the region then stays as it is, because
      // this step never enlarges.
      if (s < 1.0) {
        d.height = toSide(std::round(d.height * s));
        d.width = toSide(std::round(d.width * s));
      }
    }
  }

  ShrinkQueue queue;
  // Depends on the current size, so a region must be pushed again with a new key after shrinking.
  // Scale 2 gives 0.01 at 200 pixels and 0.02 at 100, so the larger one is popped first.
  auto keyOf = [&](size_t i) { return views.regionScales[i] / std::max(sizes[i].width, sizes[i].height); };
  for (size_t i = 0; i < n; ++i)
    if (sizes[i].width > uint32_t(minimumSize) || sizes[i].height > uint32_t(minimumSize))
      queue.push(keyOf(i), i);
  auto cellArea = [&](const Dimension& d) {
    return roundUp(uint64_t(d.width) + border) * roundUp(uint64_t(d.height) + border);
  };
  auto step = [&]() -> size_t {
    const size_t i = queue.pop();
    if (shrinkStep(sizes[i]))
      queue.push(keyOf(i), i);
    return i;
  };

  uint64_t area = 0;
  for (const Dimension& d : sizes)
    area += cellArea(d);
  const uint64_t pageArea = uint64_t(atlasSize) * atlasSize;
  // Cheap estimate before any real packing. In a 1024 atlas, five 512 cells need 1310720 of
  // 1048576 pixels; taking two of them to 256 cells brings the sum to 917504 and ends the loop.
  while (pageArea < area && !queue.empty()) {
    const size_t i = queue.pop();
    const uint64_t before = cellArea(sizes[i]);
    if (shrinkStep(sizes[i]))
      queue.push(keyOf(i), i);
    area = area - before + cellArea(sizes[i]);
  }

  std::vector<AtlasPage> pages;
  std::vector<AtlasPlacement> placements;
  std::vector<Dimension> cells(n);
  auto packAll = [&] {
    for (size_t i = 0; i < n; ++i)
      cells[i] = Dimension{sizes[i].width + border, sizes[i].height + border, SHARED_PAGE_KEY};
    packPages(atlasSize, atlasSize, cells, pages, placements);
  };
  packAll();
  // A fitting area does not guarantee a fitting arrangement, so each further shrink is checked by
  // packing everything again.
  while (pages.size() >= 2 && !queue.empty()) {
    step();
    packAll();
  }

  AtlasLayout layout;
  layout.width = pages.empty() ? 0 : pages[0].width;
  layout.height = pages.empty() ? 0 : pages[0].height;
  // These sizes exclude the border, while the placements come from cells that include it.
  layout.regionSizes = sizes;
  layout.placements = std::move(placements);
  layout.regionOrder.resize(n);
  for (size_t i = 0; i < n; ++i)
    layout.regionOrder[i] = int32_t(i);
  return {layout};
}

} // namespace TextureAtlas
} // namespace common
