//===- util/textures/MD5.cpp - MD5 message digest (RFC 1321) --------------===//
#include "util/MD5.h"

#include <cstring>

namespace util {

// Computes an MD5 digest piece by piece. update() counts the bits, gathers partial blocks in
// mBuffer and passes each full 64-byte block to transform(), which mixes it into the four words of
// mState. finish() sends the padding and the message length through update() as well, then writes
// the state out. It does not reset the object, so one MD5Hash serves one message.
static inline uint32_t loadLE32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Shifting gives little-endian output whatever the byte order of the host.
static inline void storeLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// n must lie between 1 and 31, because a shift by 32 is undefined; transform() uses 4 to 23.
static inline uint32_t rotateLeft(uint32_t x, int n) {
  return (x << n) | (x >> (32 - n));
}

MD5Hash::MD5Hash() : mBuffer{}, mBitCount{0, 0}, mState{0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u} {}

MD5Hash::~MD5Hash() = default;

void MD5Hash::update(const uint8_t* data, uint32_t count) {
  // The count is in bits, so >> 3 gives bytes and & 63 the fill level of mBuffer: after 70 bytes,
  // 560 >> 3 = 70 and 70 & 63 = 6.
  uint32_t index = (mBitCount[0] >> 3) & 63u;
  const uint32_t addedBits = count << 3;
  mBitCount[0] += addedBits;
  // An unsigned sum smaller than its addend has wrapped, so one is carried into the high word.
  if (mBitCount[0] < addedBits)
    ++mBitCount[1];
  // These are the three bits that count << 3 pushed out: a count of 0x20000000 adds 0 to the low
  // word and 1 to the high word, which is 2^32 bits.
  mBitCount[1] += count >> 29;

  uint32_t done = 0;
  const uint32_t room = 64u - index;
  // With 60 bytes buffered and a count of 10, room is 4: four bytes complete the old block and the
  // other six start a new one.
  if (count >= room) {
    if (index != 0) {
      std::memcpy(mBuffer + index, data, room);
      transform(mBuffer);
      done = room;
      index = 0;
    }
    // Whole blocks straight from the input: no copy through the buffer.
    for (; done + 64 <= count; done += 64)
      transform(data + done);
  }
  // Fewer than 64 bytes are left here, and they fit behind index. When none are left, memcpy is
  // not called at all.
  if (count > done)
    std::memcpy(mBuffer + index, data + done, count - done);
}

void MD5Hash::finish(uint8_t digest[16]) {
  uint8_t length[8];
  // The length is saved before the padding goes in, because the update() calls below also add to
  // mBitCount.
  storeLE32(length, mBitCount[0]);
  storeLE32(length + 4, mBitCount[1]);
  // One set bit followed by zeros. 64 bytes are enough, since the longest padding, at index 56, is
  // 120 - 56 = 64.
  static const uint8_t padding[64] = {0x80};
  const uint32_t index = (mBitCount[0] >> 3) & 63u;
  // Pads to 56 bytes modulo 64, so that the 8 length bytes complete the last block: index 10 takes
  // 46 bytes and index 60 takes 60. At least one byte is added in each case.
  update(padding, index < 56 ? 56 - index : 120 - index);
  update(length, 8);
  for (int i = 0; i < 4; ++i)
    storeLE32(digest + 4 * i, mState[i]);
}

// A bitwise choice: where a bit of x is set the result takes y, elsewhere z. VRD_MD5_G does the
// same with z choosing between x and y.
#define VRD_MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define VRD_MD5_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define VRD_MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define VRD_MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))
// Expands to two statements, so it cannot stand alone under an if without braces.
#define VRD_MD5_STEP(f, a, b, c, d, x, t, s)                                                                           \
  (a) += f((b), (c), (d)) + (x) + (t);                                                                                 \
  (a) = rotateLeft((a), (s)) + (b)

// Reads exactly 64 bytes from block, which needs no alignment because loadLE32 goes byte by byte.
void MD5Hash::transform(const uint8_t block[64]) {
  uint32_t x[16];
  for (int i = 0; i < 16; ++i)
    x[i] = loadLE32(block + 4 * i);
  uint32_t a = mState[0], b = mState[1], c = mState[2], d = mState[3];

  // The step arguments rotate, so four steps in a row update a, d, c and b once each. This round
  // takes the words in order.
  VRD_MD5_STEP(VRD_MD5_F, a, b, c, d, x[0], 0xd76aa478u, 7);
  VRD_MD5_STEP(VRD_MD5_F, d, a, b, c, x[1], 0xe8c7b756u, 12);
  VRD_MD5_STEP(VRD_MD5_F, c, d, a, b, x[2], 0x242070dbu, 17);
  VRD_MD5_STEP(VRD_MD5_F, b, c, d, a, x[3], 0xc1bdceeeu, 22);
  VRD_MD5_STEP(VRD_MD5_F, a, b, c, d, x[4], 0xf57c0fafu, 7);
  VRD_MD5_STEP(VRD_MD5_F, d, a, b, c, x[5], 0x4787c62au, 12);
  VRD_MD5_STEP(VRD_MD5_F, c, d, a, b, x[6], 0xa8304613u, 17);
  VRD_MD5_STEP(VRD_MD5_F, b, c, d, a, x[7], 0xfd469501u, 22);
  VRD_MD5_STEP(VRD_MD5_F, a, b, c, d, x[8], 0x698098d8u, 7);
  VRD_MD5_STEP(VRD_MD5_F, d, a, b, c, x[9], 0x8b44f7afu, 12);
  VRD_MD5_STEP(VRD_MD5_F, c, d, a, b, x[10], 0xffff5bb1u, 17);
  VRD_MD5_STEP(VRD_MD5_F, b, c, d, a, x[11], 0x895cd7beu, 22);
  VRD_MD5_STEP(VRD_MD5_F, a, b, c, d, x[12], 0x6b901122u, 7);
  VRD_MD5_STEP(VRD_MD5_F, d, a, b, c, x[13], 0xfd987193u, 12);
  VRD_MD5_STEP(VRD_MD5_F, c, d, a, b, x[14], 0xa679438eu, 17);
  VRD_MD5_STEP(VRD_MD5_F, b, c, d, a, x[15], 0x49b40821u, 22);

  // The word index now advances by 5 modulo 16: 1, 6, 11, 0, 5.
  VRD_MD5_STEP(VRD_MD5_G, a, b, c, d, x[1], 0xf61e2562u, 5);
  VRD_MD5_STEP(VRD_MD5_G, d, a, b, c, x[6], 0xc040b340u, 9);
  VRD_MD5_STEP(VRD_MD5_G, c, d, a, b, x[11], 0x265e5a51u, 14);
  VRD_MD5_STEP(VRD_MD5_G, b, c, d, a, x[0], 0xe9b6c7aau, 20);
  VRD_MD5_STEP(VRD_MD5_G, a, b, c, d, x[5], 0xd62f105du, 5);
  VRD_MD5_STEP(VRD_MD5_G, d, a, b, c, x[10], 0x02441453u, 9);
  VRD_MD5_STEP(VRD_MD5_G, c, d, a, b, x[15], 0xd8a1e681u, 14);
  VRD_MD5_STEP(VRD_MD5_G, b, c, d, a, x[4], 0xe7d3fbc8u, 20);
  VRD_MD5_STEP(VRD_MD5_G, a, b, c, d, x[9], 0x21e1cde6u, 5);
  VRD_MD5_STEP(VRD_MD5_G, d, a, b, c, x[14], 0xc33707d6u, 9);
  VRD_MD5_STEP(VRD_MD5_G, c, d, a, b, x[3], 0xf4d50d87u, 14);
  VRD_MD5_STEP(VRD_MD5_G, b, c, d, a, x[8], 0x455a14edu, 20);
  VRD_MD5_STEP(VRD_MD5_G, a, b, c, d, x[13], 0xa9e3e905u, 5);
  VRD_MD5_STEP(VRD_MD5_G, d, a, b, c, x[2], 0xfcefa3f8u, 9);
  VRD_MD5_STEP(VRD_MD5_G, c, d, a, b, x[7], 0x676f02d9u, 14);
  VRD_MD5_STEP(VRD_MD5_G, b, c, d, a, x[12], 0x8d2a4c8au, 20);

  // Here it advances by 3 modulo 16: 5, 8, 11, 14, 1.
  VRD_MD5_STEP(VRD_MD5_H, a, b, c, d, x[5], 0xfffa3942u, 4);
  VRD_MD5_STEP(VRD_MD5_H, d, a, b, c, x[8], 0x8771f681u, 11);
  VRD_MD5_STEP(VRD_MD5_H, c, d, a, b, x[11], 0x6d9d6122u, 16);
  VRD_MD5_STEP(VRD_MD5_H, b, c, d, a, x[14], 0xfde5380cu, 23);
  VRD_MD5_STEP(VRD_MD5_H, a, b, c, d, x[1], 0xa4beea44u, 4);
  VRD_MD5_STEP(VRD_MD5_H, d, a, b, c, x[4], 0x4bdecfa9u, 11);
  VRD_MD5_STEP(VRD_MD5_H, c, d, a, b, x[7], 0xf6bb4b60u, 16);
  VRD_MD5_STEP(VRD_MD5_H, b, c, d, a, x[10], 0xbebfbc70u, 23);
  VRD_MD5_STEP(VRD_MD5_H, a, b, c, d, x[13], 0x289b7ec6u, 4);
  VRD_MD5_STEP(VRD_MD5_H, d, a, b, c, x[0], 0xeaa127fau, 11);
  VRD_MD5_STEP(VRD_MD5_H, c, d, a, b, x[3], 0xd4ef3085u, 16);
  VRD_MD5_STEP(VRD_MD5_H, b, c, d, a, x[6], 0x04881d05u, 23);
  VRD_MD5_STEP(VRD_MD5_H, a, b, c, d, x[9], 0xd9d4d039u, 4);
  VRD_MD5_STEP(VRD_MD5_H, d, a, b, c, x[12], 0xe6db99e5u, 11);
  VRD_MD5_STEP(VRD_MD5_H, c, d, a, b, x[15], 0x1fa27cf8u, 16);
  VRD_MD5_STEP(VRD_MD5_H, b, c, d, a, x[2], 0xc4ac5665u, 23);

  // Here it advances by 7 modulo 16: 0, 7, 14, 5, 12.
  VRD_MD5_STEP(VRD_MD5_I, a, b, c, d, x[0], 0xf4292244u, 6);
  VRD_MD5_STEP(VRD_MD5_I, d, a, b, c, x[7], 0x432aff97u, 10);
  VRD_MD5_STEP(VRD_MD5_I, c, d, a, b, x[14], 0xab9423a7u, 15);
  VRD_MD5_STEP(VRD_MD5_I, b, c, d, a, x[5], 0xfc93a039u, 21);
  VRD_MD5_STEP(VRD_MD5_I, a, b, c, d, x[12], 0x655b59c3u, 6);
  VRD_MD5_STEP(VRD_MD5_I, d, a, b, c, x[3], 0x8f0ccc92u, 10);
  VRD_MD5_STEP(VRD_MD5_I, c, d, a, b, x[10], 0xffeff47du, 15);
  VRD_MD5_STEP(VRD_MD5_I, b, c, d, a, x[1], 0x85845dd1u, 21);
  VRD_MD5_STEP(VRD_MD5_I, a, b, c, d, x[8], 0x6fa87e4fu, 6);
  VRD_MD5_STEP(VRD_MD5_I, d, a, b, c, x[15], 0xfe2ce6e0u, 10);
  VRD_MD5_STEP(VRD_MD5_I, c, d, a, b, x[6], 0xa3014314u, 15);
  VRD_MD5_STEP(VRD_MD5_I, b, c, d, a, x[13], 0x4e0811a1u, 21);
  VRD_MD5_STEP(VRD_MD5_I, a, b, c, d, x[4], 0xf7537e82u, 6);
  VRD_MD5_STEP(VRD_MD5_I, d, a, b, c, x[11], 0xbd3af235u, 10);
  VRD_MD5_STEP(VRD_MD5_I, c, d, a, b, x[2], 0x2ad7d2bbu, 15);
  VRD_MD5_STEP(VRD_MD5_I, b, c, d, a, x[9], 0xeb86d391u, 21);

  // Adding to the old state, modulo 2^32, rather than replacing it chains this block to those
  // before it.
  mState[0] += a;
  mState[1] += b;
  mState[2] += c;
  mState[3] += d;
}

#undef VRD_MD5_STEP
#undef VRD_MD5_I
#undef VRD_MD5_H
#undef VRD_MD5_G
#undef VRD_MD5_F

void computeMD5(const uint8_t* data, uint32_t count, uint8_t digest[16]) {
  MD5Hash hash;
  // An empty message skips update(), so data is not touched when count is 0; finish() then hashes
  // a block of padding and length alone.
  if (count != 0)
    hash.update(data, count);
  hash.finish(digest);
}

} // namespace util
