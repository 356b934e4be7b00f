//===- tests/core/splits/SplitPatternRowsTest.cpp - Building split patterns ===//
#include "core/splits/SplitPatternRows.h"
#include "core/splits/SplitNode.h"

#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/rules/SRB.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

namespace {

struct Enum {
  int32_t mValue;
};
using Arg = std::variant<Enum, double, int32_t, std::shared_ptr<GC::SplitNode>>;

/// A processor that calls the construction rows as a rule's code would.
class PatternRun {
public:
  PatternRun() : mProcessor(vrdproc::makeContext(), nullptr) {
    // The static core has no vrd::init to install the rows.
    static std::once_flag installed;
    std::call_once(installed, [] { splits::installSplitRows(); });
  }

  /// Calls \p name(\p types) with \p args pushed in order; answers the node
  /// the row pushed (null for the void rows).
  std::shared_ptr<GC::SplitNode> call(const char* name, const char* types, const std::vector<Arg>& args) {
    const uint32_t row = BuiltinDispatch::findRow(name, types);
    EXPECT_LT(row, kBuiltinCount) << name << "(" << types << ")";
    OperandStack& stack = mProcessor.mOperandStack;
    for (const Arg& arg : args) {
      if (const auto* e = std::get_if<Enum>(&arg)) {
        auto constant = std::make_shared<SRB::Enum>();
        constant->mValue = e->mValue;
        stack.pushObject(StackObject(constant));
      } else if (const auto* d = std::get_if<double>(&arg))
        stack.pushDouble(*d);
      else if (const auto* i = std::get_if<int32_t>(&arg))
        stack.pushInt(*i);
      else
        stack.pushObject(StackObject(std::get<std::shared_ptr<GC::SplitNode>>(arg)));
    }
    const std::size_t depth = stack.depth();
    mProcessor.callBuiltin(stack, row);
    if (stack.depth() + args.size() == depth)
      return nullptr;
    EXPECT_EQ(stack.topTag(), OperandStack::OBJECT);
    return stack.popObjectAs<GC::SplitNode>();
  }

  std::shared_ptr<GC::SplitNode> root() { return call("_$createSplitRoot", "int", {int32_t(0)}); }
  std::shared_ptr<GC::SplitNode> leaf(double size) {
    return call("_$createSplitNode", "Scale,float,bool,int", {Enum{GC::SCALE_ABS}, size, int32_t(0), int32_t(0)});
  }
  std::shared_ptr<GC::SplitNode> group() {
    return call("_$createSplitNode", "Scale,float,bool,int", {Enum{GC::SCALE_REL}, 1.0, int32_t(1), int32_t(1)});
  }
  void add(const std::shared_ptr<GC::SplitNode>& parent, const std::shared_ptr<GC::SplitNode>& child) {
    call("_$addSplitNode", "SplitNode,SplitNode", {parent, child});
  }

  vrdproc::TestProcessor mProcessor;
};

enum class Kind { LEAF, SIZED, COMPONENT };

/// Every field the construction rows set, as one row of expectations.
struct Expected {
  Kind mKind;
  int32_t mValueFunction;
  double mValueConstant;
  // Sized nodes.
  int32_t mConstraint = 0;
  bool mRepeat = false;
  int32_t mValue2Function = -1;
  double mValue2 = 0.0;
  // Component nodes.
  int32_t mSelector = -1;
  int32_t mCombineOperator = 0;
};

void expectNode(const std::shared_ptr<GC::SplitNode>& node, const Expected& e, const std::string& name) {
  ASSERT_NE(node, nullptr) << name;
  EXPECT_EQ(node->mValueFunction, e.mValueFunction) << name;
  EXPECT_EQ(node->mValueConstant, e.mValueConstant) << name;
  EXPECT_EQ(node->mOpSeq, -1) << name;
  EXPECT_EQ(node->mTrackerNode, nullptr) << name;
  EXPECT_EQ(node->mParent, nullptr) << name;
  EXPECT_TRUE(GC::childrenOf(*node).empty()) << name;
  if (e.mKind == Kind::COMPONENT) {
    const auto* c = dynamic_cast<const GC::CSplitNode*>(node.get());
    ASSERT_NE(c, nullptr) << name << ": a component node";
    EXPECT_EQ(c->mSelector, e.mSelector) << name;
    EXPECT_EQ(c->mCombineOperator, e.mCombineOperator) << name;
    return;
  }
  const auto* s = dynamic_cast<const GC::SSplitNode*>(node.get());
  ASSERT_NE(s, nullptr) << name << ": a sized node";
  EXPECT_EQ(dynamic_cast<const GC::SNLeaf*>(s) != nullptr, e.mKind == Kind::LEAF) << name;
  EXPECT_EQ(s->mConstraint, e.mConstraint) << name;
  EXPECT_EQ(s->mRepeat, e.mRepeat) << name;
  EXPECT_EQ(s->mValue2Function, e.mValue2Function) << name;
  EXPECT_EQ(s->mValue2, e.mValue2) << name;
  EXPECT_FALSE(s->mSizeSet) << name;
  EXPECT_EQ(s->mRepetitions, 1) << name;
  EXPECT_TRUE(s->mRemainderLeaves.empty()) << name;
}

} // namespace

// Test that each of the 17 node rows, called through the builtin dispatch,
// makes the node kind its signature names with every field set as the call
// says.
TEST(SplitPatternRowsTest, NodeRowsFillEveryField) {
  struct Case {
    const char* mTypes;
    std::vector<Arg> mArgs;
    Expected mExpected;
  };
  const Enum rel{GC::SCALE_REL}, abs{GC::SCALE_ABS}, flt{GC::SCALE_FLT}, ratio{GC::SCALE_RATIO};
  const Enum connect{GC::COMBINE_CONNECT};
  const int32_t t = 1, f = 0;
  const std::vector<Case> cases = {
      // 556: a zero group flag makes a leaf that never repeats.
      {"Scale,float,bool,int", {rel, 0.3, t, f}, {Kind::LEAF, -1, 0.3, GC::SCALE_REL, false}},
      {"Scale,float,bool,int", {rel, 0.3, t, int32_t(1)}, {Kind::SIZED, -1, 0.3, GC::SCALE_REL, true}},
      {"Scale,float,bool,int", {rel, 0.3, f, int32_t(2)}, {Kind::SIZED, -1, 0.3, GC::SCALE_REL, false}},
      {"Scale,float,bool,int", {abs, 2.5, t, f}, {Kind::LEAF, -1, 2.5, GC::SCALE_ABS, false, -1, 0.0}},
      // 559
      {"Scale,int,bool,int", {flt, int32_t(7), f, f}, {Kind::LEAF, 7, 0.0, GC::SCALE_FLT, false, -1, 0.0}},
      // 557, 558
      {"Scale,float,float,bool,int", {ratio, 1.5, 0.25, t, t}, {Kind::SIZED, -1, 1.5, GC::SCALE_RATIO, true, -1, 0.25}},
      {"Scale,float,int,bool,int", {abs, 1.5, int32_t(4), f, f}, {Kind::LEAF, -1, 1.5, GC::SCALE_ABS, false, 4, 0.0}},
      // 560, 561
      {"Scale,int,float,bool,int", {rel, int32_t(3), -2.0, t, f}, {Kind::LEAF, 3, 0.0, GC::SCALE_REL, false, -1, -2.0}},
      {"Scale,int,int,bool,int",
       {rel, int32_t(3), int32_t(9), t, t},
       {Kind::SIZED, 3, 0.0, GC::SCALE_REL, true, 9, 0.0}},
      // 551, 553: the separate flag picks the combine operator.
      {"Comp,float,bool,int", {Enum{5}, 0.5, t, f}, {Kind::COMPONENT, -1, 0.5, 0, false, -1, 0.0, 5, 0}},
      {"Comp,float,bool,int", {Enum{5}, 0.5, f, t}, {Kind::COMPONENT, -1, 0.5, 0, false, -1, 0.0, 5, 1}},
      {"Comp,int,bool,int", {Enum{12}, int32_t(2), f, f}, {Kind::COMPONENT, 2, 0.0, 0, false, -1, 0.0, 12, 1}},
      {"Comp,int,bool,int", {Enum{12}, int32_t(2), t, f}, {Kind::COMPONENT, 2, 0.0, 0, false, -1, 0.0, 12, 0}},
      // 550, 552: the combine operator as given.
      {"Comp,float,CombineOperator,int",
       {Enum{1}, 0.0, connect, f},
       {Kind::COMPONENT, -1, 0.0, 0, false, -1, 0.0, 1, 2}},
      {"Comp,int,CombineOperator,int",
       {Enum{3}, int32_t(6), Enum{1}, t},
       {Kind::COMPONENT, 6, 0.0, 0, false, -1, 0.0, 3, 1}},
      // 554, 562, 564 with a float; 555, 563, 565 with an int.
      {"InnerRectangle,float,bool,int", {Enum{1}, 4.0, t, f}, {Kind::COMPONENT, -1, 4.0, 0, false, -1, 0.0, 1, 0}},
      {"Setback,float,bool,int", {Enum{2}, 4.0, f, f}, {Kind::COMPONENT, -1, 4.0, 0, false, -1, 0.0, 2, 1}},
      {"ShapeLUO,float,bool,int", {Enum{3}, 4.0, t, t}, {Kind::COMPONENT, -1, 4.0, 0, false, -1, 0.0, 3, 0}},
      {"InnerRectangle,int,bool,int", {Enum{0}, int32_t(8), f, f}, {Kind::COMPONENT, 8, 0.0, 0, false, -1, 0.0, 0, 1}},
      {"Setback,int,bool,int", {Enum{4}, int32_t(8), t, f}, {Kind::COMPONENT, 8, 0.0, 0, false, -1, 0.0, 4, 0}},
      {"ShapeLUO,int,bool,int", {Enum{1}, int32_t(8), f, t}, {Kind::COMPONENT, 8, 0.0, 0, false, -1, 0.0, 1, 1}},
  };
  for (const Case& c : cases) {
    PatternRun run;
    const std::shared_ptr<GC::SplitNode> node = run.call("_$createSplitNode", c.mTypes, c.mArgs);
    const std::string name = std::string(c.mTypes) + " #" + std::to_string(&c - cases.data());
    expectNode(node, c.mExpected, name);
    EXPECT_EQ(run.mProcessor.mOperandStack.depth(), 0u) << name << ": every argument taken, the trailing int too";
  }
}

// Test that the root ignores its argument and carries size routine 0 (not
// -1), size 0, selector -1 and SEPARATE, which the evaluation relies on.
TEST(SplitPatternRowsTest, RootsAreEqualWhateverTheArgument) {
  PatternRun run;
  for (int32_t argument : {0, 5, -3}) {
    const auto root = run.call("_$createSplitRoot", "int", {argument});
    expectNode(root, {Kind::COMPONENT, 0, 0.0, 0, false, -1, 0.0, -1, 0}, "root " + std::to_string(argument));
  }
}

// Test that children keep their call order with parent links, that the
// operation sequence is set, and that the pointer pushed is the node's base
// (a leaf read back through the stack is the same object).
TEST(SplitPatternRowsTest, LinkingKeepsOrderAndParents) {
  PatternRun run;
  const auto root = run.root();
  const auto a = run.leaf(1.0), b = run.group(), c = run.leaf(3.0);
  for (const auto& child : {a, b, c})
    run.add(root, child);
  run.call("_$addOpSeq", "SplitNode,int", {b, int32_t(4)});
  const auto& children = GC::childrenOf(*root);
  ASSERT_EQ(children.size(), 3u);
  EXPECT_EQ(children[0], a);
  EXPECT_EQ(children[1], b);
  EXPECT_EQ(children[2], c);
  for (const auto& child : children)
    EXPECT_EQ(child->mParent, root.get());
  EXPECT_EQ(b->mOpSeq, 4);
  EXPECT_EQ(a->mOpSeq, -1);
  EXPECT_EQ(dynamic_cast<GC::SNLeaf*>(c.get())->mValueConstant, 3.0);
}

// Test that a pattern lives as long as its root: the parent links do not
// own, so dropping the root frees every node.
TEST(SplitPatternRowsTest, DroppingTheRootFreesThePattern) {
  std::weak_ptr<GC::SplitNode> leafSeen, groupSeen, rootSeen;
  {
    PatternRun run;
    auto root = run.root();
    auto group = run.group();
    auto leaf = run.leaf(1.0);
    run.add(group, leaf);
    run.add(root, group);
    leafSeen = leaf;
    groupSeen = group;
    rootSeen = root;
  }
  EXPECT_TRUE(leafSeen.expired());
  EXPECT_TRUE(groupSeen.expired());
  EXPECT_TRUE(rootSeen.expired());
}

// Test that a null node (the rule's null object) ends the run with the
// dispatch's own text instead of being dereferenced, and that the run turns
// it into the shape's error.
TEST(SplitPatternRowsTest, NullNodesEndTheRun) {
  struct Case {
    const char* mName;
    const char* mTypes;
    int mNullAt;
    const char* mText;
  };
  const std::vector<Case> cases = {
      {"_$addSplitNode", "SplitNode,SplitNode", 0, "SPU: _$addSplitNode(): argument 1 is empty."},
      {"_$addSplitNode", "SplitNode,SplitNode", 1, "SPU: _$addSplitNode(): argument 2 is empty."},
      {"_$addOpSeq", "SplitNode,int", 0, "SPU: _$addOpSeq(): argument 1 is empty."},
  };
  for (const Case& c : cases) {
    PatternRun setup;
    const std::shared_ptr<GC::SplitNode> node = setup.leaf(1.0);
    const auto interpret = [&](Processor& p) {
      OperandStack& stack = p.mOperandStack;
      const auto pushNode = [&](bool null) { stack.pushObject(null ? StackObject() : StackObject(node)); };
      pushNode(c.mNullAt == 0);
      if (std::string(c.mTypes) == "SplitNode,int")
        stack.pushInt(1);
      else
        pushNode(c.mNullAt == 1);
      p.callBuiltin(stack, BuiltinDispatch::findRow(c.mName, c.mTypes));
      p.returnFromMethod();
    };
    vrdproc::TestProcessor processor(vrdproc::makeContext(), interpret);
    SRB::Method rule = vrdproc::makeMethod(L"Default$Lot", 0, {}, 1);
    ShapeHolder shape;
    processor.run(shape.get(), &rule, std::make_shared<Object>(nullptr), nullptr, 0);
    EXPECT_EQ(processor.mError, -1) << c.mText;
    EXPECT_EQ(processor.mErrorText, std::wstring(c.mText, c.mText + std::char_traits<char>::length(c.mText)));
    EXPECT_TRUE(GC::childrenOf(*node).empty());
    EXPECT_EQ(node->mOpSeq, -1);
  }
}

// Test that a link that would close a cycle of shared pointers is refused
// and leaves the pattern as it was (and freeable), while a node under two
// parents and patterns built top-down or bottom-up are stored unchanged.
TEST(SplitPatternRowsTest, CyclesAreRefused) {
  const std::string cycle = "SplitNode: adding this child would make a cycle";
  std::vector<std::weak_ptr<GC::SplitNode>> seen;
  {
    PatternRun run;
    // Self-add.
    const auto self = run.group();
    seen.push_back(self);
    try {
      run.add(self, self);
      ADD_FAILURE() << "self-add accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), cycle);
    }
    EXPECT_TRUE(GC::childrenOf(*self).empty());
    EXPECT_EQ(self->mParent, nullptr);

    // An ancestor below its grandchild.
    const auto top = run.group(), middle = run.group(), bottom = run.group();
    run.add(top, middle);
    run.add(middle, bottom);
    EXPECT_THROW(run.add(bottom, top), std::runtime_error);
    EXPECT_TRUE(GC::childrenOf(*bottom).empty());
    EXPECT_EQ(top->mParent, nullptr);
    seen.insert(seen.end(), {top, middle, bottom});

    // A node under two parents is kept; linking it above one of them is not.
    const auto a = run.group(), b = run.group(), c = run.group();
    run.add(a, b);
    run.add(c, b);
    EXPECT_EQ(GC::childrenOf(*a).size(), 1u);
    EXPECT_EQ(GC::childrenOf(*c).size(), 1u);
    EXPECT_EQ(b->mParent, c.get()) << "the last parent wins, as stored";
    EXPECT_THROW(run.add(b, a), std::runtime_error);
    EXPECT_TRUE(GC::childrenOf(*b).empty());
    seen.insert(seen.end(), {a, b, c});
  }
  for (const auto& node : seen)
    EXPECT_TRUE(node.expired()) << "no cycle was stored";

  // Three levels, built top-down and bottom-up, give the same shape.
  for (bool topDown : {true, false}) {
    PatternRun run;
    const auto root = run.root(), group = run.group(), leaf = run.leaf(2.0);
    if (topDown) {
      run.add(root, group);
      run.add(group, leaf);
    } else {
      run.add(group, leaf);
      run.add(root, group);
    }
    ASSERT_EQ(GC::childrenOf(*root).size(), 1u);
    EXPECT_EQ(GC::childrenOf(*root)[0], group);
    ASSERT_EQ(GC::childrenOf(*group).size(), 1u);
    EXPECT_EQ(GC::childrenOf(*group)[0], leaf);
    EXPECT_EQ(leaf->mParent, group.get());
    EXPECT_EQ(group->mParent, root.get());
  }
}
