//===- codecs/dxt/ColorIndexRepair.h - Nearest colours for DXT3 blocks ----===//
//
// Debian's nvtt 2.0.8 picks good endpoints for DXT3 colour blocks at normal
// quality and above, but gives about one pixel in sixteen an index other than
// its nearest palette colour (often the far endpoint: a bright pixel turns
// dark). Re-choosing each pixel's index for the endpoints as written can only
// lower a block's error; DXT1 and the fastest quality are not affected.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_DXT_COLORINDEXREPAIR_H
#define VRD_CODECS_DXT_COLORINDEXREPAIR_H

#include <cstddef>
#include <cstdint>

namespace dxt {

/// Sets the colour index of every pixel of the DXT3 \p blocks of one level
/// (\p width × \p height pixels, blocks row after row, 16 bytes each) to the
/// nearest of the block's four palette colours by squared RGB distance, the
/// lowest of equally near indices. \p bgra holds the level's pixels (four
/// bytes each: blue, green, red, alpha). Pixels of partial blocks outside the
/// level get index 0.
void repairColorIndices(uint8_t* blocks, const uint8_t* bgra, uint32_t width, uint32_t height);

/// Bytes of one level's DXT3 blocks.
size_t dxt3LevelSize(uint32_t width, uint32_t height);

} // namespace dxt

#endif // VRD_CODECS_DXT_COLORINDEXREPAIR_H
