//===- codecs/lerc/LercMemoryTest.cpp - Hostile blobs stay small ----------===//
//
// Peak memory is a process-wide figure: this test has its own executable and
// does not run under the sanitizers (their shadow memory would dominate).
//
//===----------------------------------------------------------------------===//
#include "codecs/lerc/LercBlobBuilder.h"
#include "codecs/lerc/LercFuzzHarness.h"
#include "support/PeakResident.h"

#include <gtest/gtest.h>

namespace {

using namespace vrdtest;

// Test that blobs declaring huge sizes in a few bytes do not make the readers
// allocate or touch their declared sizes.
TEST(LercMemory, HostileSizesDoNotAllocate) {
  const long before = peakResidentKiB();
  const Lerc1Part counts{0, 0, 1.0f, {}};
  const Lerc1Part oneTile{1, 1, 0.0f, {2}};
  std::vector<Bytes> blobs;
  for (int32_t side : {20000, 19999}) {
    Bytes b = lerc1Header(side, side, 0.01);
    appendPart(b, counts);
    appendPart(b, oneTile);
    blobs.push_back(b);
  }
  Lerc2Blob huge;
  huge.rows = 46000;
  huge.cols = 46000;
  huge.validPixels = 5;
  huge.maxValue = 1;
  put<int32_t>(huge.body, 6);
  huge.body.insert(huge.body.end(), {0x02, 0x00, 0x7F, 0xFF, 0x00, 0x80, 0x00, 0x01});
  blobs.push_back(huge.build());
  blobs.push_back(hugeBitStuffedCountBlob());
  for (const HugeLerc1Blob& h : hugeLerc1Blobs())
    blobs.push_back(h.blob);
  for (const Bytes& blob : blobs)
    EXPECT_TRUE(lercReadAll(blob.data(), blob.size()));
  EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
}

} // namespace
