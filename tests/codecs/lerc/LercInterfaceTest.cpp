//===- codecs/lerc/LercInterfaceTest.cpp - The LERC library's entry points ===//
#include "codecs/lerc/LercInterface.h"

#include "codecs/lerc/LercBlobBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace vrdtest;
using LercNS::Byte;
using LercNS::LercResult;

// Exercises the four LercNS entry points on tiny rasters whose results can be worked out by hand.
// Blobs come mostly from encodeFloats, which encodes one band of floats and trims the buffer to
// the bytes written. The tests then read those blobs back whole, cut short, joined or patched.
// Output buffers are often filled with marker values first, so that a write outside the promised
// range, or on failure, shows up.
Bytes encodeFloats(const std::vector<float>& values, int cols, int rows, const Byte* valid, double maxError) {
  Bytes out(values.size() * 8 + 1024);
  uint32_t written = 0;
  EXPECT_EQ(LercNS::encodeLercBlob(values.data(), 6, cols, rows, 1, valid, maxError, out.data(),
                                   static_cast<uint32_t>(out.size()), &written),
            LercResult::Success);
  out.resize(written);
  return out;
}

// Test the argument checks of the four functions.
TEST(LercInterface, ArgumentsAreChecked) {
  std::vector<float> data(16, 1.5f);
  Bytes out(1024);
  uint32_t n = 0;
  const Bytes blob = encodeFloats(data, 4, 4, nullptr, 0);
  const Byte* b = blob.data();
  const uint32_t bs = static_cast<uint32_t>(blob.size());
  uint32_t info[7];
  double ranges[3];
  const LercResult bad = LercResult::InvalidArgument;
  // Each refused call changes one argument of the valid call that ends this group, so a failure
  // points at a single check. Element types run from 0 to 7, which makes 8 the first code out of
  // range.
  EXPECT_EQ(LercNS::computeLercBlobSize(data.data(), 8, 4, 4, 1, nullptr, 0, &n), bad);
  EXPECT_EQ(LercNS::computeLercBlobSize(nullptr, 6, 4, 4, 1, nullptr, 0, &n), bad);
  EXPECT_EQ(LercNS::computeLercBlobSize(data.data(), 6, 0, 4, 1, nullptr, 0, &n), bad);
  EXPECT_EQ(LercNS::computeLercBlobSize(data.data(), 6, 4, -1, 1, nullptr, 0, &n), bad);
  EXPECT_EQ(LercNS::computeLercBlobSize(data.data(), 6, 4, 4, 0, nullptr, 0, &n), bad);
  EXPECT_EQ(LercNS::computeLercBlobSize(data.data(), 6, 4, 4, 1, nullptr, -0.01, &n), bad);
  EXPECT_EQ(LercNS::computeLercBlobSize(data.data(), 6, 4, 4, 1, nullptr, 0, nullptr), bad);
  EXPECT_EQ(LercNS::computeLercBlobSize(data.data(), 6, 4, 4, 1, nullptr, 0, &n), LercResult::Success);
  // The computed size must be exactly what the encoder writes, not just an upper bound.
  EXPECT_EQ(n, blob.size());

  EXPECT_EQ(LercNS::encodeLercBlob(data.data(), 8, 4, 4, 1, nullptr, 0, out.data(), 1024, &n), bad);
  EXPECT_EQ(LercNS::encodeLercBlob(data.data(), 6, 4, 4, 1, nullptr, -0.01, out.data(), 1024, &n), bad);
  EXPECT_EQ(LercNS::encodeLercBlob(data.data(), 6, 4, 4, 1, nullptr, 0, nullptr, 1024, &n), bad);
  EXPECT_EQ(LercNS::encodeLercBlob(data.data(), 6, 4, 4, 1, nullptr, 0, out.data(), 0, &n), bad);
  EXPECT_EQ(LercNS::encodeLercBlob(data.data(), 6, 4, 4, 1, nullptr, 0, out.data(), 1024, nullptr), bad);
  // A capacity of 0 counts as an invalid argument, but 10 bytes is a legal capacity that is too
  // small, so the two give different results.
  EXPECT_EQ(LercNS::encodeLercBlob(data.data(), 6, 4, 4, 1, nullptr, 0, out.data(), 10, &n),
            LercResult::BufferTooSmall);

  EXPECT_EQ(LercNS::decodeLercBlob(b, bs, nullptr, 4, 4, 1, 8, data.data()), bad);
  EXPECT_EQ(LercNS::decodeLercBlob(nullptr, bs, nullptr, 4, 4, 1, 6, data.data()), bad);
  EXPECT_EQ(LercNS::decodeLercBlob(b, 0, nullptr, 4, 4, 1, 6, data.data()), bad);
  EXPECT_EQ(LercNS::decodeLercBlob(b, bs, nullptr, 4, 4, 1, 6, nullptr), bad);
  EXPECT_EQ(LercNS::decodeLercBlob(b, bs, nullptr, 4, 0, 1, 6, data.data()), bad);

  EXPECT_EQ(LercNS::getLercBlobInfo(nullptr, bs, info, ranges, 7, 3), bad);
  EXPECT_EQ(LercNS::getLercBlobInfo(b, 0, info, ranges, 7, 3), bad);
  // Passing both output arrays as null is refused, while a null ranges array with a count of 0 is
  // accepted in BlobInfo.
  EXPECT_EQ(LercNS::getLercBlobInfo(b, bs, nullptr, nullptr, 7, 3), bad);
  EXPECT_EQ(LercNS::getLercBlobInfo(b, bs, info, ranges, 0, 0), bad);
}

// Test the conversion between valid-pixel bytes and the bit mask both ways.
TEST(LercInterface, ValidBytes) {
  const std::vector<float> data = {1, 2, 3, 4, 5, 6, 7, 8};
  // Any nonzero byte marks a valid pixel, so 2 and 255 both come back from the decoder as 1.
  const Byte valid[8] = {0, 2, 255, 0, 0, 0, 0, 0};
  const Bytes blob = encodeFloats(data, 8, 1, valid, 0);
  // Pixels map to bits from the highest down: pixels 1 and 2 give 0x40 + 0x20 = 0x60. The two
  // bytes before it are the little-endian count 1.
  EXPECT_EQ(Bytes(blob.begin() + 66, blob.begin() + 69), (Bytes{0x01, 0x00, 0x60})) << "mask stream: one byte 0x60";

  std::vector<float> out(8, -1);
  Bytes validOut(8, 9);
  ASSERT_EQ(
      LercNS::decodeLercBlob(blob.data(), static_cast<uint32_t>(blob.size()), validOut.data(), 8, 1, 1, 6, out.data()),
      LercResult::Success);
  EXPECT_EQ(validOut, (Bytes{0, 1, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 3);

  const Bytes allValid = encodeFloats(data, 8, 1, nullptr, 0);
  ASSERT_EQ(
      LercNS::decodeLercBlob(allValid.data(), static_cast<uint32_t>(allValid.size()), nullptr, 8, 1, 1, 6, out.data()),
      LercResult::Success);
  EXPECT_EQ(out, data);

  Bytes untouched(8, 9);
  // Only the first 40 bytes are offered, so decoding must fail before it touches the caller's
  // valid bytes, which still hold 9.
  EXPECT_EQ(LercNS::decodeLercBlob(blob.data(), 40, untouched.data(), 8, 1, 1, 6, out.data()),
            LercResult::BufferTooSmall);
  EXPECT_EQ(untouched, Bytes(8, 9)) << "valid bytes are not written on failure";
}

// Test the describer's outputs and its refusals.
TEST(LercInterface, BlobInfo) {
  std::vector<float> data(16);
  for (int k = 0; k < 16; ++k)
    data[k] = static_cast<float>(k) * 0.5f;
  const Bytes blob = encodeFloats(data, 4, 4, nullptr, 0.01);
  const uint32_t size = static_cast<uint32_t>(blob.size());
  uint32_t info[8] = {99, 99, 99, 99, 99, 99, 99, 99};
  double ranges[4] = {-1, -1, -1, -1};
  // With room for three infos and no ranges, the fourth info must stay 99 and the first range -1.
  ASSERT_EQ(LercNS::getLercBlobInfo(blob.data(), size, info, ranges, 3, 0), LercResult::Success);
  EXPECT_EQ(std::vector<uint32_t>(info, info + 4), (std::vector<uint32_t>{3, 6, 4, 99}));
  EXPECT_EQ(ranges[0], -1);
  ASSERT_EQ(LercNS::getLercBlobInfo(blob.data(), size, info, ranges, 8, 4), LercResult::Success);
  // The infos are version, element type, columns, rows, bands, valid pixels and blob size. Only
  // seven exist, so the eighth slot keeps its 99 although the caller offered it.
  EXPECT_EQ(std::vector<uint32_t>(info, info + 8), (std::vector<uint32_t>{3, 6, 4, 4, 1, 16, size, 99}));
  EXPECT_EQ(ranges[0], 0);
  // The largest value is 15 * 0.5 = 7.5.
  EXPECT_EQ(ranges[1], 7.5);
  EXPECT_EQ(ranges[2], 0.01);
  EXPECT_EQ(ranges[3], -1);

  Bytes withJunk = blob;
  // Trailing bytes that are no blob must neither add a band nor count towards the size.
  withJunk.insert(withJunk.end(), 100, 0x5A);
  ASSERT_EQ(LercNS::getLercBlobInfo(withJunk.data(), static_cast<uint32_t>(withJunk.size()), info, nullptr, 7, 0),
            LercResult::Success);
  EXPECT_EQ(info[4], 1u);
  EXPECT_EQ(info[6], size);

  Bytes twoBands = blob;
  // A second blob joined to the first would be another band, but its error of 0.02 differs from
  // 0.01, so the pair is refused.
  const Bytes other = encodeFloats(data, 4, 4, nullptr, 0.02);
  twoBands.insert(twoBands.end(), other.begin(), other.end());
  EXPECT_EQ(LercNS::getLercBlobInfo(twoBands.data(), static_cast<uint32_t>(twoBands.size()), info, nullptr, 7, 0),
            LercResult::Failure);
  EXPECT_EQ(LercNS::getLercBlobInfo(blob.data(), size - 1, info, nullptr, 7, 0), LercResult::BufferTooSmall);
  const Bytes notLerc(40, 0x33);
  EXPECT_EQ(LercNS::getLercBlobInfo(notLerc.data(), 40, info, nullptr, 7, 0), LercResult::Failure);
  Bytes zeroSize = blob;
  patch<int32_t>(zeroSize, 30, 0);
  EXPECT_EQ(LercNS::getLercBlobInfo(zeroSize.data(), size, info, nullptr, 7, 0), LercResult::Failure);

  const Bytes lerc1 = smallestLerc1Blob();
  ASSERT_EQ(lerc1.size(), 67u);
  // A LERC1 blob reports version 0 and element type 6, float.
  ASSERT_EQ(LercNS::getLercBlobInfo(lerc1.data(), 67, info, ranges, 7, 3), LercResult::Success);
  EXPECT_EQ(std::vector<uint32_t>(info, info + 7), (std::vector<uint32_t>{0, 6, 1, 1, 1, 1, 67}));
}

} // namespace
