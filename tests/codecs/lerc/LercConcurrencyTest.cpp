//===- codecs/lerc/LercConcurrencyTest.cpp - LERC2 on many threads --------===//
// Its own executable: these tests start threads and also run under
// ThreadSanitizer, the rest of the LERC suite does not need to.
#include "codecs/lerc/Lerc2.h"
#include "codecs/lerc/LercCorpus.h"
#include "codecs/lerc/LercInterface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

using namespace vrdtest;
using LercNS::Byte;
using LercNS::LercResult;
using Bytes = std::vector<unsigned char>;

// Encodes one band with no mask. The check is an EXPECT because gtest's fatal ASSERT macros need a
// function returning void.
std::vector<Byte> encodeFloats(const std::vector<float>& data, int cols, int rows, double maxError) {
  // Room for twice the raw size plus 4096 bytes: a 200 x 150 raster gets 30000 * 4 * 2 + 4096 =
  // 244096.
  std::vector<Byte> out(data.size() * sizeof(float) * 2 + 4096);
  size_t written = 0;
  EXPECT_EQ(LercNS::encodeBands(data.data(), cols, rows, 1, nullptr, maxError, out.data(), out.size(), written),
            LercResult::Success);
  // Drops the unused tail, so comparing two results compares blob lengths and bytes alone.
  out.resize(written);
  return out;
}

// Test that decoders and describers on eight threads give single-thread
// results.
TEST(Lerc2Decoder, ConcurrentDecodersAreIndependent) {
  std::vector<LercRaster> rasters;
  // Corpus order makes these eight the 64 x 64 rasters of type 0: constant, then ramp content,
  // each under the four masks.
  for (const LercRaster& r : makeLercCorpus())
    if (r.cols == 64 && r.maxError == 0.01 && rasters.size() < 8)
      rasters.push_back(r);
  ASSERT_EQ(rasters.size(), 8u);
  // Sized before any thread starts; thread t writes only actual[t] and shares the rest read-only,
  // so no lock is needed.
  std::vector<Bytes> blobs(8), expected(8), actual(8);
  for (size_t t = 0; t < 8; ++t) {
    LercResult result;
    blobs[t] = encodeWithOurs(rasters[t], result);
    expected[t].resize(rasters[t].values.size());
    ASSERT_EQ(LercNS::decodeLercBlob(blobs[t].data(), static_cast<uint32_t>(blobs[t].size()), nullptr, 64, 64, 1,
                                     static_cast<uint32_t>(rasters[t].type), expected[t].data()),
              LercResult::Success);
  }
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // t is captured by value because the spawning loop advances it while this thread runs.
      for (int round = 0; round < 20; ++round) {
        // Zeroed like expected[t], so elements the decoder leaves unwritten, such as invalid
        // pixels, still compare equal.
        actual[t].assign(rasters[t].values.size(), 0);
        uint32_t info[7];
        if (LercNS::getLercBlobInfo(blobs[t].data(), static_cast<uint32_t>(blobs[t].size()), info, nullptr, 7, 0) !=
                LercResult::Success ||
            LercNS::decodeLercBlob(blobs[t].data(), static_cast<uint32_t>(blobs[t].size()), nullptr, 64, 64, 1,
                                   static_cast<uint32_t>(rasters[t].type), actual[t].data()) != LercResult::Success)
          actual[t].clear();
      }
    });
  // Joining must precede the comparison, which reads what the threads wrote; destroying a joinable
  // std::thread would also terminate the program.
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(actual, expected);
}

// Test that encoders on eight threads at once give the bytes of one thread.
TEST(Lerc2, ConcurrentEncodersAreIndependent) {
  std::vector<std::vector<float>> rasters(8, std::vector<float>(200 * 150));
  std::vector<std::vector<Byte>> expected(8), actual(8);
  for (size_t t = 0; t < rasters.size(); ++t) {
    // The factor t + 1 gives each thread different data: at k = 500, raster 0 holds 100 * sin(1),
    // about 84.1, and raster 7 holds 100 * sin(8), about 98.9.
    for (size_t k = 0; k < rasters[t].size(); ++k)
      rasters[t][k] = static_cast<float>(std::sin(static_cast<double>(k * (t + 1)) / 500.0) * 100.0);
    // The reference blobs are finished before the first thread starts.
    expected[t] = encodeFloats(rasters[t], 200, 150, 0.01);
  }
  std::vector<std::thread> threads;
  for (size_t t = 0; t < rasters.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round)
        actual[t] = encodeFloats(rasters[t], 200, 150, 0.01);
    });
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(actual, expected);
}

} // namespace
