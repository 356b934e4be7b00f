//===- core/rules/OpcodeTable.cpp - Mnemonics for bytecode listings -------===//
#include "core/rules/OpcodeTable.h"

static const char* const kMnemonics[202] = {"nop",           "aconst_null",
                                            "iconst_m1",     "iconst_0",
                                            "iconst_1",      "iconst_2",
                                            "iconst_3",      "iconst_4",
                                            "iconst_5",      "lconst_0",
                                            "lconst_1",      "fconst_0",
                                            "fconst_1",      "fconst_2",
                                            "dconst_0",      "dconst_1",
                                            "bipush",        "sipush",
                                            "ldc",           "ldc_w",
                                            "ldc2_w",        "iload",
                                            "lload",         "fload",
                                            "dload",         "aload",
                                            "iload_0",       "iload_1",
                                            "iload_2",       "iload_3",
                                            "lload_0",       "lload_1",
                                            "lload_2",       "lload_3",
                                            "fload_0",       "fload_1",
                                            "fload_2",       "fload_3",
                                            "dload_0",       "dload_1",
                                            "dload_2",       "dload_3",
                                            "aload_0",       "aload_1",
                                            "aload_2",       "aload_3",
                                            "iaload",        "laload",
                                            "faload",        "daload",
                                            "aaload",        "baload",
                                            "caload",        "saload",
                                            "istore",        "lstore",
                                            "fstore",        "dstore",
                                            "astore",        "istore_0",
                                            "istore_1",      "istore_2",
                                            "istore_3",      "lstore_0",
                                            "lstore_1",      "lstore_2",
                                            "lstore_3",      "fstore_0",
                                            "fstore_1",      "fstore_2",
                                            "fstore_3",      "dstore_0",
                                            "dstore_1",      "dstore_2",
                                            "dstore_3",      "astore_0",
                                            "astore_1",      "astore_2",
                                            "astore_3",      "iastore",
                                            "lastore",       "fastore",
                                            "dastore",       "aastore",
                                            "bastore",       "castore",
                                            "sastore",       "pop",
                                            "pop2",          "dup",
                                            "dup_x1",        "dup_x2",
                                            "dup2",          "dup2_x1",
                                            "dup2_x2",       "swap",
                                            "iadd",          "ladd",
                                            "fadd",          "dadd",
                                            "isub",          "lsub",
                                            "fsub",          "dsub",
                                            "imul",          "lmul",
                                            "fmul",          "dmul",
                                            "idiv",          "ldiv",
                                            "fdiv",          "ddiv",
                                            "irem",          "lrem",
                                            "frem",          "drem",
                                            "ineg",          "lneg",
                                            "fneg",          "dneg",
                                            "ishl",          "lshl",
                                            "ishr",          "lshr",
                                            "iushr",         "lushr",
                                            "iand",          "land",
                                            "ior",           "lor",
                                            "ixor",          "lxor",
                                            "iinc",          "i2l",
                                            "i2f",           "i2d",
                                            "l2i",           "l2f",
                                            "l2d",           "f2i",
                                            "f2l",           "f2d",
                                            "d2i",           "d2l",
                                            "d2f",           "i2b",
                                            "i2c",           "i2s",
                                            "lcmp",          "fcmpl",
                                            "fcmpg",         "dcmpl",
                                            "dcmpg",         "ifeq",
                                            "ifne",          "iflt",
                                            "ifge",          "ifgt",
                                            "ifle",          "if_icmpeq",
                                            "if_icmpne",     "if_icmplt",
                                            "if_icmpge",     "if_icmpgt",
                                            "if_icmple",     "if_acmpeq",
                                            "if_acmpne",     "goto",
                                            "jsr",           "ret",
                                            "tableswitch",   "lookupswitch",
                                            "ireturn",       "lreturn",
                                            "freturn",       "dreturn",
                                            "areturn",       "return",
                                            "getstatic",     "putstatic",
                                            "getfield",      "putfield",
                                            "invokevirtual", "invokespecial",
                                            "invokestatic",  "invokeinterface",
                                            "xxxunusedxxx",  "new",
                                            "newarray",      "anewarray class",
                                            "arraylength",   "athrow",
                                            "checkcast",     "instanceof",
                                            "monitorenter",  "monitorexit",
                                            "wide",          "multianewarray",
                                            "ifnull",        "ifnonnull",
                                            "goto_w",        "jsr_w"};

static int formatOf(int op) {
  if (op == 19 || op == 20 || (op >= 178 && op <= 184) || op == 187 || op == 189 || op == 192 || op == 193)
    return 2;
  if ((op >= 21 && op <= 25) || (op >= 54 && op <= 58) || op == 169)
    return 3;
  if (op == 18)
    return 4;
  if (op == 197)
    return 5;
  if (op == 17)
    return 7;
  if ((op >= 153 && op <= 168) || op == 198 || op == 199)
    return 8;
  if (op == 200 || op == 201)
    return 9;
  if (op == 188)
    return 10;
  if (op == 185)
    return 11;
  if (op == 132)
    return 12;
  if (op == 16)
    return 14;
  if (op == 170)
    return 15;
  if (op == 171)
    return 16;
  if (op == 196)
    return 17;
  if (op >= 26 && op <= 45)
    return 18 + (op - 26) % 4;
  if (op >= 59 && op <= 78)
    return 18 + (op - 59) % 4;
  return 1;
}

static std::array<OpcodeInfo, 256> buildTable() {
  std::array<OpcodeInfo, 256> table;
  for (int op = 0; op < 256; ++op) {
    if (op < 202)
      table[op].mnemonic = kMnemonics[op];
    else if (op == 202)
      table[op].mnemonic = "breakpoint";
    else if (op <= 253)
      table[op].mnemonic = "rserved" + std::to_string(op);
    else
      table[op].mnemonic = op == 254 ? "impdep1" : "impdep2";
    table[op].format = formatOf(op);
  }
  return table;
}

const std::array<OpcodeInfo, 256>& opcodeTable() {
  static const std::array<OpcodeInfo, 256> table = buildTable();
  return table;
}
