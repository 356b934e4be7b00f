//===- core/rules/QuickCode.cpp - Verified code decoded once --------------===//
#include "core/rules/QuickCode.h"

#include "core/rules/BytecodeVerifier.h"
#include "core/rules/SRB.h"

namespace {

/// What one instruction is, for choosing records.
enum class Kind {
  kOther,
  kIconst,
  kDconst,
  kIload,
  kDload,
  kIstore,
  kDstore,
  kDoubleOperation, // dadd, dsub, dmul, ddiv: operation in value
  kDcmp,            // unordered result in value
  kIf,              // ifeq..ifle: condition in value (0 eq .. 5 le)
  kIfIcmp,          // condition in value as kIf
  kGoto,
  kSingle // a record of its own, op in quick
};

struct Decoded {
  Kind kind = Kind::kOther;
  int64_t length = 1;
  int32_t value = 0;
  double constant = 0.0;
  int64_t target = -1;   // branches: code offset
  bool backward = false; // a branch to itself or before it
  QuickOp quick = kQuickLeave;
};

uint32_t u2(const std::vector<uint8_t>& code, int64_t at) {
  return (uint32_t(code[static_cast<std::size_t>(at)]) << 8) | code[static_cast<std::size_t>(at + 1)];
}

int32_t s4(const std::vector<uint8_t>& code, int64_t at) {
  return static_cast<int32_t>((u2(code, at) << 16) | u2(code, at + 2));
}

const SRB::CPEntry* poolEntry(const SRB* model, uint32_t index) {
  if (model == nullptr || index >= model->mCPEntries.size())
    return nullptr;
  return model->mCPEntries[index].get();
}

/// The mask of a branch condition (0 eq, 1 ne, 2 lt, 3 ge, 4 gt, 5 le) on
/// a result below, equal to or above zero.
uint8_t conditionMask(int32_t condition) {
  constexpr uint8_t below = 1u << kQuickBelow, equal = 1u << kQuickEqual, above = 1u << kQuickAbove;
  static constexpr uint8_t kMasks[6] = {equal, below | above, below, equal | above, above, below | equal};
  return kMasks[condition];
}

/// As conditionMask on the result of dcmpl or dcmpg, which is \p unordered
/// when an operand is NaN.
uint8_t comparisonMask(int32_t condition, int32_t unordered) {
  const uint8_t mask = conditionMask(condition);
  const QuickOutcome onNaN = unordered < 0 ? kQuickBelow : kQuickAbove;
  return static_cast<uint8_t>(mask | (((mask >> onNaN) & 1u) << kQuickUnordered));
}

/// Decodes the instruction at \p pc, which the verifier proved.
Decoded decode(const std::vector<uint8_t>& code, int64_t pc, const SRB* model) {
  using CP = SRB::CPEntry;
  Decoded d;
  const uint8_t op = code[static_cast<std::size_t>(pc)];
  if (op == 170) { // tableswitch: its length depends on its position
    const int64_t table = (pc + 4) & ~int64_t(3);
    d.length = table - pc + 12 + 4 * (int64_t(s4(code, table + 8)) - s4(code, table + 4) + 1);
    return d;
  }
  d.length = BytecodeVerifier::fixedInstructionLength(op);
  const uint8_t* operands = code.data() + pc + 1;
  auto single = [&](QuickOp quick) {
    d.kind = Kind::kSingle;
    d.quick = quick;
  };
  if (op >= 2 && op <= 8) {
    d.kind = Kind::kIconst, d.value = op - 3;
  } else if (op == 14 || op == 15) {
    d.kind = Kind::kDconst, d.constant = op - 14;
  } else if (op == 16) { // bipush and sipush are not sign-extended
    d.kind = Kind::kIconst, d.value = operands[0];
  } else if (op == 17) {
    d.kind = Kind::kIconst, d.value = static_cast<int32_t>(u2(code, pc + 1));
  } else if (op == 18 || op == 19) {
    const CP* entry = poolEntry(model, op == 18 ? operands[0] : u2(code, pc + 1));
    if (entry != nullptr && entry->mKind == CP::INT)
      d.kind = Kind::kIconst, d.value = entry->intValue();
  } else if (op == 20) {
    const CP* entry = poolEntry(model, u2(code, pc + 1));
    if (entry != nullptr && entry->mKind == CP::DOUBLE)
      d.kind = Kind::kDconst, d.constant = entry->doubleValue();
  } else if (op == 21 || op == 24) {
    d.kind = op == 21 ? Kind::kIload : Kind::kDload, d.value = operands[0];
  } else if (op >= 26 && op <= 29) {
    d.kind = Kind::kIload, d.value = op - 26;
  } else if (op >= 38 && op <= 41) {
    d.kind = Kind::kDload, d.value = op - 38;
  } else if (op == 54 || op == 57) {
    d.kind = op == 54 ? Kind::kIstore : Kind::kDstore, d.value = operands[0];
  } else if (op >= 59 && op <= 62) {
    d.kind = Kind::kIstore, d.value = op - 59;
  } else if (op >= 71 && op <= 74) {
    d.kind = Kind::kDstore, d.value = op - 71;
  } else if (op == 99 || op == 103 || op == 107 || op == 111) {
    d.kind = Kind::kDoubleOperation, d.value = (op - 99) / 4;
  } else if (op == 115) {
    single(kQuickDrem);
  } else if (op == 119) {
    single(kQuickDneg);
  } else if (op == 126 || op == 128 || op == 130) {
    single(op == 126 ? kQuickIand : op == 128 ? kQuickIor : kQuickIxor);
  } else if (op == 142) {
    single(kQuickD2i);
  } else if (op == 151 || op == 152) {
    d.kind = Kind::kDcmp, d.value = op == 151 ? -1 : 1;
  } else if (op >= 153 && op <= 164) {
    // The 2-byte offsets of these branches are unsigned.
    d.kind = op <= 158 ? Kind::kIf : Kind::kIfIcmp;
    d.value = op <= 158 ? op - 153 : op - 159;
    d.target = pc + u2(code, pc + 1);
  } else if (op == 167) {
    d.kind = Kind::kGoto, d.target = pc + u2(code, pc + 1);
  } else if (op == 200) {
    d.kind = Kind::kGoto, d.target = pc + s4(code, pc + 1);
  }
  d.backward = d.target >= 0 && d.target <= pc;
  return d;
}

/// The branch targets of \p code, whose instructions start at \p starts.
std::vector<uint8_t> branchTargets(const std::vector<uint8_t>& code, const std::vector<int64_t>& starts) {
  std::vector<uint8_t> targets(code.size(), 0);
  auto mark = [&](int64_t target) {
    if (target >= 0 && static_cast<uint64_t>(target) < code.size())
      targets[static_cast<std::size_t>(target)] = 1;
  };
  for (const int64_t pc : starts) {
    const uint8_t op = code[static_cast<std::size_t>(pc)];
    if ((op >= 153 && op <= 167) || op == 198 || op == 199) {
      // ifnull and ifnonnull have signed offsets
      const uint32_t offset = u2(code, pc + 1);
      mark(op >= 198 ? pc + static_cast<int16_t>(offset) : pc + offset);
    } else if (op == 200) {
      mark(pc + s4(code, pc + 1));
    } else if (op == 170) {
      const int64_t table = (pc + 4) & ~int64_t(3);
      mark(pc + s4(code, table));
      const int64_t entries = int64_t(s4(code, table + 8)) - s4(code, table + 4) + 1;
      for (int64_t k = 0; k < entries; ++k)
        mark(pc + s4(code, table + 12 + 4 * k));
    }
  }
  return targets;
}

} // namespace

void QuickCode::build(const std::vector<uint8_t>& code, const std::vector<int32_t>& verifiedDepth, const SRB* model) {
  clear();
  // Records keep offsets as 32-bit ints.
  if (verifiedDepth.size() != code.size() || code.size() > static_cast<std::size_t>(INT32_MAX))
    return;
  const int64_t size = static_cast<int64_t>(code.size());
  // Verified code decodes from its start to its end; the reachable
  // instructions are those the verifier gave a depth.
  std::vector<int64_t> starts;
  std::vector<Decoded> decoded(code.size());
  for (int64_t pc = 0; pc < size; pc += decoded[static_cast<std::size_t>(pc)].length) {
    decoded[static_cast<std::size_t>(pc)] = decode(code, pc, model);
    starts.push_back(pc);
  }
  const std::vector<uint8_t> targets = branchTargets(code, starts);
  mRecordAt.assign(code.size(), -1);
  std::vector<int64_t> branchTargetOf;

  // The instruction k places after the one at starts[i], when the step from
  // the one before it falls through into it (it is no branch target).
  auto following = [&](std::size_t i, std::size_t k) -> const Decoded* {
    if (i + k >= starts.size())
      return nullptr;
    for (std::size_t n = 1; n <= k; ++n)
      if (targets[static_cast<std::size_t>(starts[i + n])] != 0)
        return nullptr;
    return &decoded[static_cast<std::size_t>(starts[i + k])];
  };
  auto forwardIf = [](const Decoded* d) { return d != nullptr && d->kind == Kind::kIf && !d->backward; };

  for (std::size_t i = 0; i < starts.size();) {
    const int64_t pc = starts[i];
    QuickInstruction record;
    record.mPc = static_cast<int32_t>(pc);
    int64_t target = -1;
    std::size_t covered = 1;
    const Decoded& d = decoded[static_cast<std::size_t>(pc)];
    const Decoded* d1 = following(i, 1);
    const Decoded* d2 = following(i, 2);
    const Decoded* d3 = following(i, 3);
    auto isOperand = [](const Decoded* e) {
      return e != nullptr && (e->kind == Kind::kDload || e->kind == Kind::kDconst);
    };
    // y of a fused record: a local or a constant.
    auto takeY = [&](const Decoded& y, QuickForm fromLocal, QuickForm fromConstant) {
      if (y.kind == Kind::kDload)
        record.mB = y.value;
      else
        record.mK = y.constant;
      return y.kind == Kind::kDload ? fromLocal : fromConstant;
    };
    auto compareBranch = [&](QuickForm form, const Decoded& compare, const Decoded& branch) {
      record.mOp = static_cast<uint8_t>(kQuickCompareBranch + form);
      record.mMask = comparisonMask(branch.value, compare.value);
      target = branch.target;
    };
    auto operation = [&](QuickForm form, const Decoded& operation, const Decoded* store) {
      record.mOp = quickDoubleOperation(operation.value, form, store != nullptr);
      if (store != nullptr)
        record.mC = store->value;
    };
    auto storeAfter = [](const Decoded* e) { return e != nullptr && e->kind == Kind::kDstore ? e : nullptr; };
    // The comparison and its branch, or the operation and a store after it,
    // fused behind \p operands operand instructions: the instructions covered.
    auto fuse = [&](QuickForm form, std::size_t operands, const Decoded& op, const Decoded* after) -> std::size_t {
      if (op.kind == Kind::kDcmp) {
        compareBranch(form, op, *after);
        return operands + 2;
      }
      const Decoded* store = storeAfter(after);
      operation(form, op, store);
      return operands + (store != nullptr ? 2 : 1);
    };
    if (verifiedDepth[static_cast<std::size_t>(pc)] < 0) {
      // unreachable: never run
    } else if (d.kind == Kind::kDload && isOperand(d1) && d2 != nullptr &&
               ((d2->kind == Kind::kDcmp && forwardIf(d3)) || d2->kind == Kind::kDoubleOperation)) {
      // x and y from a local and a local or constant
      record.mA = d.value;
      covered = fuse(takeY(*d1, kQuickLocalLocal, kQuickLocalConstant), 2, *d2, d3);
    } else if (isOperand(&d) && d1 != nullptr &&
               ((d1->kind == Kind::kDcmp && forwardIf(d2)) || d1->kind == Kind::kDoubleOperation)) {
      // x on the stack, y from a local or a constant
      covered = fuse(takeY(d, kQuickStackLocal, kQuickStackConstant), 1, *d1, d2);
    } else if (d.kind == Kind::kDcmp && forwardIf(d1)) {
      compareBranch(kQuickStackStack, d, *d1);
      covered = 2;
    } else if (d.kind == Kind::kDoubleOperation) {
      const Decoded* store = storeAfter(d1);
      operation(kQuickStackStack, d, store);
      covered = store != nullptr ? 2 : 1;
    } else {
      switch (d.kind) {
      case Kind::kIconst: record.mOp = kQuickIconst, record.mA = d.value; break;
      case Kind::kDconst: record.mOp = kQuickDconst, record.mK = d.constant; break;
      case Kind::kIload: record.mOp = kQuickIload, record.mA = d.value; break;
      case Kind::kDload: record.mOp = kQuickDload, record.mA = d.value; break;
      case Kind::kIstore: record.mOp = kQuickIstore, record.mA = d.value; break;
      case Kind::kDstore: record.mOp = kQuickDstore, record.mA = d.value; break;
      case Kind::kDcmp: record.mOp = kQuickDcmp, record.mA = d.value; break;
      case Kind::kSingle: record.mOp = d.quick; break;
      case Kind::kIf:
      case Kind::kIfIcmp:
        // A conditional branch back to itself would have to look for a
        // stop: the verified loop runs it.
        if (!d.backward) {
          record.mOp = d.kind == Kind::kIf ? kQuickIf : kQuickIfIcmp;
          record.mMask = conditionMask(d.value);
          target = d.target;
        }
        break;
      case Kind::kGoto:
        record.mOp = d.backward ? kQuickGotoBack : kQuickGoto;
        target = d.target;
        break;
      default: break;
      }
    }
    mRecordAt[static_cast<std::size_t>(pc)] = static_cast<int32_t>(mRecords.size());
    mRecords.push_back(record);
    branchTargetOf.push_back(target);
    i += covered;
  }
  // Branch targets are instruction starts no record spans.
  for (std::size_t r = 0; r < mRecords.size(); ++r) {
    if (branchTargetOf[r] < 0)
      continue;
    const int32_t to = mRecordAt[static_cast<std::size_t>(branchTargetOf[r])];
    if (to >= 0) {
      mRecords[r].mTarget = to;
    } else {
      mRecords[r].mOp = kQuickLeave;
      mRecords[r].mMask = 0;
    }
  }
}
