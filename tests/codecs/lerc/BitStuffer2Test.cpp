//===- codecs/lerc/BitStuffer2Test.cpp - Bit-stuffed blocks of LERC2 ------===//
#include "codecs/lerc/BitStuffer2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using LercNS::BitStuffer2;
using LercNS::Byte;
using Sorted = std::vector<std::pair<uint32_t, uint32_t>>;

std::vector<Byte> encodeSimple(const std::vector<uint32_t>& values, bool& ok) {
  std::vector<Byte> out(16 + values.size() * 4);
  Byte* ptr = out.data();
  ok = BitStuffer2().encodeSimple(ptr, values);
  out.resize(static_cast<size_t>(ptr - out.data()));
  return out;
}

Sorted sortedOf(const std::vector<uint32_t>& values) {
  Sorted sorted;
  for (size_t i = 0; i < values.size(); ++i)
    sorted.emplace_back(values[i], static_cast<uint32_t>(i));
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

// Test the plain block's head, count width and least-significant-bit-first
// packing.
TEST(BitStuffer2, EncodeSimpleHeadCountAndPacking) {
  bool ok = false;
  EXPECT_EQ(encodeSimple({0, 1, 2, 3}, ok), (std::vector<Byte>{0x82, 0x04, 0xE4}));
  EXPECT_TRUE(ok);
  const std::vector<Byte> b300 = encodeSimple(std::vector<uint32_t>(300, 1), ok);
  EXPECT_EQ(b300[0] >> 6, 1);
  EXPECT_EQ(b300[1] | (b300[2] << 8), 300);
  EXPECT_EQ(b300.size(), 1 + 2 + 38u);
  const std::vector<Byte> b70000 = encodeSimple(std::vector<uint32_t>(70000, 1), ok);
  EXPECT_EQ(b70000[0] >> 6, 0);
  EXPECT_EQ(b70000[1] | (b70000[2] << 8) | (b70000[3] << 16), 70000);
  EXPECT_EQ(BitStuffer2::computeNumBytesSimple(70000, 1), b70000.size());

  encodeSimple({1, 0x80000000u}, ok);
  EXPECT_FALSE(ok);
  std::vector<Byte> out(64);
  Byte* ptr = out.data();
  EXPECT_FALSE(BitStuffer2().encodeLut(ptr, sortedOf({0, 0x80000000u, 0x80000000u})));
}

// Test the table form: sizes, the tie that keeps the plain form, the table
// limit, and that decoding restores the input order.
TEST(BitStuffer2, TableFormSizesLimitsAndRoundTrip) {
  bool useLut = true;
  EXPECT_EQ(BitStuffer2::computeNumBytesLut(sortedOf({0, 0, 0, 0, 0, 0, 7, 7}), useLut), 5u);
  EXPECT_FALSE(useLut);

  std::vector<uint32_t> distinct(256);
  for (uint32_t i = 0; i < 256; ++i)
    distinct[i] = i; // 0 and 255 non-zero values
  std::vector<Byte> out(2048);
  Byte* ptr = out.data();
  EXPECT_FALSE(BitStuffer2().encodeLut(ptr, sortedOf(distinct)));

  ptr = out.data();
  BitStuffer2 stuffer;
  ASSERT_TRUE(stuffer.encodeLut(ptr, sortedOf({0, 5, 0, 9, 5})));
  EXPECT_EQ(out[0] & 0x20, 0x20);
  EXPECT_EQ(out[2], 3) << "table byte: two entries plus one";
  const size_t length = static_cast<size_t>(ptr - out.data());
  const Byte* in = out.data();
  size_t remaining = length;
  std::vector<uint32_t> values;
  ASSERT_TRUE(stuffer.decode(in, remaining, values, 100, 3));
  EXPECT_EQ(values, (std::vector<uint32_t>{0, 5, 0, 9, 5}));
  EXPECT_EQ(remaining, 0u);
}

// Test a hand-computed version-2 block: 11 values of 3 bits are one full
// 32-bit word (most significant bit first) plus one stored byte. The block
// sits at the very end of its allocation, so ASan sees any read past it.
TEST(BitStuffer2, DecodesVersion2WordsWithoutReadingPastTheBlock) {
  // 111 110 101 100 011 010 001 000 111 001 10|1 -> word 0xFAC688E6, then the
  // top byte 0x80 of the last word.
  const Byte block[] = {0x83, 0x0B, 0xE6, 0x88, 0xC6, 0xFA, 0x80};
  auto exact = std::make_unique<Byte[]>(sizeof block);
  std::copy(block, block + sizeof block, exact.get());
  const Byte* ptr = exact.get();
  size_t remaining = sizeof block;
  std::vector<uint32_t> values;
  ASSERT_TRUE(BitStuffer2().decode(ptr, remaining, values, 64, 2));
  EXPECT_EQ(values, (std::vector<uint32_t>{7, 6, 5, 4, 3, 2, 1, 0, 7, 1, 5}));
  EXPECT_EQ(remaining, 0u);
}

// Test that malformed blocks are refused before anything is sized from them.
TEST(BitStuffer2, MalformedBlocksAreRefused) {
  struct Case {
    const char* what;
    std::vector<Byte> block;
    size_t maxCount;
  };
  const Case cases[] = {
      {"count width code 3", {0xC1, 0x02, 0xFF}, 64},
      {"count 0", {0x81, 0x00}, 64},
      {"count above the tile", {0x81, 0x41, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 64},
      {"count 0xFFFFFFFF in 6 bytes", {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, size_t(1) << 40},
      {"values past the end", {0x88, 0x08, 0x01, 0x02}, 64},
      {"table byte 0", {0xA1, 0x02, 0x00, 0x00}, 64},
      {"index beyond the table", {0xA1, 0x02, 0x03, 0x03, 0x0F}, 64},
      {"missing head", {}, 64},
  };
  for (const Case& c : cases) {
    auto bytes = std::make_unique<Byte[]>(c.block.size() + 1);
    std::copy(c.block.begin(), c.block.end(), bytes.get());
    const Byte* ptr = bytes.get();
    size_t remaining = c.block.size();
    std::vector<uint32_t> values;
    EXPECT_FALSE(BitStuffer2().decode(ptr, remaining, values, c.maxCount, 3)) << c.what;
    EXPECT_LE(values.size(), 64u) << c.what;
  }
}

// Test round trips of both forms and both packings' readers over random data.
TEST(BitStuffer2, RandomRoundTrips) {
  std::mt19937 rng(11);
  BitStuffer2 stuffer;
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<uint32_t> values(1 + rng() % 300);
    const uint32_t range = 1u << (rng() % 31);
    const bool fewDistinct = trial % 2 == 0;
    for (uint32_t& v : values)
      v = fewDistinct ? (rng() % 4) * (range / 4) : rng() % range;
    std::vector<Byte> out(16 + values.size() * 5);
    Byte* ptr = out.data();
    bool useLut = false;
    const Sorted sorted = sortedOf(values);
    const uint32_t expected = BitStuffer2::computeNumBytesLut(sorted, useLut);
    const bool lut = useLut && sorted[0].first == 0;
    ASSERT_TRUE(lut ? stuffer.encodeLut(ptr, sorted) : stuffer.encodeSimple(ptr, values));
    const size_t length = static_cast<size_t>(ptr - out.data());
    if (lut) {
      EXPECT_EQ(length, expected);
    }
    const Byte* in = out.data();
    size_t remaining = length;
    std::vector<uint32_t> back;
    ASSERT_TRUE(stuffer.decode(in, remaining, back, values.size(), 3));
    EXPECT_EQ(back, values);
  }
}

} // namespace
