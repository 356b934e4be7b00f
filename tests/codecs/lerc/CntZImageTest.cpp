//===- codecs/lerc/CntZImageTest.cpp - LERC1 images and their reader ------===//
#include "codecs/lerc/CntZImage.h"

#include "codecs/lerc/BitStuffer.h"
#include "codecs/lerc/LercBlobBuilder.h"
#include "codecs/lerc/LercInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>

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

// What getLercBlobInfo reports of a LERC1 blob.
struct Described {
  LercResult result = LercResult::Failure;
  uint32_t bands = 0, valid = 0, blobSize = 0;
  double zMin = 0, zMax = 0;
};

bool operator==(const Described& a, const Described& b) {
  return a.result == b.result &&
         (a.result != LercResult::Success || (a.bands == b.bands && a.valid == b.valid && a.blobSize == b.blobSize &&
                                              a.zMin == b.zMin && a.zMax == b.zMax));
}

std::ostream& operator<<(std::ostream& os, const Described& d) {
  return os << "result " << static_cast<int>(d.result) << " bands " << d.bands << " valid " << d.valid << " size "
            << d.blobSize << " range " << d.zMin << " " << d.zMax;
}

Described describe(const Bytes& blob) {
  Described d;
  uint32_t info[7] = {};
  double ranges[3] = {};
  d.result = LercNS::getLercBlobInfo(blob.data(), static_cast<uint32_t>(blob.size()), info, ranges, 7, 3);
  d.bands = info[4];
  d.valid = info[5];
  d.blobSize = info[6];
  d.zMin = ranges[0];
  d.zMax = ranges[1];
  return d;
}

// The describer's walk done the plain way: every band read into a whole
// CntZImage, then its pixels counted. The oracle for the describer, which
// counts without an image.
Described describeThroughImages(const Bytes& blob) {
  Described d;
  if (blob.size() < LercNS::CntZImage::emptyBlobSize())
    return d;
  LercNS::CntZImage image;
  const Byte* ptr = blob.data();
  size_t remaining = blob.size();
  if (!image.read(ptr, remaining, 1e12, true))
    return d;
  d.zMin = FLT_MAX;
  d.zMax = -FLT_MAX;
  ptr = blob.data();
  remaining = blob.size();
  while (remaining >= LercNS::CntZImage::emptyBlobSize()) {
    if (!image.read(ptr, remaining, 1e12, false, d.bands > 0))
      break;
    ++d.bands;
    d.blobSize = static_cast<uint32_t>(blob.size() - remaining);
    d.valid = 0;
    for (int64_t k = 0; k < static_cast<int64_t>(image.getWidth()) * image.getHeight(); ++k)
      if (image.at(k).cnt > 0) {
        ++d.valid;
        d.zMin = std::min(d.zMin, static_cast<double>(image.at(k).z));
        d.zMax = std::max(d.zMax, static_cast<double>(image.at(k).z));
      }
  }
  d.result = d.bands > 0 ? LercResult::Success : LercResult::Failure;
  return d;
}

Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

template <typename V> Bytes bytesOf(std::initializer_list<V> values) {
  Bytes out;
  for (V v : values)
    put<V>(out, v);
  return out;
}

// 5 × 3 counts in 3 × 3 tiles (columns 2, 2, 1 wide) of every kind: all
// valid, none, raw floats, -1, a bit-stuffed block, a 0-bit block with
// offset 1, all valid, raw floats, none. Valid: row 0 cols 0 1 4, row 1
// cols 2 4, row 2 cols 0 1 2.
Lerc1Part tiledCounts() {
  Lerc1Part part{2, 2, 1.0f, {}};
  auto add = [&](const Bytes& b) { part.data.insert(part.data.end(), b.begin(), b.end()); };
  add({4, 2, 0});
  add(bytesOf<float>({1.0f}));
  add({3, 1});
  add(bytesOf<float>({0.0f}));
  add(lerc1BitStuffed({1, 0}, 1));
  add({1 | (2 << 6), 1, 0x80, 1, 4, 0});
  add(bytesOf<float>({0.5f, -1.0f}));
  add({2});
  return part;
}

// Value tiles over the three column ranges of tiledCounts(): four raw
// values, a bit-stuffed block with offset 10 and step 1, a constant -7.
Lerc1Part tiledValues() {
  Lerc1Part part{1, 2, 20.0f, {0}};
  auto add = [&](const Bytes& b) { part.data.insert(part.data.end(), b.begin(), b.end()); };
  add(bytesOf<float>({1, 2, 3, 4}));
  add({1});
  add(bytesOf<float>({10.0f}));
  add(lerc1BitStuffed({1, 3}, 2));
  add({3 | (1 << 6)});
  add(bytesOf<int16_t>({-7}));
  return part;
}

std::vector<Bytes> describerBlobs() {
  const Lerc1Part allOne{0, 0, 1.0f, {}};
  Lerc1Part stuffedAllValid{1, 1, 100.0f, {1 | (2 << 6), 3}};
  const Bytes block = lerc1BitStuffed({0, 1, 2, 3, 4, 5}, 3);
  stuffedAllValid.data.insert(stuffedAllValid.data.end(), block.begin(), block.end());
  const Lerc1Part zeroBitValues{1, 1, 9.0f, {1 | (2 << 6), 5, 0x80, 8}};
  const Lerc1Part noValueTiles{-1, 1, 0.0f, {}};
  const Bytes masked = lerc1Blob(4, 2, 0.01, maskedCounts(), rawValues({1, 2, 4, 5, 6, 7, 8}));
  const Bytes tiled = lerc1Blob(5, 3, 0.5, tiledCounts(), tiledValues());
  return {
      masked,
      concat(masked, lerc1ValuesBlob(4, 2, 0.01, rawValues(std::vector<float>(7, 2.5f)))),
      tiled,
      concat(tiled, lerc1ValuesBlob(5, 3, 0.5, rawValues({-9, 1, 1, 1, 1, 1, 1, 1}))),
      lerc1Blob(5, 3, 0.5, tiledCounts(), zeroBitValues),
      lerc1Blob(5, 3, 0.5, tiledCounts(), noValueTiles),
      concat(tiled, concat(lerc1ValuesBlob(5, 3, 0.5, noValueTiles), Bytes(30, 0))),
      lerc1Blob(3, 2, 0.5, allOne, stuffedAllValid),
      lerc1Blob(3, 2, 0.5, Lerc1Part{0, 0, 0.0f, {}}, stuffedAllValid),
      smallestLerc1Blob(7, 3),
  };
}

// Test the describer's count and range of LERC1 blobs with every kind of
// count and value tile, literally for two of them.
TEST(CntZImage, DescriberCountsWithoutAnImage) {
  const std::vector<Bytes> blobs = describerBlobs();
  Described tiled = describe(blobs[2]);
  EXPECT_EQ(tiled.result, LercResult::Success);
  EXPECT_EQ(tiled.valid, 8u);
  EXPECT_EQ(tiled.zMin, -7.0);
  EXPECT_EQ(tiled.zMax, 13.0);
  Described later = describe(blobs[3]);
  EXPECT_EQ(later.bands, 2u);
  EXPECT_EQ(later.zMin, -9.0);
  for (size_t i = 0; i < blobs.size(); ++i)
    EXPECT_EQ(describe(blobs[i]), describeThroughImages(blobs[i])) << "blob " << i;
}

// Test that mutated and truncated blobs are described exactly as reading
// them into whole images would describe them.
TEST(CntZImage, DescriberAgreesWithImagesOnMutations) {
  int compared = 0;
  for (const Bytes& blob : describerBlobs()) {
    for (size_t at = 0; at < blob.size(); ++at)
      for (int change : {0x00, 0xFF, 0x01, 0x80, 0x40, 0x03}) {
        Bytes mutated = blob;
        mutated[at] = change == 0x00 || change == 0xFF ? static_cast<Byte>(change) : mutated[at] ^ change;
        ASSERT_EQ(describe(mutated), describeThroughImages(mutated)) << "byte " << at << " change " << change;
        ++compared;
      }
    for (size_t length = 1; length < blob.size(); ++length) {
      const Bytes cut(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(length));
      ASSERT_EQ(describe(cut), describeThroughImages(cut)) << "length " << length;
    }
  }
  EXPECT_GT(compared, 5000);
}

// Test blobs of a few bytes that declare images of up to 2^28 pixels: the
// describer answers at once, without the gigabytes a whole image would take
// (peak memory: LercMemoryTest).
TEST(CntZImage, HugeDeclaredImagesAreDescribedFromTheirBytes) {
  for (const HugeLerc1Blob& h : hugeLerc1Blobs()) {
    const Described d = describe(h.blob);
    EXPECT_EQ(d.result, LercResult::Success) << h.what;
    EXPECT_EQ(d.valid, h.valid) << h.what;
    EXPECT_EQ(d.zMin, h.value) << h.what;
    EXPECT_EQ(d.zMax, h.value) << h.what;
    // A caller whose buffer does not match is refused before anything is
    // allocated.
    std::vector<float> out(64);
    EXPECT_EQ(
        LercNS::decodeLercBlob(h.blob.data(), static_cast<uint32_t>(h.blob.size()), nullptr, 8, 8, 1, 6, out.data()),
        LercResult::Failure)
        << h.what;
  }
}

} // namespace
