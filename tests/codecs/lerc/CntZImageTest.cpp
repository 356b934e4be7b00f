//===- codecs/lerc/CntZImageTest.cpp - LERC1 images and their reader ------===//
#include "codecs/lerc/CntZImage.h"

#include "codecs/lerc/BitStuffer.h"
#include "codecs/lerc/LercBlobBuilder.h"
#include "codecs/lerc/LercInterface.h"

#include <gtest/gtest.h>

namespace {

using namespace vrdtest;
using LercNS::Byte;
using LercNS::LercResult;

// A 4 × 2 image whose pixel 2 has count 0: count part as a run-length mask.
Lerc1Part maskedCounts() {
  return Lerc1Part{0, 0, 1.0f, {0x01, 0x00, 0xDF, 0x00, 0x80}};
}

Lerc1Part rawValues(const std::vector<float>& validValues) {
  Lerc1Part part{1, 1, 0.0f, {0}};
  for (float v : validValues) {
    put<float>(part.data, v);
    part.maxValue = std::max(part.maxValue, v);
  }
  return part;
}

// Test two bands: the second decodes from its value part with the first
// band's counts; pixels without count are invalid and keep the caller's values.
TEST(CntZImage, TwoBandsShareTheCounts) {
  Bytes blob = lerc1Blob(4, 2, 0.01, maskedCounts(), rawValues({1, 2, 4, 5, 6, 7, 8}));
  // Later bands hold at least 67 bytes; raw values make this one long enough.
  const Bytes band1 = lerc1ValuesBlob(4, 2, 0.01, rawValues(std::vector<float>(7, 2.5f)));
  blob.insert(blob.end(), band1.begin(), band1.end());
  std::vector<float> out(16, -7);
  Bytes valid(8);
  ASSERT_EQ(
      LercNS::decodeLercBlob(blob.data(), static_cast<uint32_t>(blob.size()), valid.data(), 4, 2, 2, 6, out.data()),
      LercResult::Success);
  EXPECT_EQ(valid, (Bytes{1, 1, 0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 8), (std::vector<float>{1, 2, -7, 4, 5, 6, 7, 8}));
  EXPECT_EQ(std::vector<float>(out.begin() + 8, out.end()),
            (std::vector<float>{2.5, 2.5, -7, 2.5, 2.5, 2.5, 2.5, 2.5}));

  uint32_t info[7];
  ASSERT_EQ(LercNS::getLercBlobInfo(blob.data(), static_cast<uint32_t>(blob.size()), info, nullptr, 7, 0),
            LercResult::Success);
  EXPECT_EQ(info[4], 2u);
  EXPECT_EQ(info[5], 7u);
}

// Test that integer output rounds with floor(v + 0.5).
TEST(CntZImage, IntegerOutputRoundsHalfUp) {
  const Bytes blob = lerc1Blob(2, 1, 0.01, Lerc1Part{0, 0, 1.0f, {}}, rawValues({2.5f, -2.5f}));
  std::vector<int32_t> out(2);
  ASSERT_EQ(LercNS::decodeLercBlob(blob.data(), static_cast<uint32_t>(blob.size()), nullptr, 2, 1, 1, 4, out.data()),
            LercResult::Success);
  EXPECT_EQ(out, (std::vector<int32_t>{3, -2}));
}

// Test the tiling rule: 100 rows in 12 tile rows are twelve of 8 and one of 4.
TEST(CntZImage, TilingRule) {
  Lerc1Part values{12, 1, 100.0f, {}};
  for (int tile = 0; tile < 13; ++tile)
    values.data.insert(values.data.end(), {static_cast<Byte>(0x03 | (2 << 6)), static_cast<Byte>(tile)});
  const Bytes blob = lerc1Blob(1, 100, 0.01, Lerc1Part{0, 0, 1.0f, {}}, values);
  std::vector<float> out(100);
  ASSERT_EQ(LercNS::decodeLercBlob(blob.data(), static_cast<uint32_t>(blob.size()), nullptr, 1, 100, 1, 6, out.data()),
            LercResult::Success);
  for (int row = 0; row < 100; ++row)
    EXPECT_EQ(out[row], static_cast<float>(row / 8)) << row;
}

// Test the header checks and hostile parts.
TEST(CntZImage, RefusedHeadersAndParts) {
  const Lerc1Part counts{0, 0, 1.0f, {}};
  const Lerc1Part oneTile{1, 1, 0.0f, {2}};
  struct Case {
    const char* what;
    Bytes blob;
  };
  auto withHeader = [&](Bytes header) {
    appendPart(header, counts);
    appendPart(header, oneTile);
    return header;
  };
  Lerc1Part negative = oneTile;
  negative.byteCountOverride = -100;
  const Case cases[] = {
      {"version 10", withHeader(lerc1Header(1, 1, 0.01, 10))},
      {"version 12", withHeader(lerc1Header(1, 1, 0.01, 12))},
      {"image type 7", withHeader(lerc1Header(1, 1, 0.01, 11, 7))},
      {"width 20001", withHeader(lerc1Header(20001, 1, 0.01))},
      {"maxError above the bound", withHeader(lerc1Header(1, 1, 1e13))},
      {"20000 x 20000 in 67 bytes", withHeader(lerc1Header(20000, 20000, 0.01))},
      {"tile rows 0 with data", lerc1Blob(1, 1, 0.01, counts, Lerc1Part{0, 1, 0.0f, {2}})},
      {"part byte count -100", lerc1Blob(1, 1, 0.01, counts, negative)},
  };
  for (const Case& c : cases) {
    LercNS::CntZImage image;
    const LercNS::Byte* ptr = c.blob.data();
    size_t remaining = c.blob.size();
    EXPECT_FALSE(image.read(ptr, remaining, 1e12)) << c.what;
    uint32_t info[7];
    EXPECT_EQ(LercNS::getLercBlobInfo(c.blob.data(), static_cast<uint32_t>(c.blob.size()), info, nullptr, 7, 0),
              LercResult::Failure)
        << c.what;
  }
}

// Test that a block of 0 bits per element reads as N zeros.
TEST(CntZImage, ZeroBitBlockIsZeros) {
  const Bytes block = {0x80, 0x05};
  const LercNS::Byte* ptr = block.data();
  size_t remaining = block.size();
  std::vector<uint32_t> values{9};
  ASSERT_TRUE(LercNS::BitStuffer::read(ptr, remaining, values, 64));
  EXPECT_EQ(values, std::vector<uint32_t>(5, 0));
  EXPECT_EQ(remaining, 0u);
}

} // namespace
