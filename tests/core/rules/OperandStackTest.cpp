//===- tests/core/rules/OperandStackTest.cpp - The typed operand stack ----===//
#include "core/rules/OperandStack.h"

#include "core/rules/Frame.h"
#include "core/values/Array.h"

#include "support/TestLocales.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace {

GC::StringPtr str(const wchar_t* text) {
  return std::make_shared<std::wstring>(text);
}

/// The entries bottom first as "I7 D2.5 Sa" (S: string text, F: float array
/// size, N: null object, O: any other object).
std::wstring describeStack(const OperandStack& stack) {
  std::wstring text;
  std::size_t i = 0, d = 0, o = 0;
  for (int32_t tag : stack.tags()) {
    if (!text.empty())
      text += L" ";
    if (tag == OperandStack::INT) {
      text += L"I" + std::to_wstring(stack.ints()[i++]);
    } else if (tag == OperandStack::DOUBLE) {
      std::wostringstream out;
      out.imbue(std::locale::classic());
      out << stack.doubles()[d++];
      text += L"D" + out.str();
    } else {
      const StackObject& object = stack.objects()[o++];
      if (object.kind() == ObjectKind::STRING)
        text += L"S" + *object.as<std::wstring>();
      else if (object.kind() == ObjectKind::FLOAT_ARRAY)
        text += L"F" + std::to_wstring(object.as<GC::FloatArray>()->size());
      else if (object.empty())
        text += L"N";
      else
        text += L"O";
    }
  }
  return text;
}

/// The grouping numpunct for wide streams.
class WideGroupingNumpunct : public std::numpunct<wchar_t> {
protected:
  wchar_t do_decimal_point() const override { return L','; }
  wchar_t do_thousands_sep() const override { return L'.'; }
  std::string do_grouping() const override { return "\3"; }
};

/// int 1, double 2.5, "a", null, int 0, [4 5]: every kind, objects apart.
OperandStack mixedStack() {
  OperandStack stack;
  stack.pushInt(1);
  stack.pushDouble(2.5);
  stack.pushObject(str(L"a"));
  stack.pushObject(StackObject());
  stack.pushInt(0);
  stack.pushObject(GC::makeArray(std::make_shared<std::vector<double>>(std::vector<double>{4, 5}), 1));
  return stack;
}

// Test that pushes interleave tags and typed values and that popN and
// getObjectAt count tags across kinds.
TEST(OperandStackTest, PushesRecordTagsAndTypedValues) {
  OperandStack stack;
  const GC::StringPtr a = str(L"A");
  stack.pushInt(7);
  stack.pushDouble(2.5);
  stack.pushObject(a);
  stack.pushInt(1);
  EXPECT_EQ(stack.tags(), (std::vector<int32_t>{0, 1, 2, 0}));
  EXPECT_EQ(stack.ints(), (std::vector<int32_t>{7, 1}));
  EXPECT_EQ(stack.getObjectAt(1).get(), a.get());
  EXPECT_EQ(stack.getObjectAt(0).get(), a.get());
  EXPECT_EQ(a.use_count(), 2) << "the stack holds the object alive, getObjectAt leaves no copy";

  stack.popN(2);
  EXPECT_EQ(stack.tags(), (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(stack.ints(), (std::vector<int32_t>{7}));
  EXPECT_EQ(stack.doubles(), (std::vector<double>{2.5}));
  EXPECT_TRUE(stack.objects().empty());
  EXPECT_EQ(a.use_count(), 1);
  EXPECT_EQ(stack.popDouble(), 2.5);
  EXPECT_EQ(stack.popInt(), 7);
  EXPECT_TRUE(stack.empty());
}

// Test that the operations copying between stacks keep tags and values in
// order across mixed kinds, and that they leave their sources as described.
TEST(OperandStackTest, CopyingOperationsKeepOrderAcrossKinds) {
  struct Case {
    const char* name;
    std::function<void(OperandStack& source, OperandStack& target)> op;
    std::wstring source;
    std::wstring target;
  };
  const std::wstring all = L"I1 D2.5 Sa N I0 F2";
  const std::vector<Case> cases = {
      {"pushAll", [](OperandStack& s, OperandStack& t) { t.pushAll(s); }, all, L"I9 " + all},
      {"pushAll of itself", [](OperandStack& s, OperandStack&) { s.pushAll(s); }, all + L" " + all, L"I9"},
      {"moveTop 4", [](OperandStack& s, OperandStack& t) { t.moveTop(s, 4); }, all, L"I9 Sa N I0 F2"},
      {"moveTop 0", [](OperandStack& s, OperandStack& t) { t.moveTop(s, 0); }, all, L"I9"},
      {"moveTop of itself", [](OperandStack& s, OperandStack&) { s.moveTop(s, 3); }, all + L" N I0 F2", L"I9"},
      {"splitOffTop 5", [](OperandStack& s, OperandStack& t) { s.splitOffTop(t, 5); }, L"I1", L"D2.5 Sa N I0 F2"},
      {"splitOffTop 0", [](OperandStack& s, OperandStack& t) { s.splitOffTop(t, 0); }, all, L""},
      {"pushTopOf", [](OperandStack& s, OperandStack& t) { t.pushTopOf(s); }, all, L"I9 F2"},
      {"pushTopOf int",
       [](OperandStack& s, OperandStack& t) {
         s.popN(1);
         t.pushTopOf(s);
       },
       L"I1 D2.5 Sa N I0", L"I9 I0"},
      {"pushTopOf double",
       [](OperandStack& s, OperandStack& t) {
         s.popN(4);
         t.pushTopOf(s);
       },
       L"I1 D2.5", L"I9 D2.5"},
      {"popN 3", [](OperandStack& s, OperandStack&) { s.popN(3); }, L"I1 D2.5 Sa", L"I9"},
  };
  for (const Case& c : cases) {
    OperandStack source = mixedStack();
    OperandStack target;
    target.pushInt(9);
    c.op(source, target);
    EXPECT_EQ(describeStack(source), c.source) << c.name;
    EXPECT_EQ(describeStack(target), c.target) << c.name;
  }
}

// Test that a stack that never held entries takes a split-off top of any
// size (it gets room for just those) and grows from there like any other:
// pushes of every kind beyond that room, and splits off it into a stack
// that has room.
TEST(OperandStackTest, FreshDestinationOfASplitGrowsFromItsEntries) {
  const std::wstring all = L"I1 D2.5 Sa N I0 F2";
  const std::vector<std::pair<std::size_t, std::wstring>> splits = {
      {1, L"F2"}, {2, L"I0 F2"}, {3, L"N I0 F2"}, {6, all}};
  for (const auto& [n, top] : splits) {
    SCOPED_TRACE(n);
    OperandStack source = mixedStack();
    OperandStack fresh;
    source.splitOffTop(fresh, n);
    EXPECT_EQ(describeStack(fresh), top);
    std::wstring expected = top;
    for (int i = 0; i < 20; ++i) {
      fresh.pushInt(i);
      fresh.pushDouble(0.5);
      fresh.pushObject(str(L"b"));
      expected += L" I" + std::to_wstring(i) + L" D0.5 Sb";
    }
    EXPECT_EQ(describeStack(fresh), expected);
    OperandStack used = mixedStack();
    fresh.splitOffTop(used, 4);
    EXPECT_EQ(describeStack(used), L"Sb I19 D0.5 Sb");
    EXPECT_EQ(describeStack(fresh), expected.substr(0, expected.size() - std::wstring(L" Sb I19 D0.5 Sb").size()));
  }
}

// Test the text of stored rule arguments: ints as bools, floats in the rule
// form, objects by their type code.
TEST(OperandStackTest, FormatArgumentsByTypeCodes) {
  OperandStack stack;
  stack.pushInt(1);
  stack.pushDouble(2.5);
  stack.pushObject(str(L"a"));
  struct Case {
    std::vector<int32_t> codes;
    std::size_t offset;
    std::wstring expected;
  };
  const std::vector<Case> cases = {
      {{-1, -1, -1}, 0, L"(true, 2.5, a)"},     {{-1, -1}, 0, L"(true, 2.5, <?>)"},
      {{-1, -1, -1, 2}, 1, L"(true, 2.5, [])"}, {{-1, -1, 0}, 0, L"(true, 2.5, [])"},
      {{-1, -1, 1}, 0, L"(true, 2.5, [])"},     {{-1, -1, 7}, 0, L"(true, 2.5, )"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stack.formatArguments(c.codes, c.offset), c.expected) << c.expected;

  EXPECT_EQ(OperandStack().formatArguments({}, 0), L"()");
  OperandStack other;
  other.pushInt(0);
  other.pushDouble(1e20);
  other.pushObject(StackObject());
  other.pushObject(GC::makeArray(std::make_shared<std::vector<double>>(1, 0.0), 1));
  EXPECT_EQ(other.formatArguments({-1, -1, -1, -1}, 0), L"(false, 1.0e20, , )")
      << "a null or non-string object has no text";
}

// Test the dump: entries from the top down, numbers untouched by a grouping
// global locale and by the stream's own locale.
TEST(OperandStackTest, DumpWritesEntriesFromTheTop) {
  std::wostringstream empty;
  OperandStack().dump(empty);
  EXPECT_EQ(empty.str(), L"OperandStack (0 entries):\n");

  OperandStack stack;
  stack.pushInt(1234567);
  stack.pushDouble(1234.5);
  stack.pushObject(StackObject());
  const GC::StringPtr a = str(L"a");
  stack.pushObject(a);
  stack.pushDouble(-0.000125);
  std::wostringstream address;
  address << std::hex << reinterpret_cast<uintptr_t>(a.get());
  const std::wstring expected =
      L"OperandStack (5 entries):\n\tD\t-0.000125\n\tA\t0x" + address.str() + L"\n\tA\t0\n\tD\t1234.5\n\tI\t1234567\n";

  vrdtest::ScopedGlobalLocale grouping(vrdtest::makeGroupingLocale());
  std::wostringstream out;
  out.imbue(std::locale(std::locale::classic(), new WideGroupingNumpunct));
  stack.dump(out);
  EXPECT_EQ(out.str(), expected);
}

// Test that malformed stack use fails with its error and changes nothing:
// empty pops, wrong kinds, removals below the floor, missing entries.
TEST(OperandStackTest, MalformedUseFailsAndLeavesTheStackUnchanged) {
  const std::string underflow = "SPU: operand stack underflow.";
  const std::string mismatch = "SPU: operand stack type mismatch.";
  struct Case {
    const char* name;
    std::size_t floor;
    std::function<void(OperandStack&)> op;
    std::string expected;
  };
  // The stack under test is mixedStack(): I1 D2.5 Sa N I0 F2.
  const std::vector<Case> cases = {
      {"popInt on an array", 0, [](OperandStack& s) { s.popInt(); }, mismatch},
      {"popDouble on an array", 0, [](OperandStack& s) { s.popDouble(); }, mismatch},
      {"string pop of a float array", 0, [](OperandStack& s) { s.popObjectAs<std::wstring>(); }, mismatch},
      {"rule-set pop of a float array", 0, [](OperandStack& s) { s.popObjectAs<Object>(); }, mismatch},
      {"bool-array pop of a float array", 0, [](OperandStack& s) { s.popObjectAs<GC::BoolArray>(); }, mismatch},
      {"plain-doubles pop of a float array", 0, [](OperandStack& s) { s.popObjectAs<GC::PrimitiveDoubles>(); },
       mismatch},
      {"pop at the floor", 6, [](OperandStack& s) { s.popObject(); }, underflow},
      {"popN below the floor", 4, [](OperandStack& s) { s.popN(3); }, underflow},
      {"popN below the bottom", 0, [](OperandStack& s) { s.popN(7); }, underflow},
      {"splitOffTop below the floor", 5,
       [](OperandStack& s) {
         OperandStack t;
         s.splitOffTop(t, 2);
       },
       underflow},
      {"getObjectAt beyond the depth", 0, [](OperandStack& s) { s.getObjectAt(6); }, underflow},
      {"getObjectAt with no object beneath", 0,
       [](OperandStack& s) {
         s.popN(5);
         s.getObjectAt(0);
       },
       underflow},
      {"moveTop beyond the other's depth", 0,
       [](OperandStack& s) {
         OperandStack t;
         t.pushInt(1);
         s.moveTop(t, 2);
       },
       underflow},
      {"pushTopOf an empty stack", 0, [](OperandStack& s) { s.pushTopOf(OperandStack()); }, underflow},
      {"local index out of range", 0, [](OperandStack& s) { s.intAt(2); }, mismatch},
      {"negative local index", 0, [](OperandStack& s) { s.objectAt(-1); }, mismatch},
      {"argument kinds", 0,
       [](OperandStack& s) {
         const int32_t kinds[] = {2, 2};
         s.checkArgumentKinds(kinds, 2);
       },
       mismatch},
      {"argument count above the floor", 5,
       [](OperandStack& s) {
         const int32_t kinds[] = {0, 2};
         s.checkArgumentKinds(kinds, 2);
       },
       underflow},
  };
  for (const Case& c : cases) {
    OperandStack stack = mixedStack();
    stack.setFloor(c.floor);
    const std::wstring before = describeStack(stack);
    EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { c.op(stack); }), c.expected) << c.name;
    if (std::string(c.name).find("with no object beneath") == std::string::npos) {
      EXPECT_EQ(describeStack(stack), before) << c.name;
    }
  }

  OperandStack empty;
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { empty.popInt(); }), underflow);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { empty.popObject(); }), underflow);

  OperandStack ok = mixedStack();
  const int32_t kinds[] = {0, 2};
  ok.setFloor(4);
  ok.checkArgumentKinds(kinds, 2);
  EXPECT_EQ(ok.popObjectAs<GC::FloatArray>()->size(), 2u);
  EXPECT_EQ(ok.popInt(), 0);
}

// Test that a typed pop answers the object of its kind and null for the
// null object, and that an empty pointer pushes the null object.
TEST(OperandStackTest, TypedPopsAnswerTheirKind) {
  OperandStack stack;
  const auto object = std::make_shared<Object>(nullptr);
  stack.pushObject(object);
  stack.pushObject(GC::StringPtr());
  stack.pushObject(std::make_shared<SRB::Enum>());
  EXPECT_EQ(stack.objects()[1].kind(), ObjectKind::EMPTY);
  EXPECT_EQ(stack.popObjectAs<SRB::Enum>()->mValue, -1);
  EXPECT_EQ(stack.popObjectAs<GC::FloatArray>(), nullptr);
  EXPECT_EQ(stack.popObjectAs<Object>(), object);
}

// Test that pushes stop at the depth limit, for single pushes and for copies.
TEST(OperandStackTest, PushesStopAtTheDepthLimit) {
  const std::string overflow = "SPU: operand stack overflow.";
  OperandStack stack;
  for (std::size_t k = 0; k < OperandStack::kMaxDepth; ++k)
    stack.pushInt(1);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { stack.pushDouble(1); }), overflow);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { stack.pushObject(StackObject()); }), overflow);
  stack.popN(1);
  OperandStack two;
  two.pushInt(1);
  two.pushInt(2);
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { stack.pushAll(two); }), overflow);
  EXPECT_EQ(stack.depth(), OperandStack::kMaxDepth - 1);
  stack.pushTopOf(two);
  EXPECT_EQ(stack.depth(), OperandStack::kMaxDepth);
}

// Test the interpreter's fused binary operations against the two checked
// pops and the push they replace: same result, same failure, and the same
// stack afterwards, over stacks of every shape around the floor.
TEST(OperandStackTest, FusedOperationsMatchPopsAndPush) {
  using Build = std::function<void(OperandStack&)>;
  struct Shape {
    const char* name;
    Build build;
  };
  const std::vector<Shape> shapes = {
      {"empty", [](OperandStack&) {}},
      {"two doubles",
       [](OperandStack& s) {
         s.pushDouble(7.5);
         s.pushDouble(2);
       }},
      {"NaN beneath",
       [](OperandStack& s) {
         s.pushInt(3);
         s.pushDouble(std::nan(""));
         s.pushDouble(1);
       }},
      {"two ints",
       [](OperandStack& s) {
         s.pushObject(str(L"a"));
         s.pushInt(12);
         s.pushInt(10);
       }},
      {"equal ints",
       [](OperandStack& s) {
         s.pushInt(-4);
         s.pushInt(-4);
       }},
      {"one double", [](OperandStack& s) { s.pushDouble(1); }},
      {"one int", [](OperandStack& s) { s.pushInt(1); }},
      {"int beneath a double",
       [](OperandStack& s) {
         s.pushInt(1);
         s.pushDouble(2);
       }},
      {"double beneath an int",
       [](OperandStack& s) {
         s.pushDouble(1);
         s.pushInt(2);
       }},
      {"object on top",
       [](OperandStack& s) {
         s.pushDouble(1);
         s.pushObject(StackObject());
       }},
      {"second double below the floor",
       [](OperandStack& s) {
         s.pushDouble(5);
         s.pushDouble(6);
         s.setFloor(1);
       }},
      {"second int below the floor",
       [](OperandStack& s) {
         s.pushInt(5);
         s.pushInt(6);
         s.setFloor(1);
       }},
      {"both at the floor",
       [](OperandStack& s) {
         s.pushInt(5);
         s.pushInt(6);
         s.setFloor(2);
       }},
      {"floor above the top",
       [](OperandStack& s) {
         s.pushDouble(5);
         s.pushDouble(6);
         s.setFloor(3);
       }},
  };
  using Op = std::function<void(OperandStack&)>;
  struct Operation {
    const char* name;
    Op fused;
    Op reference;
  };
  const auto dcmpg = [](double x, double y) { return std::isnan(x) || std::isnan(y) ? 1 : x < y ? -1 : x > y; };
  const std::vector<Operation> operations = {
      {"dsub", [](OperandStack& s) { s.combineDoubles([](double x, double y) { return x - y; }); },
       [](OperandStack& s) {
         const double y = s.popDouble(), x = s.popDouble();
         s.pushDouble(x - y);
       }},
      {"fmod", [](OperandStack& s) { s.combineDoubles([](double x, double y) { return std::fmod(x, y); }); },
       [](OperandStack& s) {
         const double y = s.popDouble(), x = s.popDouble();
         s.pushDouble(std::fmod(x, y));
       }},
      {"ixor", [](OperandStack& s) { s.combineInts([](int32_t x, int32_t y) { return x ^ y; }); },
       [](OperandStack& s) {
         const int32_t y = s.popInt(), x = s.popInt();
         s.pushInt(x ^ y);
       }},
      {"dcmpg", [&](OperandStack& s) { s.compareDoubles(dcmpg); },
       [&](OperandStack& s) {
         const double y = s.popDouble(), x = s.popDouble();
         s.pushInt(dcmpg(x, y));
       }},
      {"if_icmplt", [](OperandStack& s) { s.pushInt(s.testInts([](int32_t x, int32_t y) { return y < x; })); },
       [](OperandStack& s) {
         const int32_t y = s.popInt(), x = s.popInt();
         s.pushInt(y < x);
       }},
  };
  for (const Shape& shape : shapes) {
    for (const Operation& operation : operations) {
      OperandStack fused, reference;
      shape.build(fused);
      shape.build(reference);
      const std::string fusedError = vrdtest::thrownText<std::runtime_error>([&] { operation.fused(fused); });
      const std::string referenceError =
          vrdtest::thrownText<std::runtime_error>([&] { operation.reference(reference); });
      const std::string name = std::string(shape.name) + ", " + operation.name;
      EXPECT_EQ(fusedError, referenceError) << name;
      EXPECT_EQ(describeStack(fused), describeStack(reference)) << name;
      EXPECT_EQ(fused.tags(), reference.tags()) << name;
      EXPECT_EQ(fused.floor(), reference.floor()) << name;
    }
  }
}

// Test that a cursor's unchecked operations, settled into the stack, leave
// what the checked ones leave, on a stack with entries of every kind beneath
// (the cursor's tops start from the stack's counts) and room reserved.
TEST(OperandStackTest, CursorSettlesAsTheCheckedOperations) {
  using Op = std::function<void(OperandStack&)>;
  struct Case {
    const char* name;
    std::function<void(OperandStack::Cursor&)> onCursor;
    Op checked;
  };
  const GC::StringPtr b = str(L"b");
  const std::vector<Case> cases = {
      {"pushes",
       [&](OperandStack::Cursor& c) {
         c.pushInt(4);
         c.pushDouble(0.5);
         c.pushObject(b);
       },
       [&](OperandStack& s) {
         s.pushInt(4);
         s.pushDouble(0.5);
         s.pushObject(b);
       }},
      {"pops by kind",
       [](OperandStack::Cursor& c) {
         c.pushDouble(3);
         c.pushInt(9);
         EXPECT_EQ(c.popInt(), 9);
         EXPECT_EQ(c.popDouble(), 3);
         EXPECT_EQ(c.popObject().as<GC::FloatArray>()->size(), 2u);
       },
       [](OperandStack& s) { s.popObject(); }},
      {"combine and test",
       [](OperandStack::Cursor& c) {
         c.pushDouble(7.5);
         c.pushDouble(2);
         c.combineDoubles([](double x, double y) { return x - y; });
         c.pushInt(6);
         c.pushInt(5);
         c.combineInts([](int32_t x, int32_t y) { return x * y; });
         c.pushInt(30);
         EXPECT_TRUE(c.testInts([](int32_t x, int32_t y) { return x == y; }));
         c.pushDouble(1);
         EXPECT_EQ(c.testDoubles([](double x, double y) { return x > y ? 1 : 0; }), 1);
         c.pushDouble(c.topDouble());
       },
       [](OperandStack& s) { s.pushDouble(2.5); }},
      {"tops and elements",
       [&](OperandStack::Cursor& c) {
         EXPECT_EQ(c.topTag(), OperandStack::OBJECT);
         EXPECT_EQ(c.topObject().as<GC::FloatArray>()->size(), 2u);
         c.intAt(1) = 8;
         c.doubleAt(0) = -1;
         c.objectAt(0) = StackObject(b);
         c.pushObject(StackObject(c.objectAt(0)));
       },
       [&](OperandStack& s) {
         s.intAt(1) = 8;
         s.doubleAt(0) = -1;
         s.objectAt(0) = StackObject(b);
         s.pushObject(StackObject(s.objectAt(0)));
       }},
  };
  for (const Case& c : cases) {
    OperandStack viaCursor = mixedStack(), reference = mixedStack();
    viaCursor.reserve(viaCursor.depth() + 8);
    OperandStack::Cursor cursor = viaCursor.cursor();
    c.onCursor(cursor);
    viaCursor.settle(cursor);
    c.checked(reference);
    EXPECT_EQ(describeStack(viaCursor), describeStack(reference)) << c.name;
    EXPECT_EQ(viaCursor.tags(), reference.tags()) << c.name;
  }
  EXPECT_EQ(b.use_count(), 1) << "popped and settled objects are let go";
}

} // namespace

namespace {

// Test that the common return moves the value on top down over the locals
// beneath it whatever its kind and lets the removed objects go, and that
// it changes nothing when the stack is not in the shape it expects or its
// columns do not hold the locals it is told of.
TEST(OperandStackTest, ReturnOverLocals) {
  // mixedStack(): I1 D2.5 Sa N I0 F2; the locals below the value: the top
  // three before it (a string, the null object, an int) and the value.
  struct Case {
    const char* name;
    std::function<void(OperandStack&)> push;
    std::size_t base, ints, doubles, objects, floor;
    bool done;
    std::wstring after;
  };
  const std::vector<Case> cases = {
      {"int value", [](OperandStack& s) { s.pushInt(5); }, 6, 1, 0, 2, 6, true, L"I1 D2.5 Sa I5"},
      {"double value", [](OperandStack& s) { s.pushDouble(0.5); }, 6, 1, 0, 2, 6, true, L"I1 D2.5 Sa D0.5"},
      {"object value", [](OperandStack& s) { s.pushObject(str(L"r")); }, 6, 1, 0, 2, 6, true, L"I1 D2.5 Sa Sr"},
      {"no locals", [](OperandStack& s) { s.pushInt(5); }, 6, 0, 0, 0, 6, true, L"I1 D2.5 Sa N I0 F2 I5"},
      {"two values above the base", [](OperandStack& s) { s.pushInt(5); }, 5, 1, 0, 1, 5, false, L""},
      {"no value above the base", [](OperandStack&) {}, 6, 1, 0, 2, 6, false, L""},
      {"floor beneath the base", [](OperandStack& s) { s.pushInt(5); }, 6, 1, 0, 2, 4, false, L""},
      {"more locals than entries", [](OperandStack& s) { s.pushInt(5); }, 6, 2, 1, 4, 6, false, L""},
      {"more int locals than ints", [](OperandStack& s) { s.pushInt(5); }, 6, 4, 0, 0, 6, false, L""},
      {"more double locals than doubles", [](OperandStack& s) { s.pushInt(5); }, 6, 0, 2, 0, 6, false, L""},
      {"more object locals than objects", [](OperandStack& s) { s.pushInt(5); }, 6, 0, 0, 4, 6, false, L""},
      {"int value with every int a local", [](OperandStack& s) { s.pushInt(5); }, 6, 3, 0, 0, 6, false, L""},
      {"double value with every double a local", [](OperandStack& s) { s.pushDouble(5); }, 6, 0, 2, 0, 6, false,
       L""},
      {"object value with every object a local", [](OperandStack& s) { s.pushObject(str(L"r")); }, 6, 0, 0, 4, 6,
       false, L""},
  };
  for (const Case& c : cases) {
    OperandStack stack = mixedStack();
    c.push(stack);
    stack.setFloor(c.floor);
    const std::wstring before = describeStack(stack);
    const bool done = stack.returnOverLocals(c.base, c.ints + c.doubles + c.objects, c.ints, c.doubles, c.objects, 2);
    EXPECT_EQ(done, c.done) << c.name;
    if (done) {
      EXPECT_EQ(describeStack(stack), c.after) << c.name;
      EXPECT_EQ(stack.floor(), 2u) << c.name;
    } else {
      EXPECT_EQ(describeStack(stack), before) << c.name;
      EXPECT_EQ(stack.floor(), c.floor) << c.name;
    }
  }

  // The removed references are let go at once.
  OperandStack stack;
  const auto local = str(L"local");
  stack.pushObject(local);
  stack.pushDouble(1.5);
  stack.setFloor(1);
  ASSERT_TRUE(stack.returnOverLocals(1, 1, 0, 0, 1, 0));
  EXPECT_EQ(local.use_count(), 1);
  EXPECT_EQ(describeStack(stack), L"D1.5");
}

} // namespace
