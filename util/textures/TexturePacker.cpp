//===- util/textures/TexturePacker.cpp - Packing texture regions ----------===//
#include "util/TexturePacker.h"

#include <algorithm>
#include <limits>

namespace util {

namespace {

// Packs texture regions into power-of-two atlases by first fit. pack() rounds the sides up, sorts
// the items by falling area and offers each to the open atlases in order, adding a new one when
// none accepts it. Bin::insert() tries cells aligned to the item's own size, using a bit grid of
// occupied space or, without one, the list of placed boxes. At the end each atlas is halved while
// its far half is empty. The identity packer instead gives each region an atlas of its own.
uint32_t clampToUInt32(uint64_t n) {
  return static_cast<uint32_t>(std::min<uint64_t>(n, std::numeric_limits<uint32_t>::max()));
}

// Boxes are half-open, so neighbours that only touch, such as [0, 4) and [4, 8), do not overlap.
bool overlaps(const TexturePackerI3s::Box& a, const TexturePackerI3s::Box& b) {
  return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

} // namespace

ITexturePacker::~ITexturePacker() = default;

// 5 becomes 8, 8 stays 8 and 0 stays 0. Values must not exceed 2^63, or p would shift to 0 and the
// loop would not end.
uint64_t TexturePackerI3s::roundUpToPowerOfTwo(uint64_t n) {
  uint64_t p = 1;
  if (n == 0)
    return 0;
  while (p < n)
    p <<= 1;
  return p;
}

uint64_t TexturePackerI3s::roundDownToPowerOfTwo(uint64_t n) {
  if (n == 0)
    return 0;
  uint64_t p = 1;
  // Comparing with n / 2 keeps p from overflowing. For n = 5 the half is 2, so p goes 1, 2, 4 and
  // stops.
  while (p <= n / 2)
    p <<= 1;
  return p;
}

bool TexturePackerI3s::compareBySize(const Item& a, const Item& b) {
  const uint64_t areaA = a.width * a.height, areaB = b.width * b.height;
  if (areaA != areaB)
    return areaA > areaB;
  // At equal area the taller item goes first; items of equal size compare as equivalent, so the
  // stable sort keeps their input order.
  return a.height > b.height;
}

const TexturePackerI3s::Box* TexturePackerI3s::Bin::findOverlap(const Box& box) const {
  for (const Box& p : placed)
    if (overlaps(p, box))
      return &p;
  return nullptr;
}

namespace {

/// Whether bits [begin, end) of a row are all clear.
bool rangeClear(const uint64_t* row, uint64_t begin, uint64_t end) {
  while (begin < end) {
    const uint64_t word = begin / 64, first = begin % 64;
    // Handles at most the rest of one word per round: [60, 70) is bits 60 to 63 of word 0, then
    // bits 0 to 5 of word 1.
    const uint64_t count = std::min<uint64_t>(64 - first, end - begin);
    // A full word has its own case because shifting a 64-bit value by 64 is undefined.
    const uint64_t mask = (count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1)) << first;
    if ((row[word] & mask) != 0)
      return false;
    begin += count;
  }
  return true;
}

void setRange(uint64_t* row, uint64_t begin, uint64_t end) {
  while (begin < end) {
    const uint64_t word = begin / 64, first = begin % 64;
    const uint64_t count = std::min<uint64_t>(64 - first, end - begin);
    row[word] |= (count == 64 ? ~uint64_t(0) : ((uint64_t(1) << count) - 1)) << first;
    begin += count;
  }
}

} // namespace

bool TexturePackerI3s::Bin::insert(Item& item) {
  const uint64_t w = item.width, h = item.height;
  // Empty items are refused, and the area test skips the search when the free space cannot
  // suffice.
  if (w == 0 || h == 0 || w * h > freeArea)
    return false;
  auto place = [&](const Box& cell) {
    // The box is recorded even when the grid is in use, because pack() needs the list to shrink
    // the atlas.
    placed.push_back(cell);
    freeArea -= w * h;
    item.x = cell.xMin;
    item.y = cell.yMin;
    if (grain > 0)
      for (uint64_t r = cell.yMin / grain; r < cell.yMax / grain; ++r)
        setRange(&occupancy[r * wordsPerRow], cell.xMin / grain, cell.xMax / grain);
    return true;
  };
  if (grain > 0) {
    // The rows of a band of cells OR-ed together: a cell is free when its
    // columns are clear in the band.
    const uint64_t cellCols = w / grain, cellRows = h / grain;
    std::vector<uint64_t> band(wordsPerRow);
    // Only cells wholly inside the bin are tried, so an item taller than the bin never enters the
    // loop.
    for (uint64_t r = 0; (r + 1) * h <= height; ++r) {
      std::fill(band.begin(), band.end(), 0);
      for (uint64_t k = r * cellRows; k < (r + 1) * cellRows; ++k)
        for (size_t i = 0; i < wordsPerRow; ++i)
          band[i] |= occupancy[k * wordsPerRow + i];
      for (uint64_t c = 0; (c + 1) * w <= width; ++c)
        if (rangeClear(band.data(), c * cellCols, (c + 1) * cellCols))
          return place(Box{c * w, (c + 1) * w, r * h, (r + 1) * h});
    }
    return false;
  }
  for (uint64_t r = 0; (r + 1) * h <= height; ++r)
    for (uint64_t c = 0; (c + 1) * w <= width;) {
      const Box cell{c * w, (c + 1) * w, r * h, (r + 1) * h};
      // With w = 2 and an obstacle ending at x = 8, the search goes from column 0 straight to
      // column 4.
      const Box* o = findOverlap(cell);
      if (o == nullptr)
        return place(cell);
      // Every column before the one that starts at or after o's right edge
      // still overlaps o in this row: jump there at once.
      c = std::max(c + 1, (o->xMax + w - 1) / w);
    }
  return false;
}

void TexturePackerI3s::adjustDimensions(std::vector<Dimension>& dimensions) const {
  for (Dimension& d : dimensions) {
    // A side above 2^31 rounds up to 2^32, which no longer fits and is clamped to 2^32 - 1.
    d.width = clampToUInt32(roundUpToPowerOfTwo(d.width));
    d.height = clampToUInt32(roundUpToPowerOfTwo(d.height));
  }
}

void TexturePackerI3s::pack(uint32_t maxWidth, uint32_t maxHeight, const std::vector<Dimension>& dimensions,
                            std::vector<Dimension>& atlases, std::vector<Rectangle>& rectangles) const {
  // Rounded down to stay within the limits: 1000 gives 512.
  const uint64_t atlasWidth = roundDownToPowerOfTwo(maxWidth), atlasHeight = roundDownToPowerOfTwo(maxHeight);
  std::vector<Item> items(dimensions.size());
  // The index survives the sort, so results can be written back in the caller's order.
  for (size_t i = 0; i < dimensions.size(); ++i)
    items[i] = Item{i,
                    roundUpToPowerOfTwo(dimensions[i].width),
                    roundUpToPowerOfTwo(dimensions[i].height),
                    dimensions[i].bytesPerPixel,
                    0,
                    0};
  std::stable_sort(items.begin(), items.end(), compareBySize);

  // Every side is a power of two and every cell sits on its own grid, so all
  // coordinates are multiples of the smallest side: an occupancy grid of that
  // grain answers the same first free cells, when it stays small.
  uint64_t grain = 0;
  for (const Item& item : items)
    if (item.width > 0 && item.height > 0)
      grain = std::min(grain == 0 ? item.width : grain, std::min(item.width, item.height));
  // Including the atlas sides makes the grain divide them as well. It stays 0 when no item has an
  // area or a limit is 0.
  grain = std::min({grain, atlasWidth, atlasHeight});
  constexpr uint64_t kMaxOccupancyBits = uint64_t(1) << 24;
  // A 16384 x 16384 atlas with grain 4 needs exactly 2^24 bits and still gets a grid; with grain 2
  // it falls back to the box list.
  if (grain == 0 || (atlasWidth / grain) * (atlasHeight / grain) > kMaxOccupancyBits)
    grain = 0;
  auto emptyAtlas = [&] {
    Atlas a;
    a.width = atlasWidth;
    a.height = atlasHeight;
    a.bin.width = atlasWidth;
    a.bin.height = atlasHeight;
    a.bin.freeArea = atlasWidth * atlasHeight;
    if (grain > 0) {
      a.bin.grain = grain;
      a.bin.wordsPerRow = static_cast<size_t>((atlasWidth / grain + 63) / 64);
      a.bin.occupancy.assign(a.bin.wordsPerRow * static_cast<size_t>(atlasHeight / grain), 0);
    }
    return a;
  };
  // One atlas exists from the start, so an empty input still yields one.
  std::vector<Atlas> bins{emptyAtlas()};
  rectangles.assign(dimensions.size(), Rectangle());
  auto tryAtlas = [](Atlas& a, Item& item) {
    // An atlas holds a single bytesPerPixel value, with 0 meaning nothing is placed yet. It is set
    // only after a successful insert, so a refusal leaves the atlas unchanged.
    if ((a.bytesPerPixel != 0 && a.bytesPerPixel != item.bytesPerPixel) || !a.bin.insert(item))
      return false;
    a.bytesPerPixel = item.bytesPerPixel;
    return true;
  };
  for (Item& item : items) {
    int32_t placedIn = -1;
    for (size_t k = 0; k < bins.size() && placedIn < 0; ++k)
      if (tryAtlas(bins[k], item))
        placedIn = static_cast<int32_t>(k);
    if (placedIn < 0) {
      // An item that even an empty atlas refuses keeps index -1, and the atlas made for it is
      // dropped.
      bins.push_back(emptyAtlas());
      if (tryAtlas(bins.back(), item))
        placedIn = static_cast<int32_t>(bins.size() - 1);
      else
        bins.pop_back();
    }
    // An unplaced item still gets its rounded size, at the origin, so only atlasIndex tells it
    // apart.
    Rectangle& rect = rectangles[item.index];
    rect.atlasIndex = placedIn;
    rect.xMin = clampToUInt32(placedIn < 0 ? 0 : item.x);
    rect.xMax = clampToUInt32((placedIn < 0 ? 0 : item.x) + item.width);
    rect.yMin = clampToUInt32(placedIn < 0 ? 0 : item.y);
    rect.yMax = clampToUInt32((placedIn < 0 ? 0 : item.y) + item.height);
  }

  atlases.clear();
  for (const Atlas& a : bins) {
    uint64_t w = a.width, h = a.height;
    // Only far halves are cut off, so placed coordinates stay valid. A 512 x 512 atlas with one
    // 128 x 128 item at the origin shrinks to 128 x 128.
    while (w > 1 && a.bin.findOverlap(Box{w / 2, w, 0, h}) == nullptr)
      w /= 2;
    while (h > 1 && a.bin.findOverlap(Box{0, w, h / 2, h}) == nullptr)
      h /= 2;
    atlases.push_back(Dimension{clampToUInt32(w), clampToUInt32(h), a.bytesPerPixel});
  }
}

void IdentityTexturePacker::adjustDimensions(std::vector<Dimension>& /*dimensions*/) const {}

// The size limits are ignored: region i becomes atlas i and its rectangle covers it entirely,
// without rounding.
void IdentityTexturePacker::pack(uint32_t /*maxWidth*/, uint32_t /*maxHeight*/,
                                 const std::vector<Dimension>& dimensions, std::vector<Dimension>& atlases,
                                 std::vector<Rectangle>& rectangles) const {
  atlases = dimensions;
  rectangles.clear();
  for (size_t i = 0; i < dimensions.size(); ++i)
    rectangles.push_back(Rectangle{static_cast<int32_t>(i), 0, dimensions[i].width, 0, dimensions[i].height});
}

} // namespace util
