//===- codecs/dxt/DxtConcurrencyTest.cpp - DDS files on many threads ------===//
// Its own executable: it starts threads and also runs under ThreadSanitizer.
#include "codecs/dxt/DxtCompression.h"
#include "support/RunTogether.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> makeBgra(uint32_t side, int seed) {
  std::vector<uint8_t> bgra(static_cast<size_t>(side) * side * 4);
  for (uint32_t y = 0; y < side; ++y)
    for (uint32_t x = 0; x < side; ++x)
      for (int k = 0; k < 4; ++k)
        bgra[(static_cast<size_t>(y) * side + x) * 4 + k] =
            static_cast<uint8_t>(std::lround(127.5 + 127.5 * std::sin((x + seed) / (5.0 + k) + y / (7.0 + seed))));
  return bgra;
}

// Test that eight threads compressing at once (the compressor's first use
// among them) get the bytes one thread gets.
TEST(DxtCompression, ConcurrentCompressionsAreIndependent) {
  constexpr size_t threads = 8;
  std::vector<std::vector<uint8_t>> images;
  for (size_t t = 0; t < threads; ++t)
    images.push_back(makeBgra(48 + 8 * static_cast<uint32_t>(t % 3), static_cast<int>(t)));
  std::vector<std::vector<std::vector<uint8_t>>> results(threads);
  vrdtest::runTogether(threads, [&](size_t t) {
    const auto side = static_cast<uint32_t>(std::lround(std::sqrt(images[t].size() / 4.0)));
    for (int round = 0; round < 4; ++round)
      results[t].push_back(dxt::compressBgraToDds(images[t].data(), side, side));
  });
  for (size_t t = 0; t < threads; ++t) {
    const auto side = static_cast<uint32_t>(std::lround(std::sqrt(images[t].size() / 4.0)));
    const std::vector<uint8_t> alone = dxt::compressBgraToDds(images[t].data(), side, side);
    for (const std::vector<uint8_t>& dds : results[t])
      EXPECT_EQ(alone, dds) << "thread " << t;
  }
}

} // namespace
