//===- core/assets/BuiltinImages.cpp - The stored built-in images ---------===//
#include "core/assets/BuiltinImages.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace vrdx {

namespace detail {

// Expands run-length text into RGB bytes and keeps the results for the whole process.
// getStoredImagePixels builds one UnpackedImages on its first call, which unpacks all three
// pictures together; later calls only pick a buffer.
void unpackCompactImage(const CompactImage& image, uint8_t* pixels) {
  const uint64_t total = uint64_t(image.width) * image.height;
  uint64_t done = 0;
  for (const char* p = image.runs; *p != '\0';) {
    const PaletteColor* color = nullptr;
    for (uint32_t i = 0; i < image.paletteSize; ++i)
      if (image.palette[i].symbol == *p)
        color = &image.palette[i];
    if (color == nullptr)
      throw std::logic_error(std::string("stored image: unknown symbol '") + *p + "'");
    ++p;
    uint64_t length = 0;
    bool counted = false;
    // Reading stops once length exceeds total, so a long digit string cannot wrap the 64-bit
    // value; the check below then rejects the run.
    while (*p >= '0' && *p <= '9' && length <= total) {
      length = length * 10 + uint64_t(*p - '0');
      counted = true;
      ++p;
    }
    if (!counted)
      length = 1;
    // Tested before any pixel of the run is written, so the buffer is never overrun. done never
    // passes total, so the subtraction cannot wrap.
    if (length > total - done)
      throw std::logic_error("stored image: runs exceed the image");
    for (uint64_t i = 0; i < length; ++i, ++done) {
      pixels[3 * done] = color->red;
      pixels[3 * done + 1] = color->green;
      pixels[3 * done + 2] = color->blue;
    }
  }
  if (done != total)
    throw std::logic_error("stored image: runs end before the image");
}

} // namespace detail

namespace {

const detail::CompactImage& compactImage(StoredImage image) {
  switch (image) {
  case StoredImage::UnknownTexture: return detail::kUnknownTextureImage;
  case StoredImage::UnknownAsset: return detail::kUnknownAssetImage;
  case StoredImage::UVTest: break;
  }
  return detail::kUVTestImage;
}

struct UnpackedImages {
  std::unique_ptr<uint8_t[]> pixels[3];
  UnpackedImages() {
    for (StoredImage image : {StoredImage::UnknownTexture, StoredImage::UnknownAsset, StoredImage::UVTest}) {
      const detail::CompactImage& compact = compactImage(image);
      // The enum value is the index, so a new image needs a larger array, a place in this list and
      // a case in compactImage.
      std::unique_ptr<uint8_t[]>& buffer = pixels[static_cast<int>(image)];
      buffer.reset(new uint8_t[size_t(compact.width) * compact.height * 3]);
      detail::unpackCompactImage(compact, buffer.get());
    }
  }
};

} // namespace

const uint8_t* getStoredImagePixels(StoredImage image) {
  static const UnpackedImages images;
  return images.pixels[static_cast<int>(image)].get();
}

} // namespace vrdx
