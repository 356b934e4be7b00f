//===- core/rules/OpcodeTable.h - Mnemonics for bytecode listings ---------===//
#ifndef VRD_CORE_RULES_OPCODETABLE_H
#define VRD_CORE_RULES_OPCODETABLE_H

#include <array>
#include <string>

/// One opcode of the debug listing: its mnemonic and the kind of its operands.
struct OpcodeInfo {
  std::string mnemonic;
  /// 1 none, 2 u2 pool index, 3 u1 local slot, 4 u1 pool index, 5 u2 index and
  /// u1 dimensions, 7 s2 immediate, 8 s2 branch, 9 s4 branch, 10 u1 array
  /// type, 11 u2 index + count + zero, 12 u1 slot + s1 constant, 14 s1
  /// immediate, 15 tableswitch, 16 lookupswitch, 17 wide, 18-21 implicit
  /// local slot 0-3.
  int format = 1;
};

/// The 256 opcodes, by byte value. Built once; used only by debug listings.
const std::array<OpcodeInfo, 256>& opcodeTable();

#endif // VRD_CORE_RULES_OPCODETABLE_H
