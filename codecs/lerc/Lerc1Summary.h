//===- codecs/lerc/Lerc1Summary.h - Valid count and range of LERC1 bands --===//
//
// The describer needs of a LERC1 band only how many pixels are valid and the
// range of their values. Reading the band into a CntZImage would allocate
// eight bytes per pixel of the header's size, and a 67-byte blob can declare
// a constant image of 2^28 pixels. The summary reads the same bytes with the
// same checks but keeps no values, and keeps validity as one bit per pixel
// only when the counts differ between pixels.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_LERC_LERC1SUMMARY_H
#define VRD_CODECS_LERC_LERC1SUMMARY_H

#include "codecs/lerc/BitMask.h"
#include "codecs/lerc/Lerc1Layout.h"
#include "codecs/lerc/LercTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace LercNS {

class Lerc1Summary {
public:
  /// Reads one blob at \p ptr like CntZImage::read (whole, or with
  /// \p valuesOnly a later band that reuses the counts) and widens
  /// [\p zMin, \p zMax] by the values of its valid pixels. False, with the
  /// range unchanged, where
  /// CntZImage::read is false.
  bool read(const Byte*& ptr, size_t& nBytesRemaining, double maxErrorBound, bool valuesOnly, double& zMin,
            double& zMax);
  /// Pixels whose count is above 0.
  int64_t numValid() const { return mNumValid; }
  /// True once validity is kept per pixel (the counts differ).
  bool keepsMask() const { return mUsesMask; }

private:
  struct Rect {
    int i0, i1, j0, j1;
  };

  bool readBand(const Byte*& ptr, size_t& nBytesRemaining, double maxErrorBound, bool valuesOnly, double& zMin,
                double& zMax);
  bool readCounts(const Byte* ptr, size_t nBytes, const Lerc1PartHead& head);
  bool readCountTile(const Byte*& ptr, size_t& nBytesRemaining, const Rect& tile);
  bool readValueTile(const Byte*& ptr, size_t& nBytesRemaining, const Rect& tile, float maxZInImg, double& zMin,
                     double& zMax);
  /// One tile of one validity: kept as a rectangle while every tile so far
  /// had the same validity, painted into the mask afterwards.
  bool addConstantTile(const Rect& tile, bool valid);
  bool useMask();
  void paint(const Rect& tile);
  int64_t countValid(const Rect& tile) const;

  int32_t mWidth = 0;
  int32_t mHeight = 0;
  double mMaxZError = 0;
  bool mHasCounts = false;
  bool mAllValid = false;
  bool mUsesMask = false;
  bool mUniformValid = false;
  bool mSawConstantTile = false;
  std::vector<Rect> mPendingValid;
  BitMask mMask;
  std::vector<uint32_t> mElements;
  int64_t mNumValid = 0;
};

} // namespace LercNS

#endif // VRD_CODECS_LERC_LERC1SUMMARY_H
