//===- codecs/lerc/Lerc2EncoderTest.cpp - Writing LERC2 blobs -------------===//
#include "codecs/lerc/Lerc2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using LercNS::BitMask;
using LercNS::Byte;
using LercNS::Lerc2;
using LercNS::LercResult;

// Encodes small synthetic rasters and checks the blobs at fixed byte offsets, without going
// through the decoder. encode() returns the written bytes, field() reads one header value from
// them, and dataSection() cuts out the start of the data behind the mask. The offsets are those of
// version 3, where 62 header bytes and a 4-byte mask count put the data at byte 66 when no mask is
// stored. Many expected sizes are sums of such parts, so a change in tile choice shows up as a
// different length.
template <typename T>
std::vector<Byte> encode(const std::vector<T>& data, int cols, int rows, double maxError, const BitMask* mask = nullptr,
                         int bands = 1) {
  // Twice the raw size plus room for headers, so that running out of space is not what a test
  // using this helper measures.
  std::vector<Byte> out(data.size() * sizeof(T) * 2 + 4096);
  size_t written = 0;
  // An ASSERT_ macro returns without a value, which does not compile in a function that returns a
  // vector.
  EXPECT_EQ(LercNS::encodeBands(data.data(), cols, rows, bands, mask, maxError, out.data(), out.size(), written),
            LercResult::Success);
  out.resize(written);
  return out;
}

template <typename V> V field(const std::vector<Byte>& blob, size_t offset) {
  V v;
  // Copied rather than cast, because offsets such as 6 and 46 are not aligned for the types read
  // there.
  std::memcpy(&v, blob.data() + offset, sizeof v);
  return v;
}

// The data section of a single-band blob without mask bytes.
std::vector<Byte> dataSection(const std::vector<Byte>& blob, size_t n) {
  const size_t start = 66 + static_cast<size_t>(field<int32_t>(blob, 62));
  // The end is clamped to the blob, so asking for more bytes than exist gives a shorter result.
  return std::vector<Byte>(blob.begin() + static_cast<long>(start),
                           blob.begin() + static_cast<long>(std::min(blob.size(), start + n)));
}

// Test the checksum's known values.
TEST(Lerc2, ChecksumKnownValues) {
  // The low half adds big-endian 16-bit words, with an odd last byte as the high byte: 0x6162 +
  // 0x6300 = 0xC462. The high half adds the running sums, 0x6162 + 0xC462 = 0x125C4, and folding
  // the carry back in gives 0x25C5.
  EXPECT_EQ(Lerc2::computeChecksum(reinterpret_cast<const Byte*>("abc"), 3), 0x25C5C462u);
  // Without input both halves keep their start value of 0xFFFF.
  EXPECT_EQ(Lerc2::computeChecksum(nullptr, 0), 0xFFFFFFFFu);
}

// Test blobs without a data section and the stored maximum error.
TEST(Lerc2, EmptyAndConstantBandsAndStoredMaxError) {
  const std::vector<uint8_t> fives(64, 5);
  const std::vector<Byte> constant = encode(fives, 8, 8, 0.5);
  // The header's equal minimum and maximum already give every pixel, so the blob ends after the
  // mask count: 62 + 4 = 66.
  EXPECT_EQ(constant.size(), 66u);
  EXPECT_EQ(std::string(constant.begin(), constant.begin() + 6), "Lerc2 ");
  EXPECT_EQ(field<int32_t>(constant, 6), 3);
  EXPECT_EQ(field<double>(constant, 46), 5.0);
  EXPECT_EQ(field<double>(constant, 54), 5.0);

  BitMask none;
  none.setSize(8, 8);
  none.setAllInvalid();
  // With no valid pixel, neither mask bytes nor data are needed.
  EXPECT_EQ(encode(fives, 8, 8, 0.5, &none).size(), 66u);

  std::vector<int32_t> ramp(64);
  std::vector<float> framp(64);
  for (int k = 0; k < 64; ++k)
    framp[k] = static_cast<float>(ramp[k] = k);
  // For integer types the bound is rounded down to a whole number but not below 0.5, which means
  // lossless: 0.7 becomes 0.5 and 2.9 becomes 2. Float data keeps 0.7.
  EXPECT_EQ(field<double>(encode(ramp, 8, 8, 0.7), 38), 0.5);
  EXPECT_EQ(field<double>(encode(ramp, 8, 8, 2.9), 38), 2.0);
  EXPECT_EQ(field<double>(encode(framp, 8, 8, 0.7), 38), 0.7);
}

// Test tile modes, offset types and bit-stuffed entries byte for byte.
TEST(Lerc2, TileBytes) {
  std::vector<int32_t> twoTiles(8 * 16);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 16; ++j)
      twoTiles[i * 16 + j] = j < 8 ? 10 : i * 8 + (j - 8);
  // After the raw flag, 0xC3 0x0A is a constant tile with a one-byte offset of 10. 0xC5 is a mode
  // 1 tile with a one-byte offset of 0; its extra bit 0x04 comes from the tile's column, 8 / 8 =
  // 1, shifted left by two.
  EXPECT_EQ(dataSection(encode(twoTiles, 16, 8, 0.5), 5), (std::vector<Byte>{0x00, 0xC3, 0x0A, 0xC5, 0x00}));

  std::vector<int16_t> cycle(64);
  for (int k = 0; k < 64; ++k)
    cycle[k] = static_cast<int16_t>(k % 9 - 5);
  const std::vector<Byte> blob = encode(cycle, 8, 8, 0.5);
  // The values -5 to 3 become entries 0 to 8, four bits each: 66 + 1 raw flag + 1 tile head + 1
  // offset + 2 bytes of width and count + 32 = 103.
  EXPECT_EQ(blob.size(), 103u);
  // 0xFB is the offset -5, 0x84 the width of 4 and 0x40 the count of 64. Version 3 fills bytes
  // from the low bits, so entries 0 and 1 make 0x10.
  EXPECT_EQ(dataSection(blob, 8), (std::vector<Byte>{0x00, 0x81, 0xFB, 0x84, 0x40, 0x10, 0x32, 0x54}));

  std::vector<uint16_t> wide(256, 0);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      wide[i * 16 + j] = static_cast<uint16_t>((i * 8 + j) * 40000 / 63);
  const std::vector<Byte> wideBlob = encode(wide, 16, 16, 0.5);
  // Values up to 40000 need 16 bits, so bit-stuffing saves nothing and the first tile stays raw:
  // 66 + 1 + (1 + 64 × 2) + 3 one-byte zero tiles = 199.
  EXPECT_EQ(wideBlob.size(), 199u);
  EXPECT_EQ(dataSection(wideBlob, 2), (std::vector<Byte>{0x00, 0x00}));

  std::mt19937 rng(3);
  std::uniform_real_distribution<float> unit(-1000, 1000);
  std::vector<float> noise(256);
  for (float& v : noise)
    v = unit(rng);
  const std::vector<Byte> rawBlob = encode(noise, 16, 16, 0);
  // Lossless noise is stored as one raw block without tile heads: 66 + 1 + 256 × 4 = 1091.
  EXPECT_EQ(rawBlob.size(), 1091u);
  EXPECT_EQ(rawBlob[66], 1);
}

// Test that lossless 8-bit data takes the Huffman form only when it is
// smaller, and that one difference symbol always falls back to tiles.
TEST(Lerc2, HuffmanFlag) {
  std::mt19937 rng(5);
  std::vector<uint8_t> photo(128 * 128);
  for (int i = 0; i < 128; ++i)
    for (int j = 0; j < 128; ++j)
      photo[i * 128 + j] = static_cast<uint8_t>(100 + 60 * std::sin(i / 11.0) * std::cos(j / 7.0) + rng() % 5);
  const std::vector<Byte> huffman = encode(photo, 128, 128, 0.5);
  EXPECT_EQ(dataSection(huffman, 2), (std::vector<Byte>{0x00, 0x01}));

  std::vector<uint8_t> steps(32 * 32);
  for (int i = 0; i < 32; ++i)
    for (int j = 0; j < 32; ++j)
      steps[i * 32 + j] = static_cast<uint8_t>(1 + i + j); // every difference is 1
  EXPECT_EQ(dataSection(encode(steps, 32, 32, 0.5), 2), (std::vector<Byte>{0x00, 0x00}));
}

// Test that a large, smooth band is written with 16-pixel tiles.
TEST(Lerc2, LargerTilesUnderOneBitPerPixel) {
  std::vector<int16_t> blocks(1000 * 1000);
  for (int i = 0; i < 1000; ++i)
    for (int j = 0; j < 1000; ++j)
      blocks[static_cast<size_t>(i) * 1000 + j] = static_cast<int16_t>((i / 16) * 64 + j / 16);
  // Each 16 × 16 square is constant, so 8-pixel tiles take at most 3 bytes each: 125 × 125 × 3 =
  // 46875 bytes, well under one bit per pixel. That makes the encoder try 16-pixel tiles, which
  // need about a quarter as many.
  EXPECT_EQ(field<int32_t>(encode(blocks, 1000, 1000, 0.5), 26), 16);
}

// Test the per-band buffer check and the layout of several bands.
TEST(Lerc2, BuffersAndBands) {
  std::vector<int32_t> values(3 * 20 * 10);
  std::mt19937 rng(9);
  for (int32_t& v : values)
    v = static_cast<int32_t>(rng() % 1000);
  BitMask mask;
  mask.setSize(20, 10);
  mask.setAllValid();
  for (int k = 0; k < 200; k += 3)
    mask.setInvalid(k);
  const std::vector<Byte> blob = encode(values, 20, 10, 0.5, &mask, 3);

  size_t offset = 0;
  for (int b = 0; b < 3; ++b) {
    ASSERT_LT(offset + 66, blob.size());
    const std::vector<Byte> band(blob.begin() + static_cast<long>(offset), blob.end());
    const int32_t maskBytes = field<int32_t>(band, 62);
    // Later bands store a count of 0 and share the first band's mask.
    if (b == 0)
      EXPECT_GT(maskBytes, 0);
    else
      EXPECT_EQ(maskBytes, 0);
    const int32_t blobSize = field<int32_t>(band, 30);
    // The checksum covers the band's own bytes from 14 on, right behind the checksum field. The
    // copy in `band` runs on into later bands, so the stored blob size has to limit the range.
    EXPECT_EQ(Lerc2::computeChecksum(band.data() + 14, static_cast<size_t>(blobSize) - 14), field<uint32_t>(band, 10));
    offset += static_cast<size_t>(blobSize);
  }
  EXPECT_EQ(offset, blob.size());

  // Encoded once to learn the exact size; the buffer below is one byte short of it.
  const std::vector<Byte> single = encode(std::vector<int32_t>(values.begin(), values.begin() + 200), 20, 10, 0.5);
  std::vector<Byte> shortBuffer(single.size() - 1, 0xAB);
  // Starts at a value other than 0, so the check below proves that the call sets it.
  size_t written = 99;
  EXPECT_EQ(
      LercNS::encodeBands(values.data(), 20, 10, 1, nullptr, 0.5, shortBuffer.data(), shortBuffer.size(), written),
      LercResult::BufferTooSmall);
  EXPECT_EQ(shortBuffer, std::vector<Byte>(single.size() - 1, 0xAB)) << "nothing of the band is written";
  EXPECT_EQ(written, 0u);
}

// Test the argument checks, and that non-finite data and a NaN bound are
// refused before anything is written.
TEST(Lerc2, ArgumentsAndNonFiniteValues) {
  std::vector<float> data(16, 1.0f);
  std::vector<Byte> out(1024, 0xCD);
  size_t written = 0;
  BitMask otherSize;
  otherSize.setSize(3, 4);
  otherSize.setAllValid();
  struct Case {
    const char* what;
    const float* data;
    int cols, rows, bands;
    const BitMask* mask;
    double maxError;
    Byte* buffer;
    size_t size;
  };
  // NaN compares false with everything, so a plain test for a negative bound would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"null values", nullptr, 4, 4, 1, nullptr, 0, out.data(), out.size()},
      {"null buffer", data.data(), 4, 4, 1, nullptr, 0, nullptr, out.size()},
      {"cols 0", data.data(), 0, 4, 1, nullptr, 0, out.data(), out.size()},
      {"rows -1", data.data(), 4, -1, 1, nullptr, 0, out.data(), out.size()},
      {"bands 0", data.data(), 4, 4, 0, nullptr, 0, out.data(), out.size()},
      {"maxError -0.01", data.data(), 4, 4, 1, nullptr, -0.01, out.data(), out.size()},
      {"maxError NaN", data.data(), 4, 4, 1, nullptr, nan, out.data(), out.size()},
      {"buffer size 0", data.data(), 4, 4, 1, nullptr, 0, out.data(), 0},
      {"mask of another size", data.data(), 4, 4, 1, &otherSize, 0, out.data(), out.size()},
  };
  // Each case breaks one argument and leaves the others valid, so a refusal can be traced to that
  // argument.
  for (const Case& c : cases)
    EXPECT_EQ(LercNS::encodeBands(c.data, c.cols, c.rows, c.bands, c.mask, c.maxError, c.buffer, c.size, written),
              LercResult::InvalidArgument)
        << c.what;

  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    std::vector<float> withBad = data;
    withBad[5] = bad;
    std::fill(out.begin(), out.end(), 0xCD);
    EXPECT_EQ(LercNS::encodeBands(withBad.data(), 4, 4, 1, nullptr, 0.5, out.data(), out.size(), written),
              LercResult::Failure);
    EXPECT_EQ(out, std::vector<Byte>(1024, 0xCD));
    // The same value on an invalid pixel is not data.
    BitMask mask;
    mask.setSize(4, 4);
    mask.setAllValid();
    mask.setInvalid(5);
    EXPECT_EQ(LercNS::encodeBands(withBad.data(), 4, 4, 1, &mask, 0.5, out.data(), out.size(), written),
              LercResult::Success);
  }
}

} // namespace
