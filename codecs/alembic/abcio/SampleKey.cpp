//===- codecs/alembic/abcio/SampleKey.cpp - Digest keys of samples --------===//
#include "codecs/alembic/abcio/SampleKey.h"

namespace abcio {
namespace {

// Hashes a run of bytes by folding whole 16-byte blocks into two 64-bit states, then the last 0 to
// 15 bytes, then the length, and finally mixing both halves. Input is loaded and output stored by
// shifts, so the key does not depend on the host's byte order. The arithmetic relies on unsigned
// wraparound, and the constants, rotations and order of steps all determine the key.
std::uint64_t rotl(std::uint64_t x, int r) {
  // The rotation must lie between 1 and 63, since shifting by 64 is undefined; callers here use
  // 27, 31 and 33.
  return (x << r) | (x >> (64 - r));
}

std::uint64_t mix(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

// Assembled from bytes so that the digest does not depend on the host's
// byte order or alignment.
std::uint64_t loadLittle(const std::uint8_t* bytes, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i)
    value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return value;
}

// The fixed-width form compiles to one load on little-endian hosts.
std::uint64_t loadLittle8(const std::uint8_t* bytes) {
  return static_cast<std::uint64_t>(bytes[0]) | static_cast<std::uint64_t>(bytes[1]) << 8 |
         static_cast<std::uint64_t>(bytes[2]) << 16 | static_cast<std::uint64_t>(bytes[3]) << 24 |
         static_cast<std::uint64_t>(bytes[4]) << 32 | static_cast<std::uint64_t>(bytes[5]) << 40 |
         static_cast<std::uint64_t>(bytes[6]) << 48 | static_cast<std::uint64_t>(bytes[7]) << 56;
}

} // namespace

SampleDigest digestSample(const void* data, std::size_t count) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  constexpr std::uint64_t c1 = 0x87c37b91114253d5ULL;
  constexpr std::uint64_t c2 = 0x4cf5ad432745937fULL;
  std::uint64_t h1 = 0;
  std::uint64_t h2 = 0;
  // For 37 bytes this gives two blocks, leaving a tail of 5 bytes that starts at offset 32.
  const std::size_t blocks = count / 16;
  for (std::size_t i = 0; i < blocks; ++i) {
    std::uint64_t k1 = loadLittle8(bytes + 16 * i);
    std::uint64_t k2 = loadLittle8(bytes + 16 * i + 8);
    k1 *= c1;
    k1 = rotl(k1, 31);
    k1 *= c2;
    h1 ^= k1;
    h1 = rotl(h1, 27);
    h1 += h2;
    h1 = h1 * 5 + 0x52dce729;
    k2 *= c2;
    k2 = rotl(k2, 33);
    k2 *= c1;
    h2 ^= k2;
    h2 = rotl(h2, 31);
    h2 += h1;
    h2 = h2 * 5 + 0x38495ab5;
  }
  const std::uint8_t* tail = bytes + 16 * blocks;
  const std::size_t rest = count & 15;
  // A tail of 11 bytes puts its last 3 in k2 and its first 8 in k1. With 8 or fewer, k2 would be
  // zero and change nothing.
  if (rest > 8) {
    std::uint64_t k2 = loadLittle(tail + 8, rest - 8);
    k2 *= c2;
    k2 = rotl(k2, 33);
    k2 *= c1;
    h2 ^= k2;
  }
  if (rest > 0) {
    std::uint64_t k1 = loadLittle(tail, rest > 8 ? 8 : rest);
    k1 *= c1;
    k1 = rotl(k1, 31);
    k1 *= c2;
    h1 ^= k1;
  }
  // Short tails load as if padded with zeros, so the length is what tells one zero byte from two.
  // Empty input leaves both states at zero and yields sixteen zero bytes.
  h1 ^= count;
  h2 ^= count;
  h1 += h2;
  h2 += h1;
  h1 = mix(h1);
  h2 = mix(h2);
  h1 += h2;
  h2 += h1;
  SampleDigest digest{};
  for (int i = 0; i < 8; ++i) {
    digest[i] = static_cast<std::uint8_t>(h1 >> (8 * i));
    digest[8 + i] = static_cast<std::uint8_t>(h2 >> (8 * i));
  }
  return digest;
}

} // namespace abcio
