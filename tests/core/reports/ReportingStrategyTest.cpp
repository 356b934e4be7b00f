//===- tests/core/reports/ReportingStrategyTest.cpp - Strategies on built trees ===//
#include "vrdx/AllShapesReportingStrategy.h"
#include "vrdx/AppendingReportsAccumulator.h"
#include "vrdx/LeafShapeReportingStrategy.h"
#include "vrdx/SingleShapeReportingStrategy.h"
#include "vrdx/SumReportsAccumulator.h"
#include "vrdx/SummarizingReportsAccumulator.h"
#include "vrdx/WriteFirstReportsAccumulator.h"

#include "core/databackend/TypedTransientCacheEntry.h"
#include "core/derivation/InitialShapeFixtures.h"
#include "core/derivation/ShapeTreeFixtures.h"
#include "core/generation/GenerateContextImpl.h"
#include "core/reports/ReportsTestSupport.h"
#include "support/PythonOracle.h"
#include "support/Thrown.h"
#include "util/threads/ThreadedExecutorPool.h"

#include "vrd/CacheObject.h"
#include "vrdx/VRDUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using vrdtest::describe;
using vrdtest::reportText;
using Lines = std::vector<std::string>;
using Create = std::function<std::shared_ptr<vrdx::ReportingStrategy>(vrdx::GenerateContext&, size_t,
                                                                      std::shared_ptr<vrdx::ReportsAccumulator>)>;

const Create leafStrategy = vrdx::LeafShapeReportingStrategy::create;
const Create allStrategy = vrdx::AllShapesReportingStrategy::create;
const Create singleStrategy = vrdx::SingleShapeReportingStrategy::create;

/// A generate context whose one initial shape has \p tree, handed over
/// through the host's cache as a tree shared by an earlier call.
class BuiltTreeCall {
public:
  explicit BuiltTreeCall(const std::shared_ptr<ShapeTree>& tree)
      : mCache(vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT)) {
    const auto* entry = new vrd::TypedTransientCacheEntry<ShapeTree>(tree, std::wstring());
    mCache->insertAndGetTransientBlob(vrd::CT_SHAPETREE, mShape.getKey(),
                                      static_cast<const void*>(static_cast<const vrd::TransientBlob*>(entry)));
    mCache->releaseTransientBlob(vrd::CT_SHAPETREE, mShape.getKey());
    mContext = std::make_unique<vrdx::GenerateContextImpl>(mPointers.data(), nullptr, mPointers.size(), nullptr,
                                                           mCache.get(), nullptr, nullptr);
    mContext->setOptions({true, false, false});
    mContext->setExecutor(&mPool, mPool.acquire(0));
  }
  vrdx::GenerateContextImpl& context() { return *mContext; }

private:
  vrdtest::TestInitialShape mShape;
  std::vector<const vrd::InitialShape*> mPointers{&mShape};
  std::unique_ptr<vrd::CacheObject, vrdx::VRDUtils::ObjectDestroyer> mCache;
  util::ThreadedExecutorPool mPool;
  std::unique_ptr<vrdx::GenerateContextImpl> mContext;
};

/// A tree made by hand: entered shapes, then the leaves in the order given.
struct BuiltTree {
  std::shared_ptr<ShapeTree> tree = std::make_shared<ShapeTree>(vrdtest::makeDerivationContext());
  std::vector<Shape*> shapes{nullptr, tree->getRoot()}; // by id
  Shape* add(int32_t parentId) {
    shapes.push_back(vrdtest::addChild(*tree, shapes.at(parentId)));
    return shapes.back();
  }
  void leaves(const std::vector<int32_t>& ids) {
    for (int32_t id : ids)
      tree->addLeaf(shapes.at(id));
  }
};

Lines strategyEntry(const vrdx::ReportingStrategy& strategy, uint32_t id) {
  return describe({{id, strategy.getReports(id)}});
}

// Test a root that is the only shape: it is the only leaf, and the leaf
// strategy files its reports under its id, or nothing when it has none.
TEST(ReportingStrategy, RootAlone) {
  for (const bool reports : {true, false}) {
    BuiltTree built;
    built.leaves({1});
    if (reports)
      built.tree->setFloatReports(1, {{reportText(L"h"), 1.0}});
    BuiltTreeCall call(built.tree);
    const auto strategy = leafStrategy(call.context(), 0, vrdx::AppendingReportsAccumulator::create());
    EXPECT_EQ(strategyEntry(*strategy, 1), reports ? Lines{"1 f h 1"} : Lines{"1 null"});
  }
}

// Test a root reporting h = 1 above a leaf reporting h = 2 with one key
// object: the leaf's value comes first, so write-first keeps 2.
TEST(ReportingStrategy, LeafBeforeItsAncestors) {
  const vrdx::ReportText h = reportText(L"h");
  BuiltTree built;
  built.add(1);
  built.leaves({2});
  built.tree->setFloatReports(1, {{h, 1.0}});
  built.tree->setFloatReports(2, {{h, 2.0}});
  const std::vector<std::pair<std::function<std::shared_ptr<vrdx::ReportsAccumulator>()>, Lines>> rows{
      {vrdx::AppendingReportsAccumulator::create, {"2 f h 2", "2 f h 1"}},
      {vrdx::SumReportsAccumulator::create, {"2 f h 3"}},
      {vrdx::WriteFirstReportsAccumulator::create, {"2 f h 2"}},
  };
  for (const auto& [make, expected] : rows) {
    BuiltTreeCall call(built.tree);
    const auto strategy = leafStrategy(call.context(), 0, make());
    EXPECT_EQ(strategyEntry(*strategy, 2), expected);
    EXPECT_EQ(strategyEntry(*strategy, 1), Lines{"1 null"});
  }
}

/// Root 1 reports (area, 10); 2 below it reports (area, 20) and (p, true)
/// above leaves 4 and 5; 3 is a leaf without reports; 4 reports (area, 5),
/// 5 reports (kind, c). Leaves are listed out of id order.
BuiltTree reportingTree() {
  BuiltTree built;
  built.add(1);
  built.add(1);
  built.add(2);
  built.add(2);
  built.leaves({5, 3, 4});
  built.tree->setFloatReports(1, {{reportText(L"area"), 10.0}});
  built.tree->setFloatReports(2, {{reportText(L"area"), 20.0}});
  built.tree->setBoolReports(2, {{reportText(L"p"), true}});
  built.tree->setFloatReports(4, {{reportText(L"area"), 5.0}});
  built.tree->setStringReports(5, {{reportText(L"kind"), reportText(L"c")}});
  return built;
}

// Test what each strategy files where: the leaf strategy per leaf along its
// path (two leaves share their parent's (p, true), an inner shape with
// reports answers null), the single-shape strategy per shape with reports,
// the all-shapes strategy once for the whole tree.
TEST(ReportingStrategy, WhatEachStrategyFiles) {
  const BuiltTree built = reportingTree();
  BuiltTreeCall call(built.tree);
  const auto leaf = leafStrategy(call.context(), 0, vrdx::AppendingReportsAccumulator::create());
  EXPECT_EQ(strategyEntry(*leaf, 3), (Lines{"3 f area 10"}));
  EXPECT_EQ(strategyEntry(*leaf, 4), (Lines{"4 b p true", "4 f area 5", "4 f area 20", "4 f area 10"}));
  EXPECT_EQ(strategyEntry(*leaf, 5), (Lines{"5 b p true", "5 f area 20", "5 f area 10", "5 s kind c"}));
  EXPECT_EQ(strategyEntry(*leaf, 2), Lines{"2 null"});
  EXPECT_EQ(strategyEntry(*leaf, 1), Lines{"1 null"});

  const auto single = singleStrategy(call.context(), 0, vrdx::AppendingReportsAccumulator::create());
  EXPECT_EQ(strategyEntry(*single, 2), (Lines{"2 b p true", "2 f area 20"}));
  EXPECT_EQ(strategyEntry(*single, 3), Lines{"3 null"});
  EXPECT_EQ(strategyEntry(*single, 99), Lines{"99 null"});

  const auto all = allStrategy(call.context(), 0, vrdx::SumReportsAccumulator::create());
  EXPECT_EQ(describe({{0, all->getReports()}}), (Lines{"0 b p true", "0 f area 35", "0 s kind c"}));
}

/// An encoder's own accumulator: appends, and counts its finalize calls.
class CountingAccumulator : public vrdx::AppendingReportsAccumulator {
public:
  void add(TargetMap& targets, uint32_t key, const std::shared_ptr<vrdx::Reports>& reports) override {
    ++mAdds;
    mInner->add(targets, key, reports);
  }
  void finalize(TargetMap& targets) override {
    ++mFinalizes;
    mTargetsAtFinalize = targets.size();
    mInner->finalize(targets);
  }
  int mAdds = 0;
  int mFinalizes = 0;
  size_t mTargetsAtFinalize = 99;

private:
  std::shared_ptr<vrdx::ReportsAccumulator> mInner = vrdx::AppendingReportsAccumulator::create();
};

// Test a tree without any report: every strategy answers null and still
// finalized its accumulator once, on an empty map.
TEST(ReportingStrategy, NoReportsAnywhere) {
  BuiltTree built;
  built.add(1);
  built.add(1);
  built.leaves({2, 3});
  BuiltTreeCall call(built.tree);
  for (const Create& create : {leafStrategy, allStrategy, singleStrategy}) {
    const auto accumulator = std::make_shared<CountingAccumulator>();
    const auto strategy = create(call.context(), 0, accumulator);
    EXPECT_EQ(accumulator->mAdds, 0);
    EXPECT_EQ(accumulator->mFinalizes, 1);
    EXPECT_EQ(accumulator->mTargetsAtFinalize, 0u);
  }
  const auto all = allStrategy(call.context(), 0, std::make_shared<CountingAccumulator>());
  EXPECT_EQ(all->getReports(), nullptr);
}

/// Files one set under 0 and one under 1, as no strategy would.
class TwoTargetAccumulator : public vrdx::AppendingReportsAccumulator {
public:
  void add(TargetMap& targets, uint32_t, const std::shared_ptr<vrdx::Reports>& reports) override {
    targets[0] = reports;
    targets[1] = reports;
  }
  void finalize(TargetMap&) override {}
};

// Test the look-ups a strategy does not answer, with their texts, the null
// answers as one process-wide pointer, and an all-shapes map that holds
// more than entry 0.
TEST(ReportingStrategy, LookUpsAndNullAnswers) {
  const BuiltTree built = reportingTree();
  BuiltTreeCall call(built.tree);
  const auto leaf = leafStrategy(call.context(), 0, vrdx::AppendingReportsAccumulator::create());
  const auto all = allStrategy(call.context(), 0, vrdx::AppendingReportsAccumulator::create());
  const auto single = singleStrategy(call.context(), 0, vrdx::AppendingReportsAccumulator::create());
  EXPECT_EQ(vrdtest::thrownText<std::domain_error>([&] { leaf->getReports(); }),
            "LeafShapeReportsCollector does not support domain-less reports");
  EXPECT_EQ(vrdtest::thrownText<std::domain_error>([&] { all->getReports(4); }),
            "InitialShapeReportsCollector does not support individual shapes");
  EXPECT_EQ(vrdtest::thrownText<std::domain_error>([&] { single->getReports(); }),
            "SingleShapeReportsCollector does not support whole shape tree");
  EXPECT_NE(leaf->getReports(4), nullptr); // still usable after throwing

  const auto twoTargets = allStrategy(call.context(), 0, std::make_shared<TwoTargetAccumulator>());
  const std::shared_ptr<vrdx::Reports>* const nulls[] = {&leaf->getReports(2), &leaf->getReports(1000),
                                                         &single->getReports(3), &twoTargets->getReports()};
  for (const std::shared_ptr<vrdx::Reports>* null : nulls) {
    EXPECT_EQ(*null, nullptr);
    EXPECT_EQ(null, nulls[0]);
  }
}

/// Throws from every add.
class ThrowingAccumulator : public vrdx::AppendingReportsAccumulator {
public:
  void add(TargetMap&, uint32_t, const std::shared_ptr<vrdx::Reports>&) override {
    throw std::runtime_error("accumulator failed");
  }
  void finalize(TargetMap&) override {}
};

// Test that what the accumulator or the tree's production throws leaves
// create, and that a null accumulator is refused; a strategy keeps no
// reference to the accumulator or the tree once made.
TEST(ReportingStrategy, FailuresAndReferences) {
  const BuiltTree built = reportingTree();
  BuiltTreeCall call(built.tree);
  for (const Create& create : {leafStrategy, allStrategy, singleStrategy}) {
    EXPECT_EQ(vrdtest::thrownText<std::runtime_error>(
                  [&] { create(call.context(), 0, std::make_shared<ThrowingAccumulator>()); }),
              "accumulator failed");
    EXPECT_THROW(create(call.context(), 1, vrdx::AppendingReportsAccumulator::create()), std::out_of_range);
    EXPECT_THROW(create(call.context(), 0, nullptr), std::invalid_argument);

    const long treeUses = built.tree.use_count();
    const auto accumulator = vrdx::SummarizingReportsAccumulator::create();
    const auto strategy = create(call.context(), 0, accumulator);
    EXPECT_EQ(accumulator.use_count(), 1);
    EXPECT_EQ(built.tree.use_count(), treeUses);
  }
}

const char* const kPathOracle = R"PY(
import json, struct, sys

shapes = json.load(sys.stdin)
by_id = {s["id"]: s for s in shapes}
children = {s["parent"] for s in shapes}
hx = lambda s: s.encode("utf-8").hex() or "-"
bits = lambda x: "nan" if x != x else struct.pack(">d", x).hex()
out = []
for leaf in sorted(i for i in by_id if i not in children):
    lists = {"b": [], "f": [], "s": []}
    i = leaf
    while i in by_id:
        for kind in "bfs":
            lists[kind] += by_id[i][kind]
        i = by_id[i]["parent"]
    if not any(lists.values()):
        continue
    out += ["%d b %s %d" % (leaf, hx(k), v) for k, v in lists["b"]]
    out += ["%d f %s %s" % (leaf, hx(k), bits(v)) for k, v in lists["f"]]
    out += ["%d s %s %s" % (leaf, hx(k), hx(v)) for k, v in lists["s"]]
sys.stdout.write("".join(line + "\n" for line in out))
)PY";

// Test the leaf strategy with the appending accumulator on a seeded random
// tree of depth 8 against a python walk from each leaf to the root over the
// shapes' ids, parents and reports.
TEST(ReportingStrategy, LeafPathsAgreeWithPython) {
  VRD_REQUIRE_PYTHON();
  std::mt19937 random(8);
  BuiltTree built;
  std::vector<int32_t> frontier{1};
  std::vector<int32_t> leaves;
  for (int depth = 0; depth < 8; ++depth) {
    std::vector<int32_t> next;
    for (const int32_t id : frontier) {
      const int children = (depth == 0 || id == frontier.front()) ? 2 : static_cast<int>(random() % 4);
      if (children == 0)
        leaves.push_back(id);
      for (int c = 0; c < children; ++c) {
        built.add(id);
        next.push_back(static_cast<int32_t>(built.shapes.size() - 1));
      }
    }
    frontier = next;
  }
  leaves.insert(leaves.end(), frontier.begin(), frontier.end());
  built.leaves(leaves);
  const wchar_t* const keys[] = {L"a", L"b", L"\u00e9"};
  std::string json = "[";
  for (int32_t id = 1; id < static_cast<int32_t>(built.shapes.size()); ++id) {
    vrdx::Reports reports;
    for (unsigned n = random() % 3; n > 0; --n)
      reports.mFloats.emplace_back(reportText(keys[random() % 3]), static_cast<double>(random() % 1000) / 8.0);
    if (random() % 3 == 0)
      reports.mBools.emplace_back(reportText(keys[random() % 3]), random() % 2 == 0);
    if (random() % 3 == 0)
      reports.mStrings.emplace_back(reportText(keys[random() % 3]), reportText(std::to_wstring(random() % 5)));
    built.tree->setBoolReports(id, reports.mBools);
    built.tree->setFloatReports(id, reports.mFloats);
    built.tree->setStringReports(id, reports.mStrings);
    const Shape* parent = built.shapes[id]->mParent;
    json += (id > 1 ? ", {\"id\": " : "{\"id\": ") + std::to_string(id) +
            ", \"parent\": " + std::to_string(parent != nullptr ? parent->mId : 0) + ", " +
            vrdtest::jsonLists(reports) + "}";
  }
  json += "]";
  ASSERT_GT(built.shapes.size(), 40u);

  BuiltTreeCall call(built.tree);
  const auto strategy = leafStrategy(call.context(), 0, vrdx::AppendingReportsAccumulator::create());
  vrdx::ReportsAccumulator::TargetMap found;
  for (int32_t id = 1; id < static_cast<int32_t>(built.shapes.size()); ++id)
    if (const auto& reports = strategy->getReports(static_cast<uint32_t>(id)))
      found.emplace(static_cast<uint32_t>(id), reports);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(vrdtest::lines(found), vrdtest::split(vrdtest::runPython(kPathOracle, json)));
}

} // namespace
