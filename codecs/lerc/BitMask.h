//===- codecs/lerc/BitMask.h - Validity mask of a LERC grid ---------------===//
#ifndef VRD_CODECS_LERC_BITMASK_H
#define VRD_CODECS_LERC_BITMASK_H

#include "codecs/lerc/LercTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace LercNS {

/// One bit per pixel of a cols × rows grid: pixel k is bit 0x80 >> (k % 8) of
/// byte k / 8, set meaning valid. Bits past cols × rows are padding.
class BitMask {
public:
  BitMask() = default;
  BitMask(const BitMask& other) { *this = other; }
  /// Takes the other's size and copies its bytes; nothing on self-assignment.
  BitMask& operator=(const BitMask& other);
  virtual ~BitMask();

  /// Resizes to \p cols × \p rows; an unchanged size keeps the bytes and answers
  /// whether there are any. False for negative sizes, more than 2^31 - 1
  /// pixels (LERC counts pixels in 32 bits) or a failed allocation.
  bool setSize(int32_t cols, int32_t rows);
  void setAllValid();
  void setAllInvalid();
  bool isValid(int64_t k) const { return (mBits[k >> 3] & (0x80 >> (k & 7))) != 0; }
  void setValid(int64_t k) { mBits[k >> 3] |= static_cast<Byte>(0x80 >> (k & 7)); }
  void setInvalid(int64_t k) { mBits[k >> 3] &= static_cast<Byte>(~(0x80 >> (k & 7))); }
  /// Set bits among the first cols × rows.
  int32_t countValid() const;
  /// Set bits among pixels \p begin … \p end - 1 (inside the grid).
  int64_t countValid(int64_t begin, int64_t end) const;
  /// Sets the bits of pixels \p begin … \p end - 1 (inside the grid).
  void setValidRange(int64_t begin, int64_t end);
  /// Frees the bytes; the size becomes 0 × 0.
  void clear();

  int32_t getWidth() const { return mCols; }
  int32_t getHeight() const { return mRows; }
  /// ⌈cols × rows / 8⌉.
  size_t numBytes() const { return (static_cast<size_t>(mCols) * static_cast<size_t>(mRows) + 7) / 8; }
  const Byte* bits() const { return mBits.get(); }
  Byte* bits() { return mBits.get(); }

private:
  std::unique_ptr<Byte[]> mBits;
  int32_t mCols = 0;
  int32_t mRows = 0;
};

} // namespace LercNS

#endif // VRD_CODECS_LERC_BITMASK_H
