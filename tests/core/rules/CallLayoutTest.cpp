//===- tests/core/rules/CallLayoutTest.cpp - Where a call puts the locals --===//
#include "core/rules/CallLayout.h"

#include "SRBFixtures.h"

#include "core/rules/Frame.h"
#include "core/rules/OperandStack.h"

#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testsrb::methodRecord;

/// The slot tables the plain way: push the defaults one at a time, then walk
/// the locals from the last down, each taking the top entry of its column
/// not yet taken, a double two slots (its index in the lower one).
struct PlainCall {
  std::vector<int64_t> index;
  std::vector<int8_t> kinds;
};
PlainCall plainCall(OperandStack& stack, const SRB::Method& method) {
  const std::vector<int32_t>& kinds = method.mLocalKinds;
  for (std::size_t k = static_cast<std::size_t>(method.mArgumentCount); k < kinds.size(); ++k) {
    if (kinds[k] == OperandStack::INT)
      stack.pushInt(0);
    else if (kinds[k] == OperandStack::DOUBLE)
      stack.pushDouble(0.0);
    else
      stack.pushObject(StackObject());
  }
  const std::size_t slots = static_cast<std::size_t>(method.mLocalSlotCount);
  PlainCall call{std::vector<int64_t>(slots, -1), std::vector<int8_t>(slots, Frame::EMPTY_SLOT)};
  int64_t next[3] = {static_cast<int64_t>(stack.intCount()) - 1, static_cast<int64_t>(stack.doubleCount()) - 1,
                     static_cast<int64_t>(stack.objectCount()) - 1};
  int64_t top = static_cast<int64_t>(slots);
  for (auto it = kinds.rbegin(); it != kinds.rend(); ++it) {
    const int32_t kind = *it;
    top -= kind == OperandStack::DOUBLE ? 2 : 1;
    const int64_t index = next[kind]--;
    if (top >= 0 && top < static_cast<int64_t>(slots)) {
      call.index[static_cast<std::size_t>(top)] = index;
      call.kinds[static_cast<std::size_t>(top)] = static_cast<int8_t>(kind);
    }
  }
  return call;
}

/// Arguments of \p method's kinds over a few entries of every kind, so that
/// no column starts at 0.
void pushCaller(OperandStack& stack, const SRB::Method& method) {
  stack.pushDouble(9.5);
  stack.pushInt(9);
  stack.pushObject(std::make_shared<std::wstring>(L"caller"));
  stack.pushInt(8);
  for (int32_t k = 0; k < method.mArgumentCount; ++k) {
    const int32_t kind = method.mLocalKinds[static_cast<std::size_t>(k)];
    if (kind == OperandStack::INT)
      stack.pushInt(k + 1);
    else if (kind == OperandStack::DOUBLE)
      stack.pushDouble(k + 0.5);
    else
      stack.pushObject(std::make_shared<std::wstring>(std::to_wstring(k)));
  }
}

std::vector<int32_t> tagsOf(const OperandStack& stack) {
  return std::vector<int32_t>(stack.tags());
}

// Test that a call laid out once per method places the locals where the
// plain walk does, for records of every shape: doubles and objects mixed,
// runs of defaults shorter and longer than the fixed-length run, and slot
// counts that do not match the locals (slots beyond or missing).
TEST(CallLayoutTest, PlacesLocalsAsThePlainWalk) {
  const std::vector<SRB::Method> methods = {
      methodRecord(0, {}, 0),
      methodRecord(2, {1, 1, 0}, 5),
      methodRecord(2, {2, 1, 0, 1}, 6),
      methodRecord(1, {0, 2, 1, 1, 0, 2, 1}, 11),
      methodRecord(0, {1, 1, 1, 1, 1, 1}, 12),
      methodRecord(3, {2, 0, 1, 2, 2, 2, 2, 2, 0}, 10),
      methodRecord(1, {1, 0}, 9),
      methodRecord(0, {1, 0, 2}, 2),
      methodRecord(2, {0, 0}, 0),
  };
  for (std::size_t m = 0; m < methods.size(); ++m) {
    SRB::Method method = methods[m];
    method.deriveCallLayout();
    ASSERT_TRUE(method.mCallLayout.mReady) << m;

    OperandStack plainStack;
    pushCaller(plainStack, method);
    const PlainCall plain = plainCall(plainStack, method);

    OperandStack stack;
    pushCaller(stack, method);
    Frame frame(&stack);
    frame.allocateLocals(method, method.mCallLayout);
    EXPECT_EQ(tagsOf(stack), tagsOf(plainStack)) << m;
    EXPECT_EQ(stack.ints(), plainStack.ints()) << m;
    EXPECT_EQ(stack.doubles(), plainStack.doubles()) << m;
    EXPECT_EQ(stack.objects().size(), plainStack.objects().size()) << m;
    EXPECT_EQ(frame.mLocalIndex, plain.index) << m;
    EXPECT_EQ(frame.mSlotKinds, plain.kinds) << m;
    EXPECT_EQ(frame.mStackBase, stack.depth()) << m;
    EXPECT_EQ(frame.mLocalCount, method.mLocalKinds.size()) << m;

    // The same record without a layout of its own: derived for the call.
    SRB::Method unlinked = methods[m];
    OperandStack own;
    pushCaller(own, unlinked);
    Frame ownFrame(&own);
    ownFrame.allocateLocals(unlinked);
    EXPECT_EQ(tagsOf(own), tagsOf(plainStack)) << m;
    EXPECT_EQ(ownFrame.mLocalIndex, plain.index) << m;
    EXPECT_EQ(ownFrame.mSlotKinds, plain.kinds) << m;
  }
}

// Test that a frame record reused for the same method over columns of other
// heights places the locals anew, and over the same heights keeps them.
TEST(CallLayoutTest, ReusedFrameFollowsTheColumnHeights) {
  SRB::Method method = methodRecord(1, {0, 1, 2}, 4);
  method.deriveCallLayout();
  OperandStack stack;
  Frame frame(&stack);
  const auto enter = [&](int32_t argument) {
    stack.pushInt(argument);
    frame.allocateLocals(method, method.mCallLayout);
    return std::vector<int64_t>(frame.mLocalIndex);
  };
  const std::vector<int64_t> first = enter(7);
  EXPECT_EQ(first, (std::vector<int64_t>{0, 0, -1, 0}));
  stack.clear();
  EXPECT_EQ(enter(7), first);

  // Other entries beneath: every index moves with its column.
  stack.clear();
  stack.pushInt(1);
  stack.pushDouble(2.0);
  stack.pushDouble(3.0);
  stack.pushObject(std::make_shared<std::wstring>(L"x"));
  EXPECT_EQ(enter(7), (std::vector<int64_t>{1, 2, -1, 1}));
  EXPECT_EQ(stack.intAt(frame.localIndexFor(0, OperandStack::INT)), 7);
  EXPECT_EQ(stack.doubleAt(frame.localIndexFor(1, OperandStack::DOUBLE)), 0.0);
  EXPECT_TRUE(stack.objectAt(frame.localIndexFor(3, OperandStack::OBJECT)).empty());
}

// Test what the layout says of records a call refuses, and that a local of
// no kind is refused after the defaults before it, as a call one by one.
TEST(CallLayoutTest, RefusedRecords) {
  struct Case {
    const char* name;
    SRB::Method method;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"negative argument count", methodRecord(-1, {0}, 1), true},
      {"more arguments than locals", methodRecord(3, {0, 1}, 3), true},
      {"negative slot count", methodRecord(0, {0}, -1), true},
      {"a default of no kind", methodRecord(1, {0, 1, 7, 0}, 5), false},
  };
  for (const Case& c : cases) {
    CallLayout layout;
    layout.derive(c.method.mArgumentCount, c.method.mLocalKinds, c.method.mLocalSlotCount);
    EXPECT_FALSE(layout.mReady) << c.name;
    EXPECT_EQ(layout.mRefused, c.refused) << c.name;
    EXPECT_EQ(layout.mUnknownDefaultKind, !c.refused) << c.name;
  }

  SRB::Method unknown = methodRecord(1, {0, 1, 7, 0}, 5);
  OperandStack stack;
  stack.pushInt(4);
  Frame frame(&stack);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { frame.allocateLocals(unknown); }),
            "SPU: operand stack type mismatch.");
  EXPECT_EQ(tagsOf(stack), (std::vector<int32_t>{0, 1}));
}

// Test that defaults pushed near the end of the columns' room grow them
// rather than write past it, for runs shorter and longer than the fixed one.
TEST(CallLayoutTest, DefaultsAtTheEdgeOfTheRoom) {
  const std::vector<SRB::Method> methods = {methodRecord(0, {1, 0, 2, 1, 0, 1}, 9), methodRecord(0, {1, 0, 1}, 5)};
  for (SRB::Method method : methods) {
    method.deriveCallLayout();
    const std::size_t defaults = method.mLocalKinds.size();
    for (int32_t below = 0; below < 12; ++below) {
      OperandStack stack;
      stack.reserve(8);
      for (int32_t k = 0; k < below; ++k)
        stack.pushInt(k + 1);
      Frame frame(&stack);
      frame.allocateLocals(method, method.mCallLayout);
      EXPECT_EQ(stack.depth(), static_cast<std::size_t>(below) + defaults) << below;
      EXPECT_EQ(std::vector<double>(stack.doubles()), std::vector<double>(defaults == 6 ? 3 : 2, 0.0)) << below;
      EXPECT_EQ(stack.ints().size(), static_cast<std::size_t>(below) + (defaults == 6 ? 2 : 1)) << below;
      EXPECT_EQ(stack.ints().back(), 0) << below;
      EXPECT_EQ(std::vector<int32_t>(stack.tags()).back(), OperandStack::DOUBLE) << below;
    }
  }
}

} // namespace
