//===- tests/core/processor/ProcessorTest.cpp - Runs, calls, reports ------===//
#include "ProcessorFixtures.h"

#include "core/attributestore/AttributeStore.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/rules/SRBFixtures.h"
#include "core/values/Constants.h"

#include "support/TestLocales.h"
#include "support/Thrown.h"
#include "util/RuntimeErrorST.h"
#include "util/StringConversion.h"
#include "vrdx/SRLError.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <shared_mutex>
#include <sstream>
#include <stdexcept>

using vrdproc::makeContext;
using vrdproc::makeMethod;
using vrdproc::TestProcessor;

namespace {

// Tests the call machinery of a Processor and the helpers that interpreter and builtins use:
// frames and locals, refusals of malformed stacks, the float check, reports, enumeration lookup,
// compiled functions and attribute setters. A test pushes arguments, makes a call and compares
// stack, frames and mErrors with values worked out by hand. A direct callMethod lets its exception
// out, while run turns it into mError and mErrorText, so tests use thrownText for the first and
// read the members for the second. Settings such as call depth and float check mode come in
// through the context given to the constructor.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Keeps the order of the reports, so comparing the whole list also checks how many there were.
std::vector<std::wstring> processorMessages(const Processor& processor) {
  std::vector<std::wstring> texts;
  for (const auto& error : processor.mErrors)
    texts.push_back(error->message);
  return texts;
}

// Test that calls nest up to the depth limit and that the next call fails
// with the limit in its text.
TEST(ProcessorTest, CallDepthLimit) {
  Processor processor(makeContext(), false, false, nullptr);
  const SRB::Method method = makeMethod(L"Default$Loop", 0, {}, 0);
  for (int i = 0; i < 1024; ++i)
    processor.callMethod(method);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { processor.callMethod(method); }),
            "SPU: max function call depth of 1024 reached! Aborting.");
  // The refused call has not pushed a frame: the count is still the 1024 of the loop.
  EXPECT_EQ(processor.mFrameStack.size(), 1024u);

  EnvironmentSettings shallow;
  // The limit counts the frames on the stack, the outermost included: with 3, three nested calls
  // succeed and the fourth fails.
  shallow.maxFuncCallDepth = 3;
  Processor limited(makeContext(nullptr, shallow), false, false, nullptr);
  for (int i = 0; i < 3; ++i)
    limited.callMethod(method);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { limited.callMethod(method); }),
            "SPU: max function call depth of 3 reached! Aborting.");
}

// Test that a return removes the frame's locals by their tags and keeps the
// return value, whatever its kind, and that frames are recycled.
TEST(ProcessorTest, ReturnKeepsTheResultAndDropsTheLocals) {
  Processor processor(makeContext(), false, false, nullptr);
  // (int, object) arguments, one double and one object local.
  const SRB::Method method = makeMethod(L"Default$f", 2, {0, 2, 1, 2}, 5);
  const auto caller = std::make_shared<std::wstring>(L"caller");
  const auto argument = std::make_shared<std::wstring>(L"argument");
  const auto result = std::make_shared<std::wstring>(L"result");
  // One row per kind of return value. The expected tags start with 2 for the caller's object,
  // which has to outlast the call, and keptValue looks into the column of the result's kind.
  struct Case {
    const char* name;
    std::function<void(OperandStack&)> push;
    std::vector<int32_t> tags;
    std::function<bool(const OperandStack&)> keptValue;
  };
  const std::vector<Case> cases = {
      {"int",
       [](OperandStack& s) { s.pushInt(5); },
       {2, 0},
       [](const OperandStack& s) { return s.ints().back() == 5; }},
      {"double",
       [](OperandStack& s) { s.pushDouble(2.5); },
       {2, 1},
       [](const OperandStack& s) { return s.doubles().back() == 2.5; }},
      {"object",
       [&](OperandStack& s) { s.pushObject(result); },
       {2, 2},
       [&](const OperandStack& s) { return s.objects().back().get() == result.get(); }},
      {"none",
       [](OperandStack&) {},
       {2},
       [](const OperandStack& s) { return s.ints().empty() && s.doubles().empty(); }},
  };
  for (const Case& c : cases) {
    // One processor serves the whole table, so from the second row on the call can reuse a retired
    // frame record. That is why the retired count stays at 1 and does not grow with the rows.
    processor.reset();
    processor.mOperandStack.pushObject(caller);
    processor.mOperandStack.pushInt(7);
    processor.mOperandStack.pushObject(argument);
    processor.callMethod(method);
    // The caller's object, the two arguments and the default values of the two remaining locals
    // make five entries.
    EXPECT_EQ(processor.mOperandStack.depth(), 5u) << c.name;
    c.push(processor.mOperandStack);
    processor.returnFromMethod();
    EXPECT_EQ(processor.mOperandStack.tags(), c.tags) << c.name;
    EXPECT_TRUE(c.keptValue(processor.mOperandStack)) << c.name;
    EXPECT_EQ(processor.mOperandStack.objects().front().get(), caller.get()) << c.name;
    EXPECT_TRUE(processor.mFrameStack.empty()) << c.name;
    EXPECT_EQ(processor.mFrameStack.retiredCount(), 1u) << c.name;
    // The call had raised the floor above the locals; the return has to put it back, or the caller
    // could not reach its own entries.
    EXPECT_EQ(processor.mOperandStack.floor(), 0u) << c.name;
  }
  EXPECT_EQ(processor.mOperandStack.objects().size(), 1u);
  // The return must release the object and not merely lower the depth. A reference left behind in
  // a column or a frame record would keep the count above 1.
  EXPECT_EQ(argument.use_count(), 1);
}

/// What a call and return left: the stack bottom first with the innermost
/// frame's slot tables after the call, the stack after the return, and the
/// error text and stack of a refusal. A warm processor made a call and
/// return before, so that the call finds a frame record to reuse and room
/// in the columns.
std::string callAndReturn(const SRB::Method& method, const std::function<void(OperandStack&)>& arguments,
                          bool warm = false) {
  Processor processor(makeContext(), false, false, nullptr);
  if (warm) {
    // Its locals are an int argument and a double, unlike those of most methods tried afterwards,
    // so slot tables left over in the reused record would show in the output.
    SRB::Method before = makeMethod(L"Default$g", 1, {0, 1}, 3);
    before.deriveCallLayout();
    processor.mOperandStack.pushInt(3);
    processor.callMethod(before);
    processor.mOperandStack.pushInt(4);
    processor.returnFromMethod();
    // Takes the result off again, so that a warm processor starts from the same empty stack as a
    // fresh one and their texts can be compared.
    processor.mOperandStack.popInt();
  }
  std::ostringstream out;
  // Each kind has a column of its own, so the walk over the tags advances a separate index for
  // ints and for doubles. Objects are written as a plain A, since addresses would differ between
  // runs.
  const auto stackText = [&] {
    std::size_t i = 0, d = 0;
    for (int32_t tag : processor.mOperandStack.tags())
      out << (tag == OperandStack::INT      ? "I" + std::to_string(processor.mOperandStack.ints()[i++])
              : tag == OperandStack::DOUBLE ? "D" + std::to_string(processor.mOperandStack.doubles()[d++])
                                            : std::string("A"))
          << ' ';
  };
  try {
    processor.mOperandStack.pushObject(std::make_shared<std::wstring>(L"caller"));
    arguments(processor.mOperandStack);
    processor.callMethod(method);
    stackText();
    // Read before the return, which takes the frame off the stack.
    const Frame& frame = *processor.mFrameStack.back();
    out << "| slots";
    for (std::size_t s = 0; s < frame.mSlotKinds.size(); ++s)
      out << ' ' << int(frame.mSlotKinds[s]) << ':' << frame.mLocalIndex[s];
    out << " | base " << frame.mStackBase << " floor " << processor.mOperandStack.floor() << " | ";
    // Stands for the return value; a double, so it is told apart from the int locals that have to
    // go.
    processor.mOperandStack.pushDouble(7.5);
    processor.returnFromMethod();
    stackText();
    out << "| floor " << processor.mOperandStack.floor() << " retired " << processor.mFrameStack.retiredCount();
  } catch (const std::runtime_error& e) {
    // A refusal is compared with its leftovers: the number of frames and whatever the call had
    // pushed by then. Two ways of calling that fail with the same text but at different points
    // therefore give different results.
    out << "error " << e.what() << " | frames " << processor.mFrameStack.size() << " | ";
    stackText();
  }
  return out.str();
}

// Test that a method record whose call layout linking derived and the same
// record without one (derived at the call) give the same call and return,
// and the same refusals, for records of every shape, malformed ones among
// them.
TEST(ProcessorTest, LinkedAndUnlinkedRecordsCallAlike) {
  struct Case {
    const char* name;
    SRB::Method method;
    std::function<void(OperandStack&)> arguments;
  };
  // Fits methods whose first two locals are an int and a double. Rows that pair it with other
  // kinds or counts do so to get a refusal or an unusual layout.
  const auto intAndDouble = [](OperandStack& s) {
    s.pushInt(1);
    s.pushDouble(2);
  };
  // The first and last rows are used again below with hand-written results, so new rows belong
  // between them.
  const std::vector<Case> cases = {
      {"two arguments, one int local", makeMethod(L"Default$f", 2, {0, 1, 0}, 4), intAndDouble},
      {"locals of every kind", makeMethod(L"Default$f", 2, {0, 1, 2, 1, 0, 2, 1}, 11), intAndDouble},
      {"a long run of defaults", makeMethod(L"Default$f", 0, {1, 0, 1, 0, 2, 1, 0}, 10), intAndDouble},
      {"slots beyond the locals", makeMethod(L"Default$f", 2, {0, 1}, 7), intAndDouble},
      {"slots short of the locals", makeMethod(L"Default$f", 2, {0, 1, 1, 0}, 2), intAndDouble},
      {"arguments of the wrong kinds", makeMethod(L"Default$f", 2, {1, 0, 0}, 4), intAndDouble},
      {"too few arguments", makeMethod(L"Default$f", 3, {2, 0, 1}, 4), [](OperandStack& s) { s.pushInt(1); }},
      {"more arguments than locals", makeMethod(L"Default$f", 3, {0, 1}, 3), intAndDouble},
      {"negative argument count", makeMethod(L"Default$f", -1, {0}, 1), intAndDouble},
      {"negative slot count", makeMethod(L"Default$f", 0, {0}, -1), intAndDouble},
      {"no arguments", makeMethod(L"Default$f", 0, {0}, 1), intAndDouble},
      {"one argument over an entry of another kind", makeMethod(L"Default$f", 1, {1, 0}, 3),
       [](OperandStack& s) { s.pushDouble(2); }},
      {"one argument of the wrong kind", makeMethod(L"Default$f", 1, {0, 0}, 2), intAndDouble},
      {"one argument, the only entry", makeMethod(L"Default$f", 1, {2, 0}, 2), [](OperandStack&) {}},
      {"two arguments, the first of the wrong kind", makeMethod(L"Default$f", 2, {1, 1}, 4), intAndDouble},
      {"three arguments", makeMethod(L"Default$f", 3, {2, 0, 1, 0}, 5), intAndDouble},
      {"arguments beneath the floor", makeMethod(L"Default$f", 2, {0, 1, 0}, 4),
       [](OperandStack& s) {
         s.pushInt(1);
         s.pushDouble(2);
         // The caller's object, the int and the double are entries 0, 1 and 2. A floor of 2 leaves
         // just the double above it, one entry short of the two arguments.
         s.setFloor(2);
       }},
      {"a run of four defaults", makeMethod(L"Default$f", 2, {0, 1, 2, 1, 0, 2}, 8), intAndDouble},
      {"a run of five defaults", makeMethod(L"Default$f", 2, {0, 1, 2, 1, 0, 2, 0}, 9), intAndDouble},
      {"a local of no kind", makeMethod(L"Default$f", 2, {0, 1, 0, 5, 1}, 6), intAndDouble},
  };
  for (const Case& c : cases) {
    // The reference is a fresh processor with the layout derived at the call. The three
    // comparisons that follow change the record, the processor or both; a warm processor also ends
    // with one retired record, because the call takes it and the return gives it back.
    const std::string unlinked = callAndReturn(c.method, c.arguments);
    SRB::Method linked = c.method;
    linked.deriveCallLayout();
    EXPECT_EQ(callAndReturn(linked, c.arguments), unlinked) << c.name;
    EXPECT_EQ(callAndReturn(linked, c.arguments, true), unlinked) << c.name << ", warm";
    EXPECT_EQ(callAndReturn(c.method, c.arguments, true), unlinked) << c.name << ", unlinked, warm";
  }
  // The columns' room for the defaults runs out at every point of a short
  // run: the columns hold 16 entries at first.
  for (int filler = 8; filler <= 16; ++filler) {
    // With the caller's object and both arguments, filler + 3 entries are there before the four
    // defaults. With a filler of 9 these make 12 and the defaults end exactly at 16; with 10 the
    // last default no longer fits, and with 13 the first one does not.
    const auto fillThenArguments = [&](OperandStack& s) {
      for (int k = 0; k < filler; ++k)
        s.pushInt(k);
      intAndDouble(s);
    };
    const SRB::Method fourDefaults = makeMethod(L"Default$f", 2, {0, 1, 2, 1, 0, 2}, 8);
    SRB::Method linked = fourDefaults;
    linked.deriveCallLayout();
    EXPECT_EQ(callAndReturn(linked, fillThenArguments, true), callAndReturn(fourDefaults, fillThenArguments)) << filler;
  }
  // Slot 0 is int 0 and slot 1 is double 0, whose second slot has no index and shows as -1:-1.
  // Slot 3 is int 1, the default. Four entries lie below the operand area, hence base and floor 4,
  // and the return leaves the caller's A and the result.
  EXPECT_EQ(callAndReturn(cases[0].method, intAndDouble),
            "A I1 D2.000000 I0 | slots 0:0 1:0 -1:-1 0:1 | base 4 floor 4 | A D7.500000 | floor 0 retired 1");
  // The int default is pushed before the call reaches the local of kind 5. The refusal leaves that
  // I0 on the stack but adds no frame.
  EXPECT_EQ(callAndReturn(cases.back().method, intAndDouble),
            "error SPU: operand stack type mismatch. | frames 0 | A I1 D2.000000 I0 ");
}

// Test that a return whose frame's locals are no longer in the columns (the
// stack emptied and refilled under the frame) takes the general return and
// reads nothing outside the columns.
TEST(ProcessorTest, ReturnOverLocalsThatAreGone) {
  Processor processor(makeContext(), false, false, nullptr);
  SRB::Method method = makeMethod(L"Default$f", 0, {0, 0, 1}, 4);
  method.deriveCallLayout();
  processor.callMethod(method);
  processor.mOperandStack.clear();
  // Three objects take the place of two ints and a double: the depth is what the frame expects,
  // yet the int and double columns are empty, so the indices in its slot table point at nothing.
  for (int k = 0; k < 3; ++k)
    processor.mOperandStack.pushObject(std::make_shared<std::wstring>(L"other"));
  processor.mOperandStack.setFloor(3);
  processor.mOperandStack.pushDouble(1.5);
  processor.returnFromMethod();
  // The three foreign objects went by their tags, as locals would, and just the return value is
  // left.
  EXPECT_EQ(processor.mOperandStack.tags(), (std::vector<int32_t>{OperandStack::DOUBLE}));
  EXPECT_EQ(processor.mOperandStack.doubles(), (std::vector<double>{1.5}));
  EXPECT_TRUE(processor.mFrameStack.empty());
}

// Test that malformed stacks and calls end the run with their error texts,
// leave no object cast to another type, and that the run never throws.
TEST(ProcessorTest, MalformedStacksAndCallsEndTheRun) {
  const std::string underflow = "SPU: operand stack underflow.";
  const std::string mismatch = "SPU: operand stack type mismatch.";
  // Slot 0 holds the int, slots 1 and 2 the double and slot 3 the int local. Loading slot 2 is
  // therefore an access to the second half of the double, which one row tries.
  const SRB::Method twoArguments = makeMethod(L"Default$Lot", 2, {0, 1, 0}, 4);
  // Declares three arguments but has kinds for two, so the third has no kind to be checked
  // against.
  const SRB::Method inconsistent = makeMethod(L"Default$Lot", 3, {0, 1}, 3);
  const SRB::Method objectFirst = makeMethod(L"Default$Lot", 1, {2}, 1);
  // Rows without an interpret function fail while the arguments are being checked for the call,
  // before an interpreter would start. The others get past the call and break a rule from inside
  // it.
  struct Case {
    const char* name;
    const SRB::Method* rule;
    std::function<void(OperandStack&)> arguments;
    /// Runs as the interpreter, after the call.
    std::function<void(Processor&)> interpret;
    std::string expected;
  };
  auto none = [](OperandStack&) {};
  auto intAndDouble = [](OperandStack& s) {
    s.pushInt(1);
    s.pushDouble(2);
  };
  const std::vector<Case> cases = {
      {"arguments of the wrong kinds", &twoArguments,
       [](OperandStack& s) {
         s.pushInt(1);
         s.pushInt(2);
       },
       nullptr, mismatch},
      {"too few arguments", &twoArguments, [](OperandStack& s) { s.pushDouble(1); }, nullptr, underflow},
      {"more arguments than locals", &inconsistent, intAndDouble, nullptr, mismatch},
      {"an int where an object is declared", &objectFirst, [](OperandStack& s) { s.pushInt(1); }, nullptr, mismatch},
      {"pop beneath the frame's operand area", &twoArguments, intAndDouble,
       [](Processor& p) { p.mOperandStack.popInt(); }, underflow},
      {"popN into the locals", &twoArguments, intAndDouble,
       [](Processor& p) {
         // One entry lies above the floor, so taking two off would reach into the int local; popN
         // has to refuse that.
         p.mOperandStack.pushInt(1);
         p.mOperandStack.popN(2);
       },
       underflow},
      {"float argument of the wrong kind", &twoArguments, intAndDouble,
       [](Processor& p) {
         p.mOperandStack.pushInt(3);
         p.popFloatArgument(1);
       },
       mismatch},
      {"a string where a float array is expected", &twoArguments, intAndDouble,
       [](Processor& p) {
         p.mOperandStack.pushObject(std::make_shared<std::wstring>(L"not an array"));
         p.popFloatArrayArgument(1);
       },
       mismatch},
      {"a rule-set object where a string is expected", &twoArguments, intAndDouble,
       [](Processor& p) {
         p.mOperandStack.pushObject(std::make_shared<Object>(nullptr));
         p.mOperandStack.popObjectAs<std::wstring>();
       },
       mismatch},
      {"load of a local slot that holds the upper half of a double", &twoArguments, intAndDouble,
       [](Processor& p) { p.mFrameStack.back()->localIndexFor(2, OperandStack::INT); }, mismatch},
      {"return beneath the outermost frame", &twoArguments, intAndDouble,
       [](Processor& p) {
         // The first return removes the rule's frame, the only one, so the second finds no frame
         // to leave.
         p.returnFromMethod();
         p.returnFromMethod();
       },
       underflow},
      {"no arguments at all", &objectFirst, none, nullptr, underflow},
  };
  for (const Case& c : cases) {
    TestProcessor processor(makeContext(), c.interpret);
    ShapeHolder shape;
    c.arguments(shape.arguments());
    processor.run(shape.get(), c.rule, nullptr, nullptr, 1);
    EXPECT_EQ(processor.mError, -1) << c.name;
    // The text is the plain message of the exception. Matching it also rules out the error for a
    // missing return, which would mean that the call had been accepted.
    EXPECT_EQ(processor.mErrorText, util::toUTF16FromUTF8(c.expected)) << c.name;
  }
}

// Test the float check over modes, kinds of non-finite values and the three
// forms of the message, with the exact texts.
TEST(ProcessorTest, FloatCheckTable) {
  struct Case {
    // Mode 1 reports and then throws, mode 2 reports and answers 0.
    int32_t mode;
    double x;
    // The parameter number used in the message; with -1 the message names no parameter.
    int64_t n;
    bool isArray;
    int32_t level; // -1: no report
    std::wstring message;
    std::string thrown;
  };
  const std::vector<Case> cases = {
      {1, NaN, -1, false, 0, L"NaN occurred, aborting operation.", "NaN check!"},
      {1, NaN, 2, false, 0, L"parameter 2 is NaN, aborting operation.", "NaN check!"},
      {1, NaN, 2, true, 0, L"array parameter 2 contains NaN, aborting operation.", "NaN check!"},
      {1, INF, -1, false, 0, L"INF occurred, aborting operation.", "INF check!"},
      {1, INF, 3, false, 0, L"parameter 3 is INF, aborting operation.", "INF check!"},
      {1, -INF, 3, true, 0, L"array parameter 3 contains INF, aborting operation.", "INF check!"},
      {2, NaN, -1, false, 1, L"NaN occurred, replacing it with 0.", ""},
      {2, NaN, 2, false, 1, L"parameter 2 is NaN, replacing it with 0.", ""},
      {2, NaN, 2, true, 1, L"array parameter 2 contains NaN, replacing it with 0.", ""},
      {2, INF, -1, false, 1, L"INF occurred, replacing it with 0.", ""},
      {2, -INF, 12, false, 1, L"parameter 12 is INF, replacing it with 0.", ""},
      {2, INF, 1, true, 1, L"array parameter 1 contains INF, replacing it with 0.", ""},
  };
  for (const Case& c : cases) {
    EnvironmentSettings settings;
    settings.floatCheck = c.mode;
    Processor processor(makeContext(nullptr, settings), false, false, nullptr);
    // Starts at a value that is not expected, so the later check for 0 shows that the call
    // answered and the variable did not just keep its first value.
    double answer = -1;
    const std::string thrown =
        vrdtest::thrownText<std::runtime_error>([&] { answer = processor.checkFloatValue(c.x, c.n, c.isArray); });
    const std::string name = std::string("mode ") + std::to_string(c.mode) + " " + util::toUTF8FromUTF16(c.message);
    ASSERT_EQ(processor.mErrors.size(), 1u) << name;
    EXPECT_EQ(processor.mErrors[0]->level, c.level) << name;
    // No method has been called, so the prefix carries an empty method name.
    EXPECT_EQ(processor.mErrors[0]->message, L"[Method: ''] " + c.message) << name;
    if (c.mode == 1) {
      EXPECT_EQ(thrown, c.thrown) << name;
    } else {
      // This is the text thrownText gives back when the call ends without an exception.
      EXPECT_EQ(thrown, "nothing thrown") << name;
      EXPECT_EQ(answer, 0.0) << name;
    }
  }
  // Finite values pass every mode; modes other than 1 and 2 pass everything.
  for (int32_t mode : {0, 1, 2, 3, -1}) {
    EnvironmentSettings settings;
    settings.floatCheck = mode;
    Processor processor(makeContext(nullptr, settings), false, false, nullptr);
    // Covers both zeros, a large magnitude and the smallest positive value, which lie near the
    // edges of what is finite but must come back without a report.
    for (double x : {0.0, -0.0, 1.5, -1e308, std::numeric_limits<double>::denorm_min()})
      for (bool isArray : {false, true})
        EXPECT_EQ(processor.checkFloatValue(x, 1, isArray), x);
    // Modes 1 and 2 are left out here because a NaN would be reported there, and the check for an
    // empty list below runs for each mode.
    if (mode != 1 && mode != 2) {
      EXPECT_TRUE(std::isnan(processor.checkFloatValue(NaN, 2, false)));
      EXPECT_EQ(processor.checkFloatValue(-INF, -1, true), -INF);
    }
    EXPECT_TRUE(processor.mErrors.empty()) << mode;
  }
}

// Test the prefix of reports: the method of the innermost frame, the running
// builtin, the method's class-file index and the frame's pc; and that a
// kernel reporting through the builtin interface, or asset access through
// the requester interface, gets the same prefix.
TEST(ProcessorTest, ReportsCarryMethodAndBuiltin) {
  Processor processor(makeContext(), false, false, nullptr);
  SRB::Method parcel = makeMethod(L"Parcel", 0, {}, 0);
  // Reports give this index as their methodId, so it is set to a number that a default would
  // hardly match.
  parcel.mClassFileIndex = 6;
  processor.callMethod(parcel);
  processor.mFrameStack.back()->mPc = 17;
  processor.mBuiltinOperation = 0;
  processor.mOperandStack.pushDouble(NaN);
  // The context has default settings, and under these the check replaces a NaN by 0 and reports it
  // instead of throwing.
  EXPECT_EQ(processor.popFloatArgument(1), 0.0);
  // The call goes through the base class that kernels see, so it has to end in the processor's own
  // report with the prefix for method and builtin.
  GC::BuiltinEnv& env = processor;
  env.reportError(L"kernel text");
  // From here on no builtin counts as running, so the next two messages lack the "abs(): " part.
  processor.mBuiltinOperation = Processor::NO_BUILTIN;
  processor.reportWarning(L"plain");
  AssetRequester& requester = processor;
  requester.reportError(L"asset text");
  EXPECT_EQ(requester.getImportPrefix(), processor.getImportPrefix());

  ASSERT_EQ(processor.mErrors.size(), 4u);
  EXPECT_EQ(processor.mErrors[0]->message, L"[Method: 'Parcel'] abs(): parameter 1 is NaN, replacing it with 0.");
  EXPECT_EQ(processor.mErrors[0]->level, vrd::SRLERROR_WARNING);
  EXPECT_EQ(processor.mErrors[0]->methodId, 6);
  EXPECT_EQ(processor.mErrors[0]->pc, 17);
  EXPECT_EQ(processor.mErrors[1]->message, L"[Method: 'Parcel'] abs(): kernel text");
  EXPECT_EQ(processor.mErrors[1]->level, vrd::SRLERROR_ERROR);
  EXPECT_EQ(processor.mErrors[2]->message, L"[Method: 'Parcel'] plain");
  EXPECT_EQ(processor.mErrors[3]->message, L"[Method: 'Parcel'] asset text");
  EXPECT_EQ(processor.mErrors[3]->level, vrd::SRLERROR_ERROR);
  // Compares addresses: what a kernel prints has to land in the processor's own text and not in a
  // copy.
  EXPECT_EQ(&env.printBuffer(), &processor.mPrintText);
  EXPECT_EQ(env.maxArraySize(), 100000);
}

// Test that the array form of the float check answers a changed copy only
// when a value had to change, with the row count of the popped array.
TEST(ProcessorTest, FloatArrayArgumentIsCopiedOnlyWhenChanged) {
  auto elements = std::make_shared<std::vector<double>>(std::vector<double>{1, NaN, INF});
  const GC::FloatArrayPtr dirty = GC::makeArray(elements, 3);
  const GC::FloatArrayPtr clean =
      GC::makeArray(std::make_shared<std::vector<double>>(std::vector<double>{1, 2, 3, 4}), 2);

  EnvironmentSettings replace;
  replace.floatCheck = 2;
  Processor processor(makeContext(nullptr, replace), false, false, nullptr);
  processor.mOperandStack.pushObject(dirty);
  const GC::FloatArrayPtr copy = processor.popFloatArrayArgument(1);
  // A different pointer shows that a new array was made; the checks on dirty further down show
  // that the popped one kept its NaN and INF, as others may still hold it.
  ASSERT_NE(copy, dirty);
  EXPECT_EQ(copy->elements(), (std::vector<double>{1, 0, 0}));
  EXPECT_EQ(copy->rows(), 3u);
  // One report is made for each value replaced, in element order, and not one for the whole array.
  EXPECT_EQ(processorMessages(processor),
            (std::vector<std::wstring>{L"[Method: ''] array parameter 1 contains NaN, replacing it with 0.",
                                       L"[Method: ''] array parameter 1 contains INF, replacing it with 0."}));
  EXPECT_EQ(dirty->size(), 3u);
  EXPECT_TRUE(std::isnan((*dirty)[1]));
  EXPECT_EQ((*dirty)[2], INF);
  processor.mOperandStack.pushObject(clean);
  // Nothing had to change, so the very same array comes back.
  EXPECT_EQ(processor.popFloatArrayArgument(1), clean);

  EnvironmentSettings off;
  off.floatCheck = 0;
  Processor unchecked(makeContext(nullptr, off), false, false, nullptr);
  unchecked.mOperandStack.pushObject(dirty);
  // With the check off, even an array that holds NaN and INF is passed on as the same object.
  EXPECT_EQ(unchecked.popFloatArrayArgument(1), dirty);
  EXPECT_TRUE(unchecked.mErrors.empty());

  EnvironmentSettings abort;
  abort.floatCheck = 1;
  Processor aborting(makeContext(nullptr, abort), false, false, nullptr);
  aborting.mOperandStack.pushObject(dirty);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { aborting.popFloatArrayArgument(4); }), "NaN check!");
  // The check stops at the first bad element: the NaN is reported, and the INF behind it no longer
  // is.
  EXPECT_EQ(processorMessages(aborting),
            (std::vector<std::wstring>{L"[Method: ''] array parameter 4 contains NaN, aborting operation."}));
}

// Test that the float check finds a non-finite value at every place of
// arrays longer than the blocks it tests at once, and passes extreme finite
// values through uncopied.
TEST(ProcessorTest, FloatArrayCheckFindsEveryPlace) {
  EnvironmentSettings replace;
  replace.floatCheck = 2;
  Processor processor(makeContext(nullptr, replace), false, false, nullptr);
  // All of these are finite, but two DBL_MAX added together give INF, so a check that worked on
  // sums of elements could take them for bad values.
  const std::vector<double> finite = {DBL_MAX, -DBL_MAX, DBL_MIN, 4.9e-324, -0.0, 0.0, 1e308, -1.5};
  // The sizes lie around multiples of 8, so that a bad value falls into full groups of eight as
  // well as into a remainder: 41 is five such groups and one element more.
  for (const size_t size : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{16}, size_t{17}, size_t{41}}) {
    std::vector<double> values(size);
    for (size_t i = 0; i < size; ++i)
      values[i] = finite[i % finite.size()];
    const GC::FloatArrayPtr clean = GC::makeArray(std::make_shared<std::vector<double>>(values), 1);
    processor.mOperandStack.pushObject(clean);
    // Equal pointers mean that the array was neither changed nor copied.
    EXPECT_EQ(processor.popFloatArrayArgument(1), clean) << size;
    for (size_t at = 0; at < size; ++at) {
      for (const double bad : {NaN, INF, -INF}) {
        std::vector<double> dirtyValues = values;
        dirtyValues[at] = bad;
        processor.mOperandStack.pushObject(GC::makeArray(std::make_shared<std::vector<double>>(dirtyValues), 1));
        std::vector<double> expected = values;
        expected[at] = 0;
        EXPECT_EQ(processor.popFloatArrayArgument(1)->elements(), expected) << size << " " << at << " " << bad;
      }
    }
  }
  // The processor is shared by all sizes, so its reports add up. Each place is tried with three
  // bad values, and the sizes sum to 99, which makes 297.
  EXPECT_EQ(processor.mErrors.size(), size_t{3} * (1 + 7 + 8 + 9 + 16 + 17 + 41));
}

// Test the run-time conversion of a string to an enumeration constant.
TEST(ProcessorTest, EnumValueOf) {
  SRB model;
  model.mEnumTypeNames = {L"Nope", L"AreaSelector"};
  // Entry 0 stays empty so that the indices used below start at 1. Entry 1 leads to the type name
  // at position 1, AreaSelector, and entry 2 to position 0, Nope.
  model.mCPEntries.push_back(nullptr);
  model.mCPEntries.push_back(std::make_unique<SRB::CPEntry>(SRB::CPEntry::ENUM_VALUE_OF, new int32_t(1)));
  model.mCPEntries.push_back(std::make_unique<SRB::CPEntry>(SRB::CPEntry::ENUM_VALUE_OF, new int32_t(0)));
  Processor processor(makeContext(), false, false, nullptr);
  OperandStack stack;

  stack.pushObject(std::make_shared<std::wstring>(L"world.up"));
  processor.enumValueOf(model, 1, stack);
  const std::shared_ptr<SRB::Enum> up = stack.popObjectAs<SRB::Enum>();
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->mValue, 28);
  // The string was written with a dot, and the constant found for it has a dollar sign in that
  // place.
  EXPECT_EQ(up->mName, L"world$up");
  EXPECT_TRUE(stack.empty());

  stack.pushObject(std::make_shared<std::wstring>(L"nowhere"));
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { processor.enumValueOf(model, 1, stack); }),
            "'nowhere' is not a valid selector for AreaSelector. Aborting processor.");
  stack.pushObject(std::make_shared<std::wstring>(L"world.up"));
  // An unknown type fails with another exception class than an unknown constant of a known type.
  EXPECT_EQ(vrdtest::thrownText<util::RuntimeErrorST>([&] { processor.enumValueOf(model, 2, stack); }),
            "No enum 'Nope' found in map!");
  // Drops whatever the two failed conversions may have left, so that the double is the one entry
  // the next call finds.
  stack.clear();
  stack.pushDouble(1);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { processor.enumValueOf(model, 1, stack); }),
            "SPU: operand stack type mismatch.");
}

} // namespace

namespace {

// Test that the compiled functions of split patterns and selectors are found
// through the innermost frame's constant pool and answer their results.
TEST(ProcessorTest, CallBoolAndFloatFunctions) {
  SRB model;
  SRB::Method caller = makeMethod(L"Default$Lot", 0, {}, 0);
  // The processor finds the constant pool through the owner of the innermost frame's method, so
  // the calling method needs its owner set before it is called.
  caller.mOwner = &model;
  SRB::Method function = makeMethod(L"Default$size", 1, {1}, 2);
  function.mOwner = &model;
  auto* ref = new SRB::MethodRef();
  ref->mResolved = &function;
  model.mCPEntries.push_back(nullptr);
  model.mCPEntries.push_back(std::make_unique<SRB::CPEntry>(SRB::CPEntry::METHOD, ref));
  // An entry of another type, there to be refused when it is asked for as a function.
  model.mCPEntries.push_back(std::make_unique<SRB::CPEntry>(SRB::CPEntry::INT, new int32_t(3)));

  double argument = 0;
  // Plays the part of the compiled function: it reads its argument from slot 0, pushes a result
  // and returns. With 4 it answers the double 8, with 0.5 the int 1, so one method serves both
  // kinds of call.
  TestProcessor processor(makeContext(), [&](Processor& p) {
    EXPECT_EQ(p.mFrameStack.back()->mMethod, &function);
    argument = p.mOperandStack.doubleAt(p.mFrameStack.back()->localIndexFor(0, OperandStack::DOUBLE));
    if (argument > 1)
      p.mOperandStack.pushDouble(argument * 2);
    else
      p.mOperandStack.pushInt(1);
    p.returnFromMethod();
  });
  // Puts a frame in place for the pool lookup. It stays there throughout, which is why one frame
  // is expected at the end.
  processor.callMethod(caller);
  processor.mOperandStack.pushDouble(4);
  EXPECT_EQ(processor.callFloatFunction(1), 8.0);
  processor.mOperandStack.pushDouble(0.5);
  EXPECT_TRUE(processor.callBoolFunction(1));
  EXPECT_EQ(processor.mFrameStack.size(), 1u);
  // Both the arguments and the results were taken off, so a function call leaves the caller's
  // stack as it was before the argument was pushed.
  EXPECT_TRUE(processor.mOperandStack.empty());

  // Entry 0 is null, entry 2 is no method, and 3 and -1 lie outside the pool of three entries.
  // Each has to end in the same error before anything is called.
  for (int32_t index : {0, 2, 3, -1})
    EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { processor.callFloatFunction(index); }),
              "SPU: no compiled function at constant-pool entry " + std::to_string(index));
}

// Test that a cancellation request is seen and that a reset clears it.
TEST(ProcessorTest, CancellationRequest) {
  Processor processor(makeContext(), false, false, nullptr);
  EXPECT_FALSE(processor.isCancelRequested());
  processor.requestCancel();
  EXPECT_TRUE(processor.isCancelRequested());
  // A request left from one run must not stop the next one.
  processor.reset();
  EXPECT_FALSE(processor.isCancelRequested());
}

// Test that a run counts as having made only shapes as long as no other
// result is there: each result alone makes the answer false, successors and
// stacked shapes do not, and a reset makes it true again. Whoever takes a
// run's shapes alone relies on this to lose nothing.
TEST(ProcessorTest, MadeOnlyShapesSeesEveryOtherResult) {
  const auto text = std::make_shared<std::wstring>(L"n");
  // Each produce function leaves one kind of result behind. When a new kind of result is added to
  // the processor, it needs a row here as well as a place in madeOnlyShapes.
  struct Case {
    const char* name;
    std::function<void(Processor&)> produce;
  };
  const Case cases[] = {
      {"failure", [](Processor& p) { p.mError = -1; }},
      {"unknown rule", [](Processor& p) { p.mUnknownRule = true; }},
      {"occluder", [](Processor& p) { p.mOccluderShapes[L"label"].push_back(std::make_unique<Shape>()); }},
      {"occlusion query", [](Processor& p) { p.mHasIntraOcclusionQuery = true; }},
      {"attribute read", [](Processor& p) { p.mAccessRecorder->mReads.insert(7); }},
      {"tracked structure", [](Processor& p) { p.mSRTracker->newRoot(), p.mSRTracker->pushNode(0); }},
      {"tracked successor", [](Processor& p) { p.mSRTracker->newRoot(), p.mSRTracker->registerShape(0, 0); }},
      {"record", [](Processor& p) { p.mErrors.push_back(std::make_shared<vrdx::SRLError>()); }},
      {"print", [](Processor& p) { p.mPrintText = L"x"; }},
      {"bool report", [&](Processor& p) { p.mBoolReports.emplace_back(text, true); }},
      {"float report", [&](Processor& p) { p.mFloatReports.emplace_back(text, 2.5); }},
      {"string report", [&](Processor& p) { p.mStringReports.emplace_back(text, text); }},
  };
  for (const Case& c : cases) {
    // The two flags give the processor its access recorder and structure tracker. The rows for
    // reads and tracking write through these pointers, so the test stops at once if either is
    // null.
    Processor processor(makeContext(), true, true, nullptr);
    ASSERT_NE(processor.mAccessRecorder, nullptr);
    ASSERT_NE(processor.mSRTracker, nullptr);
    processor.mShapeStack.push(std::make_unique<Shape>());
    // A stacked shape and a successor are there from the start, so the first check already shows
    // that they do not count as other results.
    processor.mSuccessors.push_back(std::make_unique<Shape>());
    EXPECT_TRUE(processor.madeOnlyShapes()) << c.name;
    c.produce(processor);
    EXPECT_FALSE(processor.madeOnlyShapes()) << c.name;
    processor.reset();
    EXPECT_TRUE(processor.madeOnlyShapes()) << c.name;
  }
}

// Test the store write of the scalar setters: the current shape gets a new
// index set, the store the value under the name's first type, an open
// dependency record is completed.
TEST(ProcessorTest, ScalarSettersWriteTheStore) {
  const auto context = makeContext();
  // The first flag turns on the access recorder, which this test needs for the open record.
  Processor processor(context, true, false, nullptr);
  processor.mShapeStack.push(std::make_unique<Shape>());
  const auto before = processor.mShapeStack.top(false)->mAttrIndexSet;
  // An open record for height, holding the index -1. The first write to height has to move it to
  // the dependencies under the attribute's id and take it off the list.
  processor.mAccessRecorder->mRecords.push_back({L"height", {-1}});
  const auto height = std::make_shared<std::wstring>(L"height");
  processor.setFloatAttribute(height, 7.5);
  // The name was registered as float by the line before. Its type stays 2, but the string is
  // stored as well.
  processor.setStringAttribute(height, std::make_shared<std::wstring>(L"tall"));
  processor.setBoolAttribute(std::make_shared<std::wstring>(L"flat"), true);

  AttributeStore& store = context->mAttributeStore;
  const Shape& shape = *processor.mShapeStack.top(false);
  // The setters give the shape another index set instead of changing the one it had, which other
  // shapes could be sharing.
  EXPECT_NE(shape.mAttrIndexSet, before);
  EXPECT_EQ(store.getAttributeType(L"height"), 2);
  EXPECT_EQ(store.getAttributeType(L"flat"), 1);
  const int32_t heightId = store.getAttributeIdOrThrow(L"height");
  EXPECT_EQ(processor.mAccessRecorder->mDependencies.at(heightId), (std::vector<int32_t>{-1}));
  EXPECT_TRUE(processor.mAccessRecorder->mRecords.empty());
  {
    // The store is read under the shared lock, held until the block ends.
    std::shared_lock<ReaderWriterLock> lock(store.getLock());
    double x = 0;
    GC::StringPtr text;
    // Float and string are both found under the one id, so the later string write has not
    // displaced the 7.5.
    EXPECT_TRUE(store.findFloat(*shape.mAttrIndexSet, heightId, L"height", {2, 10}, x));
    EXPECT_EQ(x, 7.5);
    EXPECT_TRUE(store.findString(*shape.mAttrIndexSet, heightId, L"height", {2, 10}, text));
    EXPECT_EQ(*text, L"tall");
  }
}

} // namespace
