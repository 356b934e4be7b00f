//===- core/assets/BuiltinImages.h - The stored built-in images -----------===//
//
// Three 256 x 256 RGB8 pictures kept in the library in a compact run-length
// form (BuiltinImageData.cpp, written by make_builtin_images.py) and unpacked
// once, on first use, into buffers that live until process exit.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_ASSETS_BUILTINIMAGES_H
#define VRD_CORE_ASSETS_BUILTINIMAGES_H

#include <cstdint>

namespace vrdx {

enum class StoredImage { UnknownTexture, UnknownAsset, UVTest };

/// The side of every stored image, in pixels.
constexpr uint32_t kStoredImageSide = 256;

/// Packed RGB8 rows, the bottom row of the picture first; the same buffer on
/// every call.
const uint8_t* getStoredImagePixels(StoredImage image);

namespace detail {

struct PaletteColor {
  char symbol;
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

/// Runs in memory order: a palette symbol, then the run's length in decimal
/// digits when it is longer than one pixel ("w255k3r" is 255 pixels of w,
/// three of k, one of r).
struct CompactImage {
  uint32_t width;
  uint32_t height;
  const PaletteColor* palette;
  uint32_t paletteSize;
  const char* runs;
};

extern const CompactImage kUnknownTextureImage;
extern const CompactImage kUnknownAssetImage;
extern const CompactImage kUVTestImage;

/// Unpacks \p image into width x height x 3 bytes. Throws std::logic_error
/// when the runs do not cover the image exactly or use a symbol the palette
/// lacks.
void unpackCompactImage(const CompactImage& image, uint8_t* pixels);

} // namespace detail

} // namespace vrdx

#endif // VRD_CORE_ASSETS_BUILTINIMAGES_H
