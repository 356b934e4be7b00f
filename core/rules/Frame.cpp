//===- core/rules/Frame.cpp - Record of one active method call ------------===//
#include "core/rules/Frame.h"

#include "core/rules/OperandStack.h"

void Frame::allocateLocals(const SRB::Method& method) {
  const std::vector<int32_t>& kinds = method.mLocalKinds;
  const std::size_t argumentCount =
      mArgumentCount < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(mArgumentCount), kinds.size());
  for (std::size_t k = argumentCount; k < kinds.size(); ++k) {
    switch (kinds[k]) {
    case OperandStack::INT: mOperandStack->pushInt(0); break;
    case OperandStack::DOUBLE: mOperandStack->pushDouble(0.0); break;
    case OperandStack::OBJECT: mOperandStack->pushObject(StackObject()); break;
    default: break;
    }
  }

  // Recycled frames keep stale entries: every slot starts empty.
  mLocalIndex.assign(mLocalIndex.size(), -1);
  mSlotKinds.assign(mLocalIndex.size(), EMPTY_SLOT);
  int64_t i = static_cast<int64_t>(mOperandStack->ints().size()) - 1;
  int64_t d = static_cast<int64_t>(mOperandStack->doubles().size()) - 1;
  int64_t o = static_cast<int64_t>(mOperandStack->objects().size()) - 1;
  int64_t w = static_cast<int64_t>(mLocalIndex.size()) - 1;
  // An inconsistent slot count would index outside the table: such writes
  // are dropped, and the slots they miss stay empty, so loads of them fail.
  auto write = [this](int64_t slot, int64_t index, int32_t kind) {
    if (slot >= 0 && static_cast<uint64_t>(slot) < mLocalIndex.size()) {
      mLocalIndex[static_cast<std::size_t>(slot)] = index;
      mSlotKinds[static_cast<std::size_t>(slot)] = static_cast<int8_t>(kind);
    }
  };
  for (auto it = kinds.rbegin(); it != kinds.rend(); ++it) {
    switch (*it) {
    case OperandStack::INT:
      write(w, i--, OperandStack::INT);
      w -= 1;
      break;
    case OperandStack::OBJECT:
      write(w, o--, OperandStack::OBJECT);
      w -= 1;
      break;
    case OperandStack::DOUBLE:
      write(w - 1, d--, OperandStack::DOUBLE);
      w -= 2;
      break;
    default: break;
    }
  }
}

void Frame::throwMismatch() {
  throwOperandStackTypeMismatch();
}
