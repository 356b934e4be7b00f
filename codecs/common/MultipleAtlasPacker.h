//===- codecs/common/MultipleAtlasPacker.h - Atlas regions over many pages ===//
#ifndef VRD_CODECS_COMMON_MULTIPLEATLASPACKER_H
#define VRD_CODECS_COMMON_MULTIPLEATLASPACKER_H

#include "codecs/common/SingleAtlasPacker.h"

#include <cstdint>
#include <vector>

namespace common {
namespace TextureAtlas {

/// Spreads the regions over as many square pages as they need instead of
/// shrinking them onto one: a region is only scaled down (aspect kept, each
/// side at least minimumSize) when its larger side exceeds
/// maximumRegionSize. Holds only parameters.
class MultipleAtlasPacker : public AbstractAtlasPacker {
public:
  int32_t border = 26;
  int32_t minimumCellSize = 32; ///< kept with the shared settings; unused here
  int32_t minimumSize = 6;
  uint32_t atlasSize = 8192;
  uint32_t maximumRegionSize = 8166;

  /// One layout per page, in page order: the page's size, and for each
  /// region on it, in input order, its size without border, its cell (with
  /// the page index the packer gave it) and its input index (regionOrder).
  std::vector<AtlasLayout> pack(const ChannelViews& views) const override;

  /// The region size of each input: the largest width and height over its
  /// four views, scaled down as above.
  std::vector<Dimension> regionSizes(const ChannelViews& views) const;
};

} // namespace TextureAtlas
} // namespace common

#endif // VRD_CODECS_COMMON_MULTIPLEATLASPACKER_H
