//===- tests/core/processor/OpcodeFixtureTest.cpp - Opcodes from compiled rule files ===//
//
// The interpreter's opcode cases once more, through the path a rule package
// takes: the fixture files (regenerate-srb-fixtures.sh writes each method's
// code with srbtool.py setcode) are read, linked and verified, then each
// method runs through callMethod and interpret.
//
//===----------------------------------------------------------------------===//
#include "InterpreterFixtures.h"

#include "core/processor/ProcRunCache.h"
#include "core/rules/SRBFixtures.h"
#include "core/shapes/Shape.h"
#include "core/values/PrimitiveArrays.h"
#include "util/StringConversion.h"

#include "support/SplitPatterns.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using vrdinterp::stackText;
using vrdproc::makeContext;

constexpr double kFixtureQuietNaN = std::numeric_limits<double>::quiet_NaN();

/// Sends every method of \p model and of its imports to the checked loop
/// when the test runs unverified, as the interpreter tests' second
/// registration asks.
void followRegistration(SRB& model) {
  if (!vrdinterp::runUnverified())
    return;
  for (const auto& method : model.mMethods)
    method->mVerified = false;
  if (model.mLoader != nullptr)
    for (const auto& loaded : model.mLoader->mLoaded)
      if (loaded.second.get() != &model)
        followRegistration(*loaded.second);
}

/// Fixture \p name decoded as a main rule file: read, linked, its fields
/// and methods resolved, its code verified.
std::shared_ptr<SRB> decodeFixture(const std::string& name) {
  const std::shared_ptr<SRB> model = testsrb::decodeModel(testsrb::fixtureBytes(name), L"bin/Rules.srb");
  EXPECT_EQ(model->mDecodeError, L"") << name;
  followRegistration(*model);
  return model;
}

/// Whether the linker's verifier proved \p key of \p model (the checked
/// registration proves nothing).
bool proved(const SRB& model, const std::wstring& key) {
  const SRB::Method* method = model.findMethod(key);
  return vrdinterp::runUnverified() || (method != nullptr && method->mVerified);
}

/// Calls \p key of \p model over what \p processor's stack holds and runs
/// the interpreter; answers what the run threw, or "nothing thrown".
std::string runMethod(Processor& processor, const SRB& model, const std::wstring& key) {
  const SRB::Method* method = model.findMethod(key);
  if (method == nullptr)
    return "no method " + util::toUTF8FromUTF16(key);
  return vrdtest::thrownText<std::exception>([&] {
    processor.callMethod(*method);
    processor.interpret();
  });
}

/// A processor without a rule class of its own, for one method run.
struct MethodRun {
  MethodRun() : processor(makeContext(), nullptr) {}
  vrdproc::TestProcessor processor;
  OperandStack& stack() { return processor.mOperandStack; }
};

// Test constants, comparisons and conversions: bipush and sipush do not
// sign-extend, the two-int comparisons run reversed against the JVM with
// 1 and 2, NaN orders by the opcode, d2i has no undefined cases, and dneg
// keeps the sign of zero.
TEST(OpcodeFixtureTest, ConstantsComparisonsAndConversions) {
  const std::shared_ptr<SRB> model = decodeFixture("Opcodes");
  struct Case {
    const wchar_t* method;
    std::vector<double> arguments;
    std::string result;
  };
  const std::vector<Case> cases = {
      {L"bipushFB()I", {}, "I251"},
      {L"sipush8000()I", {}, "I32768"},
      {L"icmplt()I", {}, "I0"},
      {L"icmpgt()I", {}, "I1"},
      {L"icmpge()I", {}, "I1"},
      {L"icmple()I", {}, "I0"},
      {L"dcmpl(DD)I", {kFixtureQuietNaN, 1}, "I-1"},
      {L"dcmpg(DD)I", {kFixtureQuietNaN, 1}, "I1"},
      {L"dcmpl(DD)I", {2, 1}, "I1"},
      {L"dcmpg(DD)I", {1, 2}, "I-1"},
      {L"dcmpg(DD)I", {2, 2}, "I0"},
      {L"d2i(D)I", {3.9}, "I3"},
      {L"d2i(D)I", {-3.9}, "I-3"},
      {L"d2i(D)I", {kFixtureQuietNaN}, "I-2147483648"},
      {L"d2i(D)I", {1e10}, "I-2147483648"},
      {L"drem(DD)D", {-7.5, 2}, "D-1.5"},
      {L"dneg(D)D", {0.0}, "D-0"},
      {L"dneg(D)D", {-2.5}, "D2.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(util::toUTF8FromUTF16(c.method));
    MethodRun r;
    for (double d : c.arguments)
      r.stack().pushDouble(d);
    EXPECT_TRUE(proved(*model, c.method));
    EXPECT_EQ(runMethod(r.processor, *model, c.method), "nothing thrown");
    EXPECT_EQ(stackText(r.stack()), c.result);
  }
}

// Test table switches with the opcode at 4, 5 and 7 (the default always at
// 8), a key below low taking the default, targets relative to the opcode,
// and ifnonnull's signed offset FF F0 jumping 16 back.
TEST(OpcodeFixtureTest, SwitchesAndBackwardBranches) {
  const std::shared_ptr<SRB> model = decodeFixture("Opcodes");
  for (const wchar_t* method : {L"switchAt4(I)I", L"switchAt5(I)I", L"switchAt7(I)I"}) {
    for (const auto& [key, answer] :
         std::vector<std::pair<int32_t, std::string>>{{0, "I100"}, {1, "I11"}, {2, "I22"}, {3, "I100"}}) {
      SCOPED_TRACE(util::toUTF8FromUTF16(method) + " key " + std::to_string(key));
      MethodRun r;
      r.stack().pushInt(key);
      EXPECT_TRUE(proved(*model, method));
      EXPECT_EQ(runMethod(r.processor, *model, method), "nothing thrown");
      EXPECT_EQ(stackText(r.stack()), answer);
    }
  }
  for (bool present : {true, false}) {
    MethodRun r;
    r.stack().pushObject(present ? StackObject(std::make_shared<std::wstring>(L"x")) : StackObject());
    EXPECT_TRUE(proved(*model, L"nonnullBack(Ljava/lang/String;)I"));
    EXPECT_EQ(runMethod(r.processor, *model, L"nonnullBack(Ljava/lang/String;)I"), "nothing thrown");
    EXPECT_EQ(stackText(r.stack()), present ? "I77" : "I1");
  }
}

// Test the shuffling instructions over ints, doubles and empty references
// against the layouts the JVM left for the same code when the fixture was
// built; the scratch stack ends empty.
TEST(OpcodeFixtureTest, StackShufflesMatchTheJvm) {
  const std::shared_ptr<SRB> model = decodeFixture("Opcodes");
  std::ifstream recorded(testsrb::fixturePath("Opcodes.jvm.txt"));
  std::string line;
  std::size_t compared = 0;
  while (std::getline(recorded, line)) {
    const std::size_t space = line.find(' ');
    const std::wstring method = util::toUTF16FromUTF8(line.substr(0, space));
    SCOPED_TRACE(line);
    MethodRun r;
    EXPECT_TRUE(proved(*model, method));
    EXPECT_EQ(runMethod(r.processor, *model, method), "nothing thrown");
    EXPECT_EQ(stackText(r.stack()), line.substr(space + 1));
    EXPECT_TRUE(r.processor.mRunCache->mScratchStack.empty());
    ++compared;
  }
  EXPECT_EQ(compared, 15u);
}

// Test fields as compiled: unwritten ones read as zeros, written ones keep
// their values, an enum static pushes its constant, and a putfield of a
// split-node field fails before it pops anything.
TEST(OpcodeFixtureTest, Fields) {
  const std::shared_ptr<SRB> model = decodeFixture("Opcodes");
  const auto object = std::make_shared<Object>(model.get());
  const std::vector<std::pair<const wchar_t*, std::string>> reads = {
      {L"readFlag()Z", "I0"},
      {L"readNumber()D", "D0"},
      {L"readText()Ljava/lang/String;", "N"},
      {L"readUp()Lcom/ostrell/gc/AreaSelector;", "S"},
  };
  for (const auto& [method, value] : reads) {
    SCOPED_TRACE(util::toUTF8FromUTF16(method));
    MethodRun r;
    r.stack().pushObject(object);
    EXPECT_EQ(runMethod(r.processor, *model, method), "nothing thrown");
    EXPECT_EQ(stackText(r.stack()), value);
    if (value == "S" && stackText(r.stack()) == value) {
      const auto constant = r.stack().popObjectAs<SRB::Enum>();
      ASSERT_NE(constant, nullptr);
      EXPECT_EQ(constant->mValue, 28);
    }
  }

  MethodRun w;
  w.stack().pushObject(object);
  EXPECT_EQ(runMethod(w.processor, *model, L"write()V"), "nothing thrown");
  EXPECT_EQ(object->getBoolValue(model->findField(L"flag")), 1);
  EXPECT_EQ(object->getFloatValue(model->findField(L"number")), 1.0);
  const auto text = std::static_pointer_cast<std::wstring>(object->getSharedValue(model->findField(L"text")));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(*text, L"hello");

  MethodRun bad;
  bad.stack().pushObject(object);
  EXPECT_EQ(runMethod(bad.processor, *model, L"storeNode()V"), "SPU: putfield: type not supported.");
  EXPECT_EQ(stackText(bad.stack()), "S S N") << "the local, the receiver and the value stay";
}

// Test that a split node stored by putstatic is seen by a later run's
// getstatic over the same run cache only.
TEST(OpcodeFixtureTest, StaticsLiveInTheRunCache) {
  const std::shared_ptr<SRB> model = decodeFixture("Opcodes");
  const auto instance = std::make_shared<Object>(model.get());
  ProcRunCache shared, other;
  vrdproc::TestProcessor writer(makeContext(), nullptr);
  // A real pattern, built by the construction rows as a rule builds one.
  const auto root = vrdtest::buildThreeLeafPattern(writer);
  ASSERT_EQ(GC::childrenOf(*root).size(), 3u);
  ASSERT_EQ(GC::childrenOf(*root)[1]->mOpSeq, 2);
  const StackObject node(root);
  ASSERT_EQ(node.kind(), ObjectKind::SPLIT_NODE);
  ShapeHolder putShape;
  putShape.arguments().pushObject(node);
  writer.run(putShape.get(), model->findMethod(L"keep(Lcom/ostrell/gc/SplitNode;)V"), instance, &shared, 0);
  ASSERT_EQ(writer.mError, 0) << util::toUTF8FromUTF16(writer.mErrorText);

  for (const auto& [cache, expected] :
       std::vector<std::pair<ProcRunCache*, StackObject>>{{&shared, node}, {&other, StackObject()}, {nullptr, {}}}) {
    vrdproc::TestProcessor reader(makeContext(), nullptr);
    ShapeHolder shape;
    reader.run(shape.get(), model->findMethod(L"kept()Lcom/ostrell/gc/SplitNode;"), instance, cache, 0);
    ASSERT_EQ(reader.mError, 0) << util::toUTF8FromUTF16(reader.mErrorText);
    ASSERT_EQ(reader.mOperandStack.depth(), 1u);
    const StackObject kept = reader.mOperandStack.popObject();
    EXPECT_EQ(kept, expected);
    if (cache == &shared) {
      // The kept pattern lays out on the second run's worker as a fresh one.
      vrdproc::TestProcessor fresh(makeContext(), nullptr);
      const auto again = vrdtest::buildThreeLeafPattern(fresh);
      EXPECT_EQ(vrdtest::sizesAndSequences(vrdtest::layOutRecords(reader, *kept.as<GC::SplitNode>(), 4)),
                vrdtest::sizesAndSequences(vrdtest::layOutRecords(fresh, *again, 4)));
      EXPECT_EQ(vrdtest::sizesAndSequences(vrdtest::layOutRecords(reader, *kept.as<GC::SplitNode>(), 4)),
                (std::vector<std::pair<double, int32_t>>{{1, -1}, {2, 2}, {1, -1}}));
    }
  }
  ASSERT_EQ(GC::childrenOf(*root).size(), 3u) << "the static still holds the whole pattern";
}

class OpcodeCallsTest : public ::testing::Test {
protected:
  void SetUp() override {
    mCalls = testsrb::decodeModel(testsrb::fixtureBytes("unchecked/Calls"), L"bin/Calls.srb");
    ASSERT_EQ(mCalls->mDecodeError, L"");
    followRegistration(*mCalls);
  }

  testsrb::ServedImports mImports{
      {{L"bin/Calls%24lib.srb", "unchecked/Calls$lib"}, {L"bin/CallsLib.srb", "unchecked/CallsLib"}}};
  std::shared_ptr<SRB> mCalls;
};

// Test the calls: invokevirtual finds Default$Part along the import's class
// Calls$lib in CallsLib, whose int answer an areturn passes on as an int
// (the caller runs on the checked loop: the verifier cannot prove that);
// invokespecial of Object's constructor only pops its receiver.
TEST_F(OpcodeCallsTest, InvocationsFindTheirMethods) {
  Processor processor(makeContext(mCalls), false, false, nullptr);
  const std::shared_ptr<Object> instance = processor.instantiateRuleset();
  ASSERT_NE(instance, nullptr) << util::toUTF8FromUTF16(processor.mErrorText);
  processor.mOperandStack.pushObject(instance);
  EXPECT_EQ(runMethod(processor, *mCalls, L"callPart()Ljava/lang/Object;"), "nothing thrown");
  EXPECT_EQ(stackText(processor.mOperandStack), "I9");
}

// Test shape creation in a file of compiler 1.12: no rule-file instance
// operand, the count covers the index and itself, and the successor's rule
// is the index's method of the file, without owner or arguments.
TEST(OpcodeFixtureTest, ShapeCreationBeforeCompiler2) {
  const std::shared_ptr<SRB> model = decodeFixture("Shapes112");
  Processor processor(makeContext(model), false, false, nullptr);
  processor.mShapeStack.push(std::make_unique<Shape>());
  processor.mOperandStack.pushObject(std::make_shared<Object>(model.get()));
  EXPECT_EQ(runMethod(processor, *model, L"Default$Lot()V"), "nothing thrown");
  ASSERT_EQ(processor.mSuccessors.size(), 1u);
  const Shape& successor = *processor.mSuccessors[0];
  EXPECT_EQ(successor.mRule, model->findMethod(L"Default$Part()V"));
  EXPECT_EQ(successor.mRuleOwner, nullptr);
  EXPECT_EQ(successor.mState, Shape::STATE_PENDING);
  EXPECT_TRUE(successor.mStoredArguments.empty());
  EXPECT_TRUE(processor.mOperandStack.empty());
}

// Test that f(x) = f(x) as compiled ends at the call depth limit.
TEST(OpcodeFixtureTest, EndlessRecursionEndsAtTheDepthLimit) {
  const std::shared_ptr<SRB> model = decodeFixture("Opcodes");
  MethodRun r;
  r.stack().pushDouble(1);
  EXPECT_EQ(runMethod(r.processor, *model, L"f(D)D"), "SPU: max function call depth of 1024 reached! Aborting.");
}

// Test array creation: newarray of bools, doubles and ints gives zeroed
// lists; other element types, negative sizes and stores outside a list or
// into nothing end the run.
TEST(OpcodeFixtureTest, Arrays) {
  const std::shared_ptr<SRB> model = decodeFixture("Opcodes");
  MethodRun r;
  ASSERT_EQ(runMethod(r.processor, *model, L"newArrays()V"), "nothing thrown");
  ASSERT_EQ(r.stack().depth(), 3u);
  EXPECT_EQ(*r.stack().popObjectAs<GC::PrimitiveInts>(), (GC::PrimitiveInts{0, 0, 0}));
  EXPECT_EQ(*r.stack().popObjectAs<GC::PrimitiveDoubles>(), (GC::PrimitiveDoubles{0, 0, 0}));
  EXPECT_EQ(*r.stack().popObjectAs<GC::PrimitiveBools>(), (GC::PrimitiveBools{0, 0, 0}));

  const std::vector<std::pair<const wchar_t*, std::string>> cases = {
      {L"newCharArray()V", "SPU: newarray: type not supported."},
      {L"newRuleArray()V", "SPU: anewarray: type not supported."},
      {L"newNegativeArray()V", "SPU: negative array size -1."},
      {L"storePastTheEnd()V", "SPU: array index 3 out of bounds."},
      {L"storeIntoNothing()V", "SPU: array store on an empty reference."},
  };
  for (const auto& [method, text] : cases) {
    MethodRun f;
    EXPECT_EQ(runMethod(f.processor, *model, method), text) << util::toUTF8FromUTF16(method);
  }
}

// Test malformed code as it arrives in a rule file: it still links, and
// each body ends the run with its own text.
TEST(OpcodeFixtureTest, MalformedCodeEndsTheRun) {
  const std::shared_ptr<SRB> model = decodeFixture("unchecked/OpcodeErrors");
  const auto receiver = std::make_shared<Object>(model.get());
  const std::vector<std::pair<const wchar_t*, std::string>> cases = {
      {L"poolIndexOutOfRange()V", "SPU: illegal ldc cp index, aborting."},
      {L"emptyPoolSlot()V", "SPU: illegal ldc cp index, aborting."},
      {L"getfieldOfAnInt()V", "SPU: illegal getfield cp index, aborting."},
      {L"invokestaticOfAnInt()V", "SPU: illegal invokestatic cp index, aborting."},
      {L"invokevirtualOfAnInt()V", "SPU: illegal invokevirtual cp index, aborting."},
      {L"invokespecialOfAnInt()V", "SPU: illegal invokespecial cp index, aborting."},
      {L"slotOutside(I)V", "SPU: illegal local slot 5."},
      {L"slotOfAnotherKind(I)V", "SPU: illegal local slot 1."},
      {L"operandsPastTheCode()V", "SPU: instruction operands outside the code."},
      {L"targetBelowZero()V", "SPU: branch target outside the code."},
      {L"tableswitchHighBelowLow()V", "SPU: tableswitch with high < low."},
      {L"stackOverflow()V", "SPU: operand stack overflow."},
      {L"gotoPastTheEnd()V", "SPU: method 'gotoPastTheEnd()V' ended without a return."},
      {L"iadd()V", "SPU: unhandled opcode."},
      {L"getfieldOnNothing()V", "SPU: getfield on an empty reference."},
      {L"putfieldOfAnotherKind()V", "SPU: operand stack type mismatch."},
  };
  for (const auto& [method, text] : cases) {
    SCOPED_TRACE(util::toUTF8FromUTF16(method));
    MethodRun r;
    r.stack().pushObject(receiver);
    if (std::wstring(method).find(L"(I)") != std::wstring::npos)
      r.stack().pushInt(1);
    EXPECT_EQ(runMethod(r.processor, *model, method), text);
  }
}

} // namespace
