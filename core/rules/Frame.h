//===- core/rules/Frame.h - Record of one active method call --------------===//
#ifndef VRD_CORE_RULES_FRAME_H
#define VRD_CORE_RULES_FRAME_H

#include "core/rules/CallLayout.h"
#include "core/rules/OperandStack.h"
#include "core/rules/SRB.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/// One active call: which method, where its locals lie in the typed stacks,
/// where its operand area begins and its program counter. Frames are made
/// and recycled by the processor.
class Frame {
public:
  /// Kind of a local slot that holds nothing the method can load.
  static constexpr int8_t EMPTY_SLOT = CallLayout::EMPTY_SLOT;

  explicit Frame(OperandStack* operandStack) : mOperandStack(operandStack) {}

  /// Pushes the default values of \p method's locals beyond its arguments
  /// (int 0, double 0.0, the null object) on \p stack as its ready
  /// \p layout says, and answers the heights after them. The caller has
  /// pushed the arguments and checked their kinds.
  [[gnu::always_inline]] static OperandStack::Heights pushDefaults(OperandStack& stack, const SRB::Method& method,
                                                                   const CallLayout& layout) {
    static_assert(CallLayout::kShortRun == OperandStack::kShortRun, "one run length");
    const int32_t* const kinds = layout.mDefaultCount <= CallLayout::kShortRun
                                     ? layout.mShortDefaultTags
                                     : method.mLocalKinds.data() + layout.mArgumentCount;
    OperandStack::Heights after;
    if (!stack.pushDefaults(kinds, layout.mDefaultCount, layout.mDefaultInts, layout.mDefaultDoubles,
                            layout.mDefaultObjects, after)) {
      pushDefaultsOneByOne(stack, method, layout);
      after = {stack.depth(), stack.intCount(), stack.doubleCount(), stack.objectCount()};
    }
    return after;
  }
  /// Takes the call of \p method whose defaults pushDefaults put on the
  /// stack, leaving the heights \p after: sets the stack base (the depth
  /// after them) and fills mLocalIndex: the last local maps to the top of
  /// its typed stack, a double's index goes to its lower slot, slots no
  /// local covers stay empty (-1). The layout must outlive the call: the
  /// return reads it.
  [[gnu::always_inline]] void enter(const SRB::Method& method, const CallLayout& layout, OperandStack::Heights after) {
    mLayout = &layout;
    mLocalCount = layout.mLocalCount;
    mStackBase = after.depth;
    // A frame record that last placed this layout over typed stacks of the
    // same heights, as in a loop that calls a function, holds the very same
    // tables. Only a method's own layout is fixed: mOwnLayout may describe
    // another method next time.
    const uint64_t placement = placementKey(after);
    if (&layout == &method.mCallLayout && mPlacedLayout == &layout && mPlacedKey == placement)
      return;
    placeLocals(layout, after.ints, after.doubles, after.objects);
    mPlacedLayout = &layout == &method.mCallLayout ? &layout : nullptr;
    mPlacedKey = placement;
  }
  /// Both: the defaults on this frame's stack, then enter().
  [[gnu::always_inline]] void allocateLocals(const SRB::Method& method, const CallLayout& layout) {
    enter(method, layout, pushDefaults(*mOperandStack, method, layout));
  }
  /// As above for a method whose own layout is not ready: derives it into
  /// mOwnLayout, and a local kind other than 0, 1 or 2 throws the
  /// type-mismatch error after the defaults before it (its entry would be
  /// missing when the return pops the locals). The caller has checked the
  /// argument and slot counts.
  void allocateLocals(const SRB::Method& method);

  /// The typed-stack index of local slot s for a load or store of kind
  /// (0 int, 1 double, 2 object); an empty slot, a slot of another kind or a
  /// slot outside the table throws the type-mismatch error.
  int64_t localIndexFor(int64_t slot, int32_t kind) const {
    if (slot < 0 || static_cast<uint64_t>(slot) >= mSlotKinds.size() || mSlotKinds[slot] != kind)
      throwMismatch();
    return mLocalIndex[static_cast<std::size_t>(slot)];
  }

  /// Where the call put the locals: the method's layout or mOwnLayout.
  const CallLayout* mLayout = nullptr;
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
  /// Set when the stack of a verified method's call no longer has the
  /// proved shape (a callee or builtin did not do what its descriptor
  /// says); the rest of the call runs checked.
  bool mOffVerifiedShape = false;

private:
  [[noreturn]] static void throwMismatch();
  /// The checked pushes of the defaults, for columns without room (which
  /// grow, up to the overflow error) or a local of unknown kind (refused
  /// there).
  [[gnu::noinline]] static void pushDefaultsOneByOne(OperandStack& stack, const SRB::Method& method,
                                                     const CallLayout& layout);
  /// Fills mLocalIndex and mSlotKinds from the layout over typed stacks of
  /// those heights.
  void placeLocals(const CallLayout& layout, std::size_t intTop, std::size_t doubleTop, std::size_t objectTop);
  /// The heights of the typed stacks in one word: each is below 2^21.
  static uint64_t placementKey(OperandStack::Heights after) {
    static_assert(OperandStack::kMaxDepth < (uint64_t(1) << 21), "three heights share a word");
    return after.ints | (uint64_t(after.doubles) << 21) | (uint64_t(after.objects) << 42);
  }

  /// The layout of a method record that linking did not give a ready one.
  CallLayout mOwnLayout;
  /// The method layout whose tables the last placement wrote, or null, and
  /// the heights of the typed stacks it placed them over.
  const CallLayout* mPlacedLayout = nullptr;
  uint64_t mPlacedKey = 0;
};

#endif // VRD_CORE_RULES_FRAME_H
