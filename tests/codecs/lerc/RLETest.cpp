//===- codecs/lerc/RLETest.cpp - Run-length coding of LERC mask bytes -----===//
#include "codecs/lerc/RLE.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using LercNS::Byte;
using LercNS::RLE;

// Uses EXPECT rather than ASSERT because gtest's fatal assertions need a function returning void.
// The result is cut to the reported length.
std::vector<Byte> compress(const std::vector<Byte>& bytes) {
  std::unique_ptr<Byte[]> stream;
  size_t length = 0;
  EXPECT_TRUE(RLE(5).compress(bytes.data(), bytes.size(), stream, length));
  return std::vector<Byte>(stream.get(), stream.get() + length);
}

// Test the segments the coder chooses, byte for byte.
TEST(RLE, SegmentsAsTheWriterChoosesThem) {
  // Each segment starts with a signed 16-bit count, low byte first: positive for literal bytes,
  // negative for a run of one byte. Five equal bytes stay literal, while six become a run, 0xFFFA
  // = -6. The count -32768 (00 80) ends the stream.
  EXPECT_EQ(compress(std::vector<Byte>(5, 9)), (std::vector<Byte>{5, 0, 9, 9, 9, 9, 9, 0x00, 0x80}));
  EXPECT_EQ(compress(std::vector<Byte>(6, 9)), (std::vector<Byte>{0xFA, 0xFF, 9, 0x00, 0x80}));
  // A run stops at 32767 because -32768 is the end marker, so 40000 splits into 32767 + 7233.
  EXPECT_EQ(compress(std::vector<Byte>(40000, 3)),
            (std::vector<Byte>{0x01, 0x80, 3, 0xBF, 0xE3, 3, 0x00, 0x80})); // -32767, -7233, end
  EXPECT_EQ(compress({0x7F, 0xFF}), (std::vector<Byte>{0x02, 0x00, 0x7F, 0xFF, 0x00, 0x80}));

  // One byte more than a literal segment can count, which forces a second segment.
  std::vector<Byte> noRuns(32768);
  // The cast wraps at 256, so neighbouring bytes always differ and no run can form.
  for (size_t i = 0; i < noRuns.size(); ++i)
    noRuns[i] = static_cast<Byte>(i);
  const std::vector<Byte> stream = compress(noRuns);
  ASSERT_EQ(stream.size(), 2 + 32767 + 2 + 1 + 2u);
  EXPECT_EQ(stream[0], 0xFF);
  EXPECT_EQ(stream[1], 0x7F);
  EXPECT_EQ(stream[2 + 32767], 1);
  EXPECT_EQ(stream[2 + 32767 + 1], 0);
}

// Test that the counted length equals the stream and the stream expands back.
TEST(RLE, CountedLengthAndRoundTrip) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<Byte> bytes(1 + rng() % 3000);
    const bool runHeavy = trial % 2 == 0;
    // Even trials repeat the previous byte about seven times in eight; odd trials draw from all
    // 256 values and so are mostly literal.
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = runHeavy && i > 0 && rng() % 8 != 0 ? bytes[i - 1] : static_cast<Byte>(rng() % (runHeavy ? 3 : 256));
    const std::vector<Byte> stream = compress(bytes);
    EXPECT_EQ(RLE(5).computeNumBytes(bytes.data(), bytes.size()), stream.size());
    std::vector<Byte> back(bytes.size());
    ASSERT_TRUE(RLE(5).decompress(stream.data(), stream.size(), back.data(), back.size()));
    EXPECT_EQ(back, bytes);
  }
  EXPECT_EQ(RLE(5).computeNumBytes(nullptr, 4), 0u);
}

// Test that malformed streams are refused without reading or writing outside
// either range (ASan).
TEST(RLE, MalformedStreamsAreRefused) {
  const std::vector<Byte> mask{0x7F, 0xFF};
  const std::vector<Byte> good{0x02, 0x00, 0x7F, 0xFF, 0x00, 0x80};
  struct Case {
    const char* what;
    std::vector<Byte> stream;
    size_t outLength;
  };
  // Zero count has an empty output, so length alone cannot explain its refusal.
  const Case cases[] = {
      {"one byte short of the end marker", {0x02, 0x00, 0x7F, 0xFF, 0x00}, 2},
      {"expands one byte too long", {0x03, 0x00, 0x7F, 0xFF, 0x01, 0x00, 0x80}, 2},
      {"expands one byte too short", {0x01, 0x00, 0x7F, 0x00, 0x80}, 2},
      {"no end marker", {0x02, 0x00, 0x7F, 0xFF}, 2},
      {"run past the output", {0xF0, 0xFF, 0x55, 0x00, 0x80}, 2},
      {"literal past the stream", {0x10, 0x00, 0x7F}, 16},
      {"zero count", {0x00, 0x00, 0x00, 0x80}, 0},
  };
  for (const Case& c : cases) {
    // Heap arrays of the exact size let ASan report an access even one byte past the end.
    auto stream = std::make_unique<Byte[]>(c.stream.size());
    std::copy(c.stream.begin(), c.stream.end(), stream.get());
    auto out = std::make_unique<Byte[]>(c.outLength);
    EXPECT_FALSE(RLE(5).decompress(stream.get(), c.stream.size(), out.get(), c.outLength)) << c.what;
  }
  // The well-formed stream must still decode, which shows that the decoder does not simply refuse
  // everything.
  std::vector<Byte> out(2);
  EXPECT_TRUE(RLE(5).decompress(good.data(), good.size(), out.data(), out.size()));
  EXPECT_EQ(out, mask);
}

} // namespace
