//===- codecs/common/SingleAtlasPacker.h - Sizes and places atlas regions -===//
#ifndef VRD_CODECS_COMMON_SINGLEATLASPACKER_H
#define VRD_CODECS_COMMON_SINGLEATLASPACKER_H

#include "codecs/common/TextureAtlasViews.h"
#include "util/TexturePacker.h"

#include <array>
#include <cstdint>
#include <vector>

namespace common {
namespace TextureAtlas {

using Dimension = util::ITexturePacker::Dimension;

/// One view per region in each channel, and per region the world length
/// that one repetition of its (possibly cut) texture covers.
struct ChannelViews {
  std::array<std::vector<TextureViewPtr>, CHANNEL_COUNT> views;
  std::vector<double> regionScales;
};

/// A region's cell [x0, x1) × [y0, y1) (border included, power-of-two sides)
/// on page \p page, or page −1 when it fits on none.
struct AtlasPlacement {
  int32_t page = -1;
  uint32_t x0 = 0;
  uint32_t x1 = 0;
  uint32_t y0 = 0;
  uint32_t y1 = 0;
};

/// A page's size after shrinking, and the key of its items (0 when empty).
struct AtlasPage {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t key = 0;
};

/// The atlas size (page 0), the regions' sizes without border, their cells
/// and the region order 0 … n − 1.
struct AtlasLayout {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<Dimension> regionSizes;
  std::vector<AtlasPlacement> placements;
  std::vector<int32_t> regionOrder;
};

class AbstractAtlasPacker {
public:
  virtual ~AbstractAtlasPacker();
  virtual std::vector<AtlasLayout> pack(const ChannelViews& views) const = 0;
};

/// Sizes every region after the finest texel size wanted and shrinks the
/// finest regions until all cells fit on one page. Holds only parameters.
class SingleAtlasPacker : public AbstractAtlasPacker {
public:
  int32_t border = 22;
  int32_t minimumCellSize = 32;
  int32_t minimumSize = 10;
  uint32_t atlasSize = 2048;
  uint32_t maximumRegionSize = 2026;
  double texelSize = 0.0;

  /// Exactly one layout.
  std::vector<AtlasLayout> pack(const ChannelViews& views) const override;

  /// Shrinks \p size to the next smaller power-of-two cell on either axis,
  /// keeping its shape; true while it may shrink further.
  bool shrinkStep(Dimension& size) const;
};

/// Places the cells (sides rounded up to powers of two, the key in
/// bytesPerPixel) on pages of L(width) × L(height), largest first, first fit.
void packPages(uint32_t width, uint32_t height, const std::vector<Dimension>& cells, std::vector<AtlasPage>& pages,
               std::vector<AtlasPlacement>& placements);

} // namespace TextureAtlas
} // namespace common

#endif // VRD_CODECS_COMMON_SINGLEATLASPACKER_H
