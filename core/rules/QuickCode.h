//===- core/rules/QuickCode.h - Verified code decoded once ----------------===//
//
// Running a loop, the interpreter would decode the same bytes every round:
// operand widths, local slots, pool entries, and whether one of the common
// sequences starts here (a load and a constant feeding an operation whose
// result is stored; a comparison and the branch on its result). Once the
// verifier has proved a method, all of that is fixed, so it is decided once:
// each such sequence becomes one record with its operands at native width
// (constants as values, branch targets as record indices, branch conditions
// as outcome masks), and the interpreter takes it in one step.
//
// The bytecode stays what every program counter refers to: each record keeps
// the offset of its first instruction, and no record spans a branch target,
// so the interpreter can leave at any record with the code's own offset and
// come back at any offset a record starts at.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RULES_QUICKCODE_H
#define VRD_CORE_RULES_QUICKCODE_H

#include <cstddef>
#include <cstdint>
#include <vector>

class SRB;

/// What a record does. Operands: mA, mB and mC local slots or an int
/// constant, mK a double constant, mTarget the record a branch goes to,
/// mMask the outcomes on which a conditional branch is taken.
enum QuickOp : uint8_t {
  /// Any other instruction: the interpreter runs it on its own.
  kQuickLeave,
  kQuickIconst, ///< push mA (iconst, bipush, sipush, ldc of an int)
  kQuickDconst, ///< push mK (dconst, ldc2_w)
  kQuickIload,  ///< push int local mA
  kQuickDload,  ///< push double local mA
  kQuickIstore, ///< pop into int local mA
  kQuickDstore, ///< pop into double local mA
  kQuickDrem,
  kQuickDneg,
  kQuickD2i,
  kQuickIand,
  kQuickIor,
  kQuickIxor,
  kQuickDcmp, ///< dcmpl or dcmpg: push the result, mA the result on NaN
  kQuickIf,   ///< ifeq..ifle: pop an int, its sign the outcome
  /// if_icmpeq..if_icmple: pop two ints, the outcome of the top against the
  /// one beneath.
  kQuickIfIcmp,
  kQuickGoto,     ///< a forward goto or goto_w
  kQuickGotoBack, ///< one that jumps back: it counts toward a look for a stop
  /// dcmpl or dcmpg and the forward ifeq..ifle on its result, the operands
  /// x and y taken by a QuickForm (plus kQuickCompareBranch).
  kQuickCompareBranch,
  /// dadd, dsub, dmul and ddiv, each in every QuickForm, each form pushing
  /// or (one more) storing into local mC: see quickDoubleOperation.
  kQuickDoubleOperations = kQuickCompareBranch + 5,
  kQuickOpCount = kQuickDoubleOperations + 4 * 5 * 2
};

/// Where the two operands x (beneath) and y of a fused record come from.
enum QuickForm : uint8_t {
  kQuickStackStack,    ///< both from the stack
  kQuickStackLocal,    ///< x from the stack, y local mB
  kQuickStackConstant, ///< x from the stack, y mK
  kQuickLocalLocal,    ///< x local mA, y local mB
  kQuickLocalConstant  ///< x local mA, y mK
};

/// The record of dadd (0), dsub (1), dmul (2) or ddiv (3) in \p form.
constexpr QuickOp quickDoubleOperation(int operation, QuickForm form, bool store) {
  return static_cast<QuickOp>(kQuickDoubleOperations + (operation * 5 + form) * 2 + (store ? 1 : 0));
}

/// The outcomes of a comparison, as bit positions of a branch's mMask.
enum QuickOutcome : uint8_t { kQuickBelow, kQuickEqual, kQuickAbove, kQuickUnordered };

struct QuickInstruction {
  uint8_t mOp = kQuickLeave;
  uint8_t mMask = 0;
  /// The code offset of the first instruction the record covers.
  int32_t mPc = 0;
  int32_t mA = 0;
  int32_t mB = 0;
  int32_t mC = 0;
  int32_t mTarget = 0;
  double mK = 0.0;
};

class QuickCode {
public:
  /// Decodes \p code, which the verifier proved (\p verifiedDepth as it
  /// recorded it), with the pool of \p model (none: an empty pool).
  void build(const std::vector<uint8_t>& code, const std::vector<int32_t>& verifiedDepth, const SRB* model);
  void clear() {
    mRecords.clear();
    mRecordAt.clear();
  }
  /// The record that starts at code offset \p pc of \p code (the code it was
  /// built from), or -1.
  int32_t recordAt(int64_t pc, const std::vector<uint8_t>& code) const {
    if (mRecordAt.size() != code.size() || pc < 0 || static_cast<uint64_t>(pc) >= mRecordAt.size())
      return -1;
    return mRecordAt[static_cast<std::size_t>(pc)];
  }
  const QuickInstruction* records() const { return mRecords.data(); }
  std::size_t size() const { return mRecords.size(); }

private:
  std::vector<QuickInstruction> mRecords;
  /// Per code offset: the record starting there, or -1.
  std::vector<int32_t> mRecordAt;
};

#endif // VRD_CORE_RULES_QUICKCODE_H
