//===- core/rules/CallLayout.cpp - Where a method's locals lie in a call ---===//
#include "core/rules/CallLayout.h"

#include <cstring>

namespace {
constexpr int32_t kInt = 0;
constexpr int32_t kDouble = 1;
constexpr int32_t kObject = 2;
} // namespace

void CallLayout::derive(int32_t argumentCount, const std::vector<int32_t>& kinds, int32_t slotCount) {
  mReady = false;
  mShortRun = false;
  mRefused = argumentCount < 0 || static_cast<std::size_t>(argumentCount) > kinds.size() || slotCount < 0;
  mUnknownDefaultKind = false;
  mArgumentCount = mRefused ? 0 : static_cast<std::size_t>(argumentCount);
  mLocalCount = kinds.size();
  mDefaultCount = mDefaultInts = mDefaultDoubles = mDefaultObjects = 0;
  mLocalInts = mLocalDoubles = mLocalObjects = 0;
  mLastTwoArgumentTags = mLastTwoArgumentMask = 0;
  mSlotKinds.clear();
  mSlotDepths.clear();
  if (mRefused)
    return;
  for (std::size_t k = mArgumentCount; k < kinds.size(); ++k) {
    switch (kinds[k]) {
    case kInt: ++mDefaultInts; break;
    case kDouble: ++mDefaultDoubles; break;
    case kObject: ++mDefaultObjects; break;
    default: mUnknownDefaultKind = true; return;
    }
  }
  if (mArgumentCount <= 2) {
    // The arguments end at the top: the last one in the upper tag.
    int32_t tags[2] = {0, 0};
    int32_t mask[2] = {0, 0};
    for (std::size_t k = 0; k < mArgumentCount; ++k) {
      tags[2 - mArgumentCount + k] = kinds[k];
      mask[2 - mArgumentCount + k] = -1;
    }
    std::memcpy(&mLastTwoArgumentTags, tags, sizeof tags);
    std::memcpy(&mLastTwoArgumentMask, mask, sizeof mask);
  }
  mDefaultCount = kinds.size() - mArgumentCount;
  for (std::size_t k = 0; k < kShortRun; ++k)
    mShortDefaultTags[k] = k < mDefaultCount ? kinds[mArgumentCount + k] : kInt;

  // The locals are laid out from the last down: the last local takes the top
  // slot, a double the two slots beneath the next and its index goes to the
  // lower. An inconsistent slot count would reach outside the table: such
  // locals get no slot, and the slots none of them covers stay empty, so
  // loads of them fail.
  const std::size_t slots = static_cast<std::size_t>(slotCount);
  mSlotKinds.assign(slots, EMPTY_SLOT);
  mSlotDepths.assign(slots, 0);
  int64_t above[3] = {0, 0, 0};
  int64_t w = static_cast<int64_t>(slots) - 1;
  for (auto it = kinds.rbegin(); it != kinds.rend(); ++it) {
    // Arguments the caller pushed count like locals; one of no kind fails
    // the call's argument check before any slot is looked up.
    const int32_t kind = *it == kInt || *it == kDouble ? *it : kObject;
    const int64_t slot = kind == kDouble ? w - 1 : w;
    w -= kind == kDouble ? 2 : 1;
    if (slot >= 0 && slot < static_cast<int64_t>(slots)) {
      mSlotKinds[static_cast<std::size_t>(slot)] = static_cast<int8_t>(kind);
      mSlotDepths[static_cast<std::size_t>(slot)] = above[kind];
    }
    ++above[kind];
  }
  mLocalInts = static_cast<std::size_t>(above[kInt]);
  mLocalDoubles = static_cast<std::size_t>(above[kDouble]);
  mLocalObjects = static_cast<std::size_t>(above[kObject]);
  mReady = true;
  mShortRun = mDefaultCount <= kShortRun;
}
