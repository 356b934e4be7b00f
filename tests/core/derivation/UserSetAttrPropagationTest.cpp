//===- tests/core/derivation/UserSetAttrPropagationTest.cpp - User-set values for an import start ===//
#include "core/derivation/UserSetAttrPropagation.h"
#include "core/attributestore/AttributeStore.h"

#include "util/RuntimeErrorST.h"

#include "support/Thrown.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

namespace {

using Table = UserSetAttrPropagation::DependencyTable;
using Set = AttributeStore::AttrIndexSet;
const util::Version kVersion{2, 10};

/// A store with float values on a root index set, a dependency table and
/// the user-set names, as the attribute initialisation leaves them.
struct Derivation {
  /// Registers \p name with \p value on the root; answers its id.
  int32_t add(const std::wstring& name, double value) {
    std::unique_lock<ReaderWriterLock> lock(store.getLock());
    const int32_t id = store.getAttributeId(name, 2);
    store.setFloat(root.list(2), id, value);
    return id;
  }
  std::size_t floatCount() {
    std::shared_lock<ReaderWriterLock> lock(store.getLock());
    return store.getValueCount(2);
  }
  /// The position \p set holds for \p name, -1 when none.
  int32_t positionOf(const Set& set, const std::wstring& name) {
    int32_t id = 0;
    return store.lookupValueIndex(set, name, id);
  }
  const PropagationPlan* userSet(Set& target, const std::wstring& counted = L"imp-1.") {
    return propagation.userSetPlan(userSetNames, L"imp.", root, counted, target, store, kVersion);
  }
  const PropagationPlan* dependent(Set& target, const Table& used = {}, const std::wstring& counted = L"imp-1.") {
    return propagation.dependentPlan(L"imp.", root, counted, target, store, dependencies, used, kVersion);
  }

  AttributeStore store;
  Set root;
  Table dependencies;
  std::array<std::vector<std::wstring>, 7> userSetNames;
  UserSetAttrPropagation propagation;
};

// Test that a user-set value reaches the counted name by pointing at the
// root's value, and that a second call replays the plan without
// registering anything.
TEST(UserSetAttrPropagation, UserSetValuesArePointedAt) {
  Derivation d;
  d.add(L"Default$imp.height", 7.5);
  d.add(L"Default$other.width", 2.0);
  d.userSetNames[2] = {L"Default$imp.height", L"Default$other.width"};
  const std::size_t values = d.floatCount();
  Set first;
  EXPECT_EQ(d.userSet(first), nullptr) << "the build writes the set itself";
  EXPECT_EQ(d.positionOf(first, L"Default$imp-1.height"), d.positionOf(d.root, L"Default$imp.height"));
  EXPECT_EQ(d.positionOf(first, L"Default$other-1.width"), -1);
  EXPECT_EQ(d.floatCount(), values) << "no value is copied";

  std::vector<std::wstring> names;
  d.store.collectAttributeNames(names);
  Set second;
  const PropagationPlan* plan = d.userSet(second);
  ASSERT_NE(plan, nullptr);
  PropagationPlan::apply(*plan, second);
  EXPECT_EQ(second.list(2), first.list(2));
  std::vector<std::wstring> after;
  d.store.collectAttributeNames(after);
  EXPECT_EQ(after, names) << "the replay registers nothing";
}

// Test which dependent attributes are handed on: those computed only from
// attributes of the group, not those reading shape state (or depending on
// one that does), not "/pk" names, not what the rule already used, and none
// before the snapshot exists.
TEST(UserSetAttrPropagation, DependentAttributes) {
  Derivation d;
  const int32_t constant = d.add(L"Default$imp.a", 1.0);
  const int32_t derived = d.add(L"Default$imp.b", 2.0);
  const int32_t shapeState = d.add(L"Default$imp.c", 3.0);
  const int32_t onShapeState = d.add(L"Default$imp.d", 4.0);
  const int32_t unrecorded = d.add(L"Default$imp.e", 5.0);
  const int32_t style = d.add(L"/pk/style$imp.f", 6.0);
  d.dependencies = {
      {constant, {}}, {derived, {constant}}, {shapeState, {-1}}, {onShapeState, {shapeState}}, {style, {}}};
  (void)unrecorded;

  {
    Derivation early;
    early.add(L"Default$imp.a", 1.0);
    early.dependencies = {{1, {}}};
    Set set;
    EXPECT_EQ(early.dependent(set), nullptr);
    EXPECT_TRUE(set.list(2).empty()) << "the snapshot is still empty";
    early.propagation.fillNameSnapshot(early.store);
    Set later;
    early.dependent(later, {}, L"imp-2.");
    EXPECT_TRUE(later.list(2).empty()) << "candidate sets are never recomputed";
  }

  d.propagation.fillNameSnapshot(d.store);
  Set target;
  EXPECT_EQ(d.dependent(target), nullptr);
  EXPECT_NE(d.positionOf(target, L"Default$imp-1.a"), -1);
  EXPECT_NE(d.positionOf(target, L"Default$imp-1.b"), -1);
  for (const wchar_t* name : {L"Default$imp-1.c", L"Default$imp-1.d", L"Default$imp-1.e", L"/pk/style$imp-1.f"})
    EXPECT_EQ(d.positionOf(target, name), -1) << name;

  // The rule used imp-2.'s a: neither it nor b, computed from it, is
  // handed on.
  int32_t used = 0;
  {
    std::unique_lock<ReaderWriterLock> lock(d.store.getLock());
    used = d.store.getAttributeId(L"Default$imp-2.a", 2);
  }
  Set second;
  EXPECT_EQ(d.dependent(second, {{used, {}}}, L"imp-2."), nullptr);
  EXPECT_EQ(d.positionOf(second, L"Default$imp-2.b"), -1);
  EXPECT_TRUE(second.list(2).empty());
}

// Test that a user-set name no store holds fails the call and caches no
// plan.
TEST(UserSetAttrPropagation, UnknownNameFailsWithoutAPlan) {
  Derivation d;
  d.userSetNames[2] = {L"Default$imp.missing"};
  Set target;
  EXPECT_EQ(vrdtest::thrownText<util::RuntimeErrorST>([&] { d.userSet(target); }), "name not found");
  EXPECT_EQ(vrdtest::thrownText<util::RuntimeErrorST>([&] { d.userSet(target); }), "name not found")
      << "nothing was cached";
}

// Test that threads propagating one prefix at once build each plan once
// and get identical sets, and that the snapshot is filled once.
TEST(UserSetAttrPropagation, ConcurrentCallsShareThePlans) {
  Derivation d;
  const int32_t a = d.add(L"Default$imp.a", 1.0);
  d.add(L"Default$imp.h", 2.0);
  d.userSetNames[2] = {L"Default$imp.h"};
  d.dependencies = {{a, {}}};
  std::vector<std::thread> threads;
  std::vector<Set> sets(8);
  std::atomic<int> built{0};
  for (std::size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      d.propagation.fillNameSnapshot(d.store);
      if (const PropagationPlan* plan = d.userSet(sets[t]))
        PropagationPlan::apply(*plan, sets[t]);
      else
        ++built;
      if (const PropagationPlan* plan = d.dependent(sets[t]))
        PropagationPlan::apply(*plan, sets[t]);
      else
        ++built;
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(built.load(), 2) << "one build per kind";
  for (const Set& set : sets)
    EXPECT_EQ(set.list(2), sets[0].list(2));
  EXPECT_NE(d.positionOf(sets[0], L"Default$imp-1.a"), -1);
  EXPECT_NE(d.positionOf(sets[0], L"Default$imp-1.h"), -1);
  EXPECT_EQ(d.propagation.snapshotSize(), 2u) << "filled once, before the counted names existed";
}

// Test the counted name for names with and without '$'.
TEST(UserSetAttrPropagation, CountedNames) {
  EXPECT_EQ(PropagationPlan::countedName(L"Default$imp.height", L"imp.", L"imp-1."), L"Default$imp-1.height");
  EXPECT_EQ(PropagationPlan::countedName(L"imp.height", L"imp.", L"imp-1."), L"imp-1.height");
  EXPECT_EQ(PropagationPlan::countedName(L"a$b", L"long.prefix.", L"x."), L"a$x.");
}

} // namespace
