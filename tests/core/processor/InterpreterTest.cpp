//===- tests/core/processor/InterpreterTest.cpp - The bytecode loop -------===//
#include "InterpreterFixtures.h"

#include "core/processor/BuiltinDispatch.h"
#include "core/processor/ProcRunCache.h"
#include "core/rules/OperandStack.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"
#include "core/values/PrimitiveArrays.h"
#include "util/StringConversion.h"
#include "util/mesh/GeometryAssetProxy.h"

#include "support/SplitPatterns.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vrdinterp;
using vrdproc::makeContext;

constexpr double kQuietNaN = std::numeric_limits<double>::quiet_NaN();

std::string failure(const std::function<void()>& f) {
  return vrdtest::thrownText<std::exception>(f);
}

struct Fixture {
  Fixture() : processor(makeContext(), nullptr) {}
  ModelBuilder model;
  vrdproc::TestProcessor processor;
  OperandStack& stack() { return processor.mOperandStack; }
};

// Test constants, comparisons and conversions: the operand bytes of
// bipush and sipush are unsigned, the two-int comparisons compare the top
// against the value beneath it, NaN orders by the opcode, d2i has no
// undefined cases.
TEST(InterpreterTest, ConstantsComparisonsAndConversions) {
  struct Case {
    const char* name;
    Code code;
    std::vector<double> doubles; // double arguments
    std::string result;
  };
  // iconst_1 iconst_2 if_icmpXX +5 iconst_0 ireturn iconst_1 ireturn
  auto compare = [](uint8_t op) { return Code{4, 5, op, 0, 5, 3, 172, 4, 172}; };
  const std::vector<Case> cases = {
      {"bipush 0xFB", {16, 0xFB, 172}, {}, "I251"},
      {"sipush 0x8000", {17, 0x80, 0x00, 172}, {}, "I32768"},
      {"sipush 0xFFFF", {17, 0xFF, 0xFF, 172}, {}, "I65535"},
      {"iconst_m1", {2, 172}, {}, "I-1"},
      {"if_icmplt 1 2 not taken", compare(161), {}, "I0"},
      {"if_icmpge 1 2 taken", compare(162), {}, "I1"},
      {"if_icmpgt 1 2 taken", compare(163), {}, "I1"},
      {"if_icmple 1 2 not taken", compare(164), {}, "I0"},
      {"if_icmpeq", compare(159), {}, "I0"},
      {"if_icmpne", compare(160), {}, "I1"},
      {"dcmpl NaN 1", {38, 40, 151, 172}, {kQuietNaN, 1}, "I-1"},
      {"dcmpg NaN 1", {38, 40, 152, 172}, {kQuietNaN, 1}, "I1"},
      {"dcmpl 1 2", {38, 40, 151, 172}, {1, 2}, "I-1"},
      {"dcmpg 2 1", {38, 40, 152, 172}, {2, 1}, "I1"},
      {"dcmpg 2 2", {38, 40, 152, 172}, {2, 2}, "I0"},
      {"d2i 3.9", {38, 142, 172}, {3.9, 0}, "I3"},
      {"d2i -3.9", {38, 142, 172}, {-3.9, 0}, "I-3"},
      {"d2i NaN", {38, 142, 172}, {kQuietNaN, 0}, "I-2147483648"},
      {"d2i 1e10", {38, 142, 172}, {1e10, 0}, "I-2147483648"},
      {"d2i -1e10", {38, 142, 172}, {-1e10, 0}, "I-2147483648"},
      {"drem -7.5 2", {38, 40, 115, 175}, {-7.5, 2}, "D-1.5"},
      {"ddiv", {38, 40, 111, 175}, {7, 2}, "D3.5"},
      {"dsub dmul dadd", {38, 40, 103, 38, 107, 40, 99, 175}, {3, 1}, "D7"},
      {"iand ior ixor", {8, 6, 126, 7, 128, 5, 130, 172}, {}, "I7"}, // ((5&3)|4)^2
      {"dconst", {14, 15, 99, 175}, {}, "D1"},
  };
  for (const Case& c : cases) {
    Fixture f;
    const bool withArgs = !c.doubles.empty();
    SRB::Method* m = f.model.method(L"M", L"()I", c.code, withArgs ? 2 : 0,
                                    withArgs ? std::vector<int32_t>{1, 1} : std::vector<int32_t>{});
    for (double d : c.doubles)
      f.stack().pushDouble(d);
    invoke(f.processor, *m);
    EXPECT_EQ(stackText(f.stack()), c.result) << c.name;
  }
  Fixture f;
  SRB::Method* neg = f.model.method(L"N", L"(D)D", {38, 119, 175}, 1, {1});
  f.stack().pushDouble(0.0);
  invoke(f.processor, *neg);
  const double r = f.stack().popDouble();
  EXPECT_EQ(r, 0.0);
  EXPECT_TRUE(std::signbit(r));
}

/// A method whose tableswitch opcode sits at \p at (after iload_0 and
/// nops), with cases 1 and 2; default answers 100, case k answers 10 * k + k.
Code tableswitchAt(int at) {
  Code code{26};
  while (static_cast<int>(code.size()) < at)
    code.push_back(0);
  code.push_back(170);
  while (code.size() % 4 != 0)
    code.push_back(0xEE); // padding bytes are never read
  const std::size_t table = code.size();
  const int32_t fields[5] = {0, 1, 2, 0, 0};
  for (int32_t v : fields)
    for (int s = 24; s >= 0; s -= 8)
      code.push_back(static_cast<uint8_t>((v >> s) & 0xFF));
  auto put = [&](std::size_t position, int32_t v) {
    for (int k = 0; k < 4; ++k)
      code[position + k] = static_cast<uint8_t>((v >> (24 - 8 * k)) & 0xFF);
  };
  const int32_t deflt = static_cast<int32_t>(code.size()) - at;
  code.insert(code.end(), {16, 100, 172});
  const int32_t one = static_cast<int32_t>(code.size()) - at;
  code.insert(code.end(), {16, 11, 172});
  const int32_t two = static_cast<int32_t>(code.size()) - at;
  code.insert(code.end(), {16, 22, 172});
  put(table, deflt);
  put(table + 12, one);
  put(table + 16, two);
  return code;
}

// Test table switches at each padding, their default and targets relative
// to the opcode, and both directions of the signed and unsigned offsets.
TEST(InterpreterTest, SwitchesAndBranches) {
  for (int at : {4, 5, 7}) {
    for (const auto& c : std::vector<std::pair<int32_t, int32_t>>{{0, 100}, {1, 11}, {2, 22}, {3, 100}}) {
      Fixture f;
      SRB::Method* m = f.model.method(L"T", L"(I)I", tableswitchAt(at), 1, {0});
      f.stack().pushInt(c.first);
      invoke(f.processor, *m);
      EXPECT_EQ(f.stack().popInt(), c.second) << "at " << at << " key " << c.first;
    }
  }
  // 0: goto 19; 4: bipush 77 ireturn; 19: aload_0; 20: ifnonnull -16 (to 4); 23: bipush 1 ireturn
  Code back(26, 0);
  const Code head{167, 0, 19};
  std::copy(head.begin(), head.end(), back.begin());
  back[4] = 16, back[5] = 77, back[6] = 172;
  back[19] = 42, back[20] = 199, back[21] = 0xFF, back[22] = 0xF0;
  back[23] = 16, back[24] = 1, back[25] = 172;
  for (bool present : {true, false}) {
    Fixture f;
    SRB::Method* m = f.model.method(L"B", L"(Ljava/lang/String;)I", back, 1, {2});
    f.stack().pushObject(present ? StackObject(std::make_shared<std::wstring>(L"x")) : StackObject());
    invoke(f.processor, *m);
    EXPECT_EQ(f.stack().popInt(), present ? 77 : 1);
  }
  Fixture f;
  SRB::Method* m = f.model.method(L"G", L"()V", {167, 0xFF, 0xF0, 177});
  EXPECT_EQ(failure([&] { invoke(f.processor, *m); }), "SPU: method 'G()V' ended without a return.");
  Fixture g;
  SRB::Method* empty = g.model.method(L"E", L"()V", {});
  EXPECT_EQ(failure([&] { invoke(g.processor, *empty); }), "SPU: method 'E()V' ended without a return.");
}

// Test the shuffling instructions against the JVM's results over ints,
// doubles and references; the scratch stack ends empty.
TEST(InterpreterTest, StackShufflesMatchTheJvm) {
  const uint8_t I1 = 4, I2 = 5, I3 = 6, I4 = 7, D0 = 14, D1 = 15, N = 1;
  const std::vector<std::pair<Code, std::string>> cases = {
      {{I1, N, I2, 90}, "I1 I2 N I2"},             // dup_x1
      {{I1, N, I2, 91}, "I2 I1 N I2"},             // dup_x2, three singles
      {{D1, I2, 91}, "I2 D1 I2"},                  // dup_x2 over a double
      {{D1, 92}, "D1 D1"},                         // dup2 of a double
      {{I1, N, 92}, "I1 N I1 N"},                  // dup2 of two singles
      {{I1, I2, I3, 93}, "I2 I3 I1 I2 I3"},        // dup2_x1
      {{I1, D1, 93}, "D1 I1 D1"},                  // dup2_x1 of a double
      {{I1, I2, I3, I4, 94}, "I3 I4 I1 I2 I3 I4"}, // dup2_x2, four singles
      {{I1, I2, D1, 94}, "D1 I1 I2 D1"},           // a double over two singles
      {{D1, I1, I2, 94}, "I1 I2 D1 I1 I2"},        // two singles over a double
      {{D0, D1, 94}, "D1 D0 D1"},                  // a double over a double
      {{I1, N, 95}, "N I1"},                       // swap
      {{D1, I1, N, 95}, "D1 N I1"},                // swap above a double
      {{I1, N, 87, D1, 88, I2, I3, 88}, "I1"},     // pop and pop2 by tag
      {{N, 89, I2, 89}, "N N I2 I2"},              // dup by tag
  };
  for (const auto& c : cases) {
    Fixture f;
    Code code = c.first;
    code.push_back(177); // return: no locals, so everything stays
    SRB::Method* m = f.model.method(L"S", L"()V", code);
    invoke(f.processor, *m);
    EXPECT_EQ(stackText(f.stack()), c.second) << stackText(f.stack());
    EXPECT_TRUE(f.processor.mRunCache->mScratchStack.empty());
  }
}

// Test instance fields, enum statics and the three invokes.
TEST(InterpreterTest, FieldsAndCalls) {
  Fixture f;
  SRB::Field* flag = f.model.field(L"flag", 1);
  SRB::Field* number = f.model.field(L"number", 2);
  SRB::Field* text = f.model.field(L"text", 3);
  SRB::Field* split = f.model.field(L"split", 7);
  const uint16_t flagRef = f.model.addFieldRef(L"flag", flag);
  const uint16_t numberRef = f.model.addFieldRef(L"number", number);
  const uint16_t textRef = f.model.addFieldRef(L"text", text);
  const uint16_t splitRef = f.model.addFieldRef(L"split", split);
  const uint16_t hello = f.model.addString(L"hello");
  const uint16_t constant = f.model.addEnumConstant(42);

  auto object = std::make_shared<Object>(f.model.mModel.get());
  // unwritten fields read as zeros; an enum static pushes its constant
  const std::vector<std::pair<Code, std::string>> reads = {
      {{42, 180, 0, lo(flagRef), 172}, "I0"},
      {{42, 180, 0, lo(numberRef), 175}, "D0"},
      {{42, 180, 0, lo(textRef), 176}, "N"},
      {{178, 0, lo(constant), 176}, "S"},
  };
  for (const auto& c : reads) {
    SRB::Method* read = f.model.method(L"R", L"(LMain;)V", c.first, 1, {2});
    f.stack().clear();
    f.stack().pushObject(object);
    invoke(f.processor, *read);
    EXPECT_EQ(stackText(f.stack()), c.second);
  }
  EXPECT_EQ(f.stack().popObjectAs<SRB::Enum>()->mValue, 42);
  f.stack().clear();

  SRB::Method* write = f.model.method(
      L"W", L"(LMain;)V",
      {42, 4, 181, 0, lo(flagRef), 42, 15, 181, 0, lo(numberRef), 42, 18, lo(hello), 181, 0, lo(textRef), 177}, 1, {2});
  f.stack().pushObject(object);
  invoke(f.processor, *write);
  EXPECT_EQ(object->getBoolValue(flag), 1);
  EXPECT_EQ(object->getFloatValue(number), 1.0);
  EXPECT_EQ(*std::static_pointer_cast<std::wstring>(object->getSharedValue(text)), L"hello");

  // putfield of a split-node field fails before anything is popped
  SRB::Method* bad = f.model.method(L"P", L"(LMain;)V", {42, 1, 181, 0, lo(splitRef), 177}, 1, {2});
  f.stack().clear();
  f.stack().pushObject(object);
  EXPECT_EQ(failure([&] { invoke(f.processor, *bad); }), "SPU: putfield: type not supported.");
  EXPECT_EQ(f.stack().depth(), 3u) << "the local, the receiver and the value stay";
}

TEST(InterpreterTest, InvocationsFindTheirMethods) {
  // Lib declares Part; Main$lib extends Lib; the receiver is a Main$lib
  ModelBuilder lib;
  SRB::Method* part = lib.method(L"Default$Part", L"()V", {16, 9, 172}, 1, {2});
  ModelBuilder main;
  const uint16_t libClass = main.addClass(SRB::ClassRef::RULE_CLASS, L"Lib", lib.mModel.get());
  main.mModel->mSuperClassIndex = libClass;
  const uint16_t objectClass = main.addClass(SRB::ClassRef::OBJECT, L"java/lang/Object");
  const uint16_t virtualRef = main.addMethodRef(main.mThis, L"Default$Part", L"()V", part);
  const uint16_t init = main.addMethodRef(objectClass, L"<init>", L"()V", nullptr);
  const uint16_t intEntry = main.addInt(5);
  const uint16_t missing = main.addMethodRef(main.mThis, L"Gone", L"()V", part);
  auto receiver = std::make_shared<Object>(main.mModel.get());

  vrdproc::TestProcessor processor(makeContext(), nullptr);
  OperandStack& stack = processor.mOperandStack;
  SRB::Method* call = main.method(L"C", L"(LMain;)I", {42, 182, 0, lo(virtualRef), 42, 183, 0, lo(init), 176}, 1, {2});
  stack.pushObject(receiver);
  invoke(processor, *call);
  EXPECT_EQ(stackText(stack), "I9") << "areturn of an int leaves an int";
  stack.clear();

  struct Case {
    Code code;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{42, 184, 0, lo(intEntry), 177}, "SPU: illegal invokestatic cp index, aborting."},
      {{42, 182, 0, lo(intEntry), 177}, "SPU: illegal invokevirtual cp index, aborting."},
      {{42, 183, 0, lo(intEntry), 177}, "SPU: illegal invokespecial cp index, aborting."},
      {{42, 182, 0, lo(missing), 177}, "SPU: method 'Gone()V' not found."},
      {{1, 182, 0, lo(virtualRef), 177}, "SPU: invokevirtual on an empty reference."},
      {{42, 184, 0, 250, 177}, "SPU: illegal invokestatic cp index, aborting."},
      {{42, 96, 177}, "SPU: unhandled opcode."},
  };
  for (const Case& c : cases) {
    vrdproc::TestProcessor p(makeContext(), nullptr);
    SRB::Method* m = main.method(L"X", L"(LMain;)V", c.code, 1, {2});
    p.mOperandStack.pushObject(receiver);
    EXPECT_EQ(failure([&] { invoke(p, *m); }), c.text);
  }

  // f(x) = f(x) ends at the call depth limit
  ModelBuilder loop;
  SRB::Method* self = loop.method(L"F", L"(D)D", {38, 184, 0, 0, 175}, 1, {1});
  const uint16_t selfRef = loop.addMethodRef(loop.mThis, L"F", L"(D)D", self);
  self->mCode[3] = lo(selfRef);
  vrdproc::TestProcessor p(makeContext(), nullptr);
  p.mOperandStack.pushDouble(1);
  EXPECT_EQ(failure([&] { invoke(p, *self); }), "SPU: max function call depth of 1024 reached! Aborting.");
}

// Test array creation and stores.
TEST(InterpreterTest, ArraysAreCreatedZeroedAndStoredChecked) {
  Fixture f;
  const uint16_t stringClass = f.model.addClass(SRB::ClassRef::STRING, L"java/lang/String");
  const uint16_t ruleClass = f.model.addClass(SRB::ClassRef::RULE_CLASS, L"Main", f.model.mModel.get());
  const uint16_t hello = f.model.addString(L"hi");
  SRB::Method* make = f.model.method(L"A", L"()V",
                                     {6, 188, 4, 6, 188, 7, 6, 188, 10, 5, 189, 0, lo(stringClass), // four lists
                                      89, 4, 18, lo(hello), 83, 177},                               // strings[1] = "hi"
                                     0, {});
  invoke(f.processor, *make);
  ASSERT_EQ(f.stack().depth(), 4u);
  const auto strings = f.stack().popObjectAs<GC::PrimitiveStrings>();
  EXPECT_EQ(strings->size(), 2u);
  EXPECT_EQ((*strings)[0], nullptr);
  EXPECT_EQ(*(*strings)[1], L"hi");
  EXPECT_EQ(*f.stack().popObjectAs<GC::PrimitiveInts>(), (GC::PrimitiveInts{0, 0, 0}));
  EXPECT_EQ(*f.stack().popObjectAs<GC::PrimitiveDoubles>(), (GC::PrimitiveDoubles{0, 0, 0}));
  EXPECT_EQ(*f.stack().popObjectAs<GC::PrimitiveBools>(), (GC::PrimitiveBools{0, 0, 0}));

  struct Case {
    Code code;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{6, 188, 5, 177}, "SPU: newarray: type not supported."},
      {{6, 189, 0, lo(ruleClass), 177}, "SPU: anewarray: type not supported."},
      {{2, 188, 7, 177}, "SPU: negative array size -1."},
      {{20, 0, lo(f.model.addInt(0)), 177}, "SPU: illegal ldc2_w cp index, aborting."},
      {{19, 0xFF, 0xFF, 177}, "SPU: illegal ldc_w cp index, aborting."},
      {{6, 188, 10, 6, 6, 79, 177}, "SPU: array index 3 out of bounds."},
      {{6, 188, 10, 2, 6, 79, 177}, "SPU: array index -1 out of bounds."},
      {{1, 3, 15, 82, 177}, "SPU: array store on an empty reference."},
      {{6, 188, 4, 3, 4, 83, 177}, "SPU: operand stack type mismatch."},
      {{6, 189, 0, lo(stringClass), 3, 6, 188, 7, 83, 177},
       "SPU: aastore: value of another kind than the target holds."},
  };
  for (const Case& c : cases) {
    Fixture g;
    SRB::Method* m = f.model.method(L"X", L"()V", c.code);
    EXPECT_EQ(failure([&] { invoke(g.processor, *m); }), c.text);
  }
  EnvironmentSettings settings;
  settings.maxArraySize = 100;
  vrdproc::TestProcessor limited(makeContext(nullptr, settings), nullptr);
  SRB::Method* big = f.model.method(L"Big", L"()V", {16, 101, 188, 7, 177});
  EXPECT_EQ(failure([&] { invoke(limited, *big); }), "Array size 101 exceeds maximum size 100");
}

// Test the checks of malformed code: each ends the run with its text.
TEST(InterpreterTest, MalformedCodeEndsTheRun) {
  ModelBuilder b;
  SRB::Field* number = b.field(L"number", 2);
  const uint16_t numberRef = b.addFieldRef(L"number", number);
  const uint16_t unresolved = b.addFieldRef(L"ghost", nullptr);
  const uint16_t stringEntry = b.addString(L"s");
  struct Case {
    const char* name;
    Code code;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"pool index out of range", {18, 200, 177}, "SPU: illegal ldc cp index, aborting."},
      {"empty pool slot", {18, 0, 177}, "SPU: illegal ldc cp index, aborting."},
      {"wrong kind", {180, 0, lo(stringEntry), 177}, "SPU: illegal getfield cp index, aborting."},
      {"slot outside", {21, 5, 177}, "SPU: illegal local slot 5."},
      {"slot of another kind", {24, 0, 177}, "SPU: illegal local slot 0."},
      {"store to another kind", {15, 75, 177}, "SPU: illegal local slot 0."},
      {"operands past the code", {17, 1}, "SPU: instruction operands outside the code."},
      {"target below 0", {200, 0xFF, 0xFF, 0xFF, 0x00}, "SPU: branch target outside the code."},
      {"tableswitch high < low",
       {3, 170, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1},
       "SPU: tableswitch with high < low."},
      {"tableswitch table past the code",
       {3, 170, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 9},
       "SPU: instruction operands outside the code."},
      {"getfield on empty", {1, 180, 0, lo(numberRef), 177}, "SPU: getfield on an empty reference."},
      {"putfield on empty", {1, 15, 181, 0, lo(numberRef), 177}, "SPU: putfield on an empty reference."},
      {"unresolved field", {1, 180, 0, lo(unresolved), 177}, "SPU: unresolved field 'ghost'."},
      {"getstatic of a float field", {178, 0, lo(numberRef), 177}, "SPU: getstatic: type not supported."},
      {"putstatic of a float field", {1, 179, 0, lo(numberRef), 177}, "SPU: putstatic: type not supported."},
      {"operand stack overflow", {3, 200, 0xFF, 0xFF, 0xFF, 0xFF}, "SPU: operand stack overflow."},
  };
  for (const Case& c : cases) {
    vrdproc::TestProcessor p(makeContext(), nullptr);
    SRB::Method* m = b.method(L"X", L"(I)V", c.code, 1, {0});
    p.mOperandStack.pushInt(1);
    EXPECT_EQ(failure([&] { invoke(p, *m); }), c.text) << c.name;
  }
}

// Test shape creation: a pending successor with the rule found along the
// instance's class and the arguments taken off the stack; counts and pool
// indexes that do not fit end the run.
// Test that a static split-node field lives in the run cache: a later run
// reads what an earlier one stored only when it runs over the same cache.
TEST(InterpreterTest, StaticsLiveInTheRunCache) {
  ModelBuilder b;
  SRB::Field* split = b.field(L"split", 7, true);
  const uint16_t splitRef = b.addFieldRef(L"split", split);
  // aload_1 putstatic; getstatic areturn
  SRB::Method* put = b.method(L"Default$Put", L"(Ljava/lang/Object;)V", {43, 179, 0, lo(splitRef), 177}, 2, {2, 2});
  SRB::Method* get = b.method(L"Default$Get", L"()Ljava/lang/Object;", {178, 0, lo(splitRef), 176}, 1, {2});
  const auto instance = std::make_shared<Object>(b.mModel.get());

  ProcRunCache shared, other;
  vrdproc::TestProcessor writer(makeContext(), nullptr);
  const StackObject node(vrdtest::buildThreeLeafPattern(writer));
  ASSERT_EQ(node.kind(), ObjectKind::SPLIT_NODE);
  ShapeHolder putShape;
  putShape.arguments().pushObject(node);
  writer.run(putShape.get(), put, instance, &shared, 0);
  ASSERT_EQ(writer.mError, 0) << util::toUTF8FromUTF16(writer.mErrorText);

  struct Case {
    const char* name;
    ProcRunCache* cache;
    StackObject expected;
  };
  const std::vector<Case> cases = {
      {"same cache", &shared, node},
      {"another cache", &other, StackObject()},
      {"the processor's own cache", nullptr, StackObject()},
  };
  for (const Case& c : cases) {
    vrdproc::TestProcessor reader(makeContext(), nullptr);
    ShapeHolder shape;
    reader.run(shape.get(), get, instance, c.cache, 0);
    ASSERT_EQ(reader.mError, 0) << c.name << ": " << util::toUTF8FromUTF16(reader.mErrorText);
    ASSERT_EQ(stackText(reader.mOperandStack), c.expected.empty() ? "N" : "S") << c.name;
    EXPECT_EQ(reader.mOperandStack.popObject(), c.expected) << c.name;
  }
}

TEST(InterpreterTest, ShapeCreation) {
  ModelBuilder b;
  SRB::Method* small = b.method(L"Default$Small", L"(D)V", {177}, 2, {2, 1});
  const uint16_t smallRef = b.addMethodRef(b.mThis, L"Default$Small", L"(D)V", small);
  const uint16_t create = b.addCreateShape();
  const uint16_t twoHalf = b.addDouble(2.5);
  // aload_0 (instance), sipush smallRef, ldc2_w 2.5, iconst_4 (n), invokestatic create
  SRB::Method* rule =
      b.method(L"Default$Lot", L"()V",
               {42, 17, hi(smallRef), lo(smallRef), 20, 0, lo(twoHalf), 7, 184, 0, lo(create), 177}, 1, {2});
  auto instance = std::make_shared<Object>(b.mModel.get());
  vrdproc::TestProcessor p(makeContext(), nullptr);
  p.mShapeStack.push(std::make_unique<Shape>());
  // A tracked shape: its successor starts a branch below its node.
  MeshTrackerPtr tracker(new MeshTracker);
  tracker->mMeshInfos.resize(1);
  tracker->mCurrent2TrackerMeshIndexMap = {0};
  auto node = std::make_shared<GTNode>(tracker);
  p.mShapeStack.top(false)->setGTNode(node);
  p.mOperandStack.pushObject(instance);
  invoke(p, *rule);
  ASSERT_EQ(p.mSuccessors.size(), 1u);
  const Shape& successor = *p.mSuccessors[0];
  EXPECT_EQ(successor.mRule, small);
  EXPECT_EQ(successor.mRuleOwner, instance);
  EXPECT_EQ(successor.mState, Shape::STATE_PENDING);
  EXPECT_EQ(stackText(successor.mStoredArguments), "D2.5");
  EXPECT_TRUE(p.mOperandStack.empty());
  ASSERT_EQ(node->mChildren.size(), 1u);
  EXPECT_EQ(successor.mGTNode, node->mChildren[0]);
  EXPECT_EQ(successor.mGTNode->mMeshTracker, tracker) << "the branch shares the tracker object";
  EXPECT_EQ(p.mShapeStack.top(false)->mGTNode, node);

  // a shape without geometry gets no successor, but the creation's operands
  // are consumed all the same
  vrdproc::TestProcessor e(makeContext(), nullptr);
  e.mShapeStack.push(std::make_unique<Shape>());
  e.mShapeStack.top(false)->setGeometryProxy(
      GeometryAssetProxyRef(new GeometryAssetProxy("empty", std::vector<util::Mesh*>{})));
  e.mOperandStack.pushInt(7);
  e.mOperandStack.pushObject(instance);
  invoke(e, *rule);
  EXPECT_TRUE(e.mSuccessors.empty());
  EXPECT_EQ(stackText(e.mOperandStack), "I7") << "only what lay beneath the call stays";

  // files below compiler version 2.0 push no instance: n counts the index
  // and itself, and the rule is the entry's own method
  ModelBuilder old;
  old.mModel->mCompilerVersion = util::Version{1, 12};
  SRB::Method* part = old.method(L"Default$Part", L"()V", {177});
  const uint16_t partRef = old.addMethodRef(old.mThis, L"Default$Part", L"()V", part);
  const uint16_t oldCreate = old.addCreateShape();
  SRB::Method* oldRule =
      old.method(L"Default$Lot", L"()V", {17, hi(partRef), lo(partRef), 5, 184, 0, lo(oldCreate), 177});
  vrdproc::TestProcessor o(makeContext(), nullptr);
  o.mShapeStack.push(std::make_unique<Shape>());
  invoke(o, *oldRule);
  ASSERT_EQ(o.mSuccessors.size(), 1u);
  EXPECT_EQ(o.mSuccessors[0]->mRule, part);
  EXPECT_EQ(o.mSuccessors[0]->mRuleOwner, nullptr);
  EXPECT_TRUE(o.mSuccessors[0]->mStoredArguments.empty());
  EXPECT_TRUE(o.mOperandStack.empty());

  // a count larger than the stack holds, and an index that is no method
  const std::vector<std::pair<Code, std::string>> cases = {
      {{42, 17, 0, lo(smallRef), 16, 9, 184, 0, lo(create), 177}, "SPU: illegal rule index, aborting."},
      {{42, 17, 0, lo(twoHalf), 20, 0, lo(twoHalf), 7, 184, 0, lo(create), 177}, "SPU: illegal rule index, aborting."},
  };
  for (const auto& c : cases) {
    vrdproc::TestProcessor q(makeContext(), nullptr);
    q.mShapeStack.push(std::make_unique<Shape>());
    SRB::Method* m = b.method(L"X", L"()V", c.first, 1, {2});
    q.mOperandStack.pushObject(instance);
    EXPECT_EQ(failure([&] { invoke(q, *m); }), c.second);
    EXPECT_TRUE(q.mSuccessors.empty());
  }
}

// Test that a builtin entry runs its row through the dispatch.
TEST(InterpreterTest, BuiltinCallsGoThroughTheDispatch) {
  ModelBuilder b;
  const uint16_t absRow = b.addBuiltin(0);
  const uint16_t outside = b.addBuiltin(4000);
  SRB::Method* m = b.method(L"A", L"(D)D", {38, 184, 0, lo(absRow), 184, 0, lo(outside), 175}, 1, {1});
  vrdproc::TestProcessor p(makeContext(), nullptr);
  p.mOperandStack.pushDouble(-2);
  invoke(p, *m);
  EXPECT_EQ(p.mOperandStack.popDouble(), 2.0);
}

// Test the scan of the attribute initialiser: the methods it calls
// directly, and its refusal of unknown opcodes.
TEST(InterpreterTest, ScanBytecodeCollectsInitialiserCalls) {
  ModelBuilder b;
  SRB::Method* height = b.method(L"Default$height", L"()D", {15, 175}, 1, {2});
  const uint16_t heightRef = b.addMethodRef(b.mThis, L"Default$height", L"()D", height);
  const uint16_t absRow = b.addBuiltin(0);
  const uint16_t objectClass = b.addClass(SRB::ClassRef::OBJECT, L"java/lang/Object");
  const uint16_t init = b.addMethodRef(objectClass, L"<init>", L"()V", nullptr);
  Code code = {42,  183, 0,          lo(init), 42, 182, 0, lo(heightRef),
               184, 0,   lo(absRow), 87,       3,  170, 0, 0,
               0,   0,   0,          0,        0,  0,   0, 0,
               0,   0,   0,          0,        0,  0,   0, 0,
               177};
  b.method(L"_$init", L"()V", code, 1, {2});
  std::set<const SRB::Method*> methods;
  Processor::scanBytecode(*b.mModel, methods);
  EXPECT_EQ(methods, (std::set<const SRB::Method*>{height}));

  ModelBuilder c;
  c.method(L"_$init", L"()V", {96, 177});
  EXPECT_EQ(failure([&] { Processor::scanBytecode(*c.mModel, methods); }), "SPU: unhandled opcode.");
  ModelBuilder none;
  methods.insert(height);
  Processor::scanBytecode(*none.mModel, methods);
  EXPECT_TRUE(methods.empty());
}

// Test random method bodies: every outcome is a normal return or a run
// error, never a crash (the sanitizer build runs this too).
TEST(InterpreterTest, RandomBodiesOnlyFailAsRunErrors) {
  ModelBuilder b;
  SRB::Field* number = b.field(L"number", 2);
  b.addFieldRef(L"number", number);
  b.addString(L"s");
  b.addDouble(1.5);
  b.addInt(3);
  b.addClass(SRB::ClassRef::STRING, L"java/lang/String");
  b.addEnumConstant(1);
  b.addCreateShape();
  std::mt19937 random(1234);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> small(0, 12);
  for (int run = 0; run < 10000; ++run) {
    Code code(20);
    for (auto& v : code)
      v = static_cast<uint8_t>(byte(random) % 3 == 0 ? small(random) : byte(random));
    SRB::Method* m = b.method(L"R" + std::to_wstring(run), L"(ID)V", code, 2, {0, 1, 2});
    vrdproc::TestProcessor p(makeContext(), nullptr);
    p.mShapeStack.push(std::make_unique<Shape>());
    p.requestCancel(); // backward jumps and calls end the run instead of looping
    p.mOperandStack.pushInt(1);
    p.mOperandStack.pushDouble(2);
    p.mOperandStack.pushObject(std::make_shared<Object>(b.mModel.get()));
    try {
      invoke(p, *m);
    } catch (const std::runtime_error&) {
    } catch (const std::length_error&) {
      ADD_FAILURE() << "length error at run " << run;
    }
  }
}

// Test the split/repeat tracker's nodes at conditional branches: every
// branch opens a node of kind 3; a taken one closes it and opens its
// sibling under the same parent.
TEST(InterpreterTest, BranchesOpenTrackerNodes) {
  for (bool taken : {false, true}) {
    // iconst_0 or iconst_1; ifeq +4; return; return. Then the same branch on
    // a double comparison (0 or 1 against 0), which the verified loop runs
    // as one step.
    for (const Code& code : {Code{static_cast<uint8_t>(taken ? 3 : 4), 153, 0, 4, 177, 177},
                             Code{static_cast<uint8_t>(taken ? 14 : 15), 14, 151, 153, 0, 4, 177, 177}}) {
      ModelBuilder b;
      SRB::Method* m = b.method(L"B", L"()V", code);
      Processor p(makeContext(), false, true, nullptr);
      ASSERT_NE(p.mSRTracker, nullptr);
      invoke(p, *m);
      const SRTrackerNode* root = p.mSRTracker->mRoot;
      ASSERT_NE(root, nullptr);
      ASSERT_EQ(root->mChildren.size(), taken ? 2u : 1u) << taken;
      for (const SRTrackerNode* child : root->mChildren)
        EXPECT_EQ(child->mKind, 3);
      EXPECT_EQ(p.mSRTracker->mCurrent, root->mChildren.back());
      EXPECT_EQ(root->mChildren.front()->mClosed, taken ? 1 : 0);
    }
  }
}

// Test that a verified caller whose callee returns another kind than its
// descriptor says goes on with the checked loop: the tag still decides what
// the call left, and using it as the declared kind fails as a mismatch.
TEST(InterpreterTest, CalleesOfAnotherResultKindLeaveTheProvedShape) {
  ModelBuilder b;
  SRB::Method* callee = b.method(L"f", L"()D", {8, 172}); // iconst_5; ireturn
  const uint16_t f = b.addMethodRef(b.mThis, L"f", L"()D", callee);
  SRB::Method* passOn = b.method(L"p", L"()D", {184, 0, lo(f), 175});                       // f(); dreturn
  SRB::Method* useIt = b.method(L"u", L"()D", {184, 0, lo(f), 15, 99, 175});                // f() + 1.0
  SRB::Method* callTwice = b.method(L"t", L"()D", {184, 0, lo(f), 87, 184, 0, lo(f), 175}); // f(); pop; f()
  for (SRB::Method* caller : {passOn, useIt, callTwice}) {
    vrdproc::TestProcessor p(makeContext(), nullptr);
    const std::string text = failure([&] { invoke(p, *caller); });
    if (!runUnverified()) {
      EXPECT_TRUE(caller->mVerified);
    }
    if (caller == useIt) {
      EXPECT_EQ(text, "SPU: operand stack type mismatch.");
    } else {
      EXPECT_EQ(text, "nothing thrown");
      EXPECT_EQ(stackText(p.mOperandStack), "I5");
    }
  }
}

// Test that a return with operands left beneath its value pops the local
// count by tags, keeping every typed stack in step with the tags.
TEST(InterpreterTest, ReturnsPopTheLocalCountByTags) {
  const std::vector<std::pair<Code, std::string>> cases = {
      {{4, 5, 172}, "D7 I2"},         // iconst_1 iconst_2 ireturn over a double local
      {{14, 4, 1, 176}, "D7 D0 N"},   // a double and an int beneath a reference
      {{4, 15, 14, 175}, "D7 I1 D0"}, // an int and a double beneath a double
      {{4, 15, 177}, "D7 D1"},        // return keeps the top entry by its tag
  };
  for (const auto& c : cases) {
    Fixture f;
    SRB::Method* m = f.model.method(L"L", L"(D)V", c.first, 1, {1});
    f.stack().pushDouble(7.0);
    invoke(f.processor, *m);
    const OperandStack& stack = f.stack();
    std::size_t kinds[3] = {0, 0, 0};
    for (int32_t tag : stack.tags())
      ++kinds[tag];
    ASSERT_EQ(kinds[0], stack.ints().size()) << c.second;
    ASSERT_EQ(kinds[1], stack.doubles().size()) << c.second;
    ASSERT_EQ(kinds[2], stack.objects().size()) << c.second;
    EXPECT_EQ(stackText(stack), c.second);
  }
}

// Test the verified loop and its quick code against the checked loop on
// random bodies of well-formed instructions: every body the verifier accepts
// leaves the same stack and the same failure on both, and none fails on a
// stack check. Runs of instructions the quick code takes as one record come
// up often enough that every kind of record is among them.
TEST(InterpreterTest, VerifiedBodiesRunAsTheCheckedLoop) {
  ModelBuilder b;
  const uint16_t half = b.addDouble(0.5);
  struct Instruction {
    Code bytes;
    int branch; // -1 none, else the position of a 2-byte (or 4-byte for goto_w) offset
  };
  const std::vector<Instruction> alphabet = {
      // runs the quick code takes as one record
      {{39, 20, 0, lo(half)}, -1},
      {{39, 39}, -1},
      {{39, 99, 72}, -1},
      {{103, 72}, -1},
      {{151, 158, 0, 0}, 2},
      {{152, 156, 0, 0}, 2},
      {{111}, -1},
      {{162, 0, 0}, 1},
      {{3}, -1},
      {{4}, -1},
      {{14}, -1},
      {{15}, -1},
      {{20, 0, lo(half)}, -1},
      {{26}, -1},
      {{39}, -1},
      {{59}, -1},
      {{72}, -1},
      {{99}, -1},
      {{107}, -1},
      {{115}, -1},
      {{119}, -1},
      {{126}, -1},
      {{142}, -1},
      {{151}, -1},
      {{152}, -1},
      {{87}, -1},
      {{88}, -1},
      {{89}, -1},
      {{90}, -1},
      {{92}, -1},
      {{93}, -1},
      {{95}, -1},
      {{153, 0, 0}, 1},
      {{158, 0, 0}, 1},
      {{161, 0, 0}, 1},
      {{167, 0, 0}, 1},
      {{200, 0, 0, 0, 0}, 1},
      {{1}, -1},
      {{199, 0, 0}, 1},
  };
  std::mt19937 random(99);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  int verified = 0;
  std::set<uint8_t> quickOps;
  for (int run = 0; run < 20000; ++run) {
    const std::size_t count = 3 + run % 8;
    std::vector<const Instruction*> body;
    for (std::size_t k = 0; k < count; ++k)
      body.push_back(&alphabet[pick(random)]);
    std::vector<int64_t> at;
    Code code;
    for (const Instruction* instruction : body) {
      at.push_back(static_cast<int64_t>(code.size()));
      code.insert(code.end(), instruction->bytes.begin(), instruction->bytes.end());
    }
    at.push_back(static_cast<int64_t>(code.size()));
    code.push_back(177);
    for (std::size_t k = 0; k < body.size(); ++k) {
      const int branch = body[k]->branch;
      if (branch < 0)
        continue;
      const uint8_t opcode = body[k]->bytes[static_cast<std::size_t>(branch - 1)];
      const bool wide = opcode == 200;
      // goto_w and ifnonnull may go back; the others go forward
      const bool back = (wide || opcode == 199) && random() % 2 == 0;
      const std::size_t to = back ? random() % (k + 1) : k + 1 + random() % (body.size() - k);
      const int64_t offset = at[to] - (at[k] + branch - 1);
      const std::size_t o = static_cast<std::size_t>(at[k] + branch);
      if (wide) {
        for (int i = 0; i < 4; ++i)
          code[o + i] = static_cast<uint8_t>((static_cast<uint32_t>(offset) >> (24 - 8 * i)) & 0xFF);
      } else {
        code[o] = hi(static_cast<int32_t>(offset)), code[o + 1] = lo(static_cast<int32_t>(offset));
      }
    }
    SRB::Method* m = b.method(L"V" + std::to_wstring(run), L"(ID)V", code, 2, {0, 1});
    if (!BytecodeVerifier::verify(*m).ok())
      continue;
    ++verified;
    for (std::size_t r = 0; r < m->mQuickCode.size(); ++r)
      quickOps.insert(m->mQuickCode.records()[r].mOp);
    std::string results[2];
    for (int checked = 0; checked < 2; ++checked) {
      m->mVerified = checked == 0;
      vrdproc::TestProcessor p(makeContext(), nullptr);
      p.requestCancel(); // backward jumps end the run instead of looping
      p.mOperandStack.pushInt(3);
      p.mOperandStack.pushDouble(2.5);
      p.callMethod(*m);
      results[checked] = failure([&] { p.interpret(); });
      results[checked] += " / " + stackText(p.mOperandStack);
      EXPECT_EQ(results[checked].find("operand stack"), std::string::npos) << results[checked] << " run " << run;
    }
    EXPECT_EQ(results[0], results[1]) << "run " << run;
  }
  EXPECT_GT(verified, 1000);
  for (const QuickOp op : {kQuickDload, kQuickDstore, kQuickDcmp, kQuickIf, kQuickIfIcmp, kQuickGoto, kQuickGotoBack})
    EXPECT_EQ(quickOps.count(op), 1u) << int(op);
  for (int form = kQuickStackStack; form <= kQuickLocalConstant; ++form) {
    EXPECT_EQ(quickOps.count(static_cast<uint8_t>(kQuickCompareBranch + form)), 1u) << "compare form " << form;
    for (const bool store : {false, true}) {
      bool seen = false;
      for (int operation = 0; operation < 4; ++operation)
        seen = seen || quickOps.count(quickDoubleOperation(operation, static_cast<QuickForm>(form), store)) != 0;
      EXPECT_TRUE(seen) << "operation form " << form << (store ? " with store" : "");
    }
  }
}

// Test a loop of the compiled kind (a dcmpg exit, an if/else on a dcmpl,
// operations on locals and constants stored back, a goto_w back) over more
// rounds than one look for a stop covers: the verified run, which leaves its
// quick code ahead of each jump back that has to look and comes back after
// it, gives the checked run's and the plain computation's result bit for bit.
TEST(InterpreterTest, QuickCodeLoopsAsTheCheckedLoop) {
  ModelBuilder b;
  const uint16_t thousand = b.addDouble(1000.0), half = b.addDouble(0.5), three = b.addDouble(3.0),
                 oneAndHalf = b.addDouble(1.5);
  // locals: n in slots 0-1, i in 2-3, x in 4-5
  const std::vector<Code> statements = {
      {14, 73, 15, 57, 4},                                                     //  0 i = 0.0; x = 1.0
      {40, 38, 152, 156, 0, 46},                                               //  5 while (i < n) (exit to 54)
      {24, 4, 20, 0, lo(thousand), 151, 158, 0, 18},                           // 11 if (x > 1000.0) (else at 35)
      {24, 4, 20, 0, lo(half), 107, 20, 0, lo(three), 103, 57, 4, 167, 0, 13}, // 20 x = x * 0.5 - 3.0
      {24, 4, 20, 0, lo(oneAndHalf), 107, 15, 99, 57, 4},                      // 35 x = x * 1.5 + 1.0
      {40, 15, 99, 73, 200, 255, 255, 255, 212},                               // 45 i = i + 1.0 (back to 5)
      {24, 4, 40, 99, 175}};                                                   // 54 return x + i
  Code code;
  for (const Code& statement : statements)
    code.insert(code.end(), statement.begin(), statement.end());
  SRB::Method* m = b.method(L"spin", L"(D)D", code, 1, {1, 1, 1});
  constexpr double kRounds = 5000;
  double i = 0.0, x = 1.0;
  for (; i < kRounds; i = i + 1.0)
    x = x > 1000.0 ? x * 0.5 - 3.0 : x * 1.5 + 1.0;
  const double expected = x + i;
  m->deriveCallLayout();
  ASSERT_TRUE(BytecodeVerifier::verify(*m).ok());
  for (const bool verified : {true, false}) {
    m->mVerified = verified;
    vrdproc::TestProcessor p(makeContext(), nullptr);
    p.mOperandStack.pushDouble(kRounds);
    p.callMethod(*m);
    p.interpret();
    ASSERT_EQ(stackText(p.mOperandStack).substr(0, 1), "D") << verified;
    const double result = p.mOperandStack.popDouble();
    EXPECT_EQ(std::memcmp(&result, &expected, sizeof result), 0) << verified << " " << result << " " << expected;
  }
}

} // namespace
