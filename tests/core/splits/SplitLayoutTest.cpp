//===- tests/core/splits/SplitLayoutTest.cpp - Sizing and records of patterns ===//
#include "core/splits/SplitNode.h"
#include "core/splits/SplitPatternRows.h"

#include "core/processor/BuiltinDispatch.h"
#include "core/processor/Processor.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/processor/SRTracker.h"
#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"
#include "support/SplitPatterns.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

/// A pattern node as a test writes it down.
struct Part {
  int32_t mScale = GC::SCALE_ABS;
  double mValue = 0.0;
  bool mRepeat = false;
  std::vector<Part> mChildren;
  /// A group node even without children.
  bool mGroup = false;
};

Part node(int32_t scale, double value, bool repeat = false, std::vector<Part> children = {}, bool isGroup = false) {
  Part part;
  part.mScale = scale;
  part.mValue = value;
  part.mRepeat = repeat;
  part.mChildren = std::move(children);
  part.mGroup = isGroup;
  return part;
}
Part absolute(double v) {
  return node(GC::SCALE_ABS, v);
}
Part relative(double v) {
  return node(GC::SCALE_REL, v);
}
Part floating(double v) {
  return node(GC::SCALE_FLT, v);
}
Part ratio(double v) {
  return node(GC::SCALE_RATIO, v);
}
/// An open repeat group: RATIO 1 with the repeat flag.
Part group(std::vector<Part> children) {
  return node(GC::SCALE_RATIO, 1.0, true, std::move(children), true);
}
Part repeatRoot(std::vector<Part> children) {
  return node(GC::SCALE_ABS, 0.0, true, std::move(children), true);
}
Part root(std::vector<Part> children) {
  return node(GC::SCALE_ABS, 0.0, false, std::move(children), true);
}

/// Builds patterns through the construction rows, as compiled rules do.
class PatternBuilder {
public:
  explicit PatternBuilder(const EnvironmentSettings& settings = {})
      : mProcessor(vrdproc::makeContext(nullptr, settings), nullptr) {
    // The static core has no vrd::init to install the rows.
    static std::once_flag installed;
    std::call_once(installed, [] { splits::installSplitRows(); });
  }

  std::shared_ptr<GC::SSplitNode> build(const Part& part) {
    OperandStack& stack = mProcessor.mOperandStack;
    auto scale = std::make_shared<SRB::Enum>();
    scale->mValue = part.mScale;
    stack.pushObject(StackObject(scale));
    stack.pushDouble(part.mValue);
    stack.pushInt(part.mRepeat ? 1 : 0);
    stack.pushInt(part.mGroup || !part.mChildren.empty() ? 1 : 0);
    mProcessor.callBuiltin(stack, BuiltinDispatch::findRow("_$createSplitNode", "Scale,float,bool,int"));
    const auto node = stack.popObjectAs<GC::SplitNode>();
    for (const Part& child : part.mChildren) {
      const auto built = build(child);
      stack.pushObject(StackObject(std::shared_ptr<GC::SplitNode>(node)));
      stack.pushObject(StackObject(std::shared_ptr<GC::SplitNode>(built)));
      mProcessor.callBuiltin(stack, BuiltinDispatch::findRow("_$addSplitNode", "SplitNode,SplitNode"));
    }
    return std::dynamic_pointer_cast<GC::SSplitNode>(node);
  }

  std::vector<double> layOut(GC::SSplitNode& pattern, double extent) {
    EXPECT_EQ(GC::layoutSplitPattern(mProcessor, pattern, extent), nullptr);
    std::vector<SplitLeafRecord> records;
    pattern.collectLeaves(records, nullptr);
    std::vector<double> sizes;
    for (const SplitLeafRecord& r : records)
      sizes.push_back(r.mSize);
    return sizes;
  }

  vrdproc::TestProcessor mProcessor;
};

} // namespace

// Test the layouts whose sizes are known by hand: fixed, relative, floating
// and ratio parts, sized and open repeats, remainder leaves and clipping.
TEST(SplitLayoutTest, SizingTable) {
  struct Case {
    const char* mName;
    Part mPattern;
    double mExtent;
    std::vector<double> mSizes;
  };
  const std::vector<Case> cases = {
      {"abs flt abs", root({absolute(2), floating(1), absolute(2)}), 10, {2, 6, 2}},
      {"abs rel flt", root({absolute(2), relative(0.5), floating(1)}), 10, {2, 5, 3}},
      {"overflow empties flt", root({absolute(6), absolute(6), floating(1)}), 10, {6, 4}},
      {"ratios", root({absolute(2), ratio(1), ratio(3)}), 10, {2, 2, 6}},
      {"floating shrink", root({absolute(2), floating(1), floating(3)}), 3, {2, 0.25, 0.75}},
      {"repeat root remainder", repeatRoot({absolute(2), absolute(3)}), 12, {2, 3, 2, 3, 2}},
      {"repeat root two remainders", repeatRoot({absolute(2), absolute(3)}), 13, {2, 3, 2, 3, 2, 1}},
      {"repeat root floating", repeatRoot({floating(1)}), 3.5, vrdtest::repeated(4, 0.875)},
      {"repeat root no more room", repeatRoot({absolute(2), floating(0.1)}), 4.3, {2, 0.15, 2, 0.15}},
      {"open group fixed", root({absolute(2), group({absolute(1)}), absolute(2)}), 10,
       vrdtest::concat({{2}, vrdtest::repeated(6, 1), {2}})},
      {"open group remainder", root({absolute(2), group({absolute(1)}), absolute(2)}), 10.5,
       vrdtest::concat({{2}, vrdtest::repeated(6, 1), {0.5, 2}})},
      {"open group floating", root({absolute(2), group({floating(1)}), absolute(2)}), 10.5,
       vrdtest::concat({{2}, vrdtest::repeated(7, 6.5 / 7), {2}})},
      {"two open groups", root({absolute(1), group({floating(2)}), group({floating(3)})}), 13,
       vrdtest::concat({{1}, vrdtest::repeated(3, 2), vrdtest::repeated(2, 3)})},
      {"open group mixed",
       root({absolute(1), group({absolute(1), floating(1)})}),
       8.3,
       {1, 1, 0.825, 1, 0.825, 1, 0.825, 1, 0.825}},
      {"fixed repeat then open", root({node(GC::SCALE_ABS, 4, true, {absolute(1.5)}, true), group({floating(1)})}), 10,
       vrdtest::concat({{1.5, 1.5, 1.0}, vrdtest::repeated(6, 1)})},
      {"zero abs", root({absolute(0), absolute(2), floating(1)}), 10, {2, 8}},
      {"zero flt", root({absolute(2), floating(0), floating(1)}), 10, {2, 8}},
      {"zero rel", root({relative(0), absolute(2), floating(1)}), 10, {2, 8}},
      {"zero ratio", root({ratio(0), absolute(2), ratio(1)}), 10, {2, 8}},
  };
  for (const Case& c : cases) {
    PatternBuilder builder;
    const auto pattern = builder.build(c.mPattern);
    ASSERT_NE(pattern, nullptr) << c.mName;
    const std::vector<double> sizes = builder.layOut(*pattern, c.mExtent);
    ASSERT_EQ(sizes.size(), c.mSizes.size()) << c.mName;
    for (std::size_t i = 0; i < sizes.size(); ++i)
      EXPECT_NEAR(sizes[i], c.mSizes[i], 1e-12) << c.mName << " record " << i;
  }
}

namespace {

/// A random pattern tree: depth <= 3, every scale, repeats. ABS and REL
/// content is kept small enough never to overflow the extent.
Part randomPart(std::mt19937& random, int depth, double& fixedBudget) {
  std::uniform_int_distribution<int> kind(0, 4);
  std::uniform_real_distribution<double> value(0.1, 3.0);
  const int k = depth < 3 ? kind(random) : kind(random) % 4;
  if (k == 4) {
    Part g = group({});
    const int n = 1 + static_cast<int>(random() % 3);
    // Open repeat content is laid out as often as it fits: only floating
    // content keeps its sum tied to the extent.
    for (int i = 0; i < n; ++i)
      g.mChildren.push_back(floating(value(random)));
    return g;
  }
  Part p = node(k, value(random));
  if (k == GC::SCALE_ABS) {
    p.mValue = std::min(p.mValue, fixedBudget * 0.5);
    fixedBudget -= p.mValue;
  } else if (k == GC::SCALE_REL) {
    p.mValue = std::min(0.05, fixedBudget * 0.5 / 100.0);
    fixedBudget -= p.mValue * 100.0;
  }
  return p;
}

} // namespace

// Test the sizing invariants on random patterns: sums fill the extent when
// floating or ratio content exists, no size is negative, the floating
// leaves of one group share one factor, REL parts keep value x extent.
TEST(SplitLayoutTest, RandomPatternInvariants) {
  std::mt19937 random(20261228);
  for (int trial = 0; trial < 1000; ++trial) {
    const double extent = 100.0;
    double budget = 40.0;
    Part top = root({});
    const int n = 1 + static_cast<int>(random() % 5);
    for (int i = 0; i < n; ++i)
      top.mChildren.push_back(randomPart(random, 1, budget));
    top.mChildren.push_back(floating(1.0 + static_cast<double>(random() % 3)));
    PatternBuilder builder;
    const auto pattern = builder.build(top);
    const std::vector<double> sizes = builder.layOut(*pattern, extent);
    double sum = 0.0;
    for (double s : sizes) {
      EXPECT_GE(s, 0.0) << "trial " << trial;
      sum += s;
    }
    EXPECT_NEAR(sum, extent, 1e-9) << "trial " << trial;
    // Root-level floating leaves share one factor; REL leaves are exact.
    double factor = -1.0;
    for (std::size_t i = 0; i < top.mChildren.size(); ++i) {
      const auto* child = dynamic_cast<const GC::SSplitNode*>(pattern->mChildren[i].get());
      const Part& part = top.mChildren[i];
      if (part.mGroup)
        continue;
      if (part.mScale == GC::SCALE_REL) {
        EXPECT_NEAR(child->mSpace, part.mValue * extent, 1e-12) << "trial " << trial;
      }
      if (part.mScale == GC::SCALE_FLT) {
        const double f = child->mSpace / part.mValue;
        if (factor < 0.0)
          factor = f;
        EXPECT_NEAR(f, factor, 1e-9) << "trial " << trial;
      }
    }
  }
}

// Test the record order of a repeat group and that a second layout frees the
// first's remainder leaves and gives the records of a fresh pattern.
TEST(SplitLayoutTest, RecordsOfRepeatsAndRelayout) {
  PatternBuilder builder;
  const auto pattern = builder.build(repeatRoot({absolute(1), absolute(2)}));
  pattern->mChildren[0]->mOpSeq = 5;
  pattern->mChildren[1]->mOpSeq = 6;
  std::vector<SplitLeafRecord> records;
  GC::layoutSplitPattern(builder.mProcessor, *pattern, 10);
  pattern->collectLeaves(records, nullptr);
  ASSERT_EQ(records.size(), 7u);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(records[static_cast<std::size_t>(i)].mOpSeq, i % 2 == 0 ? 5 : 6) << i;
  EXPECT_EQ(records[6].mOpSeq, 5);
  EXPECT_DOUBLE_EQ(records[6].mSize, 1.0);
  EXPECT_EQ(pattern->countRecords(), 7);

  const std::vector<double> again = builder.layOut(*pattern, 10.5);
  PatternBuilder fresh;
  const auto other = fresh.build(repeatRoot({absolute(1), absolute(2)}));
  EXPECT_EQ(again, fresh.layOut(*other, 10.5));
  EXPECT_EQ(pattern->mRemainderLeaves.size(), 2u);
}

// Test that an emptied leaf gives no record while a leaf clipped to 0 by the
// last pass gives a record of size 0.
TEST(SplitLayoutTest, EmptiedAndClippedLeaves) {
  PatternBuilder builder;
  // The 0 leaf is emptied in pass 0: no record.
  EXPECT_EQ(builder.layOut(*builder.build(root({absolute(0), absolute(3)})), 10), (std::vector<double>{3}));
  // A ratio group of fixed content longer than its share: pass 6 cuts the
  // first leaf at the group's end and the second to 0, which keeps its
  // record.
  const auto pattern =
      builder.build(root({absolute(2), node(GC::SCALE_RATIO, 1, false, {absolute(5), absolute(1)}, true)}));
  EXPECT_EQ(builder.layOut(*pattern, 4), (std::vector<double>{2, 2, 0}));
}

// Test the debug text of a leaf and that a group indents its children.
TEST(SplitLayoutTest, PrintFormat) {
  PatternBuilder builder;
  const auto pattern = builder.build(root({absolute(2), floating(1)}));
  builder.layOut(*pattern, 10);
  std::ostringstream leaf;
  dynamic_cast<const GC::SSplitNode&>(*pattern->mChildren[1]).print(leaf, 3);
  EXPECT_EQ(leaf.str().rfind("   SNLeaf at 0x", 0), 0u) << leaf.str();
  EXPECT_NE(leaf.str().find(",  constraint = 2, repeat = 0, repetitions = 1, opSeq = -1, mValue = 1, mSpace = 8, "
                            "mUsedSpace = 0, mFloatingSpace = 8, mSizeSet = 0, mRemainderLeaves(0)\n"),
            std::string::npos)
      << leaf.str();
  std::ostringstream all;
  pattern->print(all, 0);
  const std::string text = all.str();
  EXPECT_EQ(text.rfind("SSplitNode at 0x", 0), 0u);
  EXPECT_NE(text.find("\n   SNLeaf at 0x"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

// Test the bounds: tiny content over a long extent saturates the counts at
// maxDerivationWidth + 1 quickly, an empty content gets no repetition, and
// a size function's NaN empties its part.
TEST(SplitLayoutTest, BoundedRepetitions) {
  EnvironmentSettings settings;
  settings.maxDerivationWidth = 1000;
  for (const Part& p : {repeatRoot({absolute(1e-7)}), root({group({absolute(1e-7)})})}) {
    PatternBuilder builder(settings);
    const auto pattern = builder.build(p);
    GC::layoutSplitPattern(builder.mProcessor, *pattern, 1000);
    EXPECT_GT(pattern->countRecords(), 1000);
    EXPECT_LE(pattern->countRecords(), 1002 + 1);
  }
  PatternBuilder builder;
  const auto empty = builder.build(repeatRoot({absolute(1e-9)}));
  GC::layoutSplitPattern(builder.mProcessor, *empty, 10);
  EXPECT_EQ(empty->mRepetitions, 0);

  const auto nan = builder.build(root({absolute(2), floating(1)}));
  nan->mChildren[1]->mValueConstant = std::numeric_limits<double>::quiet_NaN();
  builder.mProcessor.mFloatCheck = 0;
  EXPECT_EQ(builder.layOut(*nan, 10), (std::vector<double>{2}));
}

namespace {

/// A processor over host local edits (key below "/shapeTree/localEdits/",
/// float value) with a current shape and a tracker at a fresh root.
struct EditedLayout {
  explicit EditedLayout(const std::wstring& key) {
    context = vrdproc::makeContext();
    context->addFloatLocalEdit(L"/shapeTree/localEdits/" + key, 5.0);
    {
      std::unique_lock<ReaderWriterLock> lock(context->mAttributeStore.getLock());
      context->mAttributeStore.getAttributeId(L"h", 2);
    }
    processor = std::make_unique<Processor>(context, false, false, nullptr);
    processor->mPredecessorShape = &root;
    processor->mShapeStack.push(std::make_unique<Shape>());
    processor->mSRTracker->newRoot();
  }
  std::shared_ptr<DerivationContext> context;
  Shape root;
  std::unique_ptr<Processor> processor;
};

} // namespace

// Test the entry's choice of path: without a tracker the plain layout; with
// host edits below the tracker a nested repeat (the root counts) warns and
// lays out plainly.
TEST(SplitLayoutTest, LocallyEditedEntry) {
  PatternBuilder plain;
  const Part nested = repeatRoot({node(GC::SCALE_ABS, 2, true, {absolute(1)}, true)});
  const std::vector<double> expected = plain.layOut(*plain.build(nested), 3);
  EXPECT_EQ(expected, (std::vector<double>{1, 1, 1}));

  EditedLayout edited(L"0;(0.0.2);h");
  ASSERT_TRUE(edited.processor->mSRTracker->hasEditsBelow());
  const auto pattern = PatternBuilder().build(nested);
  EXPECT_EQ(GC::layoutSplitPattern(*edited.processor, *pattern, 3), nullptr);
  std::vector<SplitLeafRecord> records;
  pattern->collectLeaves(records, nullptr);
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i)
    EXPECT_EQ(records[i].mSize, expected[i]) << i;
  ASSERT_EQ(edited.processor->mErrors.size(), 1u);
  EXPECT_NE(edited.processor->mErrors[0]->message.find(
                L"Nested repeat with potential local edits detected that cannot be handled. Local edits ignored."),
            std::wstring::npos);
}

// Test the tracking record of a repeat: one shape and one tracker node per
// record; the first repetition keeps the leaves' own nodes, later ones and
// the remainder leaf get unrolled copies below the repeat's node.
TEST(SplitLayoutTest, TrackedRecordsOfARepeat) {
  PatternBuilder builder;
  Processor& processor = builder.mProcessor;
  processor.mSRTracker = std::make_unique<SRTracker>(&processor, false);
  SRTrackerNode* start = processor.mSRTracker->newRoot();
  const auto pattern = builder.build(repeatRoot({absolute(1), absolute(2)}));
  Shape current;
  SplitTracking tracking;
  tracking.mProcessor = &processor;
  tracking.mTracker = processor.mSRTracker.get();
  tracking.mCurrentShape = &current;
  GC::layoutSplitPattern(processor, *pattern, 7);
  EXPECT_EQ(processor.mSRTracker->mCurrent, start);
  SRTrackerNode* repeatNode = pattern->mTrackerNode;
  ASSERT_NE(repeatNode, nullptr);
  EXPECT_EQ(repeatNode->mKind, SRTracker::KIND_REPEAT);
  EXPECT_EQ(repeatNode->mParent, start);
  std::vector<SplitLeafRecord> records;
  pattern->collectLeaves(records, &tracking);
  ASSERT_EQ(records.size(), 5u); // 1, 2, 1, 2 and the remainder 1
  ASSERT_EQ(tracking.mTrackerNodes.size(), 5u);
  EXPECT_EQ(tracking.mShapes, std::vector<Shape*>(5, &current));
  EXPECT_EQ(tracking.mTrackerNodes[0], pattern->mChildren[0]->mTrackerNode);
  EXPECT_EQ(tracking.mTrackerNodes[1], pattern->mChildren[1]->mTrackerNode);
  std::set<SRTrackerNode*> distinct(tracking.mTrackerNodes.begin(), tracking.mTrackerNodes.end());
  EXPECT_EQ(distinct.size(), 5u);
  for (SRTrackerNode* node : tracking.mTrackerNodes) {
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->mParent, repeatNode);
  }
  EXPECT_EQ(tracking.mRepeatDepth, 0);
  EXPECT_EQ(processor.mSRTracker->mCurrent, start);
}

// Test a size function that answers 0/0 with float checks off: the check
// passes NaN on, and the layout empties that part instead of cutting at NaN.
// The function gets the running rule's arguments.
TEST(SplitLayoutTest, NotANumberSizeFunctionEmptiesItsPart) {
  SRB model;
  SRB::Method rule = vrdproc::makeMethod(L"Default$Lot", 1, {1}, 2);
  rule.mOwner = &model;
  SRB::Method size = vrdproc::makeMethod(L"Default$Lot$size", 1, {1}, 2);
  size.mOwner = &model;
  auto* ref = new SRB::MethodRef();
  ref->mResolved = &size;
  model.mCPEntries.push_back(nullptr);
  model.mCPEntries.push_back(std::make_unique<SRB::CPEntry>(SRB::CPEntry::METHOD, ref));

  std::vector<double> arguments;
  vrdproc::TestProcessor processor(vrdproc::makeContext(), [&](Processor& p) {
    arguments.push_back(p.mOperandStack.doubleAt(p.mFrameStack.back()->localIndexFor(0, OperandStack::DOUBLE)));
    const double zero = arguments.back() - arguments.back();
    p.mOperandStack.pushDouble(zero / zero);
    p.returnFromMethod();
  });
  processor.mFloatCheck = 0;
  processor.mOperandStack.pushDouble(7.5);
  processor.callMethod(rule);

  PatternBuilder builder;
  const auto pattern = builder.build(root({absolute(2), floating(1), floating(1)}));
  pattern->mChildren[1]->mValueFunction = 1;
  EXPECT_EQ(GC::layoutSplitPattern(processor, *pattern, 10), nullptr);
  std::vector<SplitLeafRecord> records;
  pattern->collectLeaves(records, nullptr);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].mSize, 2);
  EXPECT_EQ(records[1].mSize, 8);
  EXPECT_EQ(arguments, std::vector<double>{7.5});
}
