//===- core/rules/Frame.cpp - Record of one active method call ------------===//
#include "core/rules/Frame.h"

#include "core/rules/OperandStack.h"

void Frame::walkLocals(const SRB::Method& method, std::size_t intTop, std::size_t doubleTop, std::size_t objectTop) {
  const std::vector<int32_t>& kinds = method.mLocalKinds;
  // A recycled frame that ran this method before has every slot that the
  // walk leaves out already empty (method records live as long as the
  // derivation that runs them); any other starts with all slots empty.
  if (mMethod != &method || mSlotKinds.size() != mLocalIndex.size()) {
    mLocalIndex.assign(mLocalIndex.size(), -1);
    mSlotKinds.assign(mLocalIndex.size(), EMPTY_SLOT);
  }
  int64_t i = static_cast<int64_t>(intTop) - 1;
  int64_t d = static_cast<int64_t>(doubleTop) - 1;
  int64_t o = static_cast<int64_t>(objectTop) - 1;
  const int64_t slots = static_cast<int64_t>(mLocalIndex.size());
  int64_t w = slots - 1;
  std::size_t ints = 0, doubles = 0;
  // An inconsistent slot count would index outside the table: such writes
  // are dropped, and the slots they miss stay empty, so loads of them fail.
  for (auto it = kinds.rbegin(); it != kinds.rend(); ++it) {
    const int32_t kind = *it;
    int64_t slot = w;
    int64_t index;
    if (kind == OperandStack::INT) {
      index = i--;
      ++ints;
      w -= 1;
    } else if (kind == OperandStack::DOUBLE) {
      index = d--;
      ++doubles;
      slot = w - 1;
      w -= 2;
    } else {
      index = o--;
      w -= 1;
    }
    if (slot >= 0 && slot < slots) {
      mLocalIndex[static_cast<std::size_t>(slot)] = index;
      mSlotKinds[static_cast<std::size_t>(slot)] = static_cast<int8_t>(kind);
    }
  }
  mLocalInts = ints;
  mLocalDoubles = doubles;
  mLocalObjects = kinds.size() - ints - doubles;
  mWalkedMethod = &method;
  mWalkedKindCount = kinds.size();
  mWalkedTops[0] = intTop;
  mWalkedTops[1] = doubleTop;
  mWalkedTops[2] = objectTop;
}

void Frame::throwMismatch() {
  throwOperandStackTypeMismatch();
}
