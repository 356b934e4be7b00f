//===- tests/util/poly2d/AreaSplitConcurrencyTest.cpp - Splits on threads ===//
#include "util/poly2d/AreaSplit.h"

#include "support/Poly2dFixtures.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace {

using util::poly2d::AreaSplit;
using util::poly2d::CutArea;
using util::poly2d::MultiPolygon;
using Parts = std::vector<std::unique_ptr<MultiPolygon>>;

// Splits share nothing: eight threads splitting the same inputs give the
// single-thread parts.
TEST(AreaSplitConcurrency, SameAnswersOnEightThreads) {
  std::vector<MultiPolygon> inputs;
  // The fixed seed repeats the same inputs in each run. One generator serves all four, so they
  // differ, and the braced list draws the outer ring before the inner one.
  std::mt19937_64 rng(99);
  for (int i = 0; i < 4; ++i) {
    MultiPolygon input;
    input.mPolygons.push_back(vrdtest::makePolygon(
        {vrdtest::starRing(rng, {0, 0}, 40, 5, 10, false), vrdtest::starRing(rng, {-1.8, 0}, 8, 0.5, 1.5, true)},
        true));
    inputs.push_back(std::move(input));
  }
  const std::vector<CutArea> requests{{0.1, true}, {20, false}, {0.3, true}, {0.5, true}};
  auto texts = [&](const MultiPolygon& input) {
    // Each call owns its parts; only the input and the requests are shared, and they are only
    // read.
    Parts parts;
    EXPECT_TRUE(AreaSplit(input, {0.6, 0.8}, requests, parts, nullptr));
    std::string text;
    for (const auto& part : parts)
      text += vrdtest::polygonsText(*part) + "|";
    return text;
  };
  std::vector<std::string> expected;
  for (const MultiPolygon& input : inputs)
    expected.push_back(texts(input));
  // Sized before the threads start, so each thread appends to its own element without a lock.
  std::vector<std::vector<std::string>> got(8);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round)
        for (const MultiPolygon& input : inputs)
          got[t].push_back(texts(input));
    });
  for (std::thread& thread : threads)
    thread.join();
  for (size_t t = 0; t < 8; ++t)
    for (size_t k = 0; k < got[t].size(); ++k)
      EXPECT_EQ(got[t][k], expected[k % inputs.size()]) << t;
}

} // namespace
