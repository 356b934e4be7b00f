//===- core/processor/Interpreter.cpp - The bytecode loop -----------------===//
//
// Compiled code arrives in rule packages nobody verified, so every operand
// is checked before it is used: pool entries by range and kind, local slots
// by the frame's kind table, branch targets and operand bytes against the
// code, array stores against the list, field stores against the field's
// kind. A failed check ends the run with an "SPU:" error like every other
// run-time failure. The 2-byte offsets of goto and the conditional branches
// are unsigned (those branches only go forward); ifnonnull and goto_w are
// signed. The two-int comparisons compare the top against the value beneath
// it, the reverse of the JVM's order; the rule compiler emits them that way.
//
//===----------------------------------------------------------------------===//
#include "core/processor/Processor.h"

#include "core/derivation/DerivationContext.h"
#include "core/processor/BuiltinDispatch.h"
#include "core/rules/BytecodeVerifier.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"
#include "core/values/PrimitiveArrays.h"

#include <boost/locale/encoding_utf.hpp>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using CP = SRB::CPEntry;

[[noreturn]] void fail(const std::string& text) {
  throw std::runtime_error(text);
}

std::string narrow(const std::wstring& text) {
  return boost::locale::conv::utf_to_utf<char>(text, boost::locale::conv::skip);
}

/// The constant-pool entry \p index of \p model when it has one of the kinds
/// in \p mask (bit per kind); else the "illegal cp index" error of \p mnemonic.
[[gnu::always_inline]] inline CP& poolEntry(const SRB& model, uint32_t index, uint32_t mask, const char* mnemonic) {
  if (index >= model.mCPEntries.size() || !model.mCPEntries[index] ||
      (mask & (1u << static_cast<uint32_t>(model.mCPEntries[index]->mKind))) == 0)
    fail(std::string("SPU: illegal ") + mnemonic + " cp index, aborting.");
  return *model.mCPEntries[index];
}

constexpr uint32_t bit(int32_t kind) {
  return 1u << static_cast<uint32_t>(kind);
}

/// The kind of reference a field of \p fieldKind (0, 3..6) holds.
ObjectKind referenceKindOfField(int32_t fieldKind) {
  switch (fieldKind) {
  case 0: return ObjectKind::RULE_SET;
  case 3: return ObjectKind::STRING;
  case 4: return ObjectKind::BOOL_ARRAY;
  case 5: return ObjectKind::FLOAT_ARRAY;
  default: return ObjectKind::STRING_ARRAY;
  }
}

/// A stored untyped reference back as a stack reference of \p kind.
StackObject asStackObject(ObjectKind kind, const std::shared_ptr<void>& value) {
  if (!value)
    return {};
  switch (kind) {
  case ObjectKind::RULE_SET: return std::static_pointer_cast<Object>(value);
  case ObjectKind::STRING: return std::static_pointer_cast<std::wstring>(value);
  case ObjectKind::BOOL_ARRAY: return std::static_pointer_cast<GC::BoolArray>(value);
  case ObjectKind::FLOAT_ARRAY: return std::static_pointer_cast<GC::FloatArray>(value);
  default: return std::static_pointer_cast<GC::StringArray>(value);
  }
}

/// The element kind a list of \p listKind accepts (aastore).
ObjectKind elementKindOfList(ObjectKind listKind) {
  switch (listKind) {
  case ObjectKind::PRIMITIVE_STRINGS: return ObjectKind::STRING;
  case ObjectKind::PRIMITIVE_FLOAT_ARRAYS: return ObjectKind::FLOAT_ARRAY;
  case ObjectKind::PRIMITIVE_BOOL_ARRAYS: return ObjectKind::BOOL_ARRAY;
  case ObjectKind::PRIMITIVE_STRING_ARRAYS: return ObjectKind::STRING_ARRAY;
  default: return ObjectKind::EMPTY;
  }
}

/// dcmpl and dcmpg: -1, 0 or 1 as x is below, equal to or above y;
/// \p unordered when either is NaN.
[[gnu::always_inline]] inline int32_t doubleComparison(double x, double y, int32_t unordered) {
  if (std::isnan(x) || std::isnan(y))
    return unordered;
  return x < y ? -1 : (x > y ? 1 : 0);
}

int32_t doubleToInt(double x) {
  // NaN and values outside the int range give the int minimum, without
  // undefined behaviour.
  if (!(x > -2147483649.0 && x < 2147483648.0))
    return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(x);
}

[[noreturn]] void throwStoreMismatch(const char* mnemonic) {
  fail(std::string("SPU: ") + mnemonic + ": value of another kind than the target holds.");
}

template <typename List> List& listForStore(const StackObject& array, int32_t index) {
  if (array.empty())
    fail("SPU: array store on an empty reference.");
  List& list = *array.as<List>();
  if (index < 0 || static_cast<std::size_t>(index) >= list.size())
    fail("SPU: array index " + std::to_string(index) + " out of bounds.");
  return list;
}

/// Pops a non-negative, limited element count of newarray or anewarray.
std::size_t popArrayCount(OperandStack& stack, int32_t maxArraySize) {
  const int32_t count = stack.popInt();
  if (count < 0)
    fail("SPU: negative array size " + std::to_string(count) + ".");
  GC::checkArraySize(static_cast<uint64_t>(count), GC::arraySizeLimit(maxArraySize));
  return static_cast<std::size_t>(count);
}

/// The pool of a method record without a model: empty, so every pool
/// operand is refused.
const SRB& ownerlessModel() {
  static const SRB empty;
  return empty;
}

/// The number of top entries that cover at least \p slots slots, a double
/// counting two.
std::size_t entriesCovering(const OperandStack& stack, std::size_t slots) {
  const StackColumn<int32_t> tags = stack.tags();
  std::size_t n = 0;
  std::size_t covered = 0;
  while (covered < slots) {
    if (n >= tags.size())
      throwOperandStackUnderflow();
    covered += tags[tags.size() - 1 - n] == OperandStack::DOUBLE ? 2 : 1;
    ++n;
  }
  return n;
}

/// dup_x1, dup_x2, dup2, dup2_x1, dup2_x2 and swap through the scratch stack.
void shuffle(OperandStack& stack, OperandStack& scratch, uint8_t op) {
  scratch.clear();
  switch (op) {
  case 90: // dup_x1
    stack.splitOffTop(scratch, 2);
    stack.pushTopOf(scratch);
    stack.pushAll(scratch);
    break;
  case 91: // dup_x2
    stack.splitOffTop(scratch, entriesCovering(stack, 3));
    stack.pushTopOf(scratch);
    stack.pushAll(scratch);
    break;
  case 92: // dup2
    stack.splitOffTop(scratch, entriesCovering(stack, 2));
    stack.pushAll(scratch);
    stack.pushAll(scratch);
    break;
  case 93: // dup2_x1
  case 94: // dup2_x2
    stack.splitOffTop(scratch, entriesCovering(stack, op == 93 ? 3 : 4));
    stack.moveTop(scratch, entriesCovering(scratch, 2));
    stack.pushAll(scratch);
    break;
  default: // swap
    stack.splitOffTop(scratch, 2);
    if (scratch.topTag() == OperandStack::INT)
      stack.pushInt(scratch.popInt());
    else if (scratch.topTag() == OperandStack::DOUBLE)
      stack.pushDouble(scratch.popDouble());
    else
      stack.pushObject(scratch.popObject());
    stack.pushTopOf(scratch);
    break;
  }
  scratch.clear();
}

/// A taken conditional branch: the current node is closed and the tracker
/// climbs out of the attribute-access nodes and the branch's own node
/// before opening the node of the taken side.
void trackTakenBranch(SRTracker& tracker) {
  SRTrackerNode* node = tracker.mCurrent;
  node->mClosed = 1;
  auto climb = [&] {
    while (node->mParent != nullptr && node->mKind == 1)
      node = node->mParent;
  };
  climb();
  if (node->mParent != nullptr)
    node = node->mParent;
  climb();
  tracker.mCurrent = node;
  tracker.pushNode(3);
}

/// The call of the rule runtime's shape creation: a successor of the
/// current shape with the rule and arguments the code pushed.
void createShape(Processor& processor, const SRB::Method& method, bool special) {
  OperandStack& stack = processor.mOperandStack;
  const SRB& model = method.mOwner != nullptr ? *method.mOwner : ownerlessModel();
  const bool hasInstance = !(model.mCompilerVersion < util::Version{2, 0});
  const int64_t n = stack.popInt();
  const int64_t arguments = n - (hasInstance ? 3 : 2);
  const int64_t available = static_cast<int64_t>(stack.depth() - stack.floor());
  if (arguments < 0 || arguments + (hasInstance ? 2 : 1) > available)
    fail("SPU: illegal rule index, aborting.");
  Shape* current = processor.mShapeStack.top(true);
  if (current->isGeometryEmpty()) {
    stack.popN(static_cast<std::size_t>(arguments));
    stack.popInt();
    if (hasInstance)
      stack.popObject();
    return;
  }
  auto successor = std::make_unique<Shape>(*current, true);
  successor->takeArguments(stack, static_cast<std::size_t>(arguments));
  const int32_t index = stack.popInt();
  if (index < 0 || static_cast<std::size_t>(index) >= model.mCPEntries.size() || !model.mCPEntries[index] ||
      model.mCPEntries[index]->mKind != CP::METHOD)
    fail("SPU: illegal rule index, aborting.");
  const SRB::MethodRef& ref = model.mCPEntries[index]->methodRef();
  if (!hasInstance) {
    if (ref.mResolved == nullptr)
      fail("SPU: illegal rule index, aborting.");
    successor->setRule(nullptr, ref.mResolved);
  } else {
    std::shared_ptr<Object> instance = stack.popObjectAs<Object>();
    const SRB::Method* rule = special                                   ? ref.mResolved
                              : instance && instance->mClass != nullptr ? instance->mClass->findMethod(ref.mKey)
                                                                        : nullptr;
    if (rule == nullptr)
      fail("SPU: illegal rule index, aborting.");
    successor->setRule(std::move(instance), rule);
  }
  successor->mState = Shape::STATE_PENDING;
  if (current->mGTNode) {
    current->updateTrackedVertices(*current->mGTNode);
    GTNode::addChildNode(current->mGTNode, *successor);
  }
  processor.mSuccessors.push_back(std::move(successor));
  if (processor.mSRTracker) {
    if (processor.mSRTracker->mCurrent != nullptr)
      processor.mSRTracker->mCurrent->mClosed = 1;
    processor.mSRTracker->registerShape(processor.mSuccessors.size() - 1, 0);
  }
}

/// The instructions the verified loop reaches without its switch, each by
/// the label of its handler; kViaSwitch takes the switch.
enum FastHandler : uint8_t {
  kViaSwitch,
  kIconst,
  kDconst0,
  kDconst1,
  kBipush,
  kSipush,
  kLdc2w,
  kLoad,
  kIloadN,
  kDloadN,
  kAloadN,
  kStore,
  kIstoreN,
  kDstoreN,
  kDadd,
  kDsub,
  kDmul,
  kDdiv,
  kDcmp,
  kIf,
  kGoto,
  kGotoW,
  kFastHandlerCount
};

constexpr std::array<uint8_t, 256> fastHandlers() {
  std::array<uint8_t, 256> handlers{};
  auto set = [&](int from, int to, FastHandler handler) {
    for (int op = from; op <= to; ++op)
      handlers[static_cast<std::size_t>(op)] = handler;
  };
  set(2, 8, kIconst);
  set(14, 14, kDconst0);
  set(15, 15, kDconst1);
  set(16, 16, kBipush);
  set(17, 17, kSipush);
  set(20, 20, kLdc2w);
  set(21, 21, kLoad);
  set(24, 25, kLoad);
  set(26, 29, kIloadN);
  set(38, 41, kDloadN);
  set(42, 45, kAloadN);
  set(54, 54, kStore);
  set(57, 58, kStore);
  set(59, 62, kIstoreN);
  set(71, 74, kDstoreN);
  set(99, 99, kDadd);
  set(103, 103, kDsub);
  set(107, 107, kDmul);
  set(111, 111, kDdiv);
  set(151, 152, kDcmp);
  set(153, 164, kIf);
  set(167, 167, kGoto);
  set(200, 200, kGotoW);
  return handlers;
}
constexpr std::array<uint8_t, 256> kFastHandlers = fastHandlers();

/// The instructions the verified loop leaves at once (see its default
/// case): array stores, stack shuffles, returns, fields, calls and
/// allocations, for runVerifiedFrame() to run.
constexpr bool leavesVerifiedLoop(uint8_t op) {
  return (op >= 79 && op <= 84) || (op >= 90 && op <= 95) || (op >= 172 && op <= 189);
}

/// Pushes the frame of \p target; calls poll for cancellation.
void enterMethod(Processor& processor, const SRB::Method& target) {
  if (processor.shouldStop())
    fail("SPU: run cancelled.");
  processor.callMethod(target);
}

} // namespace

void Processor::interpret() {
  if (mFrameStack.empty())
    return;
  if (isCancelRequested())
    mStopChecksToLook = 0;
  const std::size_t entryDepth = mFrameStack.size() - 1;
  for (;;) {
    if (runsVerified(*mFrameStack.back()))
      runVerifiedFrame();
    else
      runInnermostFrame<false>();
    // A call or a return changed the innermost frame, or a verified one
    // left its proved shape and goes on checked.
    if (mFrameStack.size() == entryDepth)
      return;
  }
}

bool Processor::runsVerified(Frame& frame) {
  const SRB::Method& method = *frame.mMethod;
  // The tracker follows each branch from the checked loop only.
  if (!method.mVerified || frame.mOffVerifiedShape || mSRTracker)
    return false;
  const OperandStack& stack = mOperandStack;
  const std::size_t base = static_cast<std::size_t>(frame.mStackBase);
  const int64_t pc = frame.mPc;
  const bool inShape = pc >= 0 && static_cast<uint64_t>(pc) < method.mVerifiedDepth.size() &&
                       method.mVerifiedDepth.size() == method.mCode.size() && method.mVerifiedDepth[pc] >= 0 &&
                       stack.floor() == base &&
                       stack.depth() == base + static_cast<std::size_t>(method.mVerifiedDepth[pc]) &&
                       (method.mVerifiedDepth[pc] == 0 || stack.topTag() == method.mVerifiedTopKind[pc]) &&
                       base + static_cast<std::size_t>(method.mVerifiedMaxDepth) <= OperandStack::kMaxDepth &&
                       frame.mSlotKinds.size() == static_cast<std::size_t>(method.mLocalSlotCount);
  if (!inShape) {
    frame.mOffVerifiedShape = true;
    return false;
  }
  // The verified loop pushes without looking at the capacity.
  mOperandStack.reserve(base + static_cast<std::size_t>(method.mVerifiedMaxDepth));
  return true;
}

void Processor::runVerifiedFrame() {
  Frame& frame = *mFrameStack.back();
  const SRB::Method& method = *frame.mMethod;
  const SRB& model = method.mOwner != nullptr ? *method.mOwner : ownerlessModel();
  for (;;) {
    // The quick code runs the common instructions; where it stops, the
    // verified loop takes over until it stops as well, unless it would stop
    // at once.
    const uint8_t* const code = method.mCode.data();
    const int32_t record = method.mQuickCode.recordAt(frame.mPc, method.mCode);
    if (record >= 0)
      runQuickCode(static_cast<std::size_t>(record));
    if (record < 0 || !leavesVerifiedLoop(code[frame.mPc]))
      runInnermostFrame<true>();
    int64_t pc = frame.mPc;
    if (code[pc] == 184 && model.mCPEntries[(uint32_t(code[pc + 1]) << 8) | code[pc + 2]]->mKind == CP::BUILTIN) {
      // A builtin call, common in loops, runs from here: the verifier proved
      // its pool entry's kind, and the dispatch checks the arguments it takes
      // as the checked loop would.
      const CP& entry = *model.mCPEntries[(uint32_t(code[pc + 1]) << 8) | code[pc + 2]];
      pc += 3;
      frame.mPc = pc;
      callBuiltin(mOperandStack, static_cast<uint32_t>(entry.intValue()));
    } else {
      // The other instructions run on the checked loop one at a time: what
      // they do depends on more than the proved shape (the store, other
      // methods, the lists they write), and they are rare in loops.
      const std::size_t depth = mFrameStack.size();
      runInnermostFrame<false, true>();
      if (mFrameStack.size() != depth)
        return;
      pc = frame.mPc;
    }
    // A frame whose stack left the proved shape goes on checked.
    const int32_t want = method.mVerifiedDepth[static_cast<std::size_t>(pc)];
    if (mOperandStack.depth() != frame.mStackBase + static_cast<uint64_t>(want) ||
        (want > 0 && mOperandStack.topTag() != method.mVerifiedTopKind[static_cast<std::size_t>(pc)])) {
      frame.mOffVerifiedShape = true;
      return;
    }
  }
}

// Threaded through a table of handler labels by each record's op, on a
// cursor of the stack. Nothing here fails or calls out: the verifier proved
// the shapes and slots, and runsVerified() reserved the room.
void Processor::runQuickCode(std::size_t record) {
  Frame& frame = *mFrameStack.back();
  const QuickInstruction* const records = frame.mMethod->mQuickCode.records();
  const QuickInstruction* q = records + record;
  const int64_t* const localIndex = frame.mLocalIndex.data();
  OperandStack& stack = mOperandStack;
  OperandStack::Cursor top = stack.cursor();
  int32_t* const ints = top.intColumn();
  double* const doubles = top.doubleColumn();
  auto intLocal = [&](int32_t slot) __attribute__((always_inline))->int32_t& {
    return ints[localIndex[slot]];
  };
  auto doubleLocal = [&](int32_t slot) __attribute__((always_inline))->double& {
    return doubles[localIndex[slot]];
  };
  // The outcome of comparing x with y, as a bit position of a branch mask.
  auto outcome = [](double x, double y) __attribute__((always_inline))->unsigned {
    return static_cast<unsigned>(x == y) + 2u * static_cast<unsigned>(x > y) +
           3u * static_cast<unsigned>(std::isunordered(x, y));
  };
  auto intOutcome = [](int32_t x, int32_t y) __attribute__((always_inline))->unsigned {
    return static_cast<unsigned>(x == y) + 2u * static_cast<unsigned>(x > y);
  };
  auto branchOn = [&](unsigned result) __attribute__((always_inline)) {
    q = ((q->mMask >> result) & 1u) != 0 ? records + q->mTarget : q + 1;
  };

#define VRD_QUICK_DOUBLE_OPERATION_LABELS(NAME)                                                                        \
  &&NAME##StackStack, &&NAME##StackStackStore, &&NAME##StackLocal, &&NAME##StackLocalStore, &&NAME##StackConstant,     \
      &&NAME##StackConstantStore, &&NAME##LocalLocal, &&NAME##LocalLocalStore, &&NAME##LocalConstant,                  \
      &&NAME##LocalConstantStore
  static const void* const kLabels[] = {&&leave,
                                        &&iconst,
                                        &&dconst,
                                        &&iload,
                                        &&dload,
                                        &&istore,
                                        &&dstore,
                                        &&drem,
                                        &&dneg,
                                        &&d2i,
                                        &&iand,
                                        &&ior,
                                        &&ixor,
                                        &&dcmp,
                                        &&ifSign,
                                        &&ifIcmp,
                                        &&forwardGoto,
                                        &&backwardGoto,
                                        &&compareStackStack,
                                        &&compareStackLocal,
                                        &&compareStackConstant,
                                        &&compareLocalLocal,
                                        &&compareLocalConstant,
                                        VRD_QUICK_DOUBLE_OPERATION_LABELS(add),
                                        VRD_QUICK_DOUBLE_OPERATION_LABELS(sub),
                                        VRD_QUICK_DOUBLE_OPERATION_LABELS(mul),
                                        VRD_QUICK_DOUBLE_OPERATION_LABELS(div)};
#undef VRD_QUICK_DOUBLE_OPERATION_LABELS
  static_assert(sizeof(kLabels) / sizeof(kLabels[0]) == kQuickOpCount, "a label per quick op");
#define VRD_QUICK_NEXT goto* kLabels[q->mOp]
#define VRD_QUICK_STEP                                                                                                 \
  ++q;                                                                                                                 \
  VRD_QUICK_NEXT

  VRD_QUICK_NEXT;

iconst:
  top.pushInt(q->mA);
  VRD_QUICK_STEP;
dconst:
  top.pushDouble(q->mK);
  VRD_QUICK_STEP;
iload:
  top.pushInt(intLocal(q->mA));
  VRD_QUICK_STEP;
dload:
  top.pushDouble(doubleLocal(q->mA));
  VRD_QUICK_STEP;
istore:
  intLocal(q->mA) = top.popInt();
  VRD_QUICK_STEP;
dstore:
  doubleLocal(q->mA) = top.popDouble();
  VRD_QUICK_STEP;
drem:
  top.combineDoubles([](double x, double y) { return std::fmod(x, y); });
  VRD_QUICK_STEP;
dneg:
  top.topDouble() = -top.topDouble();
  VRD_QUICK_STEP;
d2i:
  top.pushInt(doubleToInt(top.popDouble()));
  VRD_QUICK_STEP;
iand:
  top.combineInts([](int32_t x, int32_t y) { return x & y; });
  VRD_QUICK_STEP;
ior:
  top.combineInts([](int32_t x, int32_t y) { return x | y; });
  VRD_QUICK_STEP;
ixor:
  top.combineInts([](int32_t x, int32_t y) { return x ^ y; });
  VRD_QUICK_STEP;
dcmp : {
  const int32_t unordered = q->mA;
  top.pushInt(top.testDoubles([unordered](double x, double y) { return doubleComparison(x, y, unordered); }));
  VRD_QUICK_STEP;
}
ifSign:
  branchOn(intOutcome(top.popInt(), 0));
  VRD_QUICK_NEXT;
ifIcmp : {
  // The top against the one beneath, the reverse of the JVM's order.
  const int32_t y = top.popInt(), x = top.popInt();
  branchOn(intOutcome(y, x));
  VRD_QUICK_NEXT;
}
forwardGoto:
  q = records + q->mTarget;
  VRD_QUICK_NEXT;
backwardGoto:
  // As the verified loop: a jump back that would have to look for a stop
  // is left to it.
  if (__builtin_expect(mStopChecksToLook <= 1, 0))
    goto leave;
  --mStopChecksToLook;
  q = records + q->mTarget;
  VRD_QUICK_NEXT;
compareStackStack : {
  const double y = top.popDouble(), x = top.popDouble();
  branchOn(outcome(x, y));
  VRD_QUICK_NEXT;
}
compareStackLocal:
  branchOn(outcome(top.popDouble(), doubleLocal(q->mB)));
  VRD_QUICK_NEXT;
compareStackConstant:
  branchOn(outcome(top.popDouble(), q->mK));
  VRD_QUICK_NEXT;
compareLocalLocal:
  branchOn(outcome(doubleLocal(q->mA), doubleLocal(q->mB)));
  VRD_QUICK_NEXT;
compareLocalConstant:
  branchOn(outcome(doubleLocal(q->mA), q->mK));
  VRD_QUICK_NEXT;

  // Each operation x OP y with x and y from the stack, a local or a
  // constant, its result pushed or stored into local mC.
#define VRD_QUICK_DOUBLE_OPERATION(NAME, OP)                                                                           \
  NAME##StackStack : {                                                                                                 \
    const double y = top.popDouble();                                                                                  \
    top.topDouble() = top.topDouble() OP y;                                                                            \
    VRD_QUICK_STEP;                                                                                                    \
  }                                                                                                                    \
  NAME##StackStackStore : {                                                                                            \
    const double y = top.popDouble(), x = top.popDouble();                                                             \
    doubleLocal(q->mC) = x OP y;                                                                                       \
    VRD_QUICK_STEP;                                                                                                    \
  }                                                                                                                    \
  NAME##StackLocal : top.topDouble() = top.topDouble() OP doubleLocal(q->mB);                                          \
  VRD_QUICK_STEP;                                                                                                      \
  NAME##StackLocalStore : {                                                                                            \
    const double x = top.popDouble();                                                                                  \
    doubleLocal(q->mC) = x OP doubleLocal(q->mB);                                                                      \
    VRD_QUICK_STEP;                                                                                                    \
  }                                                                                                                    \
  NAME##StackConstant : top.topDouble() = top.topDouble() OP q->mK;                                                    \
  VRD_QUICK_STEP;                                                                                                      \
  NAME##StackConstantStore : {                                                                                         \
    const double x = top.popDouble();                                                                                  \
    doubleLocal(q->mC) = x OP q->mK;                                                                                   \
    VRD_QUICK_STEP;                                                                                                    \
  }                                                                                                                    \
  NAME##LocalLocal : top.pushDouble(doubleLocal(q->mA) OP doubleLocal(q->mB));                                         \
  VRD_QUICK_STEP;                                                                                                      \
  NAME##LocalLocalStore : doubleLocal(q->mC) = doubleLocal(q->mA) OP doubleLocal(q->mB);                               \
  VRD_QUICK_STEP;                                                                                                      \
  NAME##LocalConstant : top.pushDouble(doubleLocal(q->mA) OP q->mK);                                                   \
  VRD_QUICK_STEP;                                                                                                      \
  NAME##LocalConstantStore : doubleLocal(q->mC) = doubleLocal(q->mA) OP q->mK;                                         \
  VRD_QUICK_STEP;
  VRD_QUICK_DOUBLE_OPERATION(add, +)
  VRD_QUICK_DOUBLE_OPERATION(sub, -)
  VRD_QUICK_DOUBLE_OPERATION(mul, *)
  VRD_QUICK_DOUBLE_OPERATION(div, /)
#undef VRD_QUICK_DOUBLE_OPERATION
#undef VRD_QUICK_STEP
#undef VRD_QUICK_NEXT

leave:
  frame.mPc = q->mPc;
  stack.settle(top);
}

// Out of line, so that the verified loop, which calls nothing, gets the
// registers of a function of its own.
template <bool kVerified, bool kSingleStep> [[gnu::noinline]] void Processor::runInnermostFrame() {
  OperandStack& stack = mOperandStack;
  {
    Frame& frame = *mFrameStack.back();
    const SRB::Method& method = *frame.mMethod;
    const SRB& model = method.mOwner != nullptr ? *method.mOwner : ownerlessModel();
    const uint8_t* const code = method.mCode.data();
    const int64_t size = static_cast<int64_t>(method.mCode.size());
    int64_t pc = frame.mPc;
    bool frameChanged = false;
    // Verified code works on a cursor of the stack, whose tops stay in
    // registers: it is settled before anything else looks at the stack and
    // taken afresh after anything else changed it.
    OperandStack::Cursor top = stack.cursor();

    // Operand readers; each checks that its bytes lie inside the code.
    auto need = [&](int64_t n) __attribute__((always_inline)) {
      if (!kVerified && pc + n > size) {
        frame.mPc = pc;
        fail("SPU: instruction operands outside the code.");
      }
    };
    auto u1 = [&]() __attribute__((always_inline))->uint32_t {
      need(1);
      return code[pc++];
    };
    auto u2 = [&]() __attribute__((always_inline))->uint32_t {
      need(2);
      const uint32_t v = (uint32_t(code[pc]) << 8) | code[pc + 1];
      pc += 2;
      return v;
    };
    auto s4 = [&]() __attribute__((always_inline))->int32_t {
      need(4);
      const uint32_t v =
          (uint32_t(code[pc]) << 24) | (uint32_t(code[pc + 1]) << 16) | (uint32_t(code[pc + 2]) << 8) | code[pc + 3];
      pc += 4;
      return static_cast<int32_t>(v);
    };
    auto slot = [&](uint32_t n, int8_t kind) __attribute__((always_inline))->int64_t {
      if (!kVerified && (n >= frame.mSlotKinds.size() || frame.mSlotKinds[n] != kind)) {
        frame.mPc = pc;
        fail("SPU: illegal local slot " + std::to_string(n) + ".");
      }
      return frame.mLocalIndex[n];
    };
    // Pushes and pops of the simple instructions: unchecked where proved.
    auto pushI = [&](int32_t v) __attribute__((always_inline)) {
      kVerified ? top.pushInt(v) : stack.pushInt(v);
    };
    auto pushD = [&](double v) __attribute__((always_inline)) {
      kVerified ? top.pushDouble(v) : stack.pushDouble(v);
    };
    auto pushA = [&](StackObject v) __attribute__((always_inline)) {
      kVerified ? top.pushObject(std::move(v)) : stack.pushObject(std::move(v));
    };
    auto popI = [&]() __attribute__((always_inline))->int32_t {
      return kVerified ? top.popInt() : stack.popInt();
    };
    auto popD = [&]() __attribute__((always_inline))->double {
      return kVerified ? top.popDouble() : stack.popDouble();
    };
    auto popA = [&]() __attribute__((always_inline))->StackObject {
      return kVerified ? top.popObject() : stack.popObject();
    };
    auto combineD = [&](auto f) __attribute__((always_inline)) {
      if constexpr (kVerified)
        top.combineDoubles(f);
      else
        stack.combineDoubles(f);
    };
    auto combineI = [&](auto f) __attribute__((always_inline)) {
      if constexpr (kVerified)
        top.combineInts(f);
      else
        stack.combineInts(f);
    };
    // pop and dup act by the tag on top; verified code has an entry there.
    auto hasTopOf = [&](int32_t tag) __attribute__((always_inline))->bool {
      if constexpr (kVerified)
        return top.topTag() == tag;
      else
        return !stack.empty() && stack.topTag() == tag;
    };
    // Jumps to opcode position + offset; a backward jump polls for cancellation.
    auto branch = [&](int64_t opcodePc, int64_t offset) __attribute__((always_inline)) {
      const int64_t target = opcodePc + offset;
      if (!kVerified && target < 0) {
        frame.mPc = pc;
        fail("SPU: branch target outside the code.");
      }
      if constexpr (kVerified) {
        // The verified loop left ahead of this branch if its backward jump
        // would have to look (lookDue), so here it only counts.
        if (offset <= 0)
          --mStopChecksToLook;
      } else if (offset <= 0 && shouldStop()) {
        frame.mPc = pc;
        fail("SPU: run cancelled.");
      }
      pc = target;
    };

    // Verified code leaves the loop ahead of a branch whose backward jump
    // would have to look for a stop: the checked loop runs it, and the
    // counting stays the same.
    auto lookDue = [&]() __attribute__((always_inline))->bool {
      return kVerified && __builtin_expect(mStopChecksToLook <= 1, 0);
    };

    // The conditional branches; the tracker sees each one (frames run
    // checked while there is one).
    auto takeBranchIf = [&](bool taken, int64_t opcodePc, int64_t offset) __attribute__((always_inline)) {
      if (!kVerified && mSRTracker) {
        mSRTracker->pushNode(3);
        if (taken)
          trackTakenBranch(*mSRTracker);
      }
      if (taken)
        branch(opcodePc, offset);
    };
    // ifeq..ifle (153..158) on the int \p y.
    auto conditionalBranch = [&](uint8_t op, int64_t opcodePc, int64_t offset, int32_t y)
        __attribute__((always_inline)) {
      takeBranchIf(op == 153   ? y == 0
                   : op == 154 ? y != 0
                   : op == 155 ? y < 0
                   : op == 156 ? y >= 0
                   : op == 157 ? y > 0
                               : y <= 0,
                   opcodePc, offset);
    };

    // Verified code: whether an ifeq..ifle that jumps forward is at \p at. A
    // comparison before it runs with the branch as one step (the branch,
    // which never jumps back, needs no look for a stop).
    auto forwardBranchAt = [&](int64_t at) __attribute__((always_inline))->bool {
      return code[at] >= 153 && code[at] <= 158 && (code[at + 1] | code[at + 2]) != 0;
    };
    // Verified code: runs the ifeq..ifle at \p branchPc on the result \p r of
    // the comparison before it, which never reaches the stack.
    auto branchOnComparison = [&](int64_t branchPc, int32_t r) __attribute__((always_inline)) {
      pc = branchPc + 3;
      const uint32_t offset = (uint32_t(code[branchPc + 1]) << 8) | code[branchPc + 2];
      conditionalBranch(code[branchPc], branchPc, offset, r);
    };

    // A double pushed right before a binary double operation is combined
    // with the entry beneath it at once, as the operation would (verified
    // code only: the operation is known to follow and to take two doubles).
    auto pushDoubleOperand = [&](double v) __attribute__((always_inline)) {
      if constexpr (kVerified) {
        const uint8_t next = code[pc];
        if (next == 99 || next == 103 || next == 107 || next == 111 || next == 115) {
          ++pc;
          double& x = top.topDouble();
          x = next == 99 ? x + v : next == 103 ? x - v : next == 107 ? x * v : next == 111 ? x / v : std::fmod(x, v);
          return;
        }
        // Likewise before dcmpl or dcmpg with a conditional branch on the
        // result: the comparison and the branch run at once, and neither
        // operand nor result reaches the stack.
        if ((next == 151 || next == 152) && forwardBranchAt(pc + 1)) {
          branchOnComparison(pc + 1, doubleComparison(top.popDouble(), v, next == 151 ? -1 : 1));
          return;
        }
      }
      kVerified ? top.pushDouble(v) : stack.pushDouble(v);
    };
    auto loadLocal = [&](uint32_t n, int8_t kind) __attribute__((always_inline)) {
      const int64_t at = slot(n, kind);
      if constexpr (kVerified) {
        if (kind == 0)
          top.pushInt(top.intAt(at));
        else if (kind == 1)
          pushDoubleOperand(top.doubleAt(at));
        else
          top.pushObject(StackObject(top.objectAt(at)));
        return;
      }
      if (kind == 0)
        stack.pushInt(stack.intAt(at));
      else if (kind == 1)
        stack.pushDouble(stack.doubleAt(at));
      else
        stack.pushObject(StackObject(stack.objectAt(at)));
    };
    // The replaced reference of an object slot is released.
    auto storeLocal = [&](uint32_t n, int8_t kind) __attribute__((always_inline)) {
      const int64_t at = slot(n, kind);
      if constexpr (kVerified) {
        if (kind == 0) {
          const int32_t v = top.popInt();
          top.intAt(at) = v;
        } else if (kind == 1) {
          const double v = top.popDouble();
          top.doubleAt(at) = v;
        } else {
          StackObject v = top.popObject();
          top.objectAt(at) = std::move(v);
        }
        return;
      }
      if (kind == 0) {
        const int32_t v = stack.popInt();
        stack.intAt(at) = v;
      } else if (kind == 1) {
        const double v = stack.popDouble();
        stack.doubleAt(at) = v;
      } else {
        StackObject v = stack.popObject();
        stack.objectAt(at) = std::move(v);
      }
    };
    while (!frameChanged) {
      if (!kVerified && pc >= size) {
        frame.mPc = pc;
        fail("SPU: method '" + narrow(method.mName + method.mDescriptor) + "' ended without a return.");
      }
      const int64_t opcodePc = pc;
      const uint8_t op = code[pc++];
      if constexpr (kVerified) {
        // The common instructions are reached straight from here, not
        // through the switch's range check and table.
        static const void* const kFastLabels[kFastHandlerCount] = {
            &&viaSwitch,   &&fastIconst,  &&fastDconst0, &&fastDconst1, &&fastBipush, &&fastSipush,
            &&fastLdc2w,   &&fastLoad,    &&fastIloadN,  &&fastDloadN,  &&fastAloadN, &&fastStore,
            &&fastIstoreN, &&fastDstoreN, &&fastDadd,    &&fastDsub,    &&fastDmul,   &&fastDdiv,
            &&fastDcmp,    &&fastIf,      &&fastGoto,    &&fastGotoW};
        goto* kFastLabels[kFastHandlers[op]];
      }
    viaSwitch:
      __attribute__((unused));
      switch (op) {
      case 0: // nop
        break;
      case 1: // aconst_null
        pushA(StackObject());
        break;
      case 2:
      case 3:
      case 4:
      case 5:
      case 6:
      case 7:
      case 8: // iconst_m1..5
      fastIconst:
        __attribute__((unused));
        pushI(static_cast<int32_t>(op) - 3);
        break;
      case 14: // dconst_0
      fastDconst0:
        __attribute__((unused));
        pushDoubleOperand(0.0);
        break;
      case 15: // dconst_1
      fastDconst1:
        __attribute__((unused));
        pushDoubleOperand(1.0);
        break;
      case 16: // bipush, not sign-extended
      fastBipush:
        __attribute__((unused));
        pushI(static_cast<int32_t>(u1()));
        break;
      case 17: // sipush, not sign-extended
      fastSipush:
        __attribute__((unused));
        pushI(static_cast<int32_t>(u2()));
        break;
      case 18:   // ldc
      case 19: { // ldc_w
        const uint32_t index = op == 18 ? u1() : u2();
        const CP& entry = kVerified
                              ? *model.mCPEntries[index]
                              : poolEntry(model, index, bit(CP::INT) | bit(CP::STRING), op == 18 ? "ldc" : "ldc_w");
        if (entry.mKind == CP::INT)
          pushI(entry.intValue());
        else
          pushA(entry.stringValue());
        break;
      }
      case 20: { // ldc2_w
      fastLdc2w:
        __attribute__((unused));
        const uint32_t index = u2();
        pushDoubleOperand(
            (kVerified ? *model.mCPEntries[index] : poolEntry(model, index, bit(CP::DOUBLE), "ldc2_w")).doubleValue());
        break;
      }
      case 21: // iload, dload, aload
      case 24:
      case 25:
      fastLoad:
        __attribute__((unused));
        loadLocal(u1(), op == 21 ? 0 : op == 24 ? 1 : 2);
        break;
      case 26: // iload_0..3, dload_0..3, aload_0..3
      case 27:
      case 28:
      case 29:
      fastIloadN:
        __attribute__((unused));
        loadLocal(op - 26u, 0);
        break;
      case 38:
      case 39:
      case 40:
      case 41:
      fastDloadN:
        __attribute__((unused));
        loadLocal(op - 38u, 1);
        break;
      case 42:
      case 43:
      case 44:
      case 45:
      fastAloadN:
        __attribute__((unused));
        loadLocal(op - 42u, 2);
        break;
      case 54: // istore, dstore, astore
      case 57:
      case 58:
      fastStore:
        __attribute__((unused));
        storeLocal(u1(), op == 54 ? 0 : op == 57 ? 1 : 2);
        break;
      case 59: // istore_0..3, dstore_0..3, astore_0..3
      case 60:
      case 61:
      case 62:
      fastIstoreN:
        __attribute__((unused));
        storeLocal(op - 59u, 0);
        break;
      case 71:
      case 72:
      case 73:
      case 74:
      fastDstoreN:
        __attribute__((unused));
        storeLocal(op - 71u, 1);
        break;
      case 75:
      case 76:
      case 77:
      case 78: storeLocal(op - 75u, 2); break;
      case 87: // pop, by tag
        if (hasTopOf(OperandStack::OBJECT))
          popA();
        else if (hasTopOf(OperandStack::DOUBLE))
          popD();
        else
          popI();
        break;
      case 88: // pop2: one double, else two single entries
        if (hasTopOf(OperandStack::DOUBLE)) {
          popD();
        } else {
          if constexpr (kVerified) {
            stack.settle(top);
            stack.popN(2);
            top = stack.cursor();
          } else {
            stack.popN(2);
          }
        }
        break;
      case 89: // dup, by tag
        if (hasTopOf(OperandStack::OBJECT))
          pushA(StackObject(kVerified ? top.topObject() : stack.objects().back()));
        else if (hasTopOf(OperandStack::DOUBLE))
          pushD(kVerified ? top.topDouble() : stack.doubles().back());
        else {
          const int32_t v = popI();
          pushI(v);
          pushI(v);
        }
        break;
      case 99:
      fastDadd:
        __attribute__((unused));
        combineD([](double x, double y) { return x + y; });
        break;
      case 103:
      fastDsub:
        __attribute__((unused));
        combineD([](double x, double y) { return x - y; });
        break;
      case 107:
      fastDmul:
        __attribute__((unused));
        combineD([](double x, double y) { return x * y; });
        break;
      case 111:
      fastDdiv:
        __attribute__((unused));
        combineD([](double x, double y) { return x / y; });
        break;
      case 115: combineD([](double x, double y) { return std::fmod(x, y); }); break;
      case 119: pushD(-popD()); break;
      case 126: combineI([](int32_t x, int32_t y) { return x & y; }); break;
      case 128: combineI([](int32_t x, int32_t y) { return x | y; }); break;
      case 130: combineI([](int32_t x, int32_t y) { return x ^ y; }); break;
      case 142: pushI(doubleToInt(popD())); break;
      case 151:
      case 152: { // dcmpl, dcmpg
      fastDcmp:
        __attribute__((unused));
        const int32_t unordered = op == 151 ? -1 : 1;
        auto compare = [unordered](double x, double y) { return doubleComparison(x, y, unordered); };
        if constexpr (kVerified) {
          // Compiled code follows a comparison with a branch on its result:
          // both run as one step, the result never reaching the stack.
          if (forwardBranchAt(pc)) {
            branchOnComparison(pc, top.testDoubles(compare));
            break;
          }
          pushI(top.testDoubles(compare));
        } else {
          stack.compareDoubles(compare);
        }
        break;
      }
      case 153:
      case 154:
      case 155:
      case 156:
      case 157:
      case 158:
      case 159:
      case 160:
      case 161:
      case 162:
      case 163:
      case 164: {
      fastIf:
        __attribute__((unused));
        if (lookDue())
          goto leaveVerified;
        const uint32_t offset = u2();
        if (op <= 158) {
          conditionalBranch(op, opcodePc, offset, popI());
          break;
        }
        auto test = [op](int32_t x, int32_t y) {
          return op == 159   ? x == y
                 : op == 160 ? x != y
                 : op == 161 ? y < x
                 : op == 162 ? y >= x
                 : op == 163 ? y > x
                             : y <= x;
        };
        takeBranchIf(kVerified ? top.testInts(test) : stack.testInts(test), opcodePc, offset);
        break;
      }
      case 167: // goto
      fastGoto:
        __attribute__((unused));
        if (lookDue())
          goto leaveVerified;
        branch(opcodePc, u2());
        break;
      case 170: { // tableswitch
        if (lookDue())
          goto leaveVerified;
        const int32_t key = popI();
        pc = (pc + 3) & ~int64_t(3);
        const int32_t deflt = s4();
        const int32_t low = s4();
        const int32_t high = s4();
        if (!kVerified && high < low) {
          frame.mPc = pc;
          fail("SPU: tableswitch with high < low.");
        }
        need((int64_t(high) - low + 1) * 4);
        if (key < low || key > high) {
          branch(opcodePc, deflt);
        } else {
          pc += (int64_t(key) - low) * 4;
          branch(opcodePc, s4());
        }
        break;
      }
      case 199: { // ifnonnull, signed offset
        if (lookDue())
          goto leaveVerified;
        const int16_t offset = static_cast<int16_t>(u2());
        if (!popA().empty())
          branch(opcodePc, offset);
        break;
      }
      case 200: { // goto_w, signed offset
      fastGotoW:
        __attribute__((unused));
        if (lookDue())
          goto leaveVerified;
        const int32_t offset = s4();
        branch(opcodePc, offset);
        break;
      }
      default:
        if constexpr (kVerified) {
          goto leaveVerified;
        } else {
          switch (op) {
          case 79: { // iastore
            const int32_t v = stack.popInt();
            const int32_t i = stack.popInt();
            const StackObject array = stack.popObject();
            listForStore<GC::PrimitiveInts>(array, i)[static_cast<std::size_t>(i)] = v;
            break;
          }
          case 82: { // dastore
            const double v = stack.popDouble();
            const int32_t i = stack.popInt();
            const StackObject array = stack.popObject();
            listForStore<GC::PrimitiveDoubles>(array, i)[static_cast<std::size_t>(i)] = v;
            break;
          }
          case 83: { // aastore
            StackObject v = stack.popObject();
            const int32_t i = stack.popInt();
            const StackObject array = stack.popObject();
            if (array.empty())
              fail("SPU: array store on an empty reference.");
            const ObjectKind element = elementKindOfList(array.kind());
            if (element == ObjectKind::EMPTY || (!v.empty() && v.kind() != element))
              throwStoreMismatch("aastore");
            switch (array.kind()) {
            case ObjectKind::PRIMITIVE_STRINGS:
              listForStore<GC::PrimitiveStrings>(array, i)[static_cast<std::size_t>(i)] = v.as<std::wstring>();
              break;
            case ObjectKind::PRIMITIVE_FLOAT_ARRAYS:
              listForStore<GC::PrimitiveArrays<double>>(array, i)[static_cast<std::size_t>(i)] = v.as<GC::FloatArray>();
              break;
            case ObjectKind::PRIMITIVE_BOOL_ARRAYS:
              listForStore<GC::PrimitiveArrays<unsigned char>>(array, i)[static_cast<std::size_t>(i)] =
                  v.as<GC::BoolArray>();
              break;
            default:
              listForStore<GC::PrimitiveArrays<GC::StringPtr>>(array, i)[static_cast<std::size_t>(i)] =
                  v.as<GC::StringArray>();
              break;
            }
            break;
          }
          case 84: { // bastore
            const int32_t v = stack.popInt();
            const int32_t i = stack.popInt();
            const StackObject array = stack.popObject();
            listForStore<GC::PrimitiveBools>(array, i)[static_cast<std::size_t>(i)] = v != 0 ? 1 : 0;
            break;
          }
          case 90:
          case 91:
          case 92:
          case 93:
          case 94:
          case 95: shuffle(stack, mRunCache->mScratchStack, op); break;
          case 172:
          case 175:
          case 176:
          case 177: // returns: the tag decides
            frame.mPc = pc;
            returnFromMethod();
            frameChanged = true;
            break;
          case 178: { // getstatic
            frame.mPc = pc;
            const CP& entry = poolEntry(model, u2(), bit(CP::FIELD) | bit(CP::ENUM_CONSTANT), "getstatic");
            if (entry.mKind == CP::ENUM_CONSTANT) {
              stack.pushObject(entry.enumValue());
              break;
            }
            const SRB::Field* field = entry.fieldRef().mResolved;
            if (field == nullptr)
              fail("SPU: unresolved field '" + narrow(entry.fieldRef().mName) + "'.");
            if (field->mKind != 7)
              fail("SPU: getstatic: type not supported.");
            const auto found = mRunCache->mStatics.find(field);
            stack.pushObject(found == mRunCache->mStatics.end() ? StackObject() : found->second);
            break;
          }
          case 179: { // putstatic
            frame.mPc = pc;
            const CP& entry = poolEntry(model, u2(), bit(CP::FIELD), "putstatic");
            const SRB::Field* field = entry.fieldRef().mResolved;
            if (field == nullptr)
              fail("SPU: unresolved field '" + narrow(entry.fieldRef().mName) + "'.");
            if (field->mKind != 7)
              fail("SPU: putstatic: type not supported.");
            StackObject value = stack.popObject();
            if (!value.empty() && value.kind() != ObjectKind::SPLIT_NODE)
              throwStoreMismatch("putstatic");
            mRunCache->mStatics[field] = std::move(value);
            break;
          }
          case 180: { // getfield
            frame.mPc = pc;
            const CP& entry = poolEntry(model, u2(), bit(CP::FIELD), "getfield");
            const SRB::Field* field = entry.fieldRef().mResolved;
            if (field == nullptr)
              fail("SPU: unresolved field '" + narrow(entry.fieldRef().mName) + "'.");
            if (field->mKind > 6)
              fail("SPU: getfield: type not supported.");
            const std::shared_ptr<Object> object = stack.popObjectAs<Object>();
            if (!object)
              fail("SPU: getfield on an empty reference.");
            if (field->mKind == 1)
              stack.pushInt(object->getBoolValue(field));
            else if (field->mKind == 2)
              stack.pushDouble(object->getFloatValue(field));
            else
              stack.pushObject(asStackObject(referenceKindOfField(field->mKind), object->getSharedValue(field)));
            break;
          }
          case 181: { // putfield: the kind check comes before any pop
            frame.mPc = pc;
            const CP& entry = poolEntry(model, u2(), bit(CP::FIELD), "putfield");
            const SRB::Field* field = entry.fieldRef().mResolved;
            if (field == nullptr)
              fail("SPU: unresolved field '" + narrow(entry.fieldRef().mName) + "'.");
            if (field->mKind > 6)
              fail("SPU: putfield: type not supported.");
            if (field->mKind == 1) {
              const int32_t v = stack.popInt();
              const auto object = stack.popObjectAs<Object>();
              if (!object)
                fail("SPU: putfield on an empty reference.");
              object->setBoolValue(field, v);
            } else if (field->mKind == 2) {
              const double v = stack.popDouble();
              const auto object = stack.popObjectAs<Object>();
              if (!object)
                fail("SPU: putfield on an empty reference.");
              object->setFloatValue(field, v);
            } else {
              StackObject v = stack.popObject();
              const auto object = stack.popObjectAs<Object>();
              if (!object)
                fail("SPU: putfield on an empty reference.");
              if (!v.empty() && v.kind() != referenceKindOfField(field->mKind))
                throwStoreMismatch("putfield");
              object->setSharedValue(field, v.shared());
            }
            break;
          }
          case 182: { // invokevirtual
            frame.mPc = pc;
            const CP& entry = poolEntry(model, u2(), bit(CP::METHOD), "invokevirtual");
            frame.mPc = pc;
            const SRB::MethodRef& ref = entry.methodRef();
            if (ref.mResolved == nullptr || ref.mOwner == nullptr || ref.mOwner->mKind != SRB::ClassRef::RULE_CLASS)
              fail("SPU: method '" + narrow(ref.mKey) + "' not found.");
            const StackObject receiver = stack.getObjectAt(static_cast<std::size_t>(ref.mResolved->mArgumentCount - 1));
            if (receiver.empty())
              fail("SPU: invokevirtual on an empty reference.");
            if (receiver.kind() != ObjectKind::RULE_SET)
              throwOperandStackTypeMismatch();
            const Object& object = *receiver.as<Object>();
            const SRB::Method* target = object.mClass != nullptr ? object.mClass->findMethod(ref.mKey) : nullptr;
            if (target == nullptr)
              fail("SPU: method '" + narrow(ref.mKey) + "' not found.");
            enterMethod(*this, *target);
            frameChanged = true;
            break;
          }
          case 183: { // invokespecial
            frame.mPc = pc;
            const CP& entry = poolEntry(model, u2(), bit(CP::METHOD), "invokespecial");
            frame.mPc = pc;
            const SRB::MethodRef& ref = entry.methodRef();
            if (ref.mOwner != nullptr && ref.mOwner->mKind == SRB::ClassRef::OBJECT) {
              stack.popObject();
              break;
            }
            if (ref.mResolved == nullptr || ref.mOwner == nullptr || ref.mOwner->mKind != SRB::ClassRef::RULE_CLASS)
              fail("SPU: method '" + narrow(ref.mKey) + "' not found.");
            enterMethod(*this, *ref.mResolved);
            frameChanged = true;
            break;
          }
          case 184: { // invokestatic
            frame.mPc = pc;
            const uint32_t index = u2();
            CP& entry = poolEntry(model, index,
                                  bit(CP::METHOD) | bit(CP::BUILTIN) | bit(CP::CREATE_SHAPE) |
                                      bit(CP::CREATE_SHAPE_SPECIAL) | bit(CP::ENUM_VALUE_OF),
                                  "invokestatic");
            frame.mPc = pc;
            switch (entry.mKind) {
            case CP::METHOD: {
              const SRB::MethodRef& ref = entry.methodRef();
              if (ref.mResolved == nullptr || ref.mOwner == nullptr || ref.mOwner->mKind != SRB::ClassRef::RULE_CLASS)
                fail("SPU: method '" + narrow(ref.mKey) + "' not found.");
              enterMethod(*this, *ref.mResolved);
              frameChanged = true;
              break;
            }
            case CP::BUILTIN: callBuiltin(stack, static_cast<uint32_t>(entry.intValue())); break;
            case CP::ENUM_VALUE_OF: enumValueOf(model, static_cast<int32_t>(index), stack); break;
            default: createShape(*this, method, entry.mKind == CP::CREATE_SHAPE_SPECIAL); break;
            }
            break;
          }
          case 187: { // new
            frame.mPc = pc;
            const CP& entry = poolEntry(model, u2(), bit(CP::CLASS), "new");
            const SRB::ClassRef& ref = entry.classRef();
            if (ref.mKind != SRB::ClassRef::RULE_CLASS || ref.mResolved == nullptr)
              fail("SPU: illegal new cp index, aborting.");
            auto object = std::make_shared<Object>(ref.mResolved);
            if (mDerivationContext) {
              mDerivationContext->registerRuntimeObject(object);
              object = DerivationContext::uncountedReference(object);
            }
            stack.pushObject(std::move(object));
            break;
          }
          case 188: { // newarray
            frame.mPc = pc;
            const uint32_t type = u1();
            if (type != 4 && type != 7 && type != 10)
              fail("SPU: newarray: type not supported.");
            const std::size_t count = popArrayCount(stack, maxArraySize());
            if (type == 4)
              stack.pushObject(std::make_shared<GC::PrimitiveBools>(count, 0));
            else if (type == 7)
              stack.pushObject(std::make_shared<GC::PrimitiveDoubles>(count, 0.0));
            else
              stack.pushObject(std::make_shared<GC::PrimitiveInts>(count, 0));
            break;
          }
          case 189: { // anewarray
            frame.mPc = pc;
            const CP& entry = poolEntry(model, u2(), bit(CP::CLASS), "anewarray");
            const int32_t kind = entry.classRef().mKind;
            if (kind != SRB::ClassRef::STRING && kind != SRB::ClassRef::FLOAT_ARRAY &&
                kind != SRB::ClassRef::BOOL_ARRAY && kind != SRB::ClassRef::STRING_ARRAY)
              fail("SPU: anewarray: type not supported.");
            const std::size_t count = popArrayCount(stack, maxArraySize());
            if (kind == SRB::ClassRef::STRING)
              stack.pushObject(std::make_shared<GC::PrimitiveStrings>(count));
            else if (kind == SRB::ClassRef::FLOAT_ARRAY)
              stack.pushObject(std::make_shared<GC::PrimitiveArrays<double>>(count));
            else if (kind == SRB::ClassRef::BOOL_ARRAY)
              stack.pushObject(std::make_shared<GC::PrimitiveArrays<unsigned char>>(count));
            else
              stack.pushObject(std::make_shared<GC::PrimitiveArrays<GC::StringPtr>>(count));
            break;
          }
          default: frame.mPc = pc; fail("SPU: unhandled opcode.");
          }
        }
        break;
      }
      if constexpr (kSingleStep) {
        if (!frameChanged)
          frame.mPc = pc;
        return;
      }
      continue;
    leaveVerified:
      __attribute__((unused));
      // Verified code only: runVerifiedFrame() runs the instruction at
      // opcodePc.
      frame.mPc = opcodePc;
      stack.settle(top);
      return;
    }
  }
}

void Processor::scanBytecode(const SRB& model, std::set<const SRB::Method*>& methods) {
  methods.clear();
  const SRB::Method* init = model.findMethod(L"_$init()V");
  if (init == nullptr)
    return;
  const SRB& owner = init->mOwner != nullptr ? *init->mOwner : model;
  const std::vector<uint8_t>& code = init->mCode;
  const int64_t size = static_cast<int64_t>(code.size());
  auto operand = [&](int64_t at, int64_t n) -> uint32_t {
    if (at + n > size)
      fail("SPU: instruction operands outside the code.");
    uint32_t v = 0;
    for (int64_t k = 0; k < n; ++k)
      v = (v << 8) | code[at + k];
    return v;
  };
  auto methodEntry = [&](uint32_t index) -> const SRB::MethodRef* {
    if (index >= owner.mCPEntries.size() || !owner.mCPEntries[index] || owner.mCPEntries[index]->mKind != CP::METHOD)
      return nullptr;
    return &owner.mCPEntries[index]->methodRef();
  };
  for (int64_t pc = 0; pc < size;) {
    const uint8_t op = code[pc];
    int64_t length = BytecodeVerifier::fixedInstructionLength(op);
    if (op == 170) {
      const int64_t table = (pc + 4) & ~int64_t(3);
      const int32_t low = static_cast<int32_t>(operand(table + 4, 4));
      const int32_t high = static_cast<int32_t>(operand(table + 8, 4));
      if (high < low)
        fail("SPU: tableswitch with high < low.");
      length = table - pc + 12 + 4 * (int64_t(high) - low + 1);
    } else if (length == 0) {
      fail("SPU: unhandled opcode.");
    }
    if (pc + length > size)
      fail("SPU: instruction operands outside the code.");
    if (op == 182 || op == 183 || op == 184) {
      if (const SRB::MethodRef* ref = methodEntry(operand(pc + 1, 2))) {
        const SRB::Method* found = nullptr;
        if (op == 182)
          found = model.findMethod(ref->mKey);
        else if (op == 184 || ref->mOwner == nullptr || ref->mOwner->mKind != SRB::ClassRef::OBJECT)
          found = ref->mResolved;
        if (found != nullptr)
          methods.insert(found);
      }
    }
    pc += length;
  }
}
