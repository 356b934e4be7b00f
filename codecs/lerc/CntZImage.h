//===- codecs/lerc/CntZImage.h - LERC1 images and their reader ------------===//
#ifndef VRD_CODECS_LERC_CNTZIMAGE_H
#define VRD_CODECS_LERC_CNTZIMAGE_H

#include "codecs/lerc/LercTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace LercNS {

/// A LERC1 pixel: a count (above 0: the pixel holds data) and a value.
struct CntZ {
  float cnt;
  float z;
};

/// Base of the LERC1 images: type code and size.
class Image {
public:
  virtual ~Image();
  virtual std::string typeName() const = 0;
  int32_t getType() const { return mType; }
  int32_t getWidth() const { return mWidth; }
  int32_t getHeight() const { return mHeight; }

protected:
  int32_t mType = 8;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
};

/// An image of \p Element records in row-major order, one heap block.
template <typename Element> class TImage : public Image {
public:
  /// Sizes the block; false for a side below 1 or a failed allocation (the
  /// image is then 0 × 0). An unchanged size keeps the block.
  bool resize(int32_t width, int32_t height);
  void clear();
  const Element* data() const { return mData.get(); }
  Element* data() { return mData.get(); }
  Element& at(int64_t k) { return mData[k]; }
  const Element& at(int64_t k) const { return mData[k]; }

protected:
  std::unique_ptr<Element[]> mData;
};

/// A LERC1 image of counts and values, read from LERC1 blobs.
class CntZImage : public TImage<CntZ> {
public:
  /// The smallest LERC1 blob: header, two part heads and a one-byte tile.
  static constexpr size_t emptyBlobSize() { return 67; }
  /// LERC1 images above this many pixels are refused: a 67-byte blob could
  /// otherwise make the reader allocate and fill gigabytes.
  static constexpr int64_t kMaxPixels = int64_t(1) << 28;

  std::string typeName() const override { return "CntZImage "; }

  /// Reads one blob at \p ptr, bounded by \p nBytesRemaining; the cursors move
  /// past what it used. \p headerOnly stops after the header; \p valuesOnly
  /// reads a blob without count part into an image that holds the counts.
  bool read(const Byte*& ptr, size_t& nBytesRemaining, double maxErrorBound, bool headerOnly = false,
            bool valuesOnly = false);
  bool allValid() const { return mAllValid; }

private:
  bool readCntTile(const Byte*& ptr, size_t& nBytesRemaining, int i0, int i1, int j0, int j1);
  bool readZTile(const Byte*& ptr, size_t& nBytesRemaining, int i0, int i1, int j0, int j1, double maxZError,
                 float maxZInImg);

  bool mAllValid = false;
  std::vector<uint32_t> mElements;
};

} // namespace LercNS

#endif // VRD_CODECS_LERC_CNTZIMAGE_H
