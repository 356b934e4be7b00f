//===- tests/util/polygon/ConvexDecompositionConcurrencyTest.cpp ----------===//
//
// The decompositions keep no state between calls but one constant built on
// first use; threads decomposing the same corpus must agree with one thread.
//
//===----------------------------------------------------------------------===//
#include "ConvexCorpus.h"

#include "util/polygon/ConvexDecomposition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace {

using util::Polygon2d;
using util::Vector2;
using namespace util::Polygon2DUtils;
using Points = std::vector<Vector2<double>>;

/// Every corner of every piece, and where a region ends, as one list.
std::vector<Vector2<double>> decomposeAll(const std::vector<vrdtest::CorpusRegion>& corpus) {
  std::vector<Vector2<double>> flat;
  const double noLimit = std::numeric_limits<float>::max();
  for (const vrdtest::CorpusRegion& c : corpus) {
    const auto region = vrdtest::toRegion(c);
    RegionList out;
    decomposeConvex(region, noLimit, out);
    for (const auto& piece : out) {
      flat.insert(flat.end(), piece->mOuter->mPoints.begin(), piece->mOuter->mPoints.end());
      flat.push_back({double(piece->mHoles.size()), -1});
    }
    std::vector<std::shared_ptr<Polygon2d>> split;
    try {
      region->mOuter->splitToConvexPolygons(split, noLimit);
    } catch (const std::runtime_error&) {
      flat.push_back({-2, -2});
    }
    for (const auto& piece : split)
      flat.insert(flat.end(), piece->mPoints.begin(), piece->mPoints.end());
  }
  return flat;
}

// Test that 8 threads decomposing the corpus at once, the first use of the
// straightness constant among them, each get the single-thread result.
TEST(ConvexDecompositionConcurrency, ThreadsAgree) {
  const std::vector<vrdtest::CorpusRegion> corpus = vrdtest::makeConvexCorpus();
  std::vector<std::vector<Vector2<double>>> results(8);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < results.size(); ++t)
    threads.emplace_back([&, t] {
      ++ready;
      while (ready < int(results.size()))
        std::this_thread::yield();
      results[t] = decomposeAll(corpus);
    });
  for (std::thread& thread : threads)
    thread.join();
  const std::vector<Vector2<double>> single = decomposeAll(corpus);
  for (size_t t = 0; t < results.size(); ++t)
    EXPECT_TRUE(results[t] == single) << "thread " << t;
}

} // namespace
