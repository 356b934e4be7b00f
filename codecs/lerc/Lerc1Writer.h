//===- codecs/lerc/Lerc1Writer.h - LERC1 blobs and raw image dumps --------===//
//
// The writing family of LERC1 images. Its classes carry the names of the
// reading family (and of liblerc's), so they live in a namespace of their
// own. Every failure answers false (or 0 for a size) and prints one
// "Error in …" line through writeLerc1Line.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_LERC_LERC1WRITER_H
#define VRD_CODECS_LERC_LERC1WRITER_H

#include "codecs/lerc/CntZImage.h"
#include "codecs/lerc/LercTypes.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace LercNS {

class BitMask;

namespace writer {

using LercNS::CntZ;

/// Bit-stuffed blocks of LERC1: a head, the element count, then the elements
/// packed into 32-bit words from the most significant bit down.
class BitStuffer {
public:
  /// Writes the block of \p elements at \p ptr and moves it to the block's
  /// end. Whole words are stored, so up to 3 bytes past the end are zeroed:
  /// the target needs 3 spare bytes.
  static bool write(Byte** ptr, const std::vector<uint32_t>& elements);
  /// Bytes of a block of \p numElements elements whose largest is \p maxElement.
  static uint32_t computeSize(uint32_t numElements, uint32_t maxElement);
};

/// Base of the LERC1 images: type code and size.
class Image {
public:
  virtual ~Image();
  virtual std::string typeName() const = 0;
  virtual size_t getMemorySize() const = 0;
  int32_t getType() const { return mType; }
  int32_t getWidth() const { return mWidth; }
  int32_t getHeight() const { return mHeight; }

protected:
  int32_t mType = 8;
  int32_t mWidth = 0;
  int32_t mHeight = 0;
};

/// An image of \p Element records in row-major order, one heap block, that
/// can be dumped raw to a file or stream and read back.
template <typename Element> class TImage : public Image {
public:
  size_t getMemorySize() const override { return sizeof(*this) + sizeof(Element) * pixelCount(); }
  /// Copies type, size and pixels of \p other; false on a failed allocation.
  virtual bool assign(const TImage& other);
  virtual void clear();
  virtual bool write(const std::string& fileName) const;
  virtual bool write(std::ostream& out) const;
  virtual bool read(const std::string& fileName);
  virtual bool read(std::istream& in);

  /// Sizes the block; false for a side below 1 or a failed allocation (the
  /// image is then 0 × 0). An unchanged size keeps the block.
  bool resize(int32_t width, int32_t height);
  const Element* data() const { return mData.get(); }
  Element* data() { return mData.get(); }
  Element& operator()(int32_t row, int32_t col) { return mData[static_cast<size_t>(row) * mWidth + col]; }
  const Element& operator()(int32_t row, int32_t col) const { return mData[static_cast<size_t>(row) * mWidth + col]; }

protected:
  size_t pixelCount() const { return static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight); }
  std::unique_ptr<Element[]> mData;
};

/// A LERC1 image of counts and values that writes LERC1 blobs.
class CntZImage : public TImage<CntZ> {
public:
  /// What a size computation found, kept so that the following write need
  /// not repeat it.
  struct SizeInfo {
    double maxError = -1;
    bool countsNotWhole = false;
    int32_t countTileRows = 0;
    int32_t countTileCols = 0;
    int32_t countBytes = 0;
    float countMax = 0;
    int32_t valueTileRows = 0;
    int32_t valueTileCols = 0;
    int32_t valueBytes = 0;
    float valueMax = 0;
  };

  std::string typeName() const override { return "CntZImage "; }

  /// The blob's size at \p maxError; 0 on failure. \p valuesOnly leaves out
  /// the count part.
  uint32_t computeNumBytesNeededToWrite(double maxError, bool valuesOnly, SizeInfo& info);
  /// The same into the image's own record, which write(…, useInfo) reuses.
  uint32_t computeNumBytesNeededToWrite(double maxError, bool valuesOnly = false) {
    return computeNumBytesNeededToWrite(maxError, valuesOnly, mSizeInfo);
  }
  /// Writes the blob at \p ptr and moves it to the blob's end; needs the
  /// computed size plus 3 spare bytes. With \p useInfo the image's own size
  /// record is used when it was computed for \p maxError.
  bool write(Byte** ptr, double maxError, bool useInfo = false, bool valuesOnly = false);
  /// Writes the same bytes to \p out.
  bool write(std::ostream& out, double maxError, bool useInfo = false, bool valuesOnly = false);
  using TImage<CntZ>::write;

  const SizeInfo& sizeInfo() const { return mSizeInfo; }

  /// 1, 2 or 4: the bytes of the smallest of int8, int16 and float32 that
  /// holds \p x exactly.
  static int offsetSize(float x);
  /// Bytes of a count tile of \p numPixels pixels.
  static int32_t countTileSize(int64_t numPixels, float cntMin, float cntMax, bool countsNotWhole);

  bool findTiling(bool valuePart, double maxError, bool countsNotWhole, int32_t& tileRows, int32_t& tileCols,
                  int32_t& numBytes, float& maxValue);
  /// With \p ptr null only adds up the tiles' sizes.
  bool writeTiles(bool valuePart, double maxError, bool countsNotWhole, int32_t tileRows, int32_t tileCols, Byte** ptr,
                  int32_t& numBytes, float& maxValue);
  bool computeCntStats(int32_t i0, int32_t i1, int32_t j0, int32_t j1, float& cntMin, float& cntMax) const;
  bool computeZStats(int32_t i0, int32_t i1, int32_t j0, int32_t j1, float& zMin, float& zMax, int64_t& numValid) const;
  bool writeCntTile(Byte** ptr, int32_t& numBytes, int32_t i0, int32_t i1, int32_t j0, int32_t j1, float cntMin,
                    float cntMax, bool countsNotWhole);
  bool writeZTile(Byte** ptr, int32_t& numBytes, int32_t i0, int32_t i1, int32_t j0, int32_t j1, int64_t numValid,
                  float zMin, float zMax, double maxError);

private:
  /// Size of one value tile.
  static int32_t zTileSize(int64_t numValid, float zMin, float zMax, double maxError);
  bool writeParts(Byte** ptr, double maxError, const SizeInfo& info, bool valuesOnly);
  bool fillValidMask(LercNS::BitMask& mask) const;

  SizeInfo mSizeInfo;
  std::vector<uint32_t> mElements;
};

} // namespace writer
} // namespace LercNS

#endif // VRD_CODECS_LERC_LERC1WRITER_H
