//===- tests/core/rules/QuickCodeTest.cpp - Verified code decoded once ----===//
#include "core/rules/QuickCode.h"
#include "core/rules/BytecodeVerifier.h"
#include "core/rules/SRB.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Code = std::vector<uint8_t>;

struct QuickCodePool {
  QuickCodePool() {
    model.mCPEntries.emplace_back();
    half = add(SRB::CPEntry::DOUBLE, new double(0.5));
    thousand = add(SRB::CPEntry::DOUBLE, new double(1000.0));
    seven = add(SRB::CPEntry::INT, new int32_t(7));
    abs = add(SRB::CPEntry::BUILTIN, new int32_t(0));
    text = add(SRB::CPEntry::STRING, new std::shared_ptr<std::wstring>(std::make_shared<std::wstring>(L"t")));
  }
  uint8_t add(int32_t kind, void* payload) {
    model.mCPEntries.push_back(std::make_unique<SRB::CPEntry>(kind, payload));
    return static_cast<uint8_t>(model.mCPEntries.size() - 1);
  }
  /// A method with an int in slot 0 and doubles in slots 1 and 3.
  SRB::Method& method(Code code) {
    auto m = std::make_unique<SRB::Method>();
    m->mName = L"m";
    m->mDescriptor = L"()V";
    m->mMaxStack = 8;
    m->mLocalKinds = {0, 1, 1};
    m->mLocalSlotCount = 5;
    m->mCode = std::move(code);
    m->mOwner = &model;
    model.mMethods.push_back(std::move(m));
    return *model.mMethods.back();
  }
  SRB model;
  uint8_t half, thousand, seven, abs, text;
};

std::string quickOpName(uint8_t op) {
  static const char* const kSingles[] = {"leave",  "iconst", "dconst", "iload",  "dload", "istore",
                                         "dstore", "drem",   "dneg",   "d2i",    "iand",  "ior",
                                         "ixor",   "dcmp",   "if",     "ifIcmp", "goto",  "gotoBack"};
  static const char* const kForms[] = {"StackStack", "StackLocal", "StackConstant", "LocalLocal", "LocalConstant"};
  static const char* const kOperations[] = {"add", "sub", "mul", "div"};
  if (op < kQuickCompareBranch)
    return kSingles[op];
  if (op < kQuickDoubleOperations)
    return std::string("compare") + kForms[op - kQuickCompareBranch];
  const int n = op - kQuickDoubleOperations;
  return std::string(kOperations[n / 10]) + kForms[(n / 2) % 5] + (n % 2 != 0 ? "Store" : "");
}

/// One line per record: "<pc> <op> <a> <b> <c> <k>", and for a branch
/// " -> <target record> mask <below equal above unordered>".
std::string quickRecordsText(const SRB::Method& m) {
  std::ostringstream out;
  const QuickCode& quick = m.mQuickCode;
  for (std::size_t r = 0; r < quick.size(); ++r) {
    const QuickInstruction& q = quick.records()[r];
    out << q.mPc << ' ' << quickOpName(q.mOp) << ' ' << q.mA << ' ' << q.mB << ' ' << q.mC << ' ' << q.mK;
    const bool branches = q.mOp == kQuickIf || q.mOp == kQuickIfIcmp || q.mOp == kQuickGoto ||
                          q.mOp == kQuickGotoBack || (q.mOp >= kQuickCompareBranch && q.mOp < kQuickDoubleOperations);
    if (branches) {
      out << " -> " << q.mTarget << " mask ";
      for (int bit = 0; bit < 4; ++bit)
        out << ((q.mMask >> bit) & 1);
    }
    out << '\n';
  }
  return out.str();
}

// Test the records chosen for verified code: the common runs each become one
// record at the offset of their first instruction, no record spans a branch
// target, branches name records and carry the outcomes that take them (NaN
// by the comparison's kind), jumps back are told apart, and whatever the
// records do not cover stays for the interpreter's loop.
TEST(QuickCode, RecordsCoverTheCommonRunsOfVerifiedCode) {
  QuickCodePool p;
  struct Case {
    const char* what;
    Code code;
    std::string records;
  };
  const std::vector<Case> cases = {
      {"load, constant, operation and store",
       {39, 20, 0, p.half, 107, 74, 177},
       "0 mulLocalConstantStore 1 0 3 0.5\n"
       "6 leave 0 0 0 0\n"},
      {"a branch target splits a run",
       // 0 dload_1; 1 iload_0; 2 ifeq +7 (9); 5 ldc2_w; 8 dmul; 9 dstore_3; 10 return
       {39, 26, 153, 0, 7, 20, 0, p.half, 107, 74, 177},
       "0 dload 1 0 0 0\n"
       "1 iload 0 0 0 0\n"
       "2 if 0 0 0 0 -> 4 mask 0100\n"
       "5 mulStackConstant 0 0 0 0.5\n"
       "9 dstore 3 0 0 0\n"
       "10 leave 0 0 0 0\n"},
      {"dcmpl and the branch on it: NaN takes ifle",
       // 0 dload_1; 1 ldc2_w; 4 dcmpl; 5 ifle +5 (10); 8 dconst_1; 9 dstore_1; 10 return
       {39, 20, 0, p.thousand, 151, 158, 0, 5, 15, 72, 177},
       "0 compareLocalConstant 1 0 0 1000 -> 3 mask 1101\n"
       "8 dconst 0 0 0 1\n"
       "9 dstore 1 0 0 0\n"
       "10 leave 0 0 0 0\n"},
      {"dcmpg: NaN does not take ifle",
       {39, 20, 0, p.thousand, 152, 158, 0, 5, 15, 72, 177},
       "0 compareLocalConstant 1 0 0 1000 -> 3 mask 1100\n"
       "8 dconst 0 0 0 1\n"
       "9 dstore 1 0 0 0\n"
       "10 leave 0 0 0 0\n"},
      {"two locals, then operands from the stack",
       // 0 dload_3; 1 dload_1; 2 dcmpg; 3 ifge +12 (15); 6 dload_1; 7 dload_3; 8 dsub;
       // 9 dconst_1; 10 dadd; 11 dstore_1; 12 goto +3 (15); 15 return
       {41, 39, 152, 156, 0, 12, 39, 41, 103, 15, 99, 72, 167, 0, 3, 177},
       "0 compareLocalLocal 3 1 0 0 -> 4 mask 0111\n"
       "6 subLocalLocal 1 3 0 0\n"
       "9 addStackConstantStore 0 0 1 1\n"
       "12 goto 0 0 0 0 -> 4 mask 0000\n"
       "15 leave 0 0 0 0\n"},
      {"a jump back",
       // 0 iload_0; 1 ifeq +8 (9); 4 goto_w -4 (0); 9 return
       {26, 153, 0, 8, 200, 255, 255, 255, 252, 177},
       "0 iload 0 0 0 0\n"
       "1 if 0 0 0 0 -> 3 mask 0100\n"
       "4 gotoBack 0 0 0 0 -> 0 mask 0000\n"
       "9 leave 0 0 0 0\n"},
      {"constants, int branches and what stays for the loop",
       // 0 bipush 200; 1 ldc 7; 3 if_icmplt +6 (9); 6 ldc "t"; 8 pop;
       // 9 dconst_1; 10 invokestatic abs; 13 dneg; 14 d2i; 15 istore_0; 16 return
       {16, 200, 18, p.seven, 161, 0, 6, 18, p.text, 87, 15, 184, 0, p.abs, 119, 142, 59, 177},
       "0 iconst 200 0 0 0\n"
       "2 iconst 7 0 0 0\n"
       "4 ifIcmp 0 0 0 0 -> 5 mask 1000\n"
       "7 leave 0 0 0 0\n"
       "9 leave 0 0 0 0\n"
       "10 dconst 0 0 0 1\n"
       "11 leave 0 0 0 0\n"
       "14 dneg 0 0 0 0\n"
       "15 d2i 0 0 0 0\n"
       "16 istore 0 0 0 0\n"
       "17 leave 0 0 0 0\n"},
  };
  for (const Case& c : cases) {
    SRB::Method& m = p.method(c.code);
    const BytecodeVerifier::Outcome outcome = BytecodeVerifier::verify(m);
    ASSERT_TRUE(outcome.ok()) << c.what << ": " << BytecodeVerifier::describe(m, outcome);
    EXPECT_EQ(quickRecordsText(m), c.records) << c.what;
    // Each record is found from its own offset, and only from there.
    std::size_t starts = 0;
    for (int64_t pc = 0; pc < static_cast<int64_t>(m.mCode.size()); ++pc) {
      const int32_t r = m.mQuickCode.recordAt(pc, m.mCode);
      if (r < 0)
        continue;
      ++starts;
      EXPECT_EQ(m.mQuickCode.records()[r].mPc, pc) << c.what;
    }
    EXPECT_EQ(starts, m.mQuickCode.size()) << c.what;
  }
}

// Test that only verified code gets records: a refused method has none, a
// method verified again after its code changed has those of the new code,
// and no record is found for code of another length.
TEST(QuickCode, OnlyVerifiedCodeHasRecords) {
  QuickCodePool p;
  SRB::Method& m = p.method({39, 20, 0, p.half, 107, 74, 177});
  ASSERT_TRUE(BytecodeVerifier::verify(m).ok());
  EXPECT_EQ(m.mQuickCode.size(), 2u);
  EXPECT_EQ(m.mQuickCode.recordAt(0, Code{39, 177}), -1);

  m.mCode = {39, 107, 177}; // dmul over one double
  EXPECT_FALSE(BytecodeVerifier::verify(m).ok());
  EXPECT_EQ(m.mQuickCode.size(), 0u);
  EXPECT_EQ(m.mQuickCode.recordAt(0, m.mCode), -1);

  m.mCode = {14, 72, 177};
  ASSERT_TRUE(BytecodeVerifier::verify(m).ok());
  EXPECT_EQ(quickRecordsText(m), "0 dconst 0 0 0 0\n1 dstore 1 0 0 0\n2 leave 0 0 0 0\n");
}

} // namespace
