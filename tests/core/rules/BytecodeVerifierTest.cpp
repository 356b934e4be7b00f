//===- tests/core/rules/BytecodeVerifierTest.cpp - Proved stack shapes ----===//
#include "SRBFixtures.h"

#include "core/logging/RecordingLogHandler.h"
#include "core/rules/BuiltinRegistry.h"
#include "core/rules/BytecodeVerifier.h"
#include "core/rules/SRB.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Code = std::vector<uint8_t>;

/// A model whose pool holds one entry of each kind the cases use.
struct Pool {
  Pool() {
    model.mCPEntries.emplace_back();
    intEntry = add(SRB::CPEntry::INT, new int32_t(3));
    doubleEntry = add(SRB::CPEntry::DOUBLE, new double(0.5));
    createShape = add(SRB::CPEntry::CREATE_SHAPE, nullptr);
    abs = add(SRB::CPEntry::BUILTIN, new int32_t(0));
    auto* ref = new SRB::MethodRef;
    ref->mName = L"f";
    ref->mDescriptor = L"(ID)Z";
    ref->mKey = L"f(ID)Z";
    function = add(SRB::CPEntry::METHOD, ref);
  }
  uint8_t add(int32_t kind, void* payload) {
    model.mCPEntries.push_back(std::make_unique<SRB::CPEntry>(kind, payload));
    return static_cast<uint8_t>(model.mCPEntries.size() - 1);
  }
  /// A method of \p code with locals of \p kinds and a declared maximum.
  SRB::Method& method(Code code, std::vector<int32_t> kinds = {0, 1}, int32_t maxStack = 8) {
    auto m = std::make_unique<SRB::Method>();
    m->mName = L"m";
    m->mDescriptor = L"()V";
    m->mMaxStack = maxStack;
    for (int32_t k : kinds)
      m->mLocalSlotCount += k == 1 ? 2 : 1;
    m->mLocalKinds = std::move(kinds);
    m->mCode = std::move(code);
    m->mOwner = &model;
    model.mMethods.push_back(std::move(m));
    return *model.mMethods.back();
  }
  SRB model;
  uint8_t intEntry, doubleEntry, createShape, abs, function;
};

std::string outcomeText(SRB::Method& m) {
  const BytecodeVerifier::Outcome outcome = BytecodeVerifier::verify(m);
  return outcome.ok() ? "verified" : BytecodeVerifier::describe(m, outcome);
}

// Test a verified method's record: the entries above the stack base and the
// top kind at every instruction start (-1 inside instructions), the
// deepest stack, and the same state reached over both branch paths.
TEST(BytecodeVerifier, ProvedShapesAreRecorded) {
  Pool pool;
  // 0 dload_1; 1 ldc2_w; 4 dcmpl; 5 ifle +7 (12); 8 iload_0; 9 goto +4 (13);
  // 12 iconst_1; 13 dload_1; 14 invokestatic f(ID)Z; 17 ireturn
  SRB::Method& m =
      pool.method({39, 20, 0, pool.doubleEntry, 151, 158, 0, 7, 26, 167, 0, 4, 4, 39, 184, 0, pool.function, 172});
  ASSERT_EQ(outcomeText(m), "verified");
  EXPECT_TRUE(m.mVerified);
  const std::vector<int32_t> depth = {0, 1, -1, -1, 2, 1, -1, -1, 0, 1, -1, -1, 0, 1, 2, -1, -1, 1};
  const std::vector<int8_t> top = {-1, 1, -1, -1, 1, 0, -1, -1, -1, 0, -1, -1, -1, 0, 1, -1, -1, 0};
  EXPECT_EQ(m.mVerifiedDepth, depth);
  EXPECT_EQ(m.mVerifiedTopKind, top);
  EXPECT_EQ(m.mVerifiedMaxDepth, 2);

  // Shape creation pops the count it was given, builtins their row's
  // parameters: abs(D)D, then creation of 3 entries over one left.
  SRB::Method& create = pool.method({15, 184, 0, pool.abs, 3, 4, 6, 184, 0, pool.createShape, 175});
  ASSERT_EQ(outcomeText(create), "verified");
  EXPECT_EQ(create.mVerifiedDepth[10], 1);
  EXPECT_EQ(create.mVerifiedTopKind[10], 1);
  EXPECT_EQ(std::string(BuiltinRegistry::builtinTable[0].descriptor), "(D)D");

  // Local layouts as a call lays them out: a double's upper slot is empty,
  // a short slot count drops what does not fit.
  EXPECT_EQ(BytecodeVerifier::localSlotKinds(m), (std::vector<int8_t>{0, 1, -1}));
  SRB::Method& shortSlots = pool.method({177}, {2, 1});
  shortSlots.mLocalSlotCount = 2;
  EXPECT_EQ(BytecodeVerifier::localSlotKinds(shortSlots), (std::vector<int8_t>{1, -1}));
}

// Test that each kind of malformed method is refused with its text and
// leaves no proof behind.
TEST(BytecodeVerifier, MalformedMethodsAreRefused) {
  Pool pool;
  struct Case {
    Code code;
    std::string reason;
    std::vector<int32_t> kinds = {0, 1};
    int32_t maxStack = 8;
  };
  const std::vector<Case> cases = {
      {{99, 177}, " at offset 0: operand stack underflow"},
      {{3, 14, 99, 177}, " at offset 2: operand stack type mismatch"},
      {{172}, " at offset 0: operand stack underflow"},
      {{14, 14, 177}, " at offset 1: operand stack overflow", {0, 1}, 3},
      {{38, 177}, " at offset 0: illegal local slot 0"},
      {{40, 177}, " at offset 0: illegal local slot 2"},
      {{21, 9, 177}, " at offset 0: illegal local slot 9"},
      {{14, 59, 177}, " at offset 1: operand stack type mismatch"},
      {{17, 1}, " at offset 0: instruction operands outside the code"},
      {{167, 0, 9, 177}, " at offset 0: branch target outside the code"},
      {{200, 0xFF, 0xFF, 0xFF, 0xF0, 177}, " at offset 0: branch target outside the code"},
      {{167, 0, 4, 17, 0, 1, 177}, " at offset 0: branch into the middle of an instruction"},
      {{3, 153, 0, 4, 4, 177}, " at offset 4: operand stack depths disagree at offset 5"},
      {{3, 153, 0, 7, 14, 167, 0, 4, 4, 87, 177}, " at offset 8: operand stack kinds disagree at offset 9"},
      {{3}, " at offset 0: code runs past its end"},
      {{3, 4, 96, 177}, " at offset 2: unhandled opcode 96"},
      {{20, 0, pool.intEntry, 177}, " at offset 0: illegal ldc2_w cp index 1"},
      {{18, 77, 177}, " at offset 0: illegal ldc cp index 77"},
      {{3, 170, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1, 177}, " at offset 1: tableswitch with high < low"},
      {{26, 184, 0, pool.createShape, 177}, " at offset 1: shape creation without a constant entry count"},
      {{7, 184, 0, pool.createShape, 177}, " at offset 1: operand stack underflow"},
      {{14, 3, 184, 0, pool.function, 87, 177}, " at offset 2: operand stack type mismatch"},
      {{177}, ": local of unknown kind 4", {0, 4}},
      {{}, ": no code"},
  };
  for (const Case& c : cases) {
    SRB::Method& m = pool.method(c.code, c.kinds, c.maxStack);
    EXPECT_EQ(outcomeText(m), "Method 'm()V' refused by the bytecode verifier" + c.reason + ".");
    EXPECT_FALSE(m.mVerified);
    EXPECT_TRUE(m.mVerifiedDepth.empty());
  }
}

// Test that a malformed method does not cost the rule file: it links without
// an error line or decode error, the method stays on the checked loop and
// the file's other methods keep their proof.
TEST(BytecodeVerifier, LinkingKeepsUnprovedMethodsOnTheCheckedLoop) {
  std::string bytes = testsrb::fixtureBytes("Spin");
  // dconst_0 dstore_3 dconst_1 dstore 5 starts spin(D)D: store an int instead.
  const std::string start("\x0E\x4A\x0F\x39\x05", 5);
  const std::size_t at = bytes.find(start);
  ASSERT_NE(at, std::string::npos);
  bytes[at] = '\x03';

  vrdtest::RecordingLogHandler handler({vrd::LOG_ERROR});
  std::shared_ptr<SRB> model;
  {
    vrdtest::ScopedLogHandler scope(handler);
    model = testsrb::decodeModel(bytes, L"spin.srb");
  }
  EXPECT_TRUE(handler.texts().empty());
  EXPECT_TRUE(model->mDecodeError.empty());
  int proved = 0;
  for (const auto& method : model->mMethods) {
    if (method->mName != L"spin") {
      proved += method->mVerified ? 1 : 0;
      continue;
    }
    EXPECT_FALSE(method->mVerified);
    EXPECT_EQ(BytecodeVerifier::describe(*method, BytecodeVerifier::verify(*method)),
              "Method 'spin(D)D' refused by the bytecode verifier at offset 1: operand stack type mismatch.");
  }
  EXPECT_GT(proved, 0);
}

// Test that every rule fixture built from Java sources (apart from the
// deliberately malformed ones) links with every method verified.
TEST(BytecodeVerifier, CompiledFixturesVerify) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testsrb::fixturePath(""))) {
    const std::filesystem::path& path = entry.path();
    if (path.extension() != ".srb" || path.parent_path().filename() == "unchecked")
      continue;
    ++files;
    const std::string bytes = testsrb::readFile(path.string());
    auto model = std::make_unique<SRB>();
    std::istringstream in(bytes);
    try {
      model->link(in, nullptr);
    } catch (const std::exception&) {
      // Files the linker refuses keep their own tests.
      continue;
    }
    for (const auto& method : model->mMethods)
      EXPECT_TRUE(method->mVerified) << path << " " << std::string(method->mName.begin(), method->mName.end());
  }
  EXPECT_GT(files, 40);
}

} // namespace
