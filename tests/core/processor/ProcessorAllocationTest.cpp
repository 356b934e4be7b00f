//===- tests/core/processor/ProcessorAllocationTest.cpp - Calls without allocation ===//
//
// Replaces the global operator new to count allocations, so it has its own
// executable.
//
//===----------------------------------------------------------------------===//
#include "ProcessorFixtures.h"

#include "core/processor/Processor.h"

#include "support/CountingOperatorNew.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>

namespace {
std::atomic<uint64_t> allocationCount{0};

void countAllocation(std::size_t) {
  allocationCount.fetch_add(1, std::memory_order_relaxed);
}
// Every allocation of the program counts, from start-up on.
const vrdtest::ScopedAllocationObserver gCountEverything(countAllocation);

// Test that once frames and stacks have grown, calls and returns of every
// local kind allocate nothing.
TEST(ProcessorAllocationTest, CallAndReturnAllocateNothingAfterWarmUp) {
  Processor processor(vrdproc::makeContext(), false, false, nullptr);
  const SRB::Method outer = vrdproc::makeMethod(L"Default$Lot", 2, {1, 2, 0, 1, 2}, 7);
  const SRB::Method inner = vrdproc::makeMethod(L"Default$f", 1, {1, 0}, 3);
  const StackObject object(std::make_shared<std::wstring>(L"argument"));
  auto callBoth = [&] {
    processor.mOperandStack.pushDouble(1.5);
    processor.mOperandStack.pushObject(object);
    processor.callMethod(outer);
    for (int i = 0; i < 8; ++i) {
      processor.mOperandStack.pushDouble(i);
      processor.callMethod(inner);
      processor.mOperandStack.pushDouble(2.0 * i);
      processor.returnFromMethod();
      processor.mOperandStack.popDouble();
    }
    processor.returnFromMethod();
  };
  callBoth();
  const uint64_t before = allocationCount.load();
  for (int round = 0; round < 100; ++round)
    callBoth();
  EXPECT_EQ(allocationCount.load() - before, 0u);
  EXPECT_TRUE(processor.mOperandStack.empty());
  EXPECT_EQ(processor.mFrameStack.retiredCount(), 2u);
}

std::wstring dumpOf(const OperandStack& stack) {
  std::wostringstream out;
  stack.dump(out);
  return out.str();
}

// Test that a stack's columns come in one block: the stored arguments split
// off into a fresh stack take one allocation whatever kinds they hold, as
// does each growth of a stack, and the entries stay where they were.
TEST(ProcessorAllocationTest, StackColumnsTakeOneAllocation) {
  const StackObject text(std::make_shared<std::wstring>(L"argument"));
  struct Case {
    const char* kinds;
  };
  for (const Case c : {Case{"d"}, Case{"i"}, Case{"o"}, Case{"dio"}, Case{"oodii"}}) {
    OperandStack source;
    for (const char* k = c.kinds; *k != 0; ++k) {
      if (*k == 'd')
        source.pushDouble(0.5);
      else if (*k == 'i')
        source.pushInt(7);
      else
        source.pushObject(text);
    }
    const std::wstring before = dumpOf(source);
    OperandStack stored;
    const uint64_t start = allocationCount.load();
    source.splitOffTop(stored, source.depth());
    EXPECT_EQ(allocationCount.load() - start, 1u) << c.kinds;
    EXPECT_EQ(dumpOf(stored), before) << c.kinds;
    const uint64_t grown = allocationCount.load();
    for (int i = 0; i < 20; ++i)
      stored.pushDouble(i);
    EXPECT_EQ(allocationCount.load() - grown, 2u) << c.kinds; // room for 16, then 32
    stored.popN(20);
    EXPECT_EQ(dumpOf(stored), before) << c.kinds;
  }
}

// Test that builtin calls through the dispatch allocate nothing for rows
// that answer plain values: abs(float) and the dispatch's own _$float.
TEST(ProcessorAllocationTest, BuiltinDispatchAllocatesNothing) {
  Processor processor(vrdproc::makeContext(), false, false, nullptr);
  OperandStack& stack = processor.mOperandStack;
  stack.pushDouble(-1.0);
  processor.callBuiltin(stack, 0);
  processor.callBuiltin(stack, 653);
  const uint64_t before = allocationCount.load();
  for (int i = 0; i < 100000; ++i) {
    processor.callBuiltin(stack, 0);
    processor.callBuiltin(stack, 653);
  }
  EXPECT_EQ(allocationCount.load() - before, 0u);
  EXPECT_EQ(stack.popDouble(), 1.0);
}

} // namespace
