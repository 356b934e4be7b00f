//===- tests/util/polygon/ExtremeVertexConcurrencyTest.cpp - Many threads --===//
#include "util/polygon/ExtremeVertexRectangle.h"

#include "ExtremeVertexCorpus.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using util::ExtremeVertexRectangle;
using util::Polygon2d;

// Answers come two per shape, plain mode before conditioned, so 16 shapes give 32 entries.
std::vector<std::vector<uint64_t>> solveAll(const std::vector<std::vector<util::Vector2<double>>>& corpus) {
  std::vector<std::vector<uint64_t>> answers;
  for (const auto& shape : corpus)
    for (bool conditioned : {false, true}) {
      // Built anew for each search, so no polygon is shared between modes or threads.
      Polygon2d polygon(shape);
      Polygon2d result;
      ExtremeVertexRectangle(polygon).find(result, conditioned);
      // Bits rather than doubles: 0.0 and -0.0 differ here, and equal NaNs match.
      answers.push_back(vrdtest::boxBits(result));
    }
  return answers;
}

// Test that eight threads searching the same polygons at once get the
// single-threaded bits, in both modes.
TEST(ExtremeVertexConcurrencyTest, EightThreadsGetTheSameBits) {
  const auto corpus = vrdtest::extremeVertexCorpus(16);
  const auto expected = solveAll(corpus);
  // Sized before any thread starts, so each thread assigns its own element and the outer vector
  // never reallocates.
  std::vector<std::vector<std::vector<uint64_t>>> answers(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] { answers[t] = solveAll(corpus); });
  // Joining first makes the reads of answers below free of races.
  for (std::thread& thread : threads)
    thread.join();
  for (int t = 0; t < 8; ++t)
    EXPECT_EQ(answers[t], expected) << "thread " << t;
}

} // namespace
