//===- tests/core/generation/ShapeTreeGenerationTest.cpp - The derivation loop ===//
#include "DriverFixtures.h"

#include "core/generation/ProcRunCmd.h"
#include "core/generation/ShapeTreeGeneration.h"
#include "core/logging/RecordingLogHandler.h"
#include "core/occlusion/IntraOccluder.h"
#include "core/processor/BuiltinDispatch.h"

#include "util/RuntimeErrorST.h"
#include "util/threads/ThreadedExecutor.h"
#include "vrdx/StatusException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

/// What the hook rows do to the running processor.
std::function<void(Processor&)> gHook;
void hookRow(Processor& processor, BuiltinArguments&, BuiltinResult&) {
  if (gHook)
    gHook(processor);
}

/// Replaces touches() and inside() by the hook for the scope.
class ScopedHooks {
public:
  explicit ScopedHooks(std::function<void(Processor&)> hook)
      : mTouches(BuiltinDispatch::findRow("touches", ""), &hookRow),
        mInside(BuiltinDispatch::findRow("inside", ""), &hookRow) {
    gHook = std::move(hook);
  }
  ~ScopedHooks() { gHook = nullptr; }

private:
  ScopedBuiltinHandler mTouches;
  ScopedBuiltinHandler mInside;
};

/// A successor of the running rule's shape with \p rule.
void pushSuccessor(Processor& processor, const SRB::Method* rule) {
  auto successor = std::make_unique<Shape>(*processor.mShapeStack.top(false), true);
  successor->setRule(processor.mShapeStack.top(false)->mRuleOwner, rule);
  processor.mSuccessors.push_back(std::move(successor));
}

std::unique_ptr<ShapeTree> derive(const std::shared_ptr<DerivationContext>& context, uint64_t workers = 0) {
  util::ThreadedExecutor executor(workers);
  return generateShapeTree(executor, context, false, false);
}

EnvironmentSettings limits(int32_t depth, int32_t width) {
  EnvironmentSettings settings;
  settings.maxDerivationDepth = depth;
  settings.maxDerivationWidth = width;
  return settings;
}

const std::string kRec = "Rec";

// Test the shapes a run leaves: a rule without successors gets its final
// form as the only child and leaf; a successor whose rule is unknown is a
// leaf without a driver record; one without a rule disappears and the ids
// stay dense.
TEST(ShapeTreeGenerationTest, RunsBecomeChildrenLeavesOrNothing) {
  static SRB::Method unknown;
  unknown.mName = L"Default$Missing";
  unknown.mIsStub = true;
  struct Case {
    const char* name;
    const wchar_t* rule;
    std::function<void(Processor&)> hook;
    std::string dump;
  };
  const Case cases[] = {
      {"final form", L"Default$Final()V", nullptr,
       "1 parent 0 Final state 0 seed 1234 print [final\n]\n2 parent 1 Final state 2 seed 1234\nleaves 2\n"},
      {"unknown rule", L"Default$Hook()V", [](Processor& p) { pushSuccessor(p, &unknown); },
       "1 parent 0 Hook state 0 seed 1234\n2 parent 1 Missing state 2 seed 395357\n"
       "3 parent 1 Final state 0 seed 678456 print [final\n]\n4 parent 3 Final state 2 seed 678456\nleaves 2 4\n"},
      {"no rule", L"Default$Hook()V", [](Processor& p) { pushSuccessor(p, nullptr); },
       "1 parent 0 Hook state 0 seed 1234\n2 parent 1 Final state 0 seed 678456 print [final\n]\n"
       "3 parent 2 Final state 2 seed 678456\nleaves 3\n"},
  };
  for (const Case& c : cases) {
    ScopedHooks hooks(c.hook);
    const auto tree = derive(vrddrv::makeContext(c.rule));
    EXPECT_EQ(vrddrv::dumpTree(*tree), c.dump) << c.name;
    EXPECT_EQ(std::count(tree->getIdTable().begin() + 1, tree->getIdTable().end(), nullptr), 0) << c.name;
  }
}

// Test how many successors one run may make: however many there are, on
// either side of what a command takes over from its interpreter, each becomes
// a child in creation order with the next id, and the leaves follow that
// order too. The hook's successors come before the one the rule makes.
TEST(ShapeTreeGenerationTest, EverySuccessorOfARunIsEnteredInOrder) {
  static SRB::Method unknown;
  unknown.mName = L"Default$Missing";
  unknown.mIsStub = true;
  const size_t most = ProcRunCmd::kMaxPlainShapes;
  for (size_t count : {size_t{1}, most, most + 1, 2 * most + 3}) {
    for (uint64_t workers : {0, 2}) {
      std::vector<int32_t> seeds;
      ScopedHooks hooks([&](Processor& p) {
        for (size_t i = 0; i < count; ++i) {
          pushSuccessor(p, &unknown);
          seeds.push_back(p.mSuccessors.back()->mRandom.mSeed);
        }
      });
      const auto tree = derive(vrddrv::makeContext(L"Default$Hook()V"), workers);
      const std::string where = std::to_string(count) + " successors, W = " + std::to_string(workers);
      const Shape* root = tree->getRoot();
      ASSERT_EQ(root->mChildren.size(), count + 1) << where;
      ASSERT_EQ(tree->getLeaves().size(), count + 1) << where;
      for (size_t i = 0; i < count; ++i) {
        const Shape* child = root->mChildren[i];
        EXPECT_EQ(child->mId, static_cast<int32_t>(i) + 2) << where;
        EXPECT_EQ(child->mParent, root) << where;
        EXPECT_EQ(child->mRandom.mSeed, seeds.at(i)) << where;
        EXPECT_EQ(tree->getLeaves()[i], child) << where;
      }
    }
  }
}

// Test that a run which made anything besides its shapes is merged in full,
// on the submitting thread and on workers alike: the root's run makes three
// more Hook shapes, and each of their runs adds one kind of result next to
// its two successors; every result reaches the tree.
TEST(ShapeTreeGenerationTest, RunsWithMoreThanShapesAreMergedInFull) {
  static SRB::Method unknown;
  unknown.mName = L"Default$Missing";
  unknown.mIsStub = true;
  const SRB::Method* hook = vrddrv::driverModel()->findMethod(L"Default$Hook()V");
  ASSERT_NE(hook, nullptr);
  const auto text = std::make_shared<std::wstring>(L"n");
  struct Case {
    const char* name;
    std::function<void(Processor&)> produce;
    std::function<bool(const ShapeTree&, int32_t id)> kept;
  };
  const Case cases[] = {
      {"print", [](Processor& p) { p.mPrintText += L"hook"; },
       [](const ShapeTree& t, int32_t id) { return t.getPrintOutput(id) == L"hook"; }},
      {"record", [](Processor& p) { p.mErrors.push_back(std::make_shared<vrdx::SRLError>()); },
       [](const ShapeTree& t, int32_t id) { return t.getErrors(id).size() == 1; }},
      {"bool report", [&](Processor& p) { p.mBoolReports.emplace_back(text, true); },
       [](const ShapeTree& t, int32_t id) { return t.getBoolReports(id).size() == 1; }},
      {"float report", [&](Processor& p) { p.mFloatReports.emplace_back(text, 2.5); },
       [](const ShapeTree& t, int32_t id) { return t.getFloatReports(id).size() == 1; }},
      {"string report", [&](Processor& p) { p.mStringReports.emplace_back(text, text); },
       [](const ShapeTree& t, int32_t id) { return t.getStringReports(id).size() == 1; }},
      {"occluder",
       [](Processor& p) {
         p.mOccluderShapes[L"label"].push_back(std::make_unique<Shape>(*p.mShapeStack.top(false), true));
       },
       [](const ShapeTree& t, int32_t id) {
         return std::count_if(t.getOccluderShapes().begin(), t.getOccluderShapes().end(),
                              [id](const Shape* s) { return s->mParent != nullptr && s->mParent->mId == id; }) == 1;
       }},
      {"attribute read", [](Processor& p) { p.mAccessRecorder->mReads.insert(7); },
       [](const ShapeTree& t, int32_t) { return t.getReadAttributes().count(7) == 1; }},
  };
  for (const Case& c : cases) {
    for (uint64_t workers : {0, 2}) {
      std::atomic<int> runs{0};
      // Called by the runs on the workers at the same time; each touches its
      // own processor only.
      ScopedHooks hooks([&](Processor& p) {
        if (runs++ == 0) {
          for (int i = 0; i < 3; ++i)
            pushSuccessor(p, hook);
          return;
        }
        pushSuccessor(p, &unknown);
        c.produce(p);
      });
      util::ThreadedExecutor executor(workers);
      const auto tree = generateShapeTree(executor, vrddrv::makeContext(L"Default$Hook()V"), true, false);
      const std::string where = std::string(c.name) + ", W = " + std::to_string(workers);
      ASSERT_EQ(tree->getRoot()->mChildren.size(), 4u) << where;
      for (int32_t id : {2, 3, 4}) {
        EXPECT_TRUE(c.kept(*tree, id)) << where << ", shape " << id;
        EXPECT_EQ(tree->getIdTable().at(id)->mChildren.size(), 2u) << where << ", shape " << id;
      }
    }
  }
}

// Test a failing run: the shape is a leaf whose last record is the failure
// with the rule's id, its print output is dropped, and the failure and the
// processor's state are logged.
TEST(ShapeTreeGenerationTest, FailedRunIsALeafWithTheFailure) {
  vrdtest::RecordingLogHandler handler;
  std::unique_ptr<ShapeTree> tree;
  {
    vrdtest::ScopedLogHandler scope(handler, vrd::LOG_ERROR);
    tree = derive(vrddrv::makeContext(L"Default$Fail()V"));
  }
  const SRB::Method* fail = vrddrv::driverModel()->findMethod(L"Default$Fail()V");
  ASSERT_NE(fail, nullptr);
  EXPECT_EQ(vrddrv::dumpTree(*tree),
            "1 parent 0 Fail state 2 seed 1234 error [0 " + std::to_string((1 << 16) | fail->mIndex) +
                " -1 Generation failed: 'Array size 100001 exceeds maximum size 100000'. Adding shape to leaves. "
                "Error code: -1.]\nleaves 1\n");
  const std::vector<std::wstring> texts = handler.texts();
  // The processor logs its own line before the driver's two.
  const auto failed = std::find(texts.begin(), texts.end(), L"ShapeTree::generate() : Processor.run() failed.");
  ASSERT_NE(failed, texts.end());
  ASSERT_NE(failed + 1, texts.end());
  EXPECT_EQ(failed[1].rfind(L"SPU Dump:\n", 0), 0u);
  EXPECT_NE(failed[1].find(L"Array size 100001"), std::wstring::npos);
}

// Test the depth and width limits: the shape whose run crossed one carries
// only the limit's record, the shapes still pending stay as derived shapes
// without children, and the partial tree is returned. With both limits
// crossed at once only the width text remains. Workers change nothing here:
// one run is out at a time.
TEST(ShapeTreeGenerationTest, LimitsStopTheDerivation) {
  struct Case {
    const wchar_t* rule;
    EnvironmentSettings settings;
    std::string dump;
  };
  const Case cases[] = {
      {L"Default$Rec()V", limits(3, 100000),
       "1 parent 0 Rec state 0 seed 1234 print [0.290155500173569\n]\n"
       "2 parent 1 Rec state 0 seed 678456 print [0.169973284006119\n]\n"
       "3 parent 2 Rec state 0 seed 488708 print [0.681744575500488\n] error [0 -1 -1 Maximum derivation depth reached "
       "(3), aborting generate()!]\n"
       "4 parent 3 Rec state 0 seed 640340\nleaves\n"},
      {L"Default$Four()V", limits(1024, 3),
       "1 parent 0 Four state 0 seed 1234 error [0 -1 -1 Maximum derivation width reached (3), aborting derivation!]\n"
       "2 parent 1 Final state 0 seed 395357\n3 parent 1 Final state 0 seed 678456\n"
       "4 parent 1 Final state 0 seed 675360\n5 parent 1 Final state 0 seed 132569\nleaves\n"},
      {L"Default$Four()V", limits(1, 3),
       "1 parent 0 Four state 0 seed 1234 error [0 -1 -1 Maximum derivation width reached (3), aborting derivation!]\n"
       "2 parent 1 Final state 0 seed 395357\n3 parent 1 Final state 0 seed 678456\n"
       "4 parent 1 Final state 0 seed 675360\n5 parent 1 Final state 0 seed 132569\nleaves\n"},
  };
  for (const Case& c : cases) {
    for (uint64_t workers : {0, 2}) {
      const auto tree = derive(vrddrv::makeContext(c.rule, c.settings), workers);
      EXPECT_EQ(vrddrv::dumpTree(*tree), c.dump) << workers << " workers";
    }
  }
}

// Test that the records refer to the rule set, and to the geometry, the
// material and the attribute index set of the context's root record, without
// counting them,
// and that the tree keeps them for them: with every other holder of the
// context gone, each record still names its rule through the rule set and
// reads its geometry (a record outliving them shows under the address
// sanitiser), and the rule set goes with the tree.
TEST(ShapeTreeGenerationTest, TreeKeepsTheRuleSetItsRecordsReferTo) {
  for (uint64_t workers : {0, 2}) {
    std::weak_ptr<Object> ruleSet;
    std::unique_ptr<ShapeTree> tree;
    const GeometryAssetProxy* geometry = nullptr;
    const AttributeStore::AttrIndexSet* indexSet = nullptr;
    {
      const auto context = vrddrv::makeContext(L"Default$Four()V");
      ruleSet = context->mRuleSet;
      const long counted = context->mRuleSet.use_count();
      geometry = context->mRootShape->mGeometry.get();
      const uint32_t geometryCount = geometry->mRefCount.load();
      indexSet = context->mRootShape->mAttrIndexSet.get();
      const long indexSetCount = context->mRootShape->mAttrIndexSet.use_count();
      tree = derive(context, workers);
      EXPECT_EQ(context->mRuleSet.use_count(), counted) << workers << " workers";
      EXPECT_EQ(geometry->mRefCount.load(), geometryCount) << workers << " workers";
      EXPECT_EQ(context->mRootShape->mAttrIndexSet.use_count(), indexSetCount) << workers << " workers";
    }
    ASSERT_FALSE(ruleSet.expired()) << workers << " workers";
    const void* expected = ruleSet.lock().get();
    std::vector<std::string> names;
    for (const Shape* shape : tree->getIdTable()) {
      if (shape == nullptr)
        continue;
      EXPECT_EQ(shape->mRuleOwner.get(), expected) << shape->mId;
      EXPECT_EQ(shape->mGeometry.get(), geometry) << shape->mId;
      EXPECT_FALSE(shape->mGeometry.isCounted()) << shape->mId;
      EXPECT_FALSE(shape->mMaterial.getValuesHandle().isCounted()) << shape->mId;
      EXPECT_FALSE(shape->isGeometryEmpty()) << shape->mId;
      EXPECT_EQ(shape->mAttrIndexSet.get(), indexSet) << shape->mId;
      const std::wstring name = formatRuleName(*shape);
      names.emplace_back(name.begin(), name.end());
    }
    // Four successors, each with its final form as child.
    std::vector<std::string> expectedNames(9, "Final");
    expectedNames[0] = "Four";
    EXPECT_EQ(names, expectedNames) << workers << " workers";
    tree.reset();
    EXPECT_TRUE(ruleSet.expired()) << workers << " workers";
  }
}

// Test a rule that leaves a shape on its stack: the exception names the rule
// and the count and leaves the driver.
TEST(ShapeTreeGenerationTest, ShapeLeftOnTheStackFailsTheDerivation) {
  ScopedHooks hooks([](Processor& p) { p.mShapeStack.push(std::make_unique<Shape>()); });
  try {
    derive(vrddrv::makeContext(L"Default$Hook()V"));
    FAIL() << "no exception";
  } catch (const util::RuntimeErrorST& e) {
    EXPECT_STREQ(e.what(), "Shape stack not empty after execution of rule 'Hook', still contains 2 elements!");
  }
}

// Test the refusal of an initial shape without a rule.
TEST(ShapeTreeGenerationTest, InitialShapeWithoutRuleIsRefused) {
  auto context = vrddrv::makeContext(L"Default$Final()V");
  context->mRootShape = std::make_unique<Shape>();
  util::ThreadedExecutor executor(0);
  try {
    generateShapeTree(executor, context, false, false);
    FAIL() << "no exception";
  } catch (const vrdx::StatusException& e) {
    EXPECT_EQ(e.getStatus(), vrd::STATUS_UNKNOWN_RULE);
  }
}

// Test a sub-derivation: the start shape is the root, the depth offset
// counts against the limit so the derivation stops at its first successor,
// and the start shape ends with the draws its run made.
TEST(ShapeTreeGenerationTest, InlineTreeStartsAtTheGivenShape) {
  auto context = vrddrv::makeContext(L"Default$Final()V", limits(3, 100000));
  auto start = std::make_unique<Shape>();
  start->setRule(context->mRuleSet, vrddrv::driverModel()->findMethod(L"Default$Rec()V"));
  start->mRandom.seed(42);
  Shape* startShape = start.get();
  util::ThreadedExecutor executor(0);
  const auto tree =
      generateInlineShapeTree(executor, context, false, context->mRootShape.get(), 0, start.release(), 1, 2);
  EXPECT_EQ(tree->getRoot(), startShape);
  RandomGenerator expected;
  expected.seed(42);
  expected.next(); // rand()
  expected.next(); // the successor's seed
  EXPECT_EQ(startShape->mRandom.mState, expected.mState);
  EXPECT_EQ(vrddrv::dumpTree(*tree), "1 parent 0 Rec state 0 seed 42 print [0.452255100011826\n] error [0 -1 -1 "
                                     "Maximum derivation depth reached (3), aborting generate()!]\n"
                                     "2 parent 1 Rec state 0 seed " +
                                         std::to_string(startShape->mChildren.at(0)->mRandom.mSeed) + "\nleaves\n");
}

/// One command and one cache, as a zero-worker derivation has them.
struct SingleCommand {
  explicit SingleCommand(const std::shared_ptr<DerivationContext>& context)
      : command(std::make_unique<Processor>(context, false, false, nullptr)) {
    pool.push_back(&command);
    caches.push_back(&cache);
  }
  ProcRunCmd command;
  ProcRunCache cache;
  CommandPool pool;
  ThreadCaches caches;
  std::vector<util::ThreadedExecutor::Command*> batch;
};

// Test the second pass over occlusion askers: only the topmost asker is
// derived again, with the same draws, its old subtree and records replaced,
// its occluder entries off only while it runs; askers met again cause no
// further pass.
TEST(ShapeTreeGenerationTest, AskersAreDerivedAgain) {
  const SRB::Method* asker = vrddrv::driverModel()->findMethod(L"Default$Asker(D)V");
  std::vector<std::pair<int32_t, bool>> switches;
  bool entriesOff = false;
  int32_t questionsWhileOff = 0;
  ScopedHooks hooks([&](Processor& p) {
    if (p.mShapeStack.top(false)->mRule == asker) {
      p.mHasIntraOcclusionQuery = true;
      questionsWhileOff += entriesOff ? 1 : 0;
    } else {
      pushSuccessor(p, asker);
      p.mSuccessors.back()->mStoredArguments.pushDouble(1.0);
    }
  });
  auto derive = [&](bool secondPass) {
    auto context = vrddrv::makeContext(L"Default$Hook()V");
    ShapeTree tree(context);
    SingleCommand single(context);
    util::ThreadedExecutor executor(0);
    EXPECT_TRUE(generateTreeShapes(*context, executor, single.pool, single.caches, single.batch, tree, 0));
    EXPECT_EQ(tree.getOcclusionAskers(), (std::set<int32_t>{2, 4}));
    if (secondPass) {
      tree.keepTopmostOcclusionAskers();
      EXPECT_EQ(tree.getOcclusionAskers(), (std::set<int32_t>{2}));
      tree.setPrintOutput(2, L"stale");
      const OccluderEntrySwitch onOff = [&](int32_t id, bool enabled) {
        switches.emplace_back(id, enabled);
        entriesOff = !enabled;
      };
      EXPECT_TRUE(
          rederiveOcclusionAskers(executor, single.pool, single.caches, tree, onOff, {tree.getIdTable().at(2)}));
      EXPECT_EQ(tree.getOcclusionAskers(), (std::set<int32_t>{2, 8}));
    }
    tree.finishIds();
    return vrddrv::dumpTree(tree);
  };
  const std::string once = derive(false);
  EXPECT_EQ(once, "1 parent 0 Hook state 0 seed 1234\n"
                  "2 parent 1 Asker state 0 seed 395357 print [0.174309268593788\n]\n"
                  "3 parent 1 Final state 0 seed 678456 print [final\n]\n"
                  "4 parent 2 Asker state 0 seed 317474 print [0.398961365222931\n]\n"
                  "5 parent 3 Final state 2 seed 678456\n"
                  "6 parent 4 Final state 0 seed 441546 print [final\n]\n"
                  "7 parent 6 Final state 2 seed 441546\nleaves 5 7\n");
  EXPECT_EQ(derive(true), once);
  EXPECT_EQ(switches, (std::vector<std::pair<int32_t, bool>>{{2, false}, {2, true}}));
  EXPECT_EQ(questionsWhileOff, 2);
}

// Test that an asker whose second derivation throws leaves every occluder
// entry enabled again: the occluder stays in the context after the failure.
TEST(ShapeTreeGenerationTest, FailedRederivationEnablesTheEntriesAgain) {
  const SRB::Method* asker = vrddrv::driverModel()->findMethod(L"Default$Asker(D)V");
  IntraOccluder occluder({0, 0, 0, 1, 1, 1});
  std::vector<util::Vector3<double>> corners;
  for (int k = 0; k < 8; ++k)
    corners.emplace_back(k & 1, (k >> 1) & 1, (k >> 2) & 1);
  std::vector<util::MeshFace> faces;
  for (const util::IndexList& q :
       std::vector<util::IndexList>{{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}})
    faces.emplace_back(q);
  util::Mesh cube("cube", corners, faces);
  cube.updateFaceNormals();
  for (const int64_t id : {3, 4, 5})
    occluder.addShape(id, {&cube}, util::Matrix<double>(), util::Matrix<double>(), 0.0, nullptr);
  occluder.setExclusions(2, {4, 5});
  bool entriesOff = false;
  ScopedHooks hooks([&](Processor& p) {
    if (p.mShapeStack.top(false)->mRule == asker) {
      p.mHasIntraOcclusionQuery = true;
      if (entriesOff)
        p.mShapeStack.push(std::make_unique<Shape>());
    } else {
      pushSuccessor(p, asker);
      p.mSuccessors.back()->mStoredArguments.pushDouble(1.0);
    }
  });
  auto context = vrddrv::makeContext(L"Default$Hook()V");
  ShapeTree tree(context);
  SingleCommand single(context);
  util::ThreadedExecutor executor(0);
  ASSERT_TRUE(generateTreeShapes(*context, executor, single.pool, single.caches, single.batch, tree, 0));
  tree.keepTopmostOcclusionAskers();
  const OccluderEntrySwitch onOff = [&](int32_t id, bool enabled) {
    entriesOff = !enabled;
    if (enabled)
      occluder.enable(id);
    else
      occluder.disable(id);
  };
  EXPECT_THROW(rederiveOcclusionAskers(executor, single.pool, single.caches, tree, onOff, {tree.getIdTable().at(2)}),
               util::RuntimeErrorST);
  for (const int64_t id : {3, 4, 5})
    EXPECT_TRUE(occluder.isEnabled(id)) << id;
}

} // namespace

namespace {

// Test the pass as the derivation runs it: the occluder is centred on the
// root's world box and installed in the context, only the topmost asker's
// subtree runs a second time, and "occlDisableIntra" leaves the pass out.
TEST(ShapeTreeGenerationTest, IntraOcclusionPassRunsUnlessDisabled) {
  const SRB::Method* asker = vrddrv::driverModel()->findMethod(L"Default$Asker(D)V");
  std::atomic<int32_t> askerRuns{0};
  ScopedHooks hooks([&](Processor& p) {
    if (p.mShapeStack.top(false)->mRule == asker) {
      p.mHasIntraOcclusionQuery = true;
      ++askerRuns;
    } else {
      pushSuccessor(p, asker);
      p.mSuccessors.back()->mStoredArguments.pushDouble(1.0);
    }
  });
  std::string dumps[2];
  for (bool disabled : {false, true}) {
    askerRuns = 0;
    EnvironmentSettings settings;
    settings.occlDisableIntra = disabled;
    auto context = vrddrv::makeContext(L"Default$Hook()V", settings);
    const auto tree = derive(context, 2);
    dumps[disabled ? 1 : 0] = vrddrv::dumpTree(*tree);
    EXPECT_EQ(askerRuns, disabled ? 2 : 4);
    ASSERT_EQ(context->mIntraOccluder == nullptr, disabled);
    if (!disabled) {
      // The root's unit cube: centre (0.5, 0.5, 0.5), half size 0.55 x 1.
      EXPECT_EQ(context->mIntraOccluder->getCenter(), util::Vector3<double>(0.5, 0.5, 0.5));
      EXPECT_DOUBLE_EQ(context->mIntraOccluder->getHalfSize(), 0.55);
      // The first pass's leaves carry the root's closed cube: they are the
      // records, and the asker is blind to those below it.
      const IntraOccluder& occluder = *context->mIntraOccluder;
      EXPECT_FALSE(occluder.getShapes().empty());
      ASSERT_FALSE(occluder.getExclusions().empty());
      for (const auto& [asker, excluded] : occluder.getExclusions()) {
        ASSERT_FALSE(excluded.empty()) << asker;
        for (const int64_t id : excluded)
          EXPECT_EQ(occluder.getShapes().count(id), 1u) << asker << " " << id;
      }
    }
  }
  EXPECT_EQ(dumps[0], dumps[1]);
}

} // namespace
