//===- codecs/lerc/Lerc2DecoderTest.cpp - Reading LERC2 blobs -------------===//
#include "codecs/lerc/Lerc2.h"

#include "codecs/lerc/LercBlobBuilder.h"
#include "codecs/lerc/LercCorpus.h"
#include "codecs/lerc/LercFuzzHarness.h"
#include "codecs/lerc/LercInterface.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

using namespace vrdtest;
using LercNS::Byte;
using LercNS::LercResult;

// Feeds LERC2 blobs to the band decoder and checks the decoded values or the result code.
// Hand-built version 2 blobs give control over single header and tile bytes, while version 3 blobs
// come from encodeWithOurs() and are then altered in place. A version 3 blob altered on purpose
// has to be resealed with Lerc2Blob::seal(), or decoding stops at the checksum and never reaches
// the altered field. decode() sizes and zeroes the output before each call, so no value carries
// over from an earlier one.
template <typename T> LercResult decode(const Bytes& blob, int cols, int rows, std::vector<T>& out, int bands = 1) {
  out.assign(static_cast<size_t>(cols) * rows * bands, T(0));
  return LercNS::decodeBands(out.data(), blob.data(), blob.size(), cols, rows, bands, nullptr);
}

// A 1 × 1 band in tile mode 1: offset, then one bit-stuffed entry (version 2,
// top-first words).
Bytes modeOneBlob(int32_t dataType, double maxError, double maxValue, Byte offsetType, Bytes offset, Byte bits,
                  Byte packed) {
  Lerc2Blob b;
  b.dataType = dataType;
  b.maxError = maxError;
  b.minValue = 0;
  b.maxValue = maxValue;
  put<int32_t>(b.body, 0);                                       // mask bytes
  b.body.push_back(0);                                           // raw flag
  // The low bits select mode 1 and the top two bits hold the offset type. Type 0 gives 0x01 and an
  // offset in the band's own type, eight bytes for double; type 3 gives 0xC1 and, for int32, a
  // one-byte offset.
  b.body.push_back(static_cast<Byte>(0x01 | (offsetType << 6))); // tile head
  b.body.insert(b.body.end(), offset.begin(), offset.end());
  // The low bits of the first byte are the entry width, and 0x80 says that the count takes one
  // byte, here 1. The entry fills the top bits of the packed byte.
  b.body.insert(b.body.end(), {static_cast<Byte>(0x80 | bits), 0x01, packed});
  return b.build();
}

Bytes doubleBytes(double v) {
  Bytes out;
  put<double>(out, v);
  return out;
}

// Test mode-1 values: offset + entry × 2 × maxError, capped at the maximum.
TEST(Lerc2Decoder, QuantizedValuesAreCappedAtTheMaximum) {
  std::vector<double> out;
  // The top four bits of 0xA0 are entry 10, so the value is 1.0 + 10 × 2 × 0.1 = 3.0, under the
  // maximum of 3.5. With a maximum of 2.95 the same bytes must give 2.95.
  ASSERT_EQ(decode(modeOneBlob(7, 0.1, 3.5, 0, doubleBytes(1.0), 4, 0xA0), 1, 1, out), LercResult::Success);
  EXPECT_EQ(out[0], 3.0);
  ASSERT_EQ(decode(modeOneBlob(7, 0.1, 2.95, 0, doubleBytes(1.0), 4, 0xA0), 1, 1, out), LercResult::Success);
  EXPECT_EQ(out[0], 2.95);
  std::vector<int32_t> ints;
  // The top two bits of 0xC0 are entry 3, so the value is 10 + 3 × 2 × 2 = 22.
  ASSERT_EQ(decode(modeOneBlob(4, 2, 100, 3, {10}, 2, 0xC0), 1, 1, ints), LercResult::Success);
  EXPECT_EQ(ints[0], 22);
}

// Test a constant band, the Huffman flag 2, and the checksum of version 3.
TEST(Lerc2Decoder, ConstantBandsHuffmanFlagAndChecksum) {
  LercRaster r;
  r.type = 4;
  r.cols = 5;
  r.rows = 3;
  r.values.resize(15 * 4);
  for (size_t k = 0; k < 15; ++k)
    std::memcpy(&r.values[k * 4], "\x07\x00\x00\x00", 4);
  r.valid.assign(15, 1);
  // The decoder gets no mask to fill in, so this pixel shows up just as the 0 in the output.
  r.valid[4] = 0;
  LercResult result;
  const Bytes constant = encodeWithOurs(r, result);
  std::vector<int32_t> out;
  ASSERT_EQ(decode(constant, 5, 3, out), LercResult::Success);
  for (size_t k = 0; k < 15; ++k)
    EXPECT_EQ(out[k], k == 4 ? 0 : 7);

  LercRaster bytes;
  bytes.type = 1;
  bytes.cols = 16;
  bytes.rows = 16;
  bytes.maxError = 0.5;
  for (int k = 0; k < 256; ++k)
    bytes.values.push_back(static_cast<Byte>(1 + k / 16 + k % 16)); // one difference symbol: tiles
  Bytes tiled = encodeWithOurs(bytes, result);
  ASSERT_EQ(tiled[67], 0) << "Huffman flag";
  // With flag 2 the bytes behind it are unchanged, so they must still be read as tiles.
  tiled[67] = 2;
  Lerc2Blob::seal(tiled);
  std::vector<uint8_t> decoded;
  ASSERT_EQ(decode(tiled, 16, 16, decoded), LercResult::Success);
  EXPECT_EQ(Bytes(decoded.begin(), decoded.end()), bytes.values);

  Bytes corrupted = tiled;
  // Not resealed, so the stored checksum no longer fits the bytes.
  corrupted[70] ^= 0x10;
  EXPECT_EQ(decode(corrupted, 16, 16, decoded), LercResult::Failure) << "version 3 checks the checksum";
  Bytes v2 = modeOneBlob(7, 0.1, 100, 0, doubleBytes(1.0), 4, 0xA0);
  // The last three bytes are the bit-stuffed entry, so the fourth from the end is the top byte of
  // the offset. 0x3F becomes 0x7F, which turns 1.0 into infinity.
  v2[v2.size() - 4] ^= 0x40; // the offset's top byte: another value, no checksum to notice
  std::vector<double> values;
  EXPECT_EQ(decode(v2, 1, 1, values), LercResult::Success);
  EXPECT_NE(values[0], 3.0);
}

// Test hostile blobs: each is refused with its code, inside the blob (ASan).
TEST(Lerc2Decoder, HostileBlobsAreRefused) {
  const Bytes good = modeOneBlob(7, 0.1, 3.5, 0, doubleBytes(1.0), 4, 0xA0);
  struct Case {
    const char* what;
    Bytes blob;
    LercResult expected;
    int side = 1;
  };
  std::vector<Case> cases;
  for (int32_t size : {0, -1, 10}) {
    Bytes b = good;
    // Version 2 has no checksum field, so the header fields behind it sit four bytes lower than in
    // version 3: the blob size is at 26 instead of 30, the block size at 22 instead of 26.
    patch<int32_t>(b, 26, size);
    cases.push_back({"blob size", b, LercResult::Failure});
  }
  {
    Bytes b = good;
    // A size that is possible but one byte more than the caller supplies gets its own code, unlike
    // the impossible sizes above.
    patch<int32_t>(b, 26, static_cast<int32_t>(good.size()) + 1);
    cases.push_back({"blob size past the end", b, LercResult::BufferTooSmall});
  }
  for (int32_t blockSize : {0, -8}) {
    Bytes b = good;
    patch<int32_t>(b, 22, blockSize);
    cases.push_back({"block size", b, LercResult::Failure});
  }
  {
    Lerc2Blob b;
    b.rows = 4;
    b.cols = 4;
    // With 15 of 16 pixels valid the band needs a mask, and a first band has no earlier mask to
    // reuse, so a mask byte count of 0 is an error.
    b.validPixels = 15;
    b.minValue = 0;
    b.maxValue = 1;
    put<int32_t>(b.body, 0);
    b.body.push_back(1);
    cases.push_back({"partial first mask without bytes", b.build(), LercResult::Failure, 4});
    b.body.clear();
    // The count promises far more than the six bytes that follow it.
    put<int32_t>(b.body, INT32_MAX);
    b.body.insert(b.body.end(), {0x02, 0x00, 0x7F, 0xFF, 0x00, 0x80});
    cases.push_back({"mask count 2^31 - 1", b.build(), LercResult::Failure, 4});
  }
  { cases.push_back({"bit-stuffed count 0xFFFFFFFF", hugeBitStuffedCountBlob(), LercResult::Failure}); }
  {
    Lerc2Blob b;
    b.dataType = 4;
    b.maxValue = 5;
    b.minValue = 1e300;
    b.validPixels = 1;
    put<int32_t>(b.body, 0);
    // Equal minimum and maximum make the band constant, so its value comes from the header, and
    // 1e300 does not fit an int32.
    b.maxValue = 1e300;
    cases.push_back({"constant outside the type", b.build(), LercResult::Failure});
  }
  for (const Case& c : cases) {
    // A heap block of exactly the blob's size lets ASan report a read of even one byte past the
    // end.
    auto exact = std::make_unique<Byte[]>(c.blob.size());
    std::copy(c.blob.begin(), c.blob.end(), exact.get());
    std::vector<int32_t> out(16);
    EXPECT_EQ(LercNS::decodeBands(out.data(), exact.get(), c.blob.size(), c.side, c.side, 1, nullptr), c.expected)
        << c.what;
    uint32_t info[7];
    EXPECT_TRUE(
        isLercResult(LercNS::getLercBlobInfo(exact.get(), static_cast<uint32_t>(c.blob.size()), info, nullptr, 7, 0)))
        << c.what;
  }
}

// Test that every truncation, random byte flips and extreme header fields of
// small corpus blobs get a result code from every reader, never a crash.
TEST(Lerc2Decoder, MutationSweepAnswersResultCodes) {
  std::vector<LercRaster> corpus = makeLercCorpus();
  std::mt19937 rng(1234);
  size_t blobs = 0;
  for (size_t i = 0; i < corpus.size(); i += 37) {
    // Every prefix of a blob is read in full below, so the work grows with the square of its size.
    if (corpus[i].values.size() > 4096)
      continue;
    LercResult result;
    const Bytes blob = encodeWithOurs(corpus[i], result);
    ASSERT_EQ(result, LercResult::Success);
    ++blobs;
    for (size_t n = 0; n <= blob.size(); ++n) {
      auto exact = std::make_unique<uint8_t[]>(n + 1);
      std::copy(blob.begin(), blob.begin() + static_cast<long>(n), exact.get());
      ASSERT_TRUE(lercReadAll(exact.get(), n)) << corpus[i].name << " cut at " << n;
    }
    for (int flip = 0; flip < 200; ++flip) {
      Bytes mutated = blob;
      // Makes one to four changes. The XOR operand runs from 1 to 255 and is never 0, so each
      // change alters the byte it hits.
      for (int k = 0; k < 1 + flip % 4; ++k)
        mutated[rng() % mutated.size()] ^= static_cast<Byte>(1 + rng() % 255);
      // Even rounds are resealed and odd rounds keep the stale checksum, so both the checksum test
      // and the code behind it see damaged input.
      if (flip % 2 == 0 && mutated.size() >= 62)
        Lerc2Blob::seal(mutated); // past the checksum, into the parser
      ASSERT_TRUE(lercReadAll(mutated.data(), mutated.size())) << corpus[i].name;
    }
    // Steps through the eight 4-byte fields at offsets 6 to 34, from the version to the data type,
    // and stops before the maximum error at 38.
    for (size_t offset = 6; offset + 4 <= 38 && offset + 4 <= blob.size(); offset += 4)
      for (int32_t v : {0, -1, INT32_MAX}) {
        Bytes mutated = blob;
        patch<int32_t>(mutated, offset, v);
        Lerc2Blob::seal(mutated);
        ASSERT_TRUE(lercReadAll(mutated.data(), mutated.size())) << corpus[i].name << " field " << offset;
      }
  }
  // Keeps the sweep from passing because the size filter skipped nearly everything.
  EXPECT_GT(blobs, 50u);
}

} // namespace
