//===- util/textures/TexturePacker.cpp - Packing texture regions ----------===//
#include "util/TexturePacker.h"

#include <algorithm>
#include <limits>

namespace util {

namespace {

uint32_t clampToUInt32(uint64_t n) {
  return static_cast<uint32_t>(std::min<uint64_t>(n, std::numeric_limits<uint32_t>::max()));
}

bool overlaps(const TexturePackerI3s::Box& a, const TexturePackerI3s::Box& b) {
  return a.xMin < b.xMax && b.xMin < a.xMax && a.yMin < b.yMax && b.yMin < a.yMax;
}

} // namespace

ITexturePacker::~ITexturePacker() = default;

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
  while (p <= n / 2)
    p <<= 1;
  return p;
}

bool TexturePackerI3s::compareBySize(const Item& a, const Item& b) {
  const uint64_t areaA = a.width * a.height, areaB = b.width * b.height;
  if (areaA != areaB)
    return areaA > areaB;
  return a.height > b.height;
}

const TexturePackerI3s::Box* TexturePackerI3s::Bin::findOverlap(const Box& box) const {
  for (const Box& p : placed)
    if (overlaps(p, box))
      return &p;
  return nullptr;
}

bool TexturePackerI3s::Bin::insert(Item& item) {
  const uint64_t w = item.width, h = item.height;
  if (w == 0 || h == 0 || w * h > freeArea)
    return false;
  for (uint64_t r = 0; (r + 1) * h <= height; ++r)
    for (uint64_t c = 0; (c + 1) * w <= width;) {
      const Box cell{c * w, (c + 1) * w, r * h, (r + 1) * h};
      const Box* o = findOverlap(cell);
      if (o == nullptr) {
        placed.push_back(cell);
        freeArea -= w * h;
        item.x = cell.xMin;
        item.y = cell.yMin;
        return true;
      }
      // Every column before the one that starts at or after o's right edge
      // still overlaps o in this row: jump there at once.
      c = std::max(c + 1, (o->xMax + w - 1) / w);
    }
  return false;
}

void TexturePackerI3s::adjustDimensions(std::vector<Dimension>& dimensions) const {
  for (Dimension& d : dimensions) {
    d.width = clampToUInt32(roundUpToPowerOfTwo(d.width));
    d.height = clampToUInt32(roundUpToPowerOfTwo(d.height));
  }
}

void TexturePackerI3s::pack(uint32_t maxWidth, uint32_t maxHeight, const std::vector<Dimension>& dimensions,
                            std::vector<Dimension>& atlases, std::vector<Rectangle>& rectangles) const {
  const uint64_t atlasWidth = roundDownToPowerOfTwo(maxWidth), atlasHeight = roundDownToPowerOfTwo(maxHeight);
  std::vector<Item> items(dimensions.size());
  for (size_t i = 0; i < dimensions.size(); ++i)
    items[i] = Item{i,
                    roundUpToPowerOfTwo(dimensions[i].width),
                    roundUpToPowerOfTwo(dimensions[i].height),
                    dimensions[i].bytesPerPixel,
                    0,
                    0};
  std::stable_sort(items.begin(), items.end(), compareBySize);

  auto emptyAtlas = [&] {
    Atlas a;
    a.width = atlasWidth;
    a.height = atlasHeight;
    a.bin.width = atlasWidth;
    a.bin.height = atlasHeight;
    a.bin.freeArea = atlasWidth * atlasHeight;
    return a;
  };
  std::vector<Atlas> bins{emptyAtlas()};
  rectangles.assign(dimensions.size(), Rectangle());
  auto tryAtlas = [](Atlas& a, Item& item) {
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
      bins.push_back(emptyAtlas());
      if (tryAtlas(bins.back(), item))
        placedIn = static_cast<int32_t>(bins.size() - 1);
      else
        bins.pop_back();
    }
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
    while (w > 1 && a.bin.findOverlap(Box{w / 2, w, 0, h}) == nullptr)
      w /= 2;
    while (h > 1 && a.bin.findOverlap(Box{0, w, h / 2, h}) == nullptr)
      h /= 2;
    atlases.push_back(Dimension{clampToUInt32(w), clampToUInt32(h), a.bytesPerPixel});
  }
}

void IdentityTexturePacker::adjustDimensions(std::vector<Dimension>& /*dimensions*/) const {}

void IdentityTexturePacker::pack(uint32_t /*maxWidth*/, uint32_t /*maxHeight*/,
                                 const std::vector<Dimension>& dimensions, std::vector<Dimension>& atlases,
                                 std::vector<Rectangle>& rectangles) const {
  atlases = dimensions;
  rectangles.clear();
  for (size_t i = 0; i < dimensions.size(); ++i)
    rectangles.push_back(Rectangle{static_cast<int32_t>(i), 0, dimensions[i].width, 0, dimensions[i].height});
}

} // namespace util
