//===- core/rules/Frame.h - Record of one active method call --------------===//
#ifndef VRD_CORE_RULES_FRAME_H
#define VRD_CORE_RULES_FRAME_H

#include "core/rules/OperandStack.h"
#include "core/rules/SRB.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

/// One active call: which method, where its locals lie in the typed stacks,
/// where its operand area begins and its program counter. Frames are made
/// and recycled by the processor.
class Frame {
public:
  /// Kind of a local slot that holds nothing the method can load.
  static constexpr int8_t EMPTY_SLOT = -1;

  explicit Frame(OperandStack* operandStack) : mOperandStack(operandStack) {}

  /// Pushes the default values of the method's locals beyond its arguments
  /// (int 0, double 0.0, the null object) and fills mLocalIndex: the last
  /// local maps to the top of its typed stack, a double's index goes to its
  /// lower slot. Slots the walk does not write stay empty (-1). The caller
  /// has set mArgumentCount and mLocalCount, pushed the arguments and checked
  /// their kinds. A local kind other than 0, 1 or 2 throws the type-mismatch
  /// error: its entry would be missing when the return pops the locals.
  [[gnu::always_inline]] void allocateLocals(const SRB::Method& method) {
    const std::vector<int32_t>& kinds = method.mLocalKinds;
    const std::size_t argumentCount =
        mArgumentCount < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(mArgumentCount), kinds.size());
    for (std::size_t k = argumentCount; k < kinds.size(); ++k) {
      switch (kinds[k]) {
      case OperandStack::INT: mOperandStack->pushInt(0); break;
      case OperandStack::DOUBLE: mOperandStack->pushDouble(0.0); break;
      case OperandStack::OBJECT: mOperandStack->pushObject(StackObject()); break;
      default: throwMismatch();
      }
    }
    const std::size_t intTop = mOperandStack->intCount();
    const std::size_t doubleTop = mOperandStack->doubleCount();
    const std::size_t objectTop = mOperandStack->objectCount();
    // Same method over typed stacks of the same heights, as in a loop that
    // calls a function: the walk would write the very same tables.
    if (mWalkedMethod == &method && mMethod == &method && mSlotKinds.size() == mLocalIndex.size() &&
        mWalkedKindCount == kinds.size() && mWalkedTops[0] == intTop && mWalkedTops[1] == doubleTop &&
        mWalkedTops[2] == objectTop)
      return;
    walkLocals(method, intTop, doubleTop, objectTop);
  }

  /// The typed-stack index of local slot s for a load or store of kind
  /// (0 int, 1 double, 2 object); an empty slot, a slot of another kind or a
  /// slot outside the table throws the type-mismatch error.
  int64_t localIndexFor(int64_t slot, int32_t kind) const {
    if (slot < 0 || static_cast<uint64_t>(slot) >= mSlotKinds.size() || mSlotKinds[slot] != kind)
      throwMismatch();
    return mLocalIndex[static_cast<std::size_t>(slot)];
  }

  int64_t mArgumentCount = 0;
  uint64_t mLocalCount = 0;
  OperandStack* mOperandStack; ///< the processor's; not owned
  std::vector<int64_t> mLocalIndex;
  uint64_t mStackBase = 0;
  /// The operand stack's floor when the call was made (the caller's stack
  /// base): what the return restores.
  std::size_t mCallerFloor = 0;
  const SRB::Method* mMethod = nullptr; ///< not owned
  int64_t mPc = 0;
  /// Per local slot: the kind written there by allocateLocals, or EMPTY_SLOT.
  std::vector<int8_t> mSlotKinds;
  /// How many locals of each kind (int, double, object) lie beneath the
  /// stack base: what the return pops.
  std::size_t mLocalInts = 0;
  std::size_t mLocalDoubles = 0;
  std::size_t mLocalObjects = 0;
  /// Set when the stack of a verified method's call no longer has the
  /// proved shape (a callee or builtin did not do what its descriptor
  /// says); the rest of the call runs checked.
  bool mOffVerifiedShape = false;

private:
  [[noreturn]] static void throwMismatch();
  /// Fills mLocalIndex, mSlotKinds and the local counts from the top of the
  /// typed stacks down.
  void walkLocals(const SRB::Method& method, std::size_t intTop, std::size_t doubleTop, std::size_t objectTop);

  /// The method whose walk last filled the tables, and the heights of the
  /// typed stacks (int, double, object) it started from.
  const SRB::Method* mWalkedMethod = nullptr;
  std::size_t mWalkedKindCount = 0;
  std::size_t mWalkedTops[3] = {0, 0, 0};
};

#endif // VRD_CORE_RULES_FRAME_H
