//===- util/MD5.h - MD5 message digest (RFC 1321) -------------------------===//
#ifndef UTIL_MD5_H
#define UTIL_MD5_H

#include "vrd/Export.h"

#include <cstdint>

namespace util {

/// Incremental MD5 as RFC 1321 defines it, for inputs below 4 GiB.
class VRD_API MD5Hash {
public:
  MD5Hash();
  virtual ~MD5Hash();

  /// Feeds \p count bytes (\p data may be null when count is 0).
  void update(const uint8_t* data, uint32_t count);
  /// Pads, appends the bit length and writes the 16 digest bytes. The hash
  /// must not be updated afterwards.
  void finish(uint8_t digest[16]);
  /// Runs the compression function over one 64-byte block.
  void transform(const uint8_t block[64]);

private:
  uint8_t mBuffer[64];
  uint32_t mBitCount[2]; // low half first
  uint32_t mState[4];
};

/// Writes the MD5 digest of \p count bytes at \p data into \p digest (the four
/// chaining words, each little-endian). \p data may be null when count is 0.
VRD_API void computeMD5(const uint8_t* data, uint32_t count, uint8_t digest[16]);

} // namespace util

#endif // UTIL_MD5_H
