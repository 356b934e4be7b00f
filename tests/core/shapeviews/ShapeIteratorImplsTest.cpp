//===- tests/core/shapeviews/ShapeIteratorImplsTest.cpp - Iterators over trees ===//
#include "core/shapeviews/ShapeIteratorImpls.h"

#include "core/derivation/ShapeTreeFixtures.h"
#include "core/shapeviews/ShapeImpl.h"

#include "support/Thrown.h"
#include "util/RuntimeErrorST.h"

#include "vrdx/AssetError.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using vrdtest::errorRecord;
using vrdtest::reportText;

/// Root 1 with children 2 and 3, and 4 below 2; rule output entered out of
/// id order and with several report kinds on one shape.
struct OutputTree {
  std::shared_ptr<ShapeTree> tree = std::make_shared<ShapeTree>(vrdtest::makeDerivationContext());
  OutputTree() {
    Shape* root = tree->getRoot();
    Shape* two = vrdtest::addChild(*tree, root);
    vrdtest::addChild(*tree, root);
    vrdtest::addChild(*tree, two);
    tree->setPrintOutput(4, L"four\n");
    tree->setPrintOutput(2, L"two\n");
    tree->setErrors(3, {errorRecord(L"e3")});
    tree->setFloatReports(4, {{reportText(L"f"), 1.5}});
    tree->setStringReports(4, {{reportText(L"s"), reportText(L"v")}});
    tree->setBoolReports(2, {{reportText(L"b"), true}});
    tree->setStringReports(1, {{reportText(L"r"), reportText(L"root")}});
  }
};

struct Handed {
  int32_t id;
  int32_t parentId;
  std::wstring print;
  size_t errors;
  size_t reports;
  bool operator==(const Handed& o) const {
    return id == o.id && parentId == o.parentId && print == o.print && errors == o.errors && reports == o.reports;
  }
};

std::ostream& operator<<(std::ostream& out, const Handed& h) {
  return out << h.id << "/" << h.parentId << "/" << h.errors << "/" << h.reports;
}

/// Every view the iterator hands out, then the proof that it stays
/// exhausted.
std::vector<Handed> drain(vrdx::ShapeIterator& iterator) {
  std::vector<Handed> out;
  while (const std::shared_ptr<vrdx::Shape> shape = iterator.getNext())
    out.push_back(
        {shape->getID(), shape->getParentID(), shape->getPrintOutput(), shape->getErrors().size(),
         shape->getBoolReports().size() + shape->getFloatReports().size() + shape->getStringReports().size()});
  EXPECT_EQ(iterator.getNext(), nullptr);
  EXPECT_EQ(iterator.getNext(), nullptr);
  return out;
}

// Test which shapes each tree iterator hands out, in which order, and what
// their views read of the tree: prints and errors by ascending id, reports
// by ascending id once per shape whatever kinds it has.
TEST(ShapeIteratorImpls, EachKindHandsOutItsShapesByAscendingId) {
  const OutputTree fixture;
  const std::vector<std::pair<std::string, std::function<std::shared_ptr<vrdx::ShapeIterator>()>>> kinds{
      {"print", [&] { return vrdx::makeSRLPrintIterator(fixture.tree); }},
      {"error", [&] { return vrdx::makeSRLErrorIterator(fixture.tree); }},
      {"report", [&] { return vrdx::makeSRLReportIterator(fixture.tree); }},
  };
  const std::vector<std::vector<Handed>> expected{
      {{2, 1, L"two\n", 0, 1}, {4, 2, L"four\n", 0, 2}},
      {{3, 1, L"", 1, 0}},
      {{1, 0, L"", 0, 1}, {2, 1, L"two\n", 0, 1}, {4, 2, L"four\n", 0, 2}},
  };
  for (size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(drain(*kinds[i].second()), expected[i]) << kinds[i].first;

  // A tree without rule output: nothing from the first call on.
  const auto bare = std::make_shared<ShapeTree>(vrdtest::makeDerivationContext());
  EXPECT_TRUE(drain(*vrdx::makeSRLPrintIterator(bare)).empty());
  EXPECT_TRUE(drain(*vrdx::makeSRLReportIterator(bare)).empty());
}

// Test that a view keeps its tree and context alive once the iterator and
// every other owner are gone, and that each getNext makes a new view.
TEST(ShapeIteratorImpls, ViewsOutliveIteratorAndTree) {
  std::shared_ptr<vrdx::Shape> first;
  std::shared_ptr<vrdx::Shape> again;
  std::weak_ptr<ShapeTree> watched;
  {
    OutputTree fixture;
    watched = fixture.tree;
    first = vrdx::makeSRLPrintIterator(fixture.tree)->getNext();
    again = vrdx::makeSRLPrintIterator(fixture.tree)->getNext();
  }
  ASSERT_FALSE(watched.expired());
  EXPECT_NE(first, again);
  EXPECT_EQ(first->getPrintOutput(), L"two\n");
  EXPECT_EQ(again->getBoolReports().size(), 1u);
  first.reset();
  again.reset();
  EXPECT_TRUE(watched.expired());
}

// Test that the asset errors replace what the vector held, so asking twice
// gives the same records, and come from the tree's derivation context.
TEST(ShapeIteratorImpls, AssetErrorsReplaceTheVector) {
  auto context = vrdtest::makeDerivationContext();
  context->addAssetProblem(1, L"<k1>", L"first");
  context->addAssetProblem(0, L"<k2>", L"second");
  const auto iterator = vrdx::makeSRLErrorIterator(std::make_shared<ShapeTree>(context));

  std::vector<std::shared_ptr<vrdx::AssetError>> errors{std::make_shared<vrdx::AssetError>()};
  for (int round = 0; round < 2; ++round) {
    iterator->getAssetErrors(errors);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]->message, L"first");
    EXPECT_EQ(errors[0]->level, 1);
    EXPECT_EQ(errors[1]->key, L"<k2>");
  }
}

// Test that the initial-shape iterator hands out the context's own record
// once, without a tree: its rule output is the attribute initialisation's,
// its report lists are empty.
TEST(ShapeIteratorImpls, InitialShapeOnceFromTheContext) {
  auto context = vrdtest::makeDerivationContext();
  context->mInitPrints = L"init\n";
  context->mInitErrors = {errorRecord(L"bad init")};
  const auto iterator = vrdx::makeInitialShapeIterator(context);
  const std::shared_ptr<vrdx::Shape> view = iterator->getNext();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(iterator->getNext(), nullptr);
  EXPECT_EQ(iterator->getNext(), nullptr);

  const auto* impl = dynamic_cast<const vrdx::ShapeImpl*>(view.get());
  ASSERT_NE(impl, nullptr);
  EXPECT_EQ(impl->getRecord(), context->mRootShape.get());
  EXPECT_EQ(impl->getShapeTree(), nullptr);
  EXPECT_EQ(view->getParentID(), 0);
  EXPECT_EQ(view->getPrintOutput(), L"init\n");
  ASSERT_EQ(view->getErrors().size(), 1u);
  EXPECT_EQ(view->getErrors()[0]->message, L"bad init");
  EXPECT_TRUE(view->getBoolReports().empty());
  EXPECT_TRUE(view->getFloatReports().empty());
  EXPECT_TRUE(view->getStringReports().empty());
}

/// Root 1 with children 2 and 3, 4 and 5 below 2, 6 below 3; the shapes
/// became leaves in the order 5, 4, 6.
struct FamilyTree {
  std::shared_ptr<ShapeTree> tree = std::make_shared<ShapeTree>(vrdtest::makeDerivationContext());
  FamilyTree() {
    Shape* root = tree->popPending();
    Shape* two = vrdtest::addChild(*tree, root);
    Shape* three = vrdtest::addChild(*tree, root);
    Shape* four = vrdtest::addChild(*tree, two);
    Shape* five = vrdtest::addChild(*tree, two);
    Shape* six = vrdtest::addChild(*tree, three);
    for (Shape* leaf : {five, four, six})
      tree->addLeaf(leaf);
  }
};

std::vector<int32_t> handedIds(vrdx::ShapeIterator& iterator) {
  std::vector<int32_t> out;
  for (const Handed& h : drain(iterator))
    out.push_back(h.id);
  return out;
}

// Test the order of the walking iterators on a small tree, and that a tree
// of only its root hands the root out once from each.
TEST(ShapeIteratorImpls, WalkOrders) {
  const FamilyTree fixture;
  using Make = std::function<std::shared_ptr<vrdx::ShapeIterator>(std::shared_ptr<ShapeTree>)>;
  const std::vector<std::tuple<std::string, Make, std::vector<int32_t>>> kinds{
      {"breadth first", [](auto t) { return vrdx::makeBreadthFirstIterator(t); }, {1, 2, 3, 4, 5, 6}},
      {"depth first", [](auto t) { return vrdx::makeDepthFirstIterator(t); }, {1, 2, 4, 5, 3, 6}},
      {"leaves", [](auto t) { return vrdx::makeLeafIterator(t); }, {5, 4, 6}},
      {"selected",
       [](auto t) {
         return vrdx::makeSelectedShapesIterator(t, {6, 1, 3});
       },
       {6, 1, 3}},
  };
  const auto rootOnly = std::make_shared<ShapeTree>(vrdtest::makeDerivationContext());
  rootOnly->addLeaf(rootOnly->popPending());
  for (const auto& [name, make, expected] : kinds) {
    EXPECT_EQ(handedIds(*make(fixture.tree)), expected) << name;
    if (name != "selected") {
      EXPECT_EQ(handedIds(*make(rootOnly)), std::vector<int32_t>{1}) << name;
    }
  }
}

// Test the id lists of the selected-shapes iterator: repeats and id 0, and
// the ids that name no shape, which make no iterator.
TEST(ShapeIteratorImpls, SelectedIds) {
  const FamilyTree fixture;
  const std::vector<std::pair<std::vector<int32_t>, std::vector<int32_t>>> lists{
      {{5, 0, 5}, {5, 5}},
      {{}, {}},
      {{0}, {}},
  };
  for (const auto& [ids, expected] : lists)
    EXPECT_EQ(handedIds(*vrdx::makeSelectedShapesIterator(fixture.tree, ids)), expected);

  const auto size = static_cast<int32_t>(fixture.tree->getIdTable().size());
  for (const int32_t bad : {-1, size}) {
    std::shared_ptr<vrdx::SelectedShapesIterator> made;
    EXPECT_EQ(vrdtest::thrownText<util::RuntimeErrorST>([&] {
                made = vrdx::makeSelectedShapesIterator(fixture.tree, {2, bad});
              }),
              "ShapeTree::visitSelectedShapes : illegal id " + std::to_string(bad));
    EXPECT_EQ(made, nullptr);
  }
}

// Test that every pull makes a new view, also of the same record, and that
// an exhausted iterator stays exhausted.
TEST(ShapeIteratorImpls, EveryPullIsANewView) {
  const FamilyTree fixture;
  const auto iterator = vrdx::makeSelectedShapesIterator(fixture.tree, {4, 4});
  const std::shared_ptr<vrdx::Shape> first = iterator->getNext();
  const std::shared_ptr<vrdx::Shape> second = iterator->getNext();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->getID(), 4);
  EXPECT_EQ(second->getID(), 4);
  EXPECT_EQ(second->getParentID(), 2);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(iterator->getNext(), nullptr);
}

} // namespace
