//===- bench/poly2d/ColumnsBench.cpp - Masked column operations ----------===//
//
// copySelected, eraseSelected, appendSelected and appendRange on 1M-element
// Vector2<double> and bit columns, with masks selecting everything, long runs
// (4096 on, 4096 off) or random halves. Baselines: the bare library calls, a
// per-element loop over a std::vector (std::vector<bool> for bits) and
// std::copy. Targets: whole ranges within 1.2x of std::copy; long-run masks
// at least 3x faster than the per-element loop.
//
//===----------------------------------------------------------------------===//
#include "util/poly2d/PropertyDataBitVector.h"
#include "util/poly2d/PropertyDataVector.h"

#include "util/Vector.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using Point = util::Vector2<double>;
using PointColumn = util::poly2d::PropertyDataVector<Point>;
using BitColumn = util::poly2d::PropertyDataBitVector<uint64_t>;

// 2^20 is a multiple of 64, so the masks fill 16384 whole words and no partly used last word
// arises.
constexpr size_t kCount = size_t(1) << 20;
// The values travel as benchmark arguments and come back through state.range(0), so the number
// shown after a benchmark's name is the mask kind.
enum MaskKind { kAll = 0, kLongRuns = 1, kRandomHalf = 2 };

// One bit per element. For long runs, 64 words of ones alternate with 64 words of zeros: words 0
// to 63 select elements 0 to 4095 and words 64 to 127 leave out the next 4096. The fixed seed
// gives the random mask the same bits in each benchmark.
std::vector<uint64_t> makeMask(int kind) {
  std::vector<uint64_t> words(kCount / 64);
  std::mt19937_64 rng(5);
  for (size_t w = 0; w < words.size(); ++w)
    words[w] = kind == kAll ? ~uint64_t(0) : kind == kLongRuns ? ((w / 64) % 2 == 0 ? ~uint64_t(0) : 0) : rng();
  return words;
}

// Bits count from the lowest up: element 70 is bit 6 of word 1. The baseline loops call this per
// element, which is the cost the word-wise masks are measured against.
bool selected(const std::vector<uint64_t>& mask, size_t i) {
  return (mask[i / 64] >> (i % 64)) & 1;
}

// Element i holds (i, i / 2), so all values differ.
PointColumn pointColumn() {
  PointColumn column({0, 0});
  column.mData.resize(kCount);
  for (size_t i = 0; i < kCount; ++i)
    column.mData[i] = Point(double(i), double(i) / 2);
  return column;
}

// Fills a column the caller has made. BM_BitCopyLoop repeats the same seed and draws, so both copy
// identical bits.
void fillBits(BitColumn& column) {
  column.resize(kCount);
  std::mt19937_64 rng(9);
  for (size_t i = 0; i < kCount; ++i)
    column.set(i, (rng() & 1) != 0);
}

// --- Vector2<double> columns ---

void BM_PointCopySelected(benchmark::State& state) {
  const PointColumn source = pointColumn();
  // The target already has its full size, so the copy writes into existing elements.
  PointColumn target = pointColumn();
  const auto mask = makeMask(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    target.copySelected(source, 0, mask.data(), kCount, 0, false);
    // Makes the compiler treat memory as read at this point, so it cannot drop the copies as
    // unused.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PointCopySelected)->Arg(kAll)->Arg(kLongRuns)->Arg(kRandomHalf)->Unit(benchmark::kMicrosecond);

void BM_PointCopyLoop(benchmark::State& state) {
  const PointColumn source = pointColumn();
  std::vector<Point> target(kCount);
  const auto mask = makeMask(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i)
      if (selected(mask, i))
        target[i] = source.mData[i];
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PointCopyLoop)->Arg(kAll)->Arg(kLongRuns)->Arg(kRandomHalf)->Unit(benchmark::kMicrosecond);

// The lower bound for a whole-range copy, with no mask to read. The full mask of
// BM_PointCopySelected and BM_PointAppendRange are the ones to hold against it.
void BM_PointStdCopy(benchmark::State& state) {
  const PointColumn source = pointColumn();
  std::vector<Point> target(kCount);
  for (auto _ : state) {
    std::copy(source.mData.begin(), source.mData.end(), target.begin());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PointStdCopy)->Unit(benchmark::kMicrosecond);

void BM_PointEraseSelected(benchmark::State& state) {
  const PointColumn source = pointColumn();
  PointColumn target({0, 0});
  const auto mask = makeMask(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Erasing shortens the column, so it is refilled before each run with the clock stopped.
    // Otherwise the second iteration would start from what the first one left.
    state.PauseTiming();
    target.mData = source.mData;
    state.ResumeTiming();
    target.eraseSelected(0, mask.data(), kCount);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PointEraseSelected)->Arg(kAll)->Arg(kLongRuns)->Arg(kRandomHalf)->Unit(benchmark::kMicrosecond);

void BM_PointEraseLoop(benchmark::State& state) {
  const PointColumn source = pointColumn();
  std::vector<Point> target;
  const auto mask = makeMask(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    target = source.mData;
    state.ResumeTiming();
    size_t out = 0;
    for (size_t i = 0; i < kCount; ++i)
      if (!selected(mask, i))
        target[out++] = target[i];
    // Drops the stale tail beyond the kept elements; with the full mask nothing is kept and the
    // vector ends up empty.
    target.resize(out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PointEraseLoop)->Arg(kAll)->Arg(kLongRuns)->Arg(kRandomHalf)->Unit(benchmark::kMicrosecond);

void BM_PointAppendSelected(benchmark::State& state) {
  const PointColumn source = pointColumn();
  PointColumn target({0, 0});
  const auto mask = makeMask(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    target.clear(); // keeps the storage
    target.appendSelected(source, 0, mask.data(), kCount);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PointAppendSelected)->Arg(kAll)->Arg(kLongRuns)->Arg(kRandomHalf)->Unit(benchmark::kMicrosecond);

void BM_PointAppendLoop(benchmark::State& state) {
  const PointColumn source = pointColumn();
  // Starts without storage, so the first iteration pays for the growth. clear keeps the capacity,
  // and later iterations only pay for the size check in push_back.
  std::vector<Point> target;
  const auto mask = makeMask(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    target.clear();
    for (size_t i = 0; i < kCount; ++i)
      if (selected(mask, i))
        target.push_back(source.mData[i]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PointAppendLoop)->Arg(kAll)->Arg(kLongRuns)->Arg(kRandomHalf)->Unit(benchmark::kMicrosecond);

void BM_PointAppendRange(benchmark::State& state) {
  const PointColumn source = pointColumn();
  PointColumn target({0, 0});
  for (auto _ : state) {
    target.clear();
    // The unmasked counterpart of appendSelected over the full column.
    target.appendRange(source, 0, kCount);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PointAppendRange)->Unit(benchmark::kMicrosecond);

// --- bit columns ---

void BM_BitCopySelected(benchmark::State& state) {
  BitColumn source(false), target(false);
  fillBits(source);
  // The selected bits are written over existing ones, so the target must have its size before the
  // copy.
  target.resize(kCount);
  const auto mask = makeMask(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    target.copySelected(source, 0, mask.data(), kCount, 0, false);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BitCopySelected)->Arg(kAll)->Arg(kLongRuns)->Arg(kRandomHalf)->Unit(benchmark::kMicrosecond);

void BM_BitCopyLoop(benchmark::State& state) {
  std::vector<bool> source(kCount), target(kCount);
  // The seed of fillBits, to give the loop the same source bits.
  std::mt19937_64 rng(9);
  for (size_t i = 0; i < kCount; ++i)
    source[i] = (rng() & 1) != 0;
  const auto mask = makeMask(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    for (size_t i = 0; i < kCount; ++i)
      if (selected(mask, i))
        target[i] = source[i];
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BitCopyLoop)->Arg(kAll)->Arg(kLongRuns)->Arg(kRandomHalf)->Unit(benchmark::kMicrosecond);

// The bound for bit columns: 2^20 bits are 16384 words, or 128 KiB. The random mask only serves as
// data here, since the time of a plain copy does not depend on the values.
void BM_BitStdCopyWords(benchmark::State& state) {
  const std::vector<uint64_t> source = makeMask(kRandomHalf);
  std::vector<uint64_t> target(source.size());
  for (auto _ : state) {
    std::copy(source.begin(), source.end(), target.begin());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BitStdCopyWords)->Unit(benchmark::kMicrosecond);

void BM_BitEraseSelected(benchmark::State& state) {
  BitColumn source(false), target(false);
  fillBits(source);
  const auto mask = makeMask(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // Empties the column with resize and not with clear, which frees the words. The refill stays
    // outside the timing, as in the point version.
    target.resize(0);
    target.appendRange(source, 0, kCount);
    state.ResumeTiming();
    target.eraseSelected(0, mask.data(), kCount);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BitEraseSelected)->Arg(kAll)->Arg(kLongRuns)->Arg(kRandomHalf)->Unit(benchmark::kMicrosecond);

void BM_BitAppendSelected(benchmark::State& state) {
  BitColumn source(false), target(false);
  fillBits(source);
  const auto mask = makeMask(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The words are allocated again inside the timed region in every iteration, unlike in the
    // point benchmark, so the two append figures do not measure quite the same work.
    target.clear(); // frees the words
    target.appendSelected(source, 0, mask.data(), kCount);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BitAppendSelected)->Arg(kAll)->Arg(kLongRuns)->Arg(kRandomHalf)->Unit(benchmark::kMicrosecond);

void BM_BitAppendRange(benchmark::State& state) {
  BitColumn source(false), target(false);
  fillBits(source);
  for (auto _ : state) {
    // Here too the column gives up its words, so the time includes getting the storage back as
    // well as copying the range.
    target.clear();
    target.appendRange(source, 0, kCount);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BitAppendRange)->Unit(benchmark::kMicrosecond);

} // namespace
