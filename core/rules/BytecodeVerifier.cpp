//===- core/rules/BytecodeVerifier.cpp - Proof of a method's stack shape --===//
//
// The walk mirrors the interpreter instruction by instruction: the same
// operand decoding (unsigned 2-byte offsets for goto and the conditional
// branches, signed ones for ifnonnull and goto_w, targets relative to the
// opcode), pop and dup by kind, the shuffles through the scratch stack
// counting a double as two slots, and the local layout of a call.
//
//===----------------------------------------------------------------------===//
#include "core/rules/BytecodeVerifier.h"

#include "core/rules/BuiltinRegistry.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>

namespace BytecodeVerifier {
namespace {

using CP = SRB::CPEntry;

// Walks a method's bytecode with stack entries reduced to kinds and known int constants, and
// records the stack depth and top kind before each reachable instruction. verify() clears old
// results, lets a Walk mark the instruction starts and follow the paths from a worklist until no
// state changes, and then builds the quick code from the recorded depths. The first broken rule
// throws a Refusal, which verify() turns into an Outcome after wiping partial results. The kind
// numbers are also the values read from mLocalKinds and written to mVerifiedTopKind, where -1
// means no entry.
constexpr int8_t INT = 0;
constexpr int8_t DOUBLE = 1;
constexpr int8_t REF = 2;
/// Slots a method without a declared maximum may fill (the class-file limit).
constexpr int64_t kUndeclaredMaximum = 65535;
/// Entries the walk keeps over all instructions: a hostile method cannot
/// make it hold more (real methods stay far below).
constexpr std::size_t kStateBudget = std::size_t(1) << 22;

/// One operand-stack entry: its kind and, for ints the code pushed as
/// constants, the value (shape creation takes its entry count from it).
struct Entry {
  int8_t mKind = INT;
  // While this is false mValue means nothing. It starts true only for pushed constants and is
  // cleared when two paths bring different values.
  bool mKnown = false;
  int32_t mValue = 0;
};
using State = std::vector<Entry>;

// Thrown by refuse() and caught in verify(), so it ends the walk from any depth. An offset of -1
// blames the method as a whole, not one instruction.
struct Refusal {
  int64_t mOffset;
  std::string mReason;
};

[[noreturn]] void refuse(int64_t at, std::string reason) {
  throw Refusal{at, std::move(reason)};
}

// Instruction lengths by opcode, opcode byte included. Zero marks both the opcodes the verifier
// does not handle and tableswitch (170), whose length depends on its operands; lengthAt tells the
// two apart.
struct Lengths {
  uint8_t mLength[256] = {};
  Lengths() {
    for (int op : {0,  1,  2,  3,  4,  5,   6,   7,   8,   14,  15,  26,  27,  28,  29,  38,  39,  40,  41,  42, 43, 44,
                   45, 59, 60, 61, 62, 71,  72,  73,  74,  75,  76,  77,  78,  79,  82,  83,  84,  87,  88,  89, 90, 91,
                   92, 93, 94, 95, 99, 103, 107, 111, 115, 119, 126, 128, 130, 142, 151, 152, 172, 175, 176, 177})
      mLength[op] = 1;
    for (int op : {16, 18, 21, 24, 25, 54, 57, 58, 188})
      mLength[op] = 2;
    for (int op : {17,  19,  20,  153, 154, 155, 156, 157, 158, 159, 160, 161, 162,
                   163, 164, 167, 178, 179, 180, 181, 182, 183, 184, 187, 189, 199})
      mLength[op] = 3;
    mLength[200] = 5;
  }
};

/// The stack kind of one descriptor type at \p at, which moves past it; -2
/// for a type the operand stack has no kind for.
int8_t kindOfType(const std::string& d, std::size_t& at) {
  if (at >= d.size())
    return -2;
  // Types such as J and F end in the default branch below, so a descriptor that uses long or float
  // is rejected as a whole.
  const char c = d[at++];
  switch (c) {
  case 'Z':
  case 'I':
  case 'B':
  case 'C':
  case 'S': return INT;
  case 'D': return DOUBLE;
  case 'L': {
    const std::size_t end = d.find(';', at);
    if (end == std::string::npos)
      return -2;
    at = end + 1;
    return REF;
  }
  case '[': {
    // All dimensions are skipped and the element type must still be valid: "[[D" gives REF, while
    // "[J" gives -2.
    while (at < d.size() && d[at] == '[')
      ++at;
    return kindOfType(d, at) == -2 ? -2 : REF;
  }
  default: return -2;
  }
}

/// Parameter kinds and result kind (-1 for void) of a method descriptor;
/// false when it is malformed or names a type without a stack kind.
bool parseDescriptor(const std::string& d, std::vector<int8_t>& parameters, int8_t& result) {
  // For "(ILjava/lang/String;D)V" the parameters become INT, REF, DOUBLE and the result -1. The
  // output is only meaningful when true is returned, since a failure can leave some parameters
  // behind.
  parameters.clear();
  if (d.empty() || d[0] != '(')
    return false;
  std::size_t at = 1;
  while (at < d.size() && d[at] != ')') {
    const int8_t kind = kindOfType(d, at);
    if (kind < 0)
      return false;
    parameters.push_back(kind);
  }
  // The loop also stops at the end of the text, which here means that the closing parenthesis is
  // missing.
  if (at >= d.size())
    return false;
  ++at;
  if (at < d.size() && d[at] == 'V') {
    result = -1;
    // Nothing may follow the return type, so "()VI" is malformed.
    return at + 1 == d.size();
  }
  result = kindOfType(d, at);
  return result >= 0 && at == d.size();
}

// Characters outside 1..127 become '?'. In a descriptor this cannot turn into a type letter or a
// ';', so a class name with such characters still parses to REF.
std::string narrowAscii(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (const wchar_t c : text)
    out.push_back(c > 0 && c < 128 ? static_cast<char>(c) : '?');
  return out;
}

// Does no bounds check: callers read operands only after lengthAt has found the whole instruction
// inside the code.
int32_t readU2(const std::vector<uint8_t>& code, int64_t at) {
  return (int32_t(code[at]) << 8) | code[at + 1];
}
int32_t readS4(const std::vector<uint8_t>& code, int64_t at) {
  // The bytes are joined as unsigned because shifting a high byte into the sign bit of a signed
  // int is not portable; the cast then yields the negative offsets.
  return static_cast<int32_t>((uint32_t(code[at]) << 24) | (uint32_t(code[at + 1]) << 16) |
                              (uint32_t(code[at + 2]) << 8) | code[at + 3]);
}

/// The instruction length at \p pc; refuses what the interpreter could not
/// step over.
int64_t lengthAt(const std::vector<uint8_t>& code, int64_t pc) {
  const int64_t size = static_cast<int64_t>(code.size());
  const uint8_t op = code[pc];
  int64_t length = fixedInstructionLength(op);
  if (op == 170) {
    // The operands of tableswitch start at the next multiple of 4 after the opcode: for pc 5 that
    // is (5 + 4) & ~3 = 8, for pc 8 it is 12.
    const int64_t table = (pc + 4) & ~int64_t(3);
    // The default offset, low and high take 12 bytes and must be inside the code before low and
    // high can be read.
    if (table + 12 > size)
      refuse(pc, "instruction operands outside the code");
    const int32_t low = readS4(code, table + 4);
    const int32_t high = readS4(code, table + 8);
    if (high < low)
      refuse(pc, "tableswitch with high < low");
    // With pc 5, table 8, low 0 and high 2 this is 3 + 12 + 4 * 3 = 27, so the next instruction is
    // at 32. The 64-bit arithmetic keeps high - low + 1 from overflowing for extreme bounds.
    length = table - pc + 12 + 4 * (int64_t(high) - low + 1);
  } else if (length == 0) {
    refuse(pc, "unhandled opcode " + std::to_string(op));
  }
  if (pc + length > size)
    refuse(pc, "instruction operands outside the code");
  return length;
}

// A worklist walk over one method. Each instruction offset has at most one merged incoming state;
// step() replays an instruction on a copy of it and passes the result to the successors through
// mergeInto(). It ends because a state's depth and kinds are fixed by the first path, and later
// changes can only forget constants. Locals are not tracked, only checked against their declared
// kinds.
class Walk {
public:
  explicit Walk(SRB::Method& method)
      : mMethod(method), mCode(method.mCode), mSize(static_cast<int64_t>(method.mCode.size())), mModel(method.mOwner),
        mSlots(localSlotKinds(method)) {}

  void run() {
    if (mMethod.mLocalSlotCount < 0)
      refuse(-1, "negative local slot count");
    for (const int32_t kind : mMethod.mLocalKinds)
      if (kind < INT || kind > REF)
        refuse(-1, "local of unknown kind " + std::to_string(kind));
    if (mSize == 0)
      refuse(-1, "no code");
    mMaximum = mMethod.mMaxStack >= 0 ? mMethod.mMaxStack : kUndeclaredMaximum;
    mStart.assign(static_cast<std::size_t>(mSize), 0);
    // Decodes the code in a straight line, so unreachable instructions must have valid lengths
    // too. All starts have to be marked before the first merge, which checks branch targets
    // against them.
    for (int64_t pc = 0; pc < mSize; pc += lengthAt(mCode, pc))
      mStart[static_cast<std::size_t>(pc)] = 1;
    mStateOf.assign(static_cast<std::size_t>(mSize), -1);
    // Execution enters at offset 0 with an empty operand stack; this seeds the worklist.
    mergeInto(0, State(), 0);
    while (!mWork.empty()) {
      const int64_t pc = mWork.back();
      mWork.pop_back();
      step(pc);
    }
    record();
  }

private:
  /// Records the state on one path into \p target; a second path must bring
  /// the same kinds, and constants it does not share are forgotten.
  void mergeInto(int64_t target, const State& state, int64_t from) {
    if (target < 0 || target >= mSize)
      refuse(from, "branch target outside the code");
    if (!mStart[static_cast<std::size_t>(target)])
      refuse(from, "branch into the middle of an instruction");
    int32_t& index = mStateOf[static_cast<std::size_t>(target)];
    if (index < 0) {
      // Only first arrivals add to the count, because later paths reuse the stored state and never
      // make it larger.
      mStored += state.size();
      if (mStored > kStateBudget)
        refuse(from, "operand stacks too deep to verify");
      index = static_cast<int32_t>(mStates.size());
      // This may move the stored states in memory, so the state passed in must not be an element
      // of mStates; callers pass mState or a temporary.
      mStates.push_back(state);
      mWork.push_back(target);
      return;
    }
    State& known = mStates[static_cast<std::size_t>(index)];
    if (known.size() != state.size())
      refuse(from, "operand stack depths disagree at offset " + std::to_string(target));
    bool changed = false;
    for (std::size_t k = 0; k < known.size(); ++k) {
      if (known[k].mKind != state[k].mKind)
        refuse(from, "operand stack kinds disagree at offset " + std::to_string(target));
      // If one path brings the constant 3 and another 4, the entry stays an INT with no known
      // value. A forgotten value never becomes known again.
      if (known[k].mKnown && (!state[k].mKnown || state[k].mValue != known[k].mValue)) {
        known[k].mKnown = false;
        changed = true;
      }
    }
    // The target was walked with a constant that no longer holds, and shape creation may have
    // relied on it, so it is walked again with the weaker state.
    if (changed)
      mWork.push_back(target);
  }

  // Removes the top entry, which must be of the given kind; a negative kind accepts any entry.
  Entry pop(int64_t pc, int8_t kind) {
    if (mState.empty())
      refuse(pc, "operand stack underflow");
    const Entry top = mState.back();
    if (kind >= 0 && top.mKind != kind)
      refuse(pc, "operand stack type mismatch");
    mState.pop_back();
    return top;
  }
  void push(int8_t kind) { mState.push_back(Entry{kind, false, 0}); }
  void pushConstant(int32_t value) { mState.push_back(Entry{INT, true, value}); }

  // The second slot of a double has kind -1 in mSlots, so an access that names it is refused like
  // one past the last slot.
  void local(int64_t pc, uint32_t slot, int8_t kind) {
    if (slot >= mSlots.size() || mSlots[slot] != kind)
      refuse(pc, "illegal local slot " + std::to_string(slot));
  }

  // The kinds argument is a bit mask with one bit per accepted pool entry kind. A method without
  // an owner is refused only when it reaches an instruction that needs the pool. The tests must
  // stay in this order, as each one makes the next access valid.
  const CP& poolEntry(int64_t pc, uint32_t index, uint32_t kinds, const char* mnemonic) const {
    if (mModel == nullptr || index >= mModel->mCPEntries.size() || !mModel->mCPEntries[index] ||
        (kinds & (1u << static_cast<uint32_t>(mModel->mCPEntries[index]->mKind))) == 0)
      refuse(pc, std::string("illegal ") + mnemonic + " cp index " + std::to_string(index));
    return *mModel->mCPEntries[index];
  }

  /// The entries that cover at least \p slots slots of \p state's top.
  static std::size_t entriesCovering(int64_t pc, const State& state, std::size_t slots) {
    // Counts from the top and may overshoot: with an INT on top of a DOUBLE, two slots need both
    // entries, which cover three.
    std::size_t n = 0;
    std::size_t covered = 0;
    while (covered < slots) {
      if (n >= state.size())
        refuse(pc, "operand stack underflow");
      covered += state[state.size() - 1 - n].mKind == DOUBLE ? 2 : 1;
      ++n;
    }
    return n;
  }

  void shuffle(int64_t pc, uint8_t op) {
    // dup_x1 (90) and swap (95) take two entries whatever their kinds. The others go by slots:
    // three for dup_x2 (91) and dup2_x1 (93), two for dup2 (92), four for dup2_x2 (94).
    std::size_t n = op == 90 || op == 95 ? 2 : entriesCovering(pc, mState, op == 91 || op == 93 ? 3 : op == 92 ? 2 : 4);
    // Matters for the fixed count of two; entriesCovering has already refused a stack too shallow
    // for the others.
    if (n > mState.size())
      refuse(pc, "operand stack underflow");
    // A copy, since the entries are cut off the stack before they are put back. Known constants
    // travel with them.
    const State moved(mState.end() - static_cast<std::ptrdiff_t>(n), mState.end());
    mState.resize(mState.size() - n);
    switch (op) {
    case 90:
    case 91:
      // The top entry also goes below the group: with DOUBLE, INT on the stack, dup_x2 takes both
      // and leaves INT, DOUBLE, INT.
      mState.push_back(moved.back());
      mState.insert(mState.end(), moved.begin(), moved.end());
      break;
    case 92:
      mState.insert(mState.end(), moved.begin(), moved.end());
      mState.insert(mState.end(), moved.begin(), moved.end());
      break;
    case 93:
    case 94: {
      // The part to duplicate is what covers the top two slots of the group. For dup2_x1 on INT,
      // DOUBLE that is the DOUBLE alone, giving DOUBLE, INT, DOUBLE.
      const std::size_t m = entriesCovering(pc, moved, 2);
      mState.insert(mState.end(), moved.end() - static_cast<std::ptrdiff_t>(m), moved.end());
      mState.insert(mState.end(), moved.begin(), moved.end());
      break;
    }
    default: // swap
      mState.push_back(moved[1]);
      mState.push_back(moved[0]);
      break;
    }
  }

  /// Pops the parameters of \p descriptor (and a receiver) and pushes its result.
  void call(int64_t pc, const std::string& descriptor, bool receiver) {
    std::vector<int8_t> parameters;
    int8_t result = -1;
    if (!parseDescriptor(descriptor, parameters, result))
      refuse(pc, "unsupported method descriptor " + descriptor);
    // Arguments were pushed left to right, so the last parameter is on top and is popped first;
    // the receiver lies below them all.
    for (auto it = parameters.rbegin(); it != parameters.rend(); ++it)
      pop(pc, *it);
    if (receiver)
      pop(pc, REF);
    if (result >= 0)
      push(result);
  }

  // A resolved field goes by its kind, an unresolved one by its descriptor text.
  static int8_t fieldStackKind(const SRB::FieldRef& ref) {
    if (ref.mResolved != nullptr)
      return ref.mResolved->mKind == 1 ? INT : ref.mResolved->mKind == 2 ? DOUBLE : REF;
    return ref.mDescriptor == L"Z" ? INT : ref.mDescriptor == L"D" ? DOUBLE : REF;
  }

  void branchTo(int64_t pc, int64_t target) { mergeInto(target, mState, pc); }

  void step(int64_t pc) {
    // Work on a copy: the stored state must remain the one before the instruction, because
    // record() publishes it and later paths are compared with it.
    mState = mStates[static_cast<std::size_t>(mStateOf[static_cast<std::size_t>(pc)])];
    const uint8_t op = mCode[pc];
    const int64_t length = lengthAt(mCode, pc);
    bool fallsThrough = true;
    switch (op) {
    case 0: break;
    case 1: push(REF); break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    // Opcode 2 pushes -1, opcode 3 pushes 0, and so on up to opcode 8 with 5.
    case 8: pushConstant(int32_t(op) - 3); break;
    case 14:
    case 15: push(DOUBLE); break;
    case 16: pushConstant(mCode[pc + 1]); break;
    case 17: pushConstant(readU2(mCode, pc + 1)); break;
    case 18:
    case 19: {
      const uint32_t index = op == 18 ? mCode[pc + 1] : static_cast<uint32_t>(readU2(mCode, pc + 1));
      const CP& entry = poolEntry(pc, index, (1u << CP::INT) | (1u << CP::STRING), op == 18 ? "ldc" : "ldc_w");
      // An int keeps its value because it may turn out to be the entry count of a shape creation.
      if (entry.mKind == CP::INT)
        pushConstant(entry.intValue());
      else
        push(REF);
      break;
    }
    case 20:
      poolEntry(pc, static_cast<uint32_t>(readU2(mCode, pc + 1)), 1u << CP::DOUBLE, "ldc2_w");
      push(DOUBLE);
      break;
    case 21:
    case 24:
    case 25: {
      const int8_t kind = op == 21 ? INT : op == 24 ? DOUBLE : REF;
      local(pc, mCode[pc + 1], kind);
      push(kind);
      break;
    }
    case 26:
    case 27:
    case 28:
    // The slot is part of the opcode: 26 means slot 0 and 29 means slot 3. The other short load
    // and store forms work the same way.
    case 29: local(pc, op - 26u, INT), push(INT); break;
    case 38:
    case 39:
    case 40:
    case 41: local(pc, op - 38u, DOUBLE), push(DOUBLE); break;
    case 42:
    case 43:
    case 44:
    case 45: local(pc, op - 42u, REF), push(REF); break;
    case 54:
    case 57:
    case 58: {
      const int8_t kind = op == 54 ? INT : op == 57 ? DOUBLE : REF;
      local(pc, mCode[pc + 1], kind);
      pop(pc, kind);
      break;
    }
    case 59:
    case 60:
    case 61:
    case 62: local(pc, op - 59u, INT), pop(pc, INT); break;
    case 71:
    case 72:
    case 73:
    case 74: local(pc, op - 71u, DOUBLE), pop(pc, DOUBLE); break;
    case 75:
    case 76:
    case 77:
    case 78: local(pc, op - 75u, REF), pop(pc, REF); break;
    case 79:
    case 82:
    case 83:
    case 84: // iastore, dastore, aastore, bastore
      // The stored value is on top, then the index, then the array. The array is checked only to
      // be a reference, not for its element type.
      pop(pc, op == 82 ? DOUBLE : op == 83 ? REF : INT);
      pop(pc, INT);
      pop(pc, REF);
      break;
    case 87: pop(pc, -1); break;
    case 88: // pop2: one double, else two single entries
      if (!mState.empty() && mState.back().mKind == DOUBLE) {
        pop(pc, -1);
      } else {
        pop(pc, -1);
        pop(pc, -1);
      }
      break;
    case 89:
      if (mState.empty())
        refuse(pc, "operand stack underflow");
      // The copy keeps a known constant, so a duplicated count can still serve shape creation.
      mState.push_back(mState.back());
      break;
    case 90:
    case 91:
    case 92:
    case 93:
    case 94:
    case 95: shuffle(pc, op); break;
    case 99:
    case 103:
    case 107:
    case 111:
    case 115:
      pop(pc, DOUBLE);
      pop(pc, DOUBLE);
      push(DOUBLE);
      break;
    case 119:
      pop(pc, DOUBLE);
      push(DOUBLE);
      break;
    case 126:
    case 128:
    case 130:
      pop(pc, INT);
      pop(pc, INT);
      push(INT);
      break;
    case 142:
      pop(pc, DOUBLE);
      push(INT);
      break;
    case 151:
    case 152:
      pop(pc, DOUBLE);
      pop(pc, DOUBLE);
      push(INT);
      break;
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
    case 164:
      pop(pc, INT);
      // Opcodes 153 to 158 compare one int with zero, 159 to 164 compare two ints.
      if (op >= 159)
        pop(pc, INT);
      // The branch happens after the pops, so target and next instruction receive the same state.
      // As the offset is unsigned, these branches never go backwards; a loop needs ifnonnull,
      // goto_w or a tableswitch.
      branchTo(pc, pc + readU2(mCode, pc + 1));
      break;
    case 167:
      branchTo(pc, pc + readU2(mCode, pc + 1));
      fallsThrough = false;
      break;
    case 170: {
      pop(pc, INT);
      const int64_t table = (pc + 4) & ~int64_t(3);
      // No bounds check is needed here, since lengthAt has just covered the whole table. The
      // default target comes first, then one per value from low to high, all with the same state.
      branchTo(pc, pc + readS4(mCode, table));
      const int32_t low = readS4(mCode, table + 4);
      const int32_t high = readS4(mCode, table + 8);
      for (int64_t k = 0; k <= int64_t(high) - low; ++k)
        branchTo(pc, pc + readS4(mCode, table + 12 + 4 * k));
      fallsThrough = false;
      break;
    }
    case 172:
    case 175:
    case 176: // the returned value's tag decides its kind
      pop(pc, -1);
      fallsThrough = false;
      break;
    case 177: fallsThrough = false; break;
    case 178:
      poolEntry(pc, static_cast<uint32_t>(readU2(mCode, pc + 1)), (1u << CP::FIELD) | (1u << CP::ENUM_CONSTANT),
                "getstatic");
      push(REF);
      break;
    case 179:
      poolEntry(pc, static_cast<uint32_t>(readU2(mCode, pc + 1)), 1u << CP::FIELD, "putstatic");
      pop(pc, REF);
      break;
    case 180: {
      const CP& entry = poolEntry(pc, static_cast<uint32_t>(readU2(mCode, pc + 1)), 1u << CP::FIELD, "getfield");
      pop(pc, REF);
      push(fieldStackKind(entry.fieldRef()));
      break;
    }
    case 181: {
      const CP& entry = poolEntry(pc, static_cast<uint32_t>(readU2(mCode, pc + 1)), 1u << CP::FIELD, "putfield");
      pop(pc, fieldStackKind(entry.fieldRef()));
      pop(pc, REF);
      break;
    }
    case 182:
    case 183: {
      const CP& entry = poolEntry(pc, static_cast<uint32_t>(readU2(mCode, pc + 1)), 1u << CP::METHOD,
                                  op == 182 ? "invokevirtual" : "invokespecial");
      const SRB::MethodRef& ref = entry.methodRef();
      // For this kind of owner only the receiver is popped and the descriptor is not read, so any
      // arguments would stay on the stack.
      if (op == 183 && ref.mOwner != nullptr && ref.mOwner->mKind == SRB::ClassRef::OBJECT)
        pop(pc, REF);
      else
        call(pc, narrowAscii(ref.mDescriptor), true);
      break;
    }
    case 184: {
      const CP& entry = poolEntry(pc, static_cast<uint32_t>(readU2(mCode, pc + 1)),
                                  (1u << CP::METHOD) | (1u << CP::BUILTIN) | (1u << CP::CREATE_SHAPE) |
                                      (1u << CP::CREATE_SHAPE_SPECIAL) | (1u << CP::ENUM_VALUE_OF),
                                  "invokestatic");
      if (entry.mKind == CP::METHOD) {
        call(pc, narrowAscii(entry.methodRef().mDescriptor), false);
      } else if (entry.mKind == CP::BUILTIN) {
        // An index outside the table calls nothing.
        const int32_t index = entry.intValue();
        // Also leaves out NO_BUILTIN, which equals ROW_COUNT; such a call leaves the stack as it
        // is.
        if (index >= 0 && index < BuiltinRegistry::ROW_COUNT)
          call(pc, BuiltinRegistry::builtinTable[index].descriptor, false);
      } else if (entry.mKind == CP::ENUM_VALUE_OF) {
        pop(pc, REF);
        push(REF);
      } else {
        // Shape creation takes the count of its entries, itself included,
        // from the int pushed last.
        if (mState.empty() || mState.back().mKind != INT || !mState.back().mKnown || mState.back().mValue < 1)
          refuse(pc, "shape creation without a constant entry count");
        const std::size_t n = static_cast<std::size_t>(mState.back().mValue);
        if (n > mState.size())
          refuse(pc, "operand stack underflow");
        // A count of 3 removes the count and the two entries below it, whatever their kinds, and
        // nothing is pushed.
        mState.resize(mState.size() - n);
      }
      break;
    }
    case 187:
      poolEntry(pc, static_cast<uint32_t>(readU2(mCode, pc + 1)), 1u << CP::CLASS, "new");
      push(REF);
      break;
    case 188:
      pop(pc, INT);
      push(REF);
      break;
    case 189:
      poolEntry(pc, static_cast<uint32_t>(readU2(mCode, pc + 1)), 1u << CP::CLASS, "anewarray");
      pop(pc, INT);
      push(REF);
      break;
    case 199:
      pop(pc, REF);
      // The cast makes the offset signed: the bytes FF F6 mean 10 bytes back.
      branchTo(pc, pc + static_cast<int16_t>(readU2(mCode, pc + 1)));
      break;
    case 200:
      branchTo(pc, pc + readS4(mCode, pc + 1));
      fallsThrough = false;
      break;
    // lengthAt refuses opcodes without a length earlier, so this is reached only by an opcode that
    // has a length but no case here. A new opcode needs both.
    default: refuse(pc, "unhandled opcode " + std::to_string(op));
    }
    // Taken after the instruction and counted in entries, while the limit below counts slots: a
    // DOUBLE and an INT are two entries but three slots.
    mDeepest = std::max(mDeepest, mState.size());
    int64_t slots = 0;
    for (const Entry& entry : mState)
      slots += entry.mKind == DOUBLE ? 2 : 1;
    if (slots > mMaximum)
      refuse(pc, "operand stack overflow");
    if (fallsThrough) {
      // The last instruction must be a return or an unconditional jump, or execution would leave
      // the code.
      if (pc + length >= mSize)
        refuse(pc, "code runs past its end");
      mergeInto(pc + length, mState, pc);
    }
  }

  void record() {
    // Offsets that keep -1 are either inside an instruction or not reached by any path.
    mMethod.mVerifiedDepth.assign(static_cast<std::size_t>(mSize), -1);
    mMethod.mVerifiedTopKind.assign(static_cast<std::size_t>(mSize), -1);
    int32_t most = 0;
    for (int64_t pc = 0; pc < mSize; ++pc) {
      const int32_t index = mStateOf[static_cast<std::size_t>(pc)];
      if (index < 0)
        continue;
      const State& state = mStates[static_cast<std::size_t>(index)];
      // Depths are in entries, not slots, and describe the stack before the instruction at pc
      // executes.
      const int32_t depth = static_cast<int32_t>(state.size());
      mMethod.mVerifiedDepth[static_cast<std::size_t>(pc)] = depth;
      mMethod.mVerifiedTopKind[static_cast<std::size_t>(pc)] = state.empty() ? int8_t(-1) : state.back().mKind;
      most = std::max(most, depth);
    }
    // The stack after a return-free instruction is the state of the next
    // one; after the last pushes of a method it may be deeper only there.
    mMethod.mVerifiedMaxDepth = std::max<int32_t>(most, static_cast<int32_t>(mDeepest));
    mMethod.mVerified = true;
  }

  SRB::Method& mMethod;
  const std::vector<uint8_t>& mCode;
  const int64_t mSize;
  const SRB* mModel;
  // Declared kind per local slot, as laid out by localSlotKinds(); -1 where no local starts.
  const std::vector<int8_t> mSlots;
  int64_t mMaximum = 0;
  std::vector<uint8_t> mStart;
  // Index into mStates for each code offset, -1 until a path reaches it.
  std::vector<int32_t> mStateOf;
  std::vector<State> mStates;
  // Offsets whose state is new or has changed since they were last walked. The order does not
  // matter for an accepted method.
  std::vector<int64_t> mWork;
  std::size_t mStored = 0;
  std::size_t mDeepest = 0;
  // The stack of the instruction being stepped; step() overwrites it each time.
  State mState;
};

} // namespace

int32_t fixedInstructionLength(uint8_t opcode) {
  static const Lengths lengths;
  return lengths.mLength[opcode];
}

std::vector<int8_t> localSlotKinds(const SRB::Method& method) {
  const int64_t slots = method.mLocalSlotCount < 0 ? 0 : method.mLocalSlotCount;
  std::vector<int8_t> kinds(static_cast<std::size_t>(slots), -1);
  // Slots are handed out from the top down. Four slots for REF, DOUBLE, INT put the INT in slot 3,
  // the DOUBLE in slot 1 with slot 2 left at -1, and the REF in slot 0. Surplus slots at the
  // bottom stay -1.
  int64_t w = slots - 1;
  for (auto it = method.mLocalKinds.rbegin(); it != method.mLocalKinds.rend(); ++it) {
    int64_t slot = w;
    if (*it == DOUBLE) {
      slot = w - 1;
      w -= 2;
    } else {
      w -= 1;
    }
    // With fewer slots than the locals need, the first locals fall below zero and are left out, so
    // any access to them is refused.
    if (slot >= 0 && slot < slots)
      kinds[static_cast<std::size_t>(slot)] = static_cast<int8_t>(*it);
  }
  return kinds;
}

Outcome verify(SRB::Method& method) {
  // Results of an earlier run are dropped first, so they cannot outlive a change of the code.
  method.mVerified = false;
  method.mVerifiedMaxDepth = 0;
  method.mVerifiedDepth.clear();
  method.mVerifiedTopKind.clear();
  method.mQuickCode.clear();
  Outcome outcome;
  try {
    Walk(method).run();
    // Must follow run(), which fills mVerifiedDepth.
    method.mQuickCode.build(method.mCode, method.mVerifiedDepth, method.mOwner);
  } catch (const Refusal& refusal) {
    outcome.mOffset = refusal.mOffset;
    outcome.mReason = refusal.mReason;
  } catch (const std::bad_alloc&) {
    outcome.mReason = "out of memory";
  }
  // Memory can also run out while the quick code is built, after record() has set mVerified, so
  // the flag and the tables are withdrawn here for every failure.
  if (!outcome.ok()) {
    method.mVerified = false;
    method.mVerifiedDepth.clear();
    method.mVerifiedTopKind.clear();
    method.mQuickCode.clear();
  }
  return outcome;
}

// Yields text such as "Method 'f(I)V' refused by the bytecode verifier at offset 7: operand stack
// underflow."; the offset is left out when negative.
std::string describe(const SRB::Method& method, const Outcome& outcome) {
  std::string text = "Method '" + narrowAscii(method.mName + method.mDescriptor) + "' refused by the bytecode verifier";
  if (outcome.mOffset >= 0)
    text += " at offset " + std::to_string(outcome.mOffset);
  return text + ": " + outcome.mReason + ".";
}

} // namespace BytecodeVerifier
