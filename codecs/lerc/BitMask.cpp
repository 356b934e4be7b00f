//===- codecs/lerc/BitMask.cpp - Validity mask of a LERC grid -------------===//
#include "codecs/lerc/BitMask.h"

#include <cstring>
#include <limits>
#include <new>

namespace LercNS {

// Keeps one validity bit per pixel in a byte array that setSize allocates and the other methods
// fill or count. Size and buffer change together: setSize zeroes the dimensions before allocating,
// so a failed allocation leaves an empty mask. Ranges are pixel indices with an exclusive end.
// Bits after the last pixel are padding, which setAllValid sets as well.
BitMask& BitMask::operator=(const BitMask& other) {
  if (this == &other)
    return *this;
  if (setSize(other.mCols, other.mRows) && other.mBits)
    std::memcpy(mBits.get(), other.mBits.get(), numBytes());
  return *this;
}

BitMask::~BitMask() = default;

bool BitMask::setSize(int32_t cols, int32_t rows) {
  // An unchanged size keeps the existing bits; a new one starts with every pixel invalid.
  if (cols == mCols && rows == mRows)
    return mBits != nullptr;
  if (cols < 0 || rows < 0)
    return false;
  // Multiplied in 64 bits: 50000 x 50000 would overflow an int32_t and is refused here, with the
  // old mask still intact.
  const int64_t pixels = static_cast<int64_t>(cols) * rows;
  if (pixels > std::numeric_limits<int32_t>::max())
    return false;
  mBits.reset();
  mCols = 0;
  mRows = 0;
  // Rounds up to whole bytes, so 10 pixels take 2; the trailing () zeroes them.
  mBits.reset(new (std::nothrow) Byte[(pixels + 7) / 8]());
  if (!mBits)
    return false;
  mCols = cols;
  mRows = rows;
  return true;
}

void BitMask::setAllValid() {
  if (mBits)
    std::memset(mBits.get(), 0xFF, numBytes());
}

void BitMask::setAllInvalid() {
  if (mBits)
    std::memset(mBits.get(), 0, numBytes());
}

int64_t BitMask::countValid(int64_t begin, int64_t end) const {
  int64_t count = 0;
  // Whole bytes in between are counted eight at a time; bit order does not
  // matter for a population count.
  while (begin < end && (begin & 7) != 0)
    count += isValid(begin++);
  while (end > begin && (end & 7) != 0)
    count += isValid(--end);
  // For the range 5 to 30 the loops above count bits 5 to 7 and 24 to 29, leaving the two whole
  // bytes 1 and 2.
  const Byte* p = mBits.get() + (begin >> 3);
  size_t n = static_cast<size_t>((end - begin) >> 3);
  for (; n >= 8; n -= 8, p += 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    count += __builtin_popcountll(word);
  }
  for (; n > 0; --n, ++p)
    count += __builtin_popcount(*p);
  return count;
}

// Single bits are set up to the byte boundaries, so neighbours sharing a byte with either end keep
// their state.
void BitMask::setValidRange(int64_t begin, int64_t end) {
  while (begin < end && (begin & 7) != 0)
    setValid(begin++);
  while (end > begin && (end & 7) != 0)
    setValid(--end);
  if (end > begin)
    std::memset(mBits.get() + (begin >> 3), 0xFF, static_cast<size_t>((end - begin) >> 3));
}

int32_t BitMask::countValid() const {
  static constexpr Byte kNibbleBits[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
  const size_t n = numBytes();
  if (!mBits || n == 0)
    return 0;
  int64_t count = 0;
  for (size_t i = 0; i < n; ++i)
    count += kNibbleBits[mBits[i] & 15] + kNibbleBits[mBits[i] >> 4];
  const int64_t pixels = static_cast<int64_t>(mCols) * mRows;
  // Takes padding bits back out: a 3 x 3 mask has 2 bytes, so bits 9 to 15 are checked and those
  // set are subtracted.
  for (int64_t k = pixels; k < static_cast<int64_t>(n) * 8; ++k)
    if (isValid(k))
      --count;
  return static_cast<int32_t>(count);
}

void BitMask::clear() {
  mBits.reset();
  mCols = 0;
  mRows = 0;
}

} // namespace LercNS
