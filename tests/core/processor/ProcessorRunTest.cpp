//===- tests/core/processor/ProcessorRunTest.cpp - Instantiation, runs, reset, dump ===//
#include "ProcessorFixtures.h"

#include "core/logging/RecordingLogHandler.h"
#include "core/rules/SRBFixtures.h"
#include "core/values/Constants.h"

#include "support/TestLocales.h"
#include "util/RuntimeErrorST.h"
#include "vrdx/SRLError.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using vrdproc::makeContext;
using vrdproc::makeMethod;
using vrdproc::TestProcessor;

namespace {

// Runs rules through a Processor and checks what is left afterwards: the error code and text, the
// lines that reach the log, the state after a reset and the text of a dump. A test that reads the
// log installs a RecordingLogHandler before the processor works, and errorLines picks the records
// of error level in the order they were recorded. Where the interpreter is replaced, a
// TestProcessor calls a lambda after the frame and its locals are in place; a lambda that stands
// for a clean run has to call returnFromMethod, or the frame stays on the stack.
std::vector<std::wstring> errorLines(const vrdtest::RecordingLogHandler& handler) {
  std::vector<std::wstring> lines;
  for (const auto& record : handler.records())
    if (record.level == vrd::LOG_ERROR)
      lines.push_back(record.text);
  return lines;
}

// Test rule-set instantiation: none for old rule files, the constructor's
// absence reported, and the constructor called with the instance and the
// empty import prefix.
TEST(ProcessorRunTest, InstantiateRuleset) {
  vrdtest::RecordingLogHandler handler;
  // Declared after the handler, so it is destroyed first and the handler outlives the scope that
  // refers to it.
  vrdtest::ScopedLogHandler scope(handler);

  const std::shared_ptr<SRB> old = testsrb::linkBytes(testsrb::fixtureBytes("OldStyle"));
  Processor oldProcessor(makeContext(old), false, false, nullptr);
  EXPECT_EQ(oldProcessor.instantiateRuleset(), nullptr);
  // A null instance alone does not mean failure: here it comes with error 0 and no error line,
  // while the missing constructor below gives null with -1.
  EXPECT_EQ(oldProcessor.mError, 0);
  EXPECT_TRUE(errorLines(handler).empty());

  const std::shared_ptr<SRB> missing = testsrb::linkBytes(testsrb::fixtureBytes("unchecked/NoStringConstructor"));
  Processor missingProcessor(makeContext(missing), false, false, nullptr);
  EXPECT_EQ(missingProcessor.instantiateRuleset(), nullptr);
  EXPECT_EQ(missingProcessor.mError, -1);
  EXPECT_EQ(missingProcessor.mErrorText, L"SPU: constructor not found");
  EXPECT_EQ(errorLines(handler), (std::vector<std::wstring>{L"SPU: constructor not found"}));
  // Drops the line about the missing constructor, because the last check of the test expects
  // exactly one line, that of the unloaded model.
  handler.clear();

  const std::shared_ptr<SRB> simple = testsrb::linkBytes(testsrb::fixtureBytes("Simple"));
  // Filled from inside the lambda, since the return drops the constructor's locals and the stack
  // no longer shows them once instantiateRuleset is back.
  std::vector<int32_t> seenTags;
  std::wstring seenPrefix;
  TestProcessor processor(makeContext(simple), [&](Processor& p) {
    seenTags = p.mOperandStack.tags();
    const Frame& frame = *p.mFrameStack.back();
    EXPECT_EQ(frame.mMethod->mName + frame.mMethod->mDescriptor, L"<init>(Ljava/lang/String;)V");
    seenPrefix = *p.mOperandStack.objects().at(1).as<std::wstring>();
    // Compares addresses, not texts: the prefix has to be the shared string object itself, and
    // another string with equal content would fail here.
    EXPECT_EQ(p.mOperandStack.objects().at(1).get(), GC::emptyString().get());
    p.returnFromMethod();
  });
  const std::shared_ptr<Object> instance = processor.instantiateRuleset();
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance->mClass, simple.get());
  EXPECT_EQ(seenTags.at(0), OperandStack::OBJECT);
  EXPECT_EQ(seenTags.at(1), OperandStack::OBJECT);
  EXPECT_EQ(processor.mError, 0);

  // A model that was linked but never loaded has no resolved fields: the
  // constructor's store fails, the instance is dropped and the failure
  // recorded like any other.
  Processor unloaded(makeContext(simple), false, false, nullptr);
  EXPECT_EQ(unloaded.instantiateRuleset(), nullptr);
  EXPECT_EQ(unloaded.mError, -1);
  EXPECT_EQ(unloaded.mErrorText, L"SPU: unresolved field '_$importPrefix'.");
  EXPECT_EQ(errorLines(handler), (std::vector<std::wstring>{L"Processor::instantiateRuleset() failed, exception "
                                                            L"caught: 'SPU: unresolved field '_$importPrefix'.'"}));
}

// Test the run: a stub rule runs nothing, the working copy, instance and
// stored arguments are in place when the interpreter starts, and every kind
// of failure is caught, recorded and logged, with the run cache restored.
TEST(ProcessorRunTest, RunRecordsEveryFailure) {
  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scope(handler);
  // Kind 2 is an object and kind 1 a double, so the instance comes first and the stored argument
  // 4.5 second. The object takes one slot and the double two, which makes 3.
  const SRB::Method rule = makeMethod(L"Default$Lot", 2, {2, 1}, 3);
  SRB::Method stub = rule;
  stub.mIsStub = true;
  ProcRunCache workerCache;

  // One row per way a run can end. A null interpret selects the real interpreter, which the row
  // for the rule without code uses.
  struct Case {
    const char* name;
    const SRB::Method* rule;
    std::function<void(Processor&)> interpret;
    int32_t error;
    // Can be longer than the logged text: for the error with a stack trace, mErrorText also holds
    // the trace, while the log line quotes just the message.
    std::wstring text;
    std::wstring logged; ///< empty: no error line
  };
  const std::vector<Case> cases = {
      {"stub", &stub, [](Processor&) { ADD_FAILURE() << "a stub rule runs"; }, 0, L"", L""},
      {"clean", &rule,
       [&](Processor& p) {
         // For the length of the run the caller's cache stands in for the processor's own; the
         // loop below checks that the own one is back afterwards, also when the interpreter threw.
         EXPECT_EQ(p.mRunCache, &workerCache);
         EXPECT_EQ(p.mShapeStack.size(), 1u);
         EXPECT_EQ(p.mOperandStack.tags(), (std::vector<int32_t>{2, 1}));
         EXPECT_EQ(p.mDerivationMode, 0);
         p.returnFromMethod();
       },
       0, L"", L""},
      {"rule without code", &rule, nullptr, -1, L"SPU: method 'Default$Lot' ended without a return.",
       L"Processor::run() failed, exception caught: 'SPU: method 'Default$Lot' ended without a return.'"},
      {"runtime error with stack trace", &rule, [](Processor&) { throw util::RuntimeErrorST("deep"); }, -1,
       L"deep\n<Stacktrace not available>", L"Processor::run() failed, exception caught: 'deep'"},
      {"non-standard exception", &rule, [](Processor&) { throw 42; }, -1, L"unknown error",
       L"Processor::run() failed, unknown exception caught. "},
  };
  for (const Case& c : cases) {
    handler.clear();
    TestProcessor processor(makeContext(), c.interpret);
    ProcRunCache* const own = processor.mRunCache;
    ShapeHolder shape;
    shape.arguments().pushDouble(4.5);
    const auto instance = std::make_shared<Object>(nullptr);
    processor.run(shape.get(), c.rule, instance, &workerCache, 0);
    EXPECT_EQ(processor.mError, c.error) << c.name;
    EXPECT_EQ(processor.mErrorText, c.text) << c.name;
    EXPECT_EQ(processor.mUnknownRule, c.rule->mIsStub) << c.name;
    EXPECT_EQ(processor.mRunCache, own) << c.name;
    // Holds for the stub row too, so the shape is noted even when no rule code runs.
    EXPECT_EQ(processor.mPredecessorShape, shape.get()) << c.name;
    EXPECT_EQ(errorLines(handler), c.logged.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.logged})
        << c.name;
  }

  // A rule file without instances pushes nothing for it.
  const SRB::Method oldRule = makeMethod(L"Default$Lot", 1, {1}, 2);
  TestProcessor old(makeContext(), [](Processor& p) {
    EXPECT_EQ(p.mOperandStack.tags(), (std::vector<int32_t>{1}));
    p.returnFromMethod();
  });
  ShapeHolder shape;
  shape.arguments().pushDouble(4.5);
  // Passes neither an instance nor a cache. The rule declares a single double, so a pushed
  // instance would show up as a second tag.
  old.run(shape.get(), &oldRule, nullptr, nullptr, 1);
  EXPECT_EQ(old.mError, 0);
}

// Test that a reset after a failed run logs the frames left over, clears the
// results and keeps the retired frames and the static values.
TEST(ProcessorRunTest, ResetAfterFailure) {
  vrdtest::RecordingLogHandler handler;
  vrdtest::ScopedLogHandler scope(handler);
  const SRB::Method rule = makeMethod(L"Default$Lot", 0, {}, 0);
  const SRB::Method inner = makeMethod(L"Default$inner", 0, {}, 0);
  TestProcessor processor(makeContext(), [&](Processor& p) {
    // A complete call before the failure leaves one retired frame record, which gives the reset
    // something to keep.
    p.callMethod(inner);
    p.returnFromMethod();
    // Makes the exception look as if it came out of a running builtin, so that the reset's change
    // back to NO_BUILTIN can be seen.
    p.mBuiltinOperation = 0;
    p.reportWarning(L"before the failure");
    p.mSuccessors.push_back(std::make_unique<Shape>());
    p.mOccluderShapes[L"label"].push_back(std::make_unique<Shape>());
    p.mHasIntraOcclusionQuery = true;
    p.mPrintText = L"printed";
    throw std::runtime_error("failed inside a builtin");
  });
  SRB::Field field;
  processor.mRunCache->mStatics[&field] = StackObject(std::make_shared<std::wstring>(L"static"));
  ShapeHolder shape;
  processor.run(shape.get(), &rule, nullptr, nullptr, 1);
  EXPECT_EQ(processor.mError, -1);
  EXPECT_EQ(processor.mBuiltinOperation, 0u) << "the failing builtin stays until the next reset";
  EXPECT_EQ(processor.mFrameStack.size(), 1u);
  EXPECT_EQ(processor.mSuccessors.size(), 1u);
  // The one entry is the warning. The exception itself goes to mError, mErrorText and the log, not
  // to this list.
  EXPECT_EQ(processor.mErrors.size(), 1u);
  handler.clear();

  processor.reset();
  EXPECT_EQ(errorLines(handler), (std::vector<std::wstring>{L"SPU frame stack not empty after run, check SRLErrors!"}));
  EXPECT_EQ(processor.mBuiltinOperation, Processor::NO_BUILTIN);
  EXPECT_TRUE(processor.mFrameStack.empty());
  // Still the one record of the inner call: the rule's frame, which never returned, is dropped by
  // the reset and not added to the retired ones.
  EXPECT_EQ(processor.mFrameStack.retiredCount(), 1u);
  EXPECT_TRUE(processor.mSuccessors.empty());
  EXPECT_TRUE(processor.mOccluderShapes.empty());
  EXPECT_FALSE(processor.mHasIntraOcclusionQuery);
  EXPECT_TRUE(processor.mErrors.empty());
  EXPECT_TRUE(processor.mPrintText.empty());
  EXPECT_EQ(processor.mError, 0);
  EXPECT_TRUE(processor.mErrorText.empty());
  EXPECT_EQ(processor.mShapeStack.size(), 0u);
  EXPECT_EQ(processor.mRunCache->mStatics.size(), 1u);

  handler.clear();
  // The first reset emptied the frame stack, so a second one finds nothing left over and stays
  // silent.
  processor.reset();
  EXPECT_TRUE(errorLines(handler).empty());
}

// Test the dump of a fresh processor and of one inside a call, written out by
// hand, with numbers unchanged by a foreign global locale.
TEST(ProcessorRunTest, Dump) {
  VRD_LOAD_TEST_LOCALE(german, "de_DE.UTF-8");
  const auto context = makeContext();
  Processor processor(context, false, false, nullptr);
  // Formatted before the German locale becomes global, because a new stream takes the global
  // locale and could then put group separators into the address.
  std::wostringstream address;
  address << L"0x" << std::hex << reinterpret_cast<uintptr_t>(context.get());
  const std::wstring fresh = L"Processor:\n"
                             L"\terror :                      0\n"
                             L"\tunknownRule:                 0\n"
                             L"\thasIntraOcclusionQuery:      0\n"
                             L"\toccluderShapes:              0\n"
                             L"\tframeStack:                  (0 entries):\n"
                             L"\toperandStack:      OperandStack (0 entries):\n"
                             L"\tshapeStack:        0\n"
                             L"\tderivationContext: " +
                             address.str() +
                             L"\n"
                             L"\tpredecessorShape:  0\n"
                             L"\terror:             \n"
                             L"\tbuiltinOperation:  \n";
  vrdtest::ScopedGlobalLocale scoped(*german);
  std::wostringstream out;
  out.imbue(std::locale());
  processor.dump(out);
  EXPECT_EQ(out.str(), fresh);

  SRB::Method method = makeMethod(L"Default$Lot", 0, {}, 0);
  // Index, pc and operand have four or more digits, so a dump that followed the stream's German
  // locale would show it: 1234.5 would come out as 1.234,5.
  method.mIndex = 1234;
  method.mDescriptor = L"()V";
  processor.callMethod(method);
  processor.mFrameStack.back()->mPc = 56789;
  processor.mOperandStack.pushDouble(1234.5);
  processor.mBuiltinOperation = 0;
  processor.mError = -1;
  processor.mErrorText = L"failed";
  std::wostringstream inside;
  inside.imbue(std::locale());
  processor.dump(inside);
  const std::wstring text = inside.str();
  EXPECT_NE(text.find(L"\tframeStack:                  (1 entries):\n\t\t[0: 1234 [ Default$Lot()V ] pc = 56789 ]\n"
                      L"\toperandStack:      OperandStack (1 entries):\n\tD\t1234.5\n"),
            std::wstring::npos)
      << text;
  EXPECT_NE(text.find(L"\terror :                      -1\n"), std::wstring::npos) << text;
  EXPECT_NE(text.find(L"\terror:             failed\n\tbuiltinOperation:  abs\n"), std::wstring::npos) << text;
}

} // namespace
