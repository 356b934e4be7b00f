//===- core/rules/BytecodeVerifier.h - Proof of a method's stack shape ----===//
//
// Rule files arrive in packages that nothing else checks. The verifier walks
// every path through a method's code once, when the file is linked, and
// proves what the interpreter would otherwise check per instruction: the
// number and kinds of the operand-stack entries above the frame's stack base
// at each instruction (the same on every path into it, never below the base,
// never beyond the method's declared maximum), local slots inside the
// method's local layout and of the kind each load or store takes, pool
// entries of the kinds their instructions take, and branch targets and
// operands inside the code. The interpreter then runs a verified method
// without those checks, and any method it cannot prove on its checked loop.
//
// Calls, builtins, field access and shape creation are modelled by their
// descriptors (shape creation by the constant entry count pushed last); what
// they really do at run time depends on other methods and on the store, so
// the interpreter compares the stack after each of them with the proved
// shape and falls back to its checked loop when they disagree.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CORE_RULES_BYTECODEVERIFIER_H
#define VRD_CORE_RULES_BYTECODEVERIFIER_H

#include "core/rules/SRB.h"

#include <cstdint>
#include <string>
#include <vector>

namespace BytecodeVerifier {

/// Why a method was refused; mReason is empty when it verified.
struct Outcome {
  int64_t mOffset = -1; ///< code offset of the refused instruction, -1 for the method as a whole
  std::string mReason;
  bool ok() const { return mReason.empty(); }
};

/// Verifies \p method against the pool of its owner (an empty pool without
/// one) and fills its mVerified, mVerifiedMaxDepth, mVerifiedDepth,
/// mVerifiedTopKind and mQuickCode (cleared and not verified when it fails). Never throws
/// on malformed input.
Outcome verify(SRB::Method& method);

/// "Method '<name><descriptor>' refused by the bytecode verifier at offset
/// <n>: <reason>." (without the offset part for a whole-method reason).
std::string describe(const SRB::Method& method, const Outcome& outcome);

/// The length of an instruction of the interpreter's set that has a fixed
/// length; 0 for tableswitch (its length depends on its position and table)
/// and for opcodes outside the set.
int32_t fixedInstructionLength(uint8_t opcode);

/// The kind (0 int, 1 double, 2 reference, -1 empty) of each local slot of
/// \p method as a call lays its locals out; an inconsistent slot count
/// leaves the slots it misses empty.
std::vector<int8_t> localSlotKinds(const SRB::Method& method);

} // namespace BytecodeVerifier

#endif // VRD_CORE_RULES_BYTECODEVERIFIER_H
