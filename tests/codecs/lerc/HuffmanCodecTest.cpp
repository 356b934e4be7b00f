//===- codecs/lerc/HuffmanCodecTest.cpp - Huffman codes of LERC2 rasters --===//
#include "codecs/lerc/HuffmanCodec.h"

#include "codecs/lerc/BitStuffer2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using LercNS::Byte;
using LercNS::HuffmanCodec;
using Codes = HuffmanCodec::CodeTable;

Codes codesOf(const std::vector<int32_t>& histogram) {
  HuffmanCodec codec;
  EXPECT_TRUE(codec.computeCodes(histogram));
  return codec.getCodes();
}

// Test canonical codes: longer codes get the smaller values, equal lengths
// follow symbol order.
TEST(HuffmanCodec, CanonicalCodes) {
  EXPECT_EQ(codesOf({2, 1, 1}), (Codes{{1, 1}, {2, 0}, {2, 1}}));
  EXPECT_EQ(codesOf({5, 5, 5, 5}), (Codes{{2, 0}, {2, 1}, {2, 2}, {2, 3}}));
  HuffmanCodec codec;
  EXPECT_FALSE(codec.computeCodes({0, 9, 0})) << "a single used symbol cannot be coded";
  EXPECT_FALSE(codec.computeCodes({}));
}

// Test that the code range wraps around the table's end when that is shorter.
TEST(HuffmanCodec, RangeWrapsAroundTheLongestGap) {
  Codes codes(256, {0, 0});
  for (int s : {0, 1, 2, 253, 254, 255})
    codes[s] = {3, 0};
  HuffmanCodec codec;
  ASSERT_TRUE(codec.setCodes(codes));
  int i0 = 0, i1 = 0, maxLength = 0;
  ASSERT_TRUE(codec.getRange(i0, i1, maxLength));
  EXPECT_EQ(i0, 253);
  EXPECT_EQ(i1, 259);
  EXPECT_EQ(maxLength, 3);
}

// Doubling counts give one code per length: n symbols, longest code n - 1.
std::vector<int32_t> chainHistogram(int symbols) {
  std::vector<int32_t> histogram(256, 0);
  for (int s = 0; s < symbols; ++s)
    histogram[s] = s == 0 ? 1 : (1 << (s - 1));
  return histogram;
}

// Test that codes up to 12 bits need no tree, 13 bits do, and that every
// symbol decodes back either way.
TEST(HuffmanCodec, LookupTableAndTreeDecodeEverySymbol) {
  for (int symbols : {13, 14}) {
    HuffmanCodec encoder;
    ASSERT_TRUE(encoder.computeCodes(chainHistogram(symbols)));
    int i0, i1, maxLength;
    ASSERT_TRUE(encoder.getRange(i0, i1, maxLength));
    EXPECT_EQ(maxLength, symbols - 1);
    HuffmanCodec decoder;
    ASSERT_TRUE(decoder.setCodes(encoder.getCodes()));
    int lookupBits = 0;
    ASSERT_TRUE(decoder.buildDecoder(lookupBits));
    EXPECT_EQ(lookupBits, 12);
    EXPECT_EQ(decoder.hasTree(), symbols == 14);

    // Pack every symbol twice, most significant bit first, plus a closing word.
    std::vector<uint32_t> words(64, 0);
    size_t bit = 0;
    for (int round = 0; round < 2; ++round)
      for (int s = 0; s < symbols; ++s) {
        const auto [length, code] = encoder.getCodes()[s];
        for (int b = length - 1; b >= 0; --b, ++bit)
          if ((code >> b) & 1u)
            words[bit / 32] |= 0x80000000u >> (bit % 32);
      }
    std::vector<Byte> bytes(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    size_t word = 0;
    int bitPos = 0;
    for (int round = 0; round < 2; ++round)
      for (int s = 0; s < symbols; ++s) {
        int symbol = -1;
        ASSERT_TRUE(decoder.decodeOne(bytes.data(), words.size(), word, bitPos, symbol));
        EXPECT_EQ(symbol, s);
      }
  }
}

std::vector<Byte> writeTable(const std::vector<int32_t>& histogram) {
  HuffmanCodec encoder;
  EXPECT_TRUE(encoder.computeCodes(histogram));
  HuffmanCodec writer;
  EXPECT_TRUE(writer.setCodes(encoder.getCodes()));
  std::vector<Byte> out(4096);
  Byte* ptr = out.data();
  EXPECT_TRUE(writer.writeCodeTable(ptr));
  out.resize(static_cast<size_t>(ptr - out.data()));
  return out;
}

// Test the code table round trip, the table versions a reader accepts, and
// the size limits of reading and of setCodes.
TEST(HuffmanCodec, CodeTableVersionsAndLimits) {
  std::vector<int32_t> histogram(256, 0);
  for (int s = 0; s < 256; s += 3)
    histogram[s] = 1 + s % 17;
  const std::vector<Byte> table = writeTable(histogram);
  for (int32_t version : {1, 2, 3, 4}) {
    std::vector<Byte> bytes = table;
    std::memcpy(bytes.data(), &version, 4);
    const Byte* ptr = bytes.data();
    size_t remaining = bytes.size();
    HuffmanCodec reader;
    EXPECT_EQ(reader.readCodeTable(ptr, remaining, 3), version >= 2) << "table version " << version;
    if (version >= 2) {
      EXPECT_EQ(remaining, 0u);
      EXPECT_EQ(reader.getCodes(), codesOf(histogram));
    }
  }

  // A 32768-entry table with two 1-bit codes: readable, but not usable.
  std::vector<Byte> big(64, 0);
  Byte* ptr = big.data();
  for (int32_t field : {4, 32768, 0, 2}) {
    std::memcpy(ptr, &field, 4);
    ptr += 4;
  }
  ASSERT_TRUE(LercNS::BitStuffer2().encodeSimple(ptr, {1, 1}));
  const uint32_t codes = 0x40000000u; // "0", "1"
  std::memcpy(ptr, &codes, 4);
  ptr += 4;
  const Byte* in = big.data();
  size_t remaining = static_cast<size_t>(ptr - big.data());
  HuffmanCodec reader;
  ASSERT_TRUE(reader.readCodeTable(in, remaining, 3));
  EXPECT_EQ(reader.getCodes().size(), 32768u);
  HuffmanCodec user;
  EXPECT_FALSE(user.setCodes(reader.getCodes()));
}

// Test that hostile code tables are refused without reading outside them.
TEST(HuffmanCodec, HostileCodeTablesAreRefused) {
  auto table = [](std::vector<int32_t> fields, std::vector<uint32_t> lengths) {
    std::vector<Byte> bytes(16 + 8 + lengths.size() * 4 + 8, 0);
    Byte* ptr = bytes.data();
    for (int32_t field : fields) {
      std::memcpy(ptr, &field, 4);
      ptr += 4;
    }
    if (!lengths.empty()) {
      EXPECT_TRUE(LercNS::BitStuffer2().encodeSimple(ptr, lengths));
    }
    bytes.resize(static_cast<size_t>(ptr - bytes.data()) + 4);
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<Byte> bytes;
  };
  const Case cases[] = {
      {"i0 = -5", table({4, 256, -5, 2}, {1, 1, 1, 1, 1, 1, 1})},
      {"range longer than the table", table({4, 4, 0, 6}, {1, 2, 3, 3, 3, 3})},
      {"a code length of 33", table({4, 256, 0, 2}, {1, 33})},
      {"size 0", table({4, 0, 0, 1}, {1})},
      {"lengths block shorter than the range", table({4, 256, 0, 3}, {1, 1})},
      {"truncated fields", std::vector<Byte>{4, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Byte* ptr = c.bytes.data();
    size_t remaining = c.bytes.size();
    HuffmanCodec reader;
    EXPECT_FALSE(reader.readCodeTable(ptr, remaining, 3)) << c.what;
  }
}

} // namespace
