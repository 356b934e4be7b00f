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

#include <algorithm>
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

// One change to a tree being built. Shapes are named by their index in the
// order the steps made them (0 is the root).
struct TreeStep {
  enum Kind { kChild, kDelete, kRemove, kOccluder, kRederive, kNextId, kOwner, kLeaf };
  Kind kind;
  size_t shape = 0;               // parent, deleted, removed, labelling, asker or owned shape
  const char* owner = nullptr;    // kChild, kOwner: owner key; a child without one keeps its parent's
  const wchar_t* label = nullptr; // kOccluder
  int32_t id = 0;                 // kNextId
};

TreeStep child(size_t parent, const char* owner = nullptr) {
  return {TreeStep::kChild, parent, owner};
}
TreeStep occluder(size_t parent, const wchar_t* label) {
  return {TreeStep::kOccluder, parent, nullptr, label};
}
TreeStep step(TreeStep::Kind kind, size_t shape) {
  return {kind, shape};
}
TreeStep nextId(int32_t id) {
  return {TreeStep::kNextId, 0, nullptr, nullptr, id};
}
TreeStep owner(size_t shape, const char* key) {
  return {TreeStep::kOwner, shape, key};
}

// Rule owners by key; "bare" has no prefix field.
struct StepOwners {
  PrefixModel model;
  std::map<std::string, std::shared_ptr<Object>> objects{{"main", model.object(L"")},
                                                         {"lib", model.object(L"lib.")},
                                                         {"a", model.object(L"a.")},
                                                         {"bare", model.object(std::nullopt)}};
};

// A tree built as the steps say, the derivation's way: children are child
// copies given their owner before they are entered, then made pending; a
// shape is deleted once the pending list reached it; a removed shape goes
// with its descendants; a re-derivation drops the asker's descendants and
// occluders and makes it pending again. Every kept shape then gets records
// by its index.
struct SteppedTree {
  std::unique_ptr<ShapeTree> tree = std::make_unique<ShapeTree>(makeDerivationContext());
  std::vector<Shape*> shapes{tree->getRoot()}; // null once gone

  SteppedTree(const std::vector<TreeStep>& steps, StepOwners& owners) {
    for (const TreeStep& s : steps) {
      switch (s.kind) {
      case TreeStep::kChild: {
        auto* made = new Shape(*shapes[s.shape], true);
        if (s.owner != nullptr)
          made->setRule(owners.objects.at(s.owner), nullptr);
        tree->addShape(shapes[s.shape], made);
        tree->addPending(made);
        shapes.push_back(made);
        break;
      }
      case TreeStep::kDelete:
        while (tree->popPending() != shapes[s.shape]) {
        }
        tree->deleteShape(shapes[s.shape]);
        shapes[s.shape] = nullptr;
        break;
      case TreeStep::kOccluder:
        shapes.push_back(new Shape(*shapes[s.shape], false));
        tree->addOccluderShape(shapes[s.shape], shapes.back(), s.label != nullptr ? reportText(s.label) : nullptr);
        break;
      case TreeStep::kRemove: {
        std::vector<Shape*>& siblings = shapes[s.shape]->mParent->mChildren;
        siblings.erase(std::find(siblings.begin(), siblings.end(), shapes[s.shape]));
        remove({shapes[s.shape]});
        break;
      }
      case TreeStep::kRederive: {
        Shape* asker = shapes[s.shape];
        std::vector<Shape*> children;
        children.swap(asker->mChildren);
        remove(std::move(children));
        tree->clearRecords(asker->mId);
        forgetOccludersOf({asker});
        tree->removeOccluderShapesOf(asker->mId);
        tree->addPending(asker);
        break;
      }
      case TreeStep::kNextId: tree->setNextIdForTesting(s.id); break;
      case TreeStep::kOwner: shapes[s.shape]->setRule(owners.objects.at(s.owner), nullptr); break;
      case TreeStep::kLeaf: tree->addLeaf(shapes[s.shape]); break;
      }
    }
    for (size_t k = 0; k < shapes.size(); ++k) {
      if (shapes[k] == nullptr)
        continue;
      const int32_t id = shapes[k]->mId;
      if (k % 2 == 0)
        tree->setPrintOutput(id, L"print " + std::to_wstring(k));
      if (k % 3 == 0)
        tree->setErrors(id, {errorRecord(L"error " + std::to_wstring(k))});
      if (k % 3 == 1)
        tree->setSRData(id, std::make_shared<SRData>());
      if (k % 4 == 1)
        tree->addOcclusionAsker(id);
    }
  }

  // Removes \p top, already cut from their parents, with their descendants
  // (and so the occluder shapes these labelled).
  void remove(std::vector<Shape*> top) {
    for (size_t i = 0; i < top.size(); ++i)
      top.insert(top.end(), top[i]->mChildren.begin(), top[i]->mChildren.end());
    forgetOccludersOf(top);
    for (Shape*& shape : shapes)
      if (std::find(top.begin(), top.end(), shape) != top.end())
        shape = nullptr;
    tree->removeShapes(top);
  }

  // Forgets the occluder shapes that \p labellers labelled, before the tree
  // deletes them.
  void forgetOccludersOf(const std::vector<Shape*>& labellers) {
    for (const Shape* occluder : tree->getOccluderShapes())
      if (std::find(labellers.begin(), labellers.end(), occluder->mParent) != labellers.end())
        *std::find(shapes.begin(), shapes.end(), occluder) = nullptr;
  }

  // What a finished tree shows, with shapes as step indices (-1: none).
  struct Finished {
    std::vector<int32_t> ids;
    std::vector<int32_t> ownerIndices;
    std::vector<int> table;
    std::vector<int> pending;
    std::vector<int> leaves;
    std::vector<int> occluders;
    std::map<int32_t, std::wstring> prints;
    std::map<int32_t, std::wstring> errors;
    Ids srData;
    Ids askers;
    std::map<uint32_t, std::wstring> labels;
  };

  Finished finished() const {
    auto indexOf = [this](const Shape* shape) {
      const auto found = std::find(shapes.begin(), shapes.end(), shape);
      return shape != nullptr && found != shapes.end() ? static_cast<int>(found - shapes.begin()) : -1;
    };
    auto indices = [&indexOf](const auto& list) {
      std::vector<int> out;
      for (const Shape* shape : list)
        out.push_back(indexOf(shape));
      return out;
    };
    Finished f;
    for (const Shape* shape : shapes) {
      f.ids.push_back(shape != nullptr ? shape->mId : -1);
      f.ownerIndices.push_back(shape != nullptr ? shape->mRuleOwnerIndex : -1);
    }
    f.table = indices(tree->getIdTable());
    f.pending = indices(tree->getPendingShapes());
    f.leaves = indices(tree->getLeaves());
    f.occluders = indices(tree->getOccluderShapes());
    for (const int32_t id : tree->getPrintGroup().mIds)
      f.prints[id] = tree->getPrintOutput(id);
    for (const int32_t id : tree->getErrorGroup().mIds)
      f.errors[id] = tree->getErrors(id).at(0)->message;
    for (const int32_t id : tree->getSRDataGroup().mIds)
      if (tree->getSRData(id) != nullptr)
        f.srData.insert(id);
    f.askers = tree->getOcclusionAskers();
    for (const auto& [id, label] : tree->getLabels())
      f.labels[id] = *label;
    return f;
  }
};

// Differential test: finishIds gives exactly what the full walk gives, and
// keeps the id table only for trees whose shapes all came breadth first
// through addShape. Each sequence is built twice, once for each way.
TEST(ShapeTreeRecords, FinishIdsWithoutWalkMatchesTheWalk) {
  struct Case {
    const char* name;
    std::vector<TreeStep> steps;
    bool tableKept;
  };
  const Case cases[] = {
      {"root only", {}, true},
      {"breadth first growth",
       {child(0, "main"), child(0, "lib"), child(0), child(1), child(1, "lib"), step(TreeStep::kLeaf, 4), child(2),
        child(3), child(3), child(5)},
       true},
      {"owners met out of text order",
       {child(0, "lib"), child(0, "main"), child(0, "a"), child(1), child(2, "bare"), child(3)},
       true},
      {"owners set after entry",
       {child(0), child(0), child(1), owner(2, "lib"), owner(1, "main"), owner(0, "a")},
       true},
      {"a parent out of order", {child(0), child(0), child(2), child(1)}, false},
      {"a parent's children in two parts", {child(0), child(1), child(0)}, false},
      {"a deleted shape without rule",
       {child(0), child(0), child(0), step(TreeStep::kDelete, 2), child(1), child(3)},
       false},
      {"the last shape deleted", {child(0), child(0), step(TreeStep::kDelete, 2)}, false},
      {"occluder shapes with labels",
       {child(0, "lib"), child(0), occluder(1, L"window"), occluder(2, nullptr), occluder(1, L"door"), child(1),
        child(2)},
       false},
      {"a removed subtree",
       {child(0), child(0), child(2), child(2), child(3), step(TreeStep::kRemove, 3), child(4)},
       false},
      {"removed shapes after a re-derivation",
       {child(0), child(0), child(2), child(2), occluder(2, L"roof"), occluder(3, L"eave"), occluder(1, L"wall"),
        step(TreeStep::kRederive, 2), child(2), child(2, "a")},
       false},
      {"a gap after the root", {nextId(5), child(0), child(1)}, false},
      {"a gap in the middle", {child(0), nextId(10), child(0), child(1)}, false},
  };
  StepOwners owners;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SteppedTree plain(c.steps, owners);
    SteppedTree walked(c.steps, owners);
    const Shape* const* table = plain.tree->getIdTable().data();
    plain.tree->finishIds();
    walked.tree->finishIdsByWalkForTesting();
    EXPECT_EQ(plain.tree->getIdTable().data() == table, c.tableKept);

    const SteppedTree::Finished got = plain.finished();
    const SteppedTree::Finished want = walked.finished();
    EXPECT_EQ(got.ids, want.ids);
    EXPECT_EQ(got.ownerIndices, want.ownerIndices);
    EXPECT_EQ(got.table, want.table);
    EXPECT_EQ(got.pending, want.pending);
    EXPECT_EQ(got.leaves, want.leaves);
    EXPECT_EQ(got.occluders, want.occluders);
    EXPECT_EQ(got.prints, want.prints);
    EXPECT_EQ(got.errors, want.errors);
    EXPECT_EQ(got.srData, want.srData);
    EXPECT_EQ(got.askers, want.askers);
    EXPECT_EQ(got.labels, want.labels);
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
