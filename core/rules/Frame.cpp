//===- core/rules/Frame.cpp - Record of one active method call ------------===//
#include "core/rules/Frame.h"

#include "core/rules/OperandStack.h"

void Frame::pushDefaultsOneByOne(OperandStack& stack, const SRB::Method& method, const CallLayout& layout) {
  const std::vector<int32_t>& kinds = method.mLocalKinds;
  for (std::size_t k = layout.mArgumentCount; k < kinds.size(); ++k) {
    switch (kinds[k]) {
    case OperandStack::INT: stack.pushInt(0); break;
    case OperandStack::DOUBLE: stack.pushDouble(0.0); break;
    case OperandStack::OBJECT: stack.pushObject(StackObject()); break;
    default: throwMismatch();
    }
  }
}

void Frame::allocateLocals(const SRB::Method& method) {
  mOwnLayout.derive(method.mArgumentCount, method.mLocalKinds, method.mLocalSlotCount);
  if (!mOwnLayout.mReady) {
    // The only layout not ready past the caller's checks: a local of no
    // kind. The defaults before it go on the stack, as a call made them.
    pushDefaultsOneByOne(*mOperandStack, method, mOwnLayout);
    throwMismatch();
  }
  allocateLocals(method, mOwnLayout);
}

void Frame::placeLocals(const CallLayout& layout, std::size_t intTop, std::size_t doubleTop, std::size_t objectTop) {
  const std::size_t tops[3] = {intTop, doubleTop, objectTop};
  const std::size_t slots = layout.mSlotKinds.size();
  mLocalIndex.resize(slots);
  mSlotKinds.resize(slots);
  for (std::size_t s = 0; s < slots; ++s) {
    const int8_t kind = layout.mSlotKinds[s];
    mSlotKinds[s] = kind;
    mLocalIndex[s] = kind == EMPTY_SLOT ? -1 : static_cast<int64_t>(tops[kind]) - 1 - layout.mSlotDepths[s];
  }
}

void Frame::throwMismatch() {
  throwOperandStackTypeMismatch();
}
