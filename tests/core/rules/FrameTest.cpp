//===- tests/core/rules/FrameTest.cpp - Locals of a call frame ------------===//
#include "core/rules/Frame.h"

#include "SRBFixtures.h"

#include "core/rules/OperandStack.h"

#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testsrb::methodRecord;

/// What the processor does at a call, without the processor.
void enter(Frame& frame, SRB::Method& method) {
  method.deriveCallLayout();
  frame.allocateLocals(method, method.mCallLayout);
  frame.mStackBase = frame.mOperandStack->depth();
  frame.mMethod = &method;
  frame.mPc = 0;
}

// Test that the locals beyond the arguments get default values and that the
// index table maps each slot into its typed stack, doubles by their lower
// slot, with the upper slots left empty.
TEST(FrameTest, AllocateLocalsIndexesArgumentsAndDefaults) {
  OperandStack stack;
  stack.pushInt(42); // the caller's own entry beneath the arguments
  const auto argument = std::make_shared<std::wstring>(L"arg");
  stack.pushObject(argument);
  stack.pushDouble(7.5);
  SRB::Method method = methodRecord(2, {2, 1, 0, 1}, 6);
  Frame frame(&stack);
  enter(frame, method);

  EXPECT_EQ(stack.tags(), (std::vector<int32_t>{0, 2, 1, 0, 1}));
  EXPECT_EQ(stack.ints(), (std::vector<int32_t>{42, 0}));
  EXPECT_EQ(stack.doubles(), (std::vector<double>{7.5, 0.0}));
  EXPECT_EQ(frame.mLocalIndex, (std::vector<int64_t>{0, 0, -1, 1, 1, -1}));
  EXPECT_EQ(frame.mStackBase, 5u);

  EXPECT_EQ(stack.objectAt(frame.localIndexFor(0, OperandStack::OBJECT)).get(), argument.get());
  EXPECT_EQ(stack.doubleAt(frame.localIndexFor(1, OperandStack::DOUBLE)), 7.5);
  EXPECT_EQ(stack.intAt(frame.localIndexFor(3, OperandStack::INT)), 0);
  EXPECT_EQ(stack.doubleAt(frame.localIndexFor(4, OperandStack::DOUBLE)), 0.0);

  const std::string mismatch = "SPU: operand stack type mismatch.";
  const std::vector<std::pair<int64_t, int32_t>> refused = {
      {2, OperandStack::DOUBLE}, {2, OperandStack::INT}, {5, OperandStack::DOUBLE}, {0, OperandStack::INT},
      {3, OperandStack::DOUBLE}, {6, OperandStack::INT}, {-1, OperandStack::INT},
  };
  for (const auto& [slot, kind] : refused)
    EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { frame.localIndexFor(slot, kind); }), mismatch)
        << "slot " << slot << " kind " << kind;
}

// Test that a recycled frame forgets the slots of its previous method.
TEST(FrameTest, RecycledFrameStartsWithEmptySlots) {
  OperandStack stack;
  SRB::Method ints = methodRecord(0, {0, 0, 0}, 3);
  Frame frame(&stack);
  enter(frame, ints);
  EXPECT_EQ(frame.mLocalIndex, (std::vector<int64_t>{0, 1, 2}));
  stack.clear();

  // A record whose slot count exceeds what its kinds occupy: the walk from
  // the top leaves the lowest slot unwritten.
  SRB::Method loose = methodRecord(0, {1}, 3);
  enter(frame, loose);
  EXPECT_EQ(frame.mLocalIndex, (std::vector<int64_t>{-1, 0, -1}));
  EXPECT_EQ(frame.mSlotKinds, (std::vector<int8_t>{-1, OperandStack::DOUBLE, -1}));
}

// Test that pushFrameArguments copies the entries directly beneath the stack
// base (the frame's last locals), not its first locals.
TEST(FrameTest, PushFrameArgumentsCountsFromTheStackBase) {
  OperandStack stack;
  stack.pushDouble(3.25);
  SRB::Method method = methodRecord(1, {1, 0}, 3);
  Frame frame(&stack);
  enter(frame, method);
  stack.pushObject(std::make_shared<std::wstring>(L"operand"));
  stack.pushFrameArguments(frame);
  EXPECT_EQ(stack.tags(), (std::vector<int32_t>{1, 0, 2, 0}));
  EXPECT_EQ(stack.ints(), (std::vector<int32_t>{0, 0}));
  EXPECT_EQ(stack.doubles(), (std::vector<double>{3.25}));

  // Two arguments of mixed kinds keep their order.
  OperandStack two;
  two.pushObject(std::make_shared<std::wstring>(L"s"));
  two.pushDouble(1.5);
  SRB::Method args = methodRecord(2, {2, 1}, 3);
  Frame second(&two);
  enter(second, args);
  two.pushInt(5);
  two.pushFrameArguments(second);
  EXPECT_EQ(two.tags(), (std::vector<int32_t>{2, 1, 0, 2, 1}));
  EXPECT_EQ(two.objects()[1], two.objects()[0]);
  EXPECT_EQ(two.doubles(), (std::vector<double>{1.5, 1.5}));

  // A stack base beneath fewer entries than the arguments.
  Frame broken(&two);
  broken.mMethod = &args;
  broken.mStackBase = 1;
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { two.pushFrameArguments(broken); }),
            "SPU: operand stack underflow.");
  broken.mStackBase = 99;
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { two.pushFrameArguments(broken); }),
            "SPU: operand stack underflow.");
}

} // namespace
