//===- codecs/common/MultipleAtlasPacker.cpp - Atlas regions over many pages ===//
#include "codecs/common/MultipleAtlasPacker.h"

#include <algorithm>
#include <cmath>

namespace common {
namespace TextureAtlas {

// Channels may differ in length, so the longest one sets the number of regions. Each region takes
// the largest width and the largest height found in any channel, and stays 1 x 1 if no channel has
// an image for it.
std::vector<Dimension> MultipleAtlasPacker::regionSizes(const ChannelViews& views) const {
  std::size_t n = 0;
  for (const auto& channel : views.views)
    n = std::max(n, channel.size());
  std::vector<Dimension> sizes(n, Dimension{1, 1, 4});
  for (const auto& channel : views.views)
    for (std::size_t i = 0; i < channel.size(); ++i)
      if (channel[i]) {
        sizes[i].width = std::max(sizes[i].width, channel[i]->width());
        sizes[i].height = std::max(sizes[i].height, channel[i]->height());
      }
  const uint32_t minimum = uint32_t(std::max(minimumSize, 1));
  for (Dimension& d : sizes)
    if (d.width > maximumRegionSize || d.height > maximumRegionSize) {
      // One factor for both sides keeps the proportions: with a maximum of 1000, a 4000 x 2000
      // region becomes 1000 x 500. A very thin side can truncate to 0, which the minimum prevents.
      const double f = std::min(double(maximumRegionSize) / d.width, double(maximumRegionSize) / d.height);
      d.width = std::max(minimum, uint32_t(std::trunc(d.width * f)));
      d.height = std::max(minimum, uint32_t(std::trunc(d.height * f)));
    }
  return sizes;
}

std::vector<AtlasLayout> MultipleAtlasPacker::pack(const ChannelViews& views) const {
  const std::vector<Dimension> sizes = regionSizes(views);
  // The rectangle packer reports one empty page for no cells.
  if (sizes.empty())
    return {};
  std::vector<Dimension> cells(sizes);
  for (Dimension& c : cells) {
    // The border is added once per axis to the packed cell only; the layouts report the sizes
    // without it.
    c.width += uint32_t(border);
    c.height += uint32_t(border);
    c.bytesPerPixel = 4; // the single packer's key: every cell may share every page
  }
  std::vector<AtlasPage> pages;
  std::vector<AtlasPlacement> placements;
  packPages(atlasSize, atlasSize, cells, pages, placements);
  std::vector<AtlasLayout> layouts(pages.size());
  for (std::size_t p = 0; p < pages.size(); ++p) {
    layouts[p].width = pages[p].width;
    layouts[p].height = pages[p].height;
  }
  // The three lists of a page grow together, so equal positions describe the same region, and
  // regionOrder leads back to its index in the input.
  for (std::size_t j = 0; j < sizes.size() && j < placements.size(); ++j) {
    const int32_t page = placements[j].page;
    if (page < 0 || std::size_t(page) >= layouts.size())
      continue; // larger than a page even after the scaling: nowhere to go
    layouts[std::size_t(page)].regionSizes.push_back(sizes[j]);
    layouts[std::size_t(page)].placements.push_back(placements[j]);
    layouts[std::size_t(page)].regionOrder.push_back(int32_t(j));
  }
  return layouts;
}

} // namespace TextureAtlas
} // namespace common
