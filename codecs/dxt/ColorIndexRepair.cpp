//===- codecs/dxt/ColorIndexRepair.cpp - Nearest colours for DXT3 blocks --===//
#include "codecs/dxt/ColorIndexRepair.h"

namespace dxt {

namespace {

constexpr size_t BLOCK_BYTES = 16;
constexpr size_t COLOR_OFFSET = 8; // after the explicit alpha of DXT3

// A 5:6:5 colour widened to 8 bits per channel, in the order blue, green, red.
void expand565(uint32_t color, int out[3]) {
  const int red = static_cast<int>(color >> 11) & 31;
  const int green = static_cast<int>(color >> 5) & 63;
  const int blue = static_cast<int>(color) & 31;
  out[0] = (blue << 3) | (blue >> 2);
  out[1] = (green << 2) | (green >> 4);
  out[2] = (red << 3) | (red >> 2);
}

// DXT3 colour blocks always use four colours: the endpoints and the two
// colours a third of the way between them.
void palette(const uint8_t* color, int entries[4][3]) {
  expand565(color[0] | color[1] << 8, entries[0]);
  expand565(color[2] | color[3] << 8, entries[1]);
  for (int k = 0; k < 3; ++k) {
    entries[2][k] = (2 * entries[0][k] + entries[1][k]) / 3;
    entries[3][k] = (entries[0][k] + 2 * entries[1][k]) / 3;
  }
}

int distance(const int entry[3], const uint8_t* pixel) {
  int sum = 0;
  for (int k = 0; k < 3; ++k) {
    const int d = entry[k] - pixel[k];
    sum += d * d;
  }
  return sum;
}

} // namespace

size_t dxt3LevelSize(uint32_t width, uint32_t height) {
  const size_t columns = (static_cast<size_t>(width) + 3) / 4;
  const size_t rows = (static_cast<size_t>(height) + 3) / 4;
  return columns * rows * BLOCK_BYTES;
}

void repairColorIndices(uint8_t* blocks, const uint8_t* bgra, uint32_t width, uint32_t height) {
  const uint32_t columns = (width + 3) / 4;
  const uint32_t rows = (height + 3) / 4;
  for (uint32_t by = 0; by < rows; ++by) {
    for (uint32_t bx = 0; bx < columns; ++bx) {
      uint8_t* color = blocks + (static_cast<size_t>(by) * columns + bx) * BLOCK_BYTES + COLOR_OFFSET;
      int entries[4][3];
      palette(color, entries);
      uint8_t* indices = color + 4; // one byte per block row, two bits per pixel
      for (uint32_t y = 0; y < 4; ++y) {
        // The compressor leaves the indices of pixels outside the level as
        // its scratch memory held them: index 0 keeps the bytes the same
        // from run to run.
        if (by * 4 + y >= height) {
          indices[y] = 0;
          continue;
        }
        uint8_t row = indices[y];
        for (uint32_t x = 0; x < 4; ++x) {
          if (bx * 4 + x >= width) {
            row = static_cast<uint8_t>(row & ~(3u << (2 * x)));
            continue;
          }
          const uint8_t* pixel = bgra + ((static_cast<size_t>(by) * 4 + y) * width + bx * 4 + x) * 4;
          // Ties go to the lower index, not to the compressor's: its index
          // is not always initialised (small levels), and equally near
          // entries are the same colour.
          int best = 0;
          int bestDistance = distance(entries[0], pixel);
          for (int i = 1; i < 4; ++i) {
            const int d = distance(entries[i], pixel);
            if (d < bestDistance) {
              best = i;
              bestDistance = d;
            }
          }
          row = static_cast<uint8_t>((row & ~(3u << (2 * x))) | static_cast<unsigned>(best) << (2 * x));
        }
        indices[y] = row;
      }
    }
  }
}

} // namespace dxt
