//===- tests/core/derivation/ShapeTreeRecordsTest.cpp - Records, ids ------===//
#include "core/derivation/ShapeTree.h"

#include "core/attributestore/AttributeStore.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/SRData.h"
#include "core/rules/SRB.h"
#include "core/shapes/Shape.h"
#include "util/RuntimeErrorST.h"
#include "vrdx/SRLError.h"

#include "core/derivation/ShapeTreeFixtures.h"
#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using vrdtest::addChild;
using vrdtest::errorRecord;
using vrdtest::makeDerivationContext;
using vrdtest::reportText;
using Ids = std::set<int32_t>;

// Test that ids without an entry answer one shared empty value per kind,
// whatever the id and the tree, and that stored values come back whole.
TEST(ShapeTreeRecords, QueriesAndSharedEmpties) {
  ShapeTree first(makeDerivationContext());
  ShapeTree second(makeDerivationContext());
  Shape* shape = addChild(first, first.getRoot());
  const int32_t id = shape->mId;
  const int32_t missing[] = {0, -1, 1, 1000};
  for (const int32_t other : missing) {
    SCOPED_TRACE(other);
    EXPECT_EQ(&first.getErrors(other), &second.getErrors(0));
    EXPECT_EQ(&first.getPrintOutput(other), &second.getPrintOutput(0));
    EXPECT_EQ(&first.getBoolReports(other), &second.getBoolReports(0));
    EXPECT_EQ(&first.getFloatReports(other), &second.getFloatReports(0));
    EXPECT_EQ(&first.getStringReports(other), &second.getStringReports(0));
    EXPECT_EQ(first.getSRData(other), nullptr);
  }
  EXPECT_TRUE(first.getErrors(0).empty());
  EXPECT_TRUE(first.getPrintOutput(0).empty());

  const vrdx::ReportText key = reportText(L"area");
  first.setPrintOutput(id, L"first\nsecond\n");
  first.setFloatReports(id, {{key, 2.5}, {key, -1.0}});
  first.setErrors(id, {errorRecord(L"a"), errorRecord(L"b")});
  EXPECT_EQ(first.getPrintOutput(id), L"first\nsecond\n");
  const vrdx::FloatReportEntries& floats = first.getFloatReports(id);
  ASSERT_EQ(floats.size(), 2u);
  EXPECT_EQ(floats[0].first, key);
  EXPECT_EQ(floats[0].second, 2.5);
  EXPECT_EQ(floats[1].first, key);
  EXPECT_EQ(floats[1].second, -1.0);
  ASSERT_EQ(first.getErrors(id).size(), 2u);
  EXPECT_EQ(first.getErrors(id)[1]->message, L"b");
  // Same reference on every call.
  EXPECT_EQ(&first.getFloatReports(id), &floats);
  EXPECT_EQ(&first.getBoolReports(id), &second.getBoolReports(0));
}

// Root 1, A 2, C 3 (under A), B 4, then B's child 5 removed, and an occluder
// 6 labelled by C. Breadth first that is root 1, A 2, B 3, C 4, occluder 5.
TEST(ShapeTreeRecords, FinishIdsRenumbersBreadthFirst) {
  ShapeTree tree(makeDerivationContext());
  Shape* root = tree.popPending();
  Shape* a = addChild(tree, root);
  Shape* c = addChild(tree, a);
  Shape* b = addChild(tree, root);
  Shape* gone = addChild(tree, b);
  Shape* occluder = new Shape(*c, false);
  tree.addOccluderShape(c, occluder, reportText(L"window"));
  b->mChildren.clear();
  tree.removeShapes({gone});
  ASSERT_EQ(c->mId, 3);
  ASSERT_EQ(occluder->mId, 6);
  tree.setErrors(c->mId, {errorRecord(L"of C")});
  tree.setPrintOutput(b->mId, L"of B\n");
  tree.setSRData(occluder->mId, std::make_shared<SRData>());
  tree.addOcclusionAsker(c->mId);
  tree.addOcclusionAsker(b->mId);

  tree.finishIds();

  EXPECT_EQ(tree.getIdTable(), (std::vector<Shape*>{nullptr, root, a, b, c, occluder}));
  for (size_t i = 1; i < tree.getIdTable().size(); ++i)
    EXPECT_EQ(tree.getIdTable()[i]->mId, static_cast<int32_t>(i));
  ASSERT_EQ(tree.getErrors(4).size(), 1u);
  EXPECT_EQ(tree.getErrors(4)[0]->message, L"of C");
  EXPECT_TRUE(tree.getErrors(3).empty());
  EXPECT_EQ(tree.getErrorGroup().mIds, Ids{4});
  EXPECT_EQ(tree.getPrintOutput(3), L"of B\n");
  EXPECT_TRUE(tree.getPrintOutput(4).empty());
  EXPECT_NE(tree.getSRData(5), nullptr);
  EXPECT_EQ(tree.getSRDataGroup().mIds, Ids{5});
  EXPECT_EQ(tree.getOcclusionAskers(), (Ids{3, 4}));
  ASSERT_EQ(tree.getLabels().size(), 1u);
  EXPECT_EQ(*tree.getLabels().at(5), L"window");
}

// A rule-set model whose objects hold an import prefix.
struct PrefixModel {
  SRB model;
  PrefixModel() {
    auto field = std::make_unique<SRB::Field>();
    field->mKind = 3;
    field->mName = L"_$importPrefix";
    model.mFields.push_back(std::move(field));
    model.mFieldIndex[L"_$importPrefix"] = 0;
  }
  std::shared_ptr<Object> object(const std::optional<std::wstring>& prefix) {
    auto owner = std::make_shared<Object>(&model);
    if (prefix)
      owner->mReferences[model.mFields[0].get()] = std::make_shared<std::wstring>(*prefix);
    return owner;
  }
};

// Test that rule owners are numbered by their prefix texts: equal texts
// share a number, texts ascend, and shapes without an owner get 0.
TEST(ShapeTreeRecords, RuleOwnerIndices) {
  PrefixModel model;
  struct Owner {
    const char* key; // shapes with the same key share one owner object
    std::optional<std::wstring> prefix;
  };
  struct Case {
    const char* name;
    std::vector<std::optional<Owner>> owners; // root first; nullopt: no owner
    std::vector<int32_t> expected;
  };
  std::vector<Case> cases = {
      {"no owners", {std::nullopt, std::nullopt}, {0, 0}},
      {"empty and lib.", {Owner{"main", L""}, Owner{"lib", L"lib."}}, {0, 1}},
      {"no prefix field reads as empty", {Owner{"bare", std::nullopt}, Owner{"lib", L"lib."}}, {0, 1}},
      {"two objects, one prefix", {Owner{"lib1", L"lib."}, Owner{"lib2", L"lib."}, Owner{"lib1", L"lib."}}, {0, 0, 0}},
      {"text order", {Owner{"lib", L"lib."}, std::nullopt, Owner{"a", L"a."}, Owner{"main", L""}}, {2, 0, 1, 0}},
  };
  // More owners than a short list holds, met in the reverse of their order.
  static const char* const kKeys[] = {"o0", "o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8", "o9", "o10", "o11"};
  Case many{"many owners", {}, {}};
  for (int k = 0; k < 12; ++k) {
    const int rank = 11 - k;
    many.owners.push_back(Owner{kKeys[k], L"p" + std::to_wstring(rank / 10) + std::to_wstring(rank % 10) + L"."});
    many.expected.push_back(rank);
  }
  many.owners.push_back(Owner{"o3", std::nullopt});
  many.expected.push_back(8);
  cases.push_back(many);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeTree tree(makeDerivationContext());
    std::vector<Shape*> shapes{tree.popPending()};
    while (shapes.size() < c.owners.size())
      shapes.push_back(addChild(tree, shapes[0]));
    std::map<std::string, std::shared_ptr<Object>> objects;
    for (size_t i = 0; i < shapes.size(); ++i) {
      const std::optional<Owner>& owner = c.owners[i];
      if (!owner)
        continue;
      auto& object = objects[owner->key];
      if (!object)
        object = model.object(owner->prefix);
      shapes[i]->setRule(object, nullptr);
    }
    tree.finishIds();
    std::vector<int32_t> indices;
    for (const Shape* shape : shapes)
      indices.push_back(shape->mRuleOwnerIndex);
    EXPECT_EQ(indices, c.expected);
  }
}

// Ids 1 (root) .. 9: 2 under the root, 3, 4, 5 under 2, 6, 7, 8 under 5, 9
// under 8.
TEST(ShapeTreeRecords, KeepTopmostOcclusionAskers) {
  struct Case {
    Ids askers;
    Ids kept;
  };
  const Case cases[] = {
      {{2, 5, 9}, {2}}, {{5, 9}, {5}}, {{7, 9}, {7, 9}}, {{3, 4, 6}, {3, 4, 6}}, {{1, 9}, {1}}, {{}, {}},
  };
  for (const Case& c : cases) {
    ShapeTree tree(makeDerivationContext());
    Shape* root = tree.popPending();
    Shape* s2 = addChild(tree, root);
    addChild(tree, s2);
    addChild(tree, s2);
    Shape* s5 = addChild(tree, s2);
    addChild(tree, s5);
    addChild(tree, s5);
    Shape* s8 = addChild(tree, s5);
    ASSERT_EQ(addChild(tree, s8)->mId, 9);
    for (const int32_t id : c.askers)
      tree.addOcclusionAsker(id);
    tree.keepTopmostOcclusionAskers();
    EXPECT_EQ(tree.getOcclusionAskers(), c.kept);
  }
}

// A context with registered attribute names: ids 1 Default$a, 2 Default$b,
// 3 Default$imp-1.h, 4 Default$c, 5 Default$d, 6 Default$undeclared. Reading
// 3 reaches 4 and 5 through the dependency table.
struct ReadAttributes {
  std::shared_ptr<DerivationContext> context = makeDerivationContext();
  std::unique_ptr<ShapeTree> tree;

  explicit ReadAttributes(bool recordsDependencies) {
    {
      std::unique_lock<ReaderWriterLock> lock(context->mAttributeStore.getLock());
      for (const wchar_t* name :
           {L"Default$a", L"Default$b", L"Default$imp-1.h", L"Default$c", L"Default$d", L"Default$undeclared"})
        context->mAttributeStore.getAttributeId(name, 2);
    }
    context->mRuleClass = std::make_shared<SRB>();
    context->mRuleClass->mUsesDynamicImportCounts = recordsDependencies;
    for (const wchar_t* name : {L"Default$a", L"Default$b", L"Default$imp.h", L"Default$c", L"Default$d"})
      context->mRuleClass->mAttributeTypes[name] = 2;
    context->mAttributeDependencies = {{3, {4, -1}}, {4, {5}}, {5, {-2}}, {2, {1}}};
    tree = std::make_unique<ShapeTree>(context);
  }
};

// Test the names of the read attributes: closed over the dependencies, in id
// order, negative ids skipped, counts stripped only for rule classes that
// record dependencies, undeclared names left out.
TEST(ShapeTreeRecords, ReadAttributeNames) {
  struct Case {
    const char* name;
    bool records;
    Ids reads;
    std::vector<std::wstring> expected;
  };
  const Case cases[] = {
      {"no reads", true, {}, {}},
      {"chain with counts stripped", true, {3, 1}, {L"Default$a", L"Default$imp.h", L"Default$c", L"Default$d"}},
      {"chain with counts kept", false, {3, 1}, {L"Default$a", L"Default$c", L"Default$d"}},
      {"dependencies of a read", true, {2}, {L"Default$a", L"Default$b"}},
      {"undeclared and negative", true, {6, -3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadAttributes fixture(c.records);
    for (const int32_t id : c.reads)
      fixture.tree->addReadAttribute(id);
    std::vector<std::wstring> names{L"left over"};
    fixture.tree->getReadAttributeNames(names);
    EXPECT_EQ(names, c.expected);
  }
}

// Test that an id without a name stops the listing with what came before it.
TEST(ShapeTreeRecords, ReadAttributeWithoutName) {
  ReadAttributes fixture(true);
  fixture.tree->addReadAttribute(1);
  fixture.tree->addReadAttribute(99);
  std::vector<std::wstring> names;
  EXPECT_EQ(vrdtest::thrownText<util::RuntimeErrorST>([&] { fixture.tree->getReadAttributeNames(names); }),
            "id not found");
  EXPECT_EQ(names, std::vector<std::wstring>{L"Default$a"});
}

} // namespace
