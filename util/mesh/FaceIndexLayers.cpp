//===- util/mesh/FaceIndexLayers.cpp - Per-corner index layers ------------===//
#include "util/MeshFace.h"

#include <algorithm>

namespace util {

void reverseIndices(uint32_t* values, uint32_t n, uint32_t shift) {
  if (n == 0)
    return;
  // out[k] = in[(shift - k) mod n] is a reversal of the whole list followed
  // by a rotation; with shift s the first s + 1 values reverse among
  // themselves and so do the rest.
  const uint32_t s = shift % n;
  std::reverse(values, values + s + 1);
  std::reverse(values + s + 1, values + n);
}

void reverseIndices(IndexList& values, uint32_t shift) {
  reverseIndices(values.data(), static_cast<uint32_t>(values.size()), shift);
}

uint32_t FaceIndexLayers::blockStart(uint32_t k) const {
  const uint32_t lower = mMask & ((1u << k) - 1u);
  return static_cast<uint32_t>(__builtin_popcount(lower)) * mCount;
}

void FaceIndexLayers::clear() {
  mCount = 0;
  mMask = 0;
  mValues.clear();
}

void FaceIndexLayers::addLayer(uint32_t k, uint32_t n) {
  if (n == 0) {
    clear();
    return;
  }
  if (((mMask >> k) & 1u) == 0) {
    if (mCount != 0)
      mValues.insert(mValues.begin() + blockStart(k), mCount, 0u);
    mMask |= 1u << k;
  }
  resize(n);
}

void FaceIndexLayers::resize(uint32_t n) {
  const uint32_t c = mCount;
  if (n == c)
    return;
  if (n == 0) {
    clear();
    return;
  }
  // From layer 11 down, so the blocks still to be handled keep their
  // old-count positions.
  for (uint32_t k = kLayerCount; k-- > 0;) {
    if (((mMask >> k) & 1u) == 0)
      continue;
    const uint32_t end = blockStart(k) + c;
    if (n > c)
      mValues.insert(mValues.begin() + end, n - c, 0u);
    else
      mValues.erase(mValues.begin() + (end - (c - n)), mValues.begin() + end);
  }
  mCount = n;
}

void FaceIndexLayers::fillLayer(uint32_t k, uint32_t n, uint32_t value) {
  addLayer(k, n);
  if (n != 0)
    std::fill_n(mValues.begin() + blockStart(k), n, value);
}

void FaceIndexLayers::setLayer(uint32_t k, const uint32_t* values, uint32_t n) {
  addLayer(k, n);
  if (n != 0)
    std::copy_n(values, n, mValues.begin() + blockStart(k));
}

void FaceIndexLayers::removeLayer(uint32_t k) {
  if (((mMask >> k) & 1u) == 0)
    return;
  if (mMask == (1u << k)) {
    clear();
    return;
  }
  const uint32_t start = blockStart(k);
  mValues.erase(mValues.begin() + start, mValues.begin() + start + mCount);
  mMask &= ~(1u << k);
}

void FaceIndexLayers::reverseLayer(uint32_t k, uint32_t shift) {
  if (!hasLayer(k))
    return;
  reverseIndices(mValues.data() + blockStart(k), mCount, shift);
}

void FaceIndexLayers::rotate(uint32_t a) {
  if (mCount == 0)
    return;
  const uint32_t s = a % mCount;
  if (s == 0)
    return;
  for (uint32_t k = 0; k < kLayerCount; ++k) {
    if (!hasLayer(k))
      continue;
    const auto begin = mValues.begin() + blockStart(k);
    std::rotate(begin, begin + (mCount - s), begin + mCount);
  }
}

void FaceIndexLayers::eraseCorner(uint32_t i) {
  if (mCount == 0)
    return;
  for (uint32_t k = kLayerCount; k-- > 0;)
    if (((mMask >> k) & 1u) != 0)
      mValues.erase(mValues.begin() + blockStart(k) + i);
  if (--mCount == 0)
    clear();
}

void FaceIndexLayers::insertCornerFrom(const FaceIndexLayers& source, uint32_t i, uint32_t p) {
  const uint32_t m = mCount;
  bool inserted = false;
  for (uint32_t k = kLayerCount; k-- > 0;) {
    const bool here = ((mMask >> k) & 1u) != 0;
    if (source.hasLayer(k) && (here || m == 0)) {
      if (!here) {
        mValues.insert(mValues.begin() + blockStart(k), m, 0u);
        mMask |= 1u << k;
      }
      mValues.insert(mValues.begin() + blockStart(k) + p, source.at(k, i));
      inserted = true;
    } else if (here) {
      mValues.insert(mValues.begin() + blockStart(k) + p, 0u);
      inserted = true;
    }
  }
  if (inserted)
    mCount = m + 1;
}

void FaceIndexLayers::insert(const FaceIndexLayers& source, uint32_t i) {
  // Neither record has a layer: nothing to append (the common case of the
  // face splits, which append corner after corner).
  if ((mMask | source.mMask) == 0)
    return;
  const uint32_t m = mCount;
  for (uint32_t k = 0; k < kLayerCount; ++k) {
    if (source.hasLayer(k) && (hasLayer(k) || m == 0)) {
      // Raises the count to m + 1 (a 0 appended to every block) and creates
      // the block of k when missing.
      addLayer(k, m + 1);
      at(k, m) = source.at(k, i);
    } else if (hasLayer(k) && mCount == m) {
      resize(m + 1);
    }
  }
}

} // namespace util
