//===- core/decoders/CSVLineCounts.h - Candidate counts line by line ------===//
#ifndef VRD_CORE_DECODERS_CSVLINECOUNTS_H
#define VRD_CORE_DECODERS_CSVLINECOUNTS_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vrdx::csv {

constexpr int kNoCandidate = -1;

// The candidate counts of the first line and, per candidate, whether every
// later line has the same count. Keeps the walk free of per-line storage.
class LineCountSummary {
public:
  explicit LineCountSummary(std::size_t candidateCount)
      : mFirst(candidateCount, 0), mCurrent(candidateCount, 0), mConsistent(candidateCount, true) {}

  void count(std::size_t candidate) { ++mCurrent[candidate]; }
  void add(std::size_t candidate, uint64_t n) { mCurrent[candidate] += n; }

  void closeLine() {
    if (mLines == 0)
      mFirst = mCurrent;
    for (std::size_t c = 0; c < mCurrent.size(); ++c) {
      mConsistent[c] &= static_cast<uint8_t>(mCurrent[c] == mFirst[c]);
      mCurrent[c] = 0;
    }
    ++mLines;
  }

  uint64_t lines() const { return mLines; }

  // One more than the count of the \p chosen candidate on the first line; 1
  // without a candidate.
  uint64_t cellsPerLine(int chosen) const {
    return chosen == kNoCandidate ? 1 : mFirst[static_cast<std::size_t>(chosen)] + 1;
  }

  // With one line the most frequent candidate (the earlier on ties), with more
  // the first one counted equally and non-zero on every line; else -1.
  int choose() const {
    if (mLines == 1) {
      std::size_t best = 0;
      for (std::size_t c = 1; c < mFirst.size(); ++c) {
        if (mFirst[c] > mFirst[best])
          best = c;
      }
      return !mFirst.empty() && mFirst[best] > 0 ? static_cast<int>(best) : kNoCandidate;
    }
    for (std::size_t c = 0; c < mFirst.size(); ++c) {
      if (mConsistent[c] && mFirst[c] > 0)
        return static_cast<int>(c);
    }
    return kNoCandidate;
  }

private:
  std::vector<uint64_t> mFirst;
  std::vector<uint64_t> mCurrent;
  // Bytes rather than bits: this is read and written once a line.
  std::vector<uint8_t> mConsistent;
  uint64_t mLines = 0;
};

} // namespace vrdx::csv

#endif // VRD_CORE_DECODERS_CSVLINECOUNTS_H
