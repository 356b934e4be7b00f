//===- core/geometry/HoleGroupIndex.cpp - Hole groups of a face, found once ===//
#include "HoleGroupIndex.h"

HoleGroupIndex::HoleGroupIndex(const util::IndexList& holes, size_t faceCount) : mHoles(holes) {
  if (holes.empty())
    return;
  mFirstHole.assign(faceCount, util::kNoIndex);
  mHoleCount.assign(faceCount, 0);
  const size_t n = holes.size();
  for (size_t k = 0; k < n;) {
    size_t j = k + 1;
    while (j < n && holes[j] != util::kNoIndex)
      ++j;
    const uint32_t outer = holes[k];
    // Only the first group of a face counts, as for a search from the start.
    if (outer < faceCount && mFirstHole[outer] == util::kNoIndex) {
      mFirstHole[outer] = static_cast<uint32_t>(k + 1);
      mHoleCount[outer] = static_cast<uint32_t>(j - k - 1);
    }
    k = j + 1;
  }
}

const uint32_t* HoleGroupIndex::findHoles(uint32_t face, uint32_t& count) const {
  count = 0;
  if (face >= mFirstHole.size() || mFirstHole[face] == util::kNoIndex)
    return nullptr;
  count = mHoleCount[face];
  return count == 0 ? nullptr : mHoles.data() + mFirstHole[face];
}
