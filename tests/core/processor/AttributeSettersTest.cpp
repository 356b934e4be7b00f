//===- tests/core/processor/AttributeSettersTest.cpp - Rules setting attributes ===//
#include "MaterialFixtures.h"

#include "core/attributestore/AttributeStore.h"
#include "core/materials/MaterialAttributeTable.h"
#include "core/processor/MaterialEditCache.h"
#include "core/processor/ProcRunCache.h"
#include "core/values/Constants.h"

#include "support/StrictWeakOrder.h"
#include "support/Thrown.h"

#include "util/Triangulator.h"

#include <clocale>
#include <cmath>
#include <functional>
#include <locale>
#include <mutex>

using namespace mattest;

namespace {

// Makes a new string object per call, so a test that passes the same text twice shows that names
// and values are matched by content and not by pointer.
GC::StringPtr text(const std::wstring& value) {
  return std::make_shared<std::wstring>(value);
}

// Moves the elements into a vector owned by the returned array. The pointer identifies that one
// array, which is what lets the array setter test tell sharing from copying.
template <typename T> std::shared_ptr<GC::Array<T>> array(std::vector<T> elements) {
  return std::make_shared<GC::Array<T>>(std::make_shared<std::vector<T>>(std::move(elements)), 1);
}

/// The 15 scope and pivot fields of \p shape, in name order.
std::vector<double> fields(const Shape& shape) {
  // Index k is three times the vector's place in the list plus the component: index 4 is
  // mScopeSize[1]. The name table of the float test relies on this order, so change the two
  // together.
  std::vector<double> out;
  for (const util::Vector3<double>* v : {&shape.mScopePosition, &shape.mScopeSize, &shape.mScopeRotation,
                                         &shape.mPivotPosition, &shape.mPivotOrientation})
    for (std::size_t k = 0; k < 3; ++k)
      out.push_back((*v)[k]);
  return out;
}

// Counts the stored values of type 2, the type number floats are registered under. The count is
// read under the shared lock and returned by value, so it can be compared after the lock is gone.
std::size_t storedFloats(DerivationContext& context) {
  std::shared_lock<ReaderWriterLock> lock(context.mAttributeStore.getLock());
  return context.mAttributeStore.getValueCount(2);
}

/// The kinds of the tracker's nodes in pre-order.
void collectKinds(const SRTrackerNode* node, std::vector<int32_t>& out) {
  if (node == nullptr)
    return;
  // The parent goes in before its children. The flat list keeps kinds and order but loses depth,
  // so a test that cares about nesting has to walk mChildren itself.
  out.push_back(node->mKind);
  for (const SRTrackerNode* child : node->mChildren)
    collectKinds(child, out);
}

/// A run with a recording tracker and a recorder.
struct TrackedRun : MaterialRun {
  // The base is built first, then its processor gets this tracker. newRoot() supplies the node of
  // kind 0 that kinds() starts from, so a run in which no setter is bracketed reads as {0}.
  TrackedRun() : MaterialRun(true) {
    processor.mSRTracker = std::make_unique<SRTracker>(nullptr, true);
    processor.mSRTracker->newRoot();
  }
  std::vector<int32_t> kinds() const {
    std::vector<int32_t> out;
    collectKinds(processor.mSRTracker->mRoot, out);
    return out;
  }
};

// Test the routing of every built-in float name: scope and pivot names
// change only their field, read-only names warn with the value in fixed
// notation (also under a German global locale), and none writes the store.
TEST(AttributeSettersTest, BuiltInFloatNames) {
  // Listed in the order of fields(): entry k names the value at index k there. L"scope.sy" is
  // entry 4 and must change mScopeSize[1].
  const wchar_t* scopeNames[] = {L"scope.tx", L"scope.ty", L"scope.tz", L"scope.sx", L"scope.sy",
                                 L"scope.sz", L"scope.rx", L"scope.ry", L"scope.rz", L"pivot.px",
                                 L"pivot.py", L"pivot.pz", L"pivot.ox", L"pivot.oy", L"pivot.oz"};
  // A new run per name keeps an earlier write out of the comparison. All 15 values are compared,
  // so a write that reached a second field would show as well.
  for (std::size_t k = 0; k < 15; ++k) {
    MaterialRun run;
    // Holds the set itself, not just its address. A store write gives the shape another set
    // object, and as the old one stays alive here its address can't be reused, so an equal pointer
    // means no write took place.
    const auto set = run.shape->mAttrIndexSet;
    std::vector<double> expected = fields(*run.shape);
    expected[k] = 5.0;
    run.processor.setFloatAttribute(text(scopeNames[k]), 5.0);
    EXPECT_EQ(fields(*run.shape), expected) << scopeNames[k];
    EXPECT_EQ(run.shape->mAttrIndexSet, set) << "no store write";
  }

  const wchar_t* readOnly[] = {L"comp.index",
                               L"comp.total",
                               L"initialShape.origin.px",
                               L"initialShape.origin.py",
                               L"initialShape.origin.pz",
                               L"initialShape.origin.ox",
                               L"initialShape.origin.oy",
                               L"initialShape.origin.oz",
                               L"scope.elevation",
                               L"split.index",
                               L"split.total",
                               L"uid"};
  // German notation would print 2,500000. Both the C++ global locale and the C locale are
  // switched, because stream formatting follows the first and the printf family the second. The
  // std::locale constructor throws if the system has no de_DE.UTF-8.
  const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  for (const wchar_t* name : readOnly) {
    MaterialRun run;
    const auto set = run.shape->mAttrIndexSet;
    const std::vector<double> before = fields(*run.shape);
    run.processor.setFloatAttribute(text(name), 2.5);
    // Compares the whole message list, so a second warning for the same write would fail too. 2.5
    // must appear with six decimals and a point.
    EXPECT_EQ(run.messages(), std::vector<std::wstring>{L"W Can not set float attribute " + std::wstring(name) +
                                                        L" to 2.500000 (read-only)"});
    EXPECT_EQ(fields(*run.shape), before);
    EXPECT_EQ(run.shape->mAttrIndexSet, set);
  }
  // Both locales are process-wide, so they are put back before other tests format numbers. The
  // checks above are EXPECTs, which don't return early and skip this.
  std::locale::global(previous);
  std::setlocale(LC_ALL, "C");
}

// Test the read-only string names and the trim flags.
TEST(AttributeSettersTest, BuiltInStringAndBoolNames) {
  for (const wchar_t* name : {L"comp.sel", L"initialShape.name", L"initialShape.startRule", L"initialShape.symbol"}) {
    MaterialRun run;
    const auto set = run.shape->mAttrIndexSet;
    run.processor.setStringAttribute(text(name), text(L"x"));
    EXPECT_EQ(run.messages(), std::vector<std::wstring>{L"W Can not set string attribute " + std::wstring(name) +
                                                        L" to 'x' (read-only)"});
    EXPECT_EQ(run.shape->mAttrIndexSet, set);
  }
  TrackedRun run;
  const auto set = run.shape->mAttrIndexSet;
  // An open record shows the difference to a store write: that would close the record under the
  // written id, while the trim flags must leave it open and empty.
  run.openRecord();
  run.processor.setBoolAttribute(text(L"trim.horizontal"), true);
  run.processor.setBoolAttribute(text(L"trim.vertical"), false);
  EXPECT_TRUE(run.shape->mTrimHorizontal);
  EXPECT_FALSE(run.shape->mTrimVertical);
  EXPECT_EQ(run.shape->mAttrIndexSet, set);
  EXPECT_EQ(run.processor.mAccessRecorder->mRecords.size(), 1u) << "the record stays open";
  EXPECT_TRUE(run.processor.mAccessRecorder->mRecords[0].mIds.empty());
  // Root 0, then one pair of 5 and 0 for each of the two setter calls.
  EXPECT_EQ(run.kinds(), (std::vector<int32_t>{0, 5, 0, 5, 0})) << "the bracket, no access record";
  for (const SRTrackerNode* node : run.processor.mSRTracker->mNodes.front()->mChildren)
    EXPECT_TRUE(node->mAccesses.empty());
}

// Test the seeds "seedian" gives, out-of-range values and NaN included
// (UBSan checks the conversions).
TEST(AttributeSettersTest, Seedian) {
  // The expected seeds fit one rule: truncate, clamp to 32-bit signed, reinterpret as unsigned,
  // take the remainder by 714025; NaN gives 0. For -1.0 that is 4294967295 - 6015 * 714025 =
  // 106920. 1e10 clamps to 2147483647 and leaves 410472, and -1e10 clamps to -2147483648, which is
  // 2147483648 unsigned and leaves 410473.
  const std::pair<double, uint32_t> cases[] = {
      {-1.0, 106920},         {714025.9, 0},           {std::nan(""), 0},  {1e10, 410472},      {-1e10, 410473},
      {2147483647.0, 410472}, {-2147483648.0, 410473}, {HUGE_VAL, 410472}, {-HUGE_VAL, 410473}, {12.99, 12},
  };
  for (const auto& [value, seed] : cases) {
    MaterialRun run;
    // 77 is none of the expected seeds, so the check of mState fails if the setter changes mSeed
    // alone.
    run.shape->mRandom.mState = 77;
    run.processor.setFloatAttribute(text(L"seedian"), value);
    EXPECT_EQ(run.shape->mRandom.mSeed, seed) << value;
    EXPECT_EQ(run.shape->mRandom.mState, seed) << value;
  }
}

// Test the store write: a copy of the set with one more value, the record
// completed, the write recorded between the setter's node and the next.
TEST(AttributeSettersTest, StoreWritesAreBracketed) {
  TrackedRun run;
  run.processor.setFloatAttribute(text(L"w"), 1.0);
  const auto first = run.shape->mAttrIndexSet;
  // Taken after the first write of the same name. The second write must add a value to the store
  // instead of overwriting the first, since the older set still refers to that one.
  const std::size_t before = storedFloats(*run.context);
  // The 4 stands for an attribute id read while the record was open. The next write closes the
  // record and files {4} as the dependencies of "w".
  std::vector<int32_t>& record = run.openRecord();
  record.push_back(4);
  run.processor.setFloatAttribute(text(L"w"), 2.0);
  EXPECT_NE(run.shape->mAttrIndexSet, first) << "a shape holding the old set keeps it";
  EXPECT_EQ(storedFloats(*run.context), before + 1);
  const int32_t w = run.context->mAttributeStore.getAttributeIdOrThrow(L"w");
  EXPECT_EQ(run.processor.mAccessRecorder->mDependencies.at(w), std::vector<int32_t>{4});
  EXPECT_EQ(run.kinds(), (std::vector<int32_t>{0, 5, 0, 5, 0}));
  // This is the first write's node. The access belongs to the node of kind 5, with 1 as its second
  // value where a read is noted with 0; the node that follows must stay without accesses, or the
  // write would be noted outside its bracket.
  const SRTrackerNode* setter = run.processor.mSRTracker->mRoot->mChildren[0];
  ASSERT_EQ(setter->mAccesses.size(), 1u);
  EXPECT_EQ(*setter->mAccesses[0].first, L"w");
  EXPECT_EQ(setter->mAccesses[0].second, 1);
  EXPECT_TRUE(setter->mChildren[0]->mAccesses.empty());

  // Every way out closes the bracket: read-only, material hit and miss, a
  // caught setter error, and the colour text (which sets the colour).
  TrackedRun exits;
  // Five setter calls follow, so five pairs of 5 and 0 are expected after the root. The repeated
  // opacity also starts from a changed material the second time.
  exits.processor.setFloatAttribute(text(L"comp.index"), 2.0);
  exits.processor.setFloatAttribute(text(L"material.opacity"), 0.5);
  exits.processor.setFloatAttribute(text(L"material.opacity"), 0.5);
  // The replacement isn't tied to a run, so the previous setter has to go back in before anything
  // else sets material.name.
  const auto previous = vrd::replaceMaterialStringSetter(
      L"material.name", [](util::Material&, const std::wstring&) { throw std::runtime_error("boom"); });
  exits.processor.setStringAttribute(text(L"material.name"), text(L"x"));
  vrd::replaceMaterialStringSetter(L"material.name", previous);
  exits.processor.setStringAttribute(text(L"material.color.rgb"), text(L"#ff0000"));
  // Checked for null with an ASSERT, which leaves the test before the pointer is indexed.
  const double* rgb = exits.processor.mShapeStack.top(false)->mMaterial.diffuseColor();
  ASSERT_NE(nullptr, rgb);
  EXPECT_EQ(1.0, rgb[0]);
  EXPECT_EQ(0.0, rgb[1]);
  EXPECT_EQ(exits.kinds(), (std::vector<int32_t>{0, 5, 0, 5, 0, 5, 0, 5, 0, 5, 0}));
}

// Test type mismatches and "material." names no setter knows: both are
// ordinary store writes.
TEST(AttributeSettersTest, OrdinaryWritesOfOtherTypes) {
  // "h" is written as a float and then as a string under one id. The two values live in separate
  // per-type lists, so the second write doesn't hide the first from a float read.
  MaterialRun run;
  run.processor.setFloatAttribute(text(L"h"), 3.0);
  run.processor.setStringAttribute(text(L"h"), text(L"tall"));
  run.processor.setFloatAttribute(text(L"material.foo"), 4.0);
  AttributeStore& store = run.context->mAttributeStore;
  // Covers the id look-ups and finds below, and is taken only once the setters have finished.
  std::shared_lock<ReaderWriterLock> lock(store.getLock());
  const int32_t h = store.findAttributeId(L"h");
  double x = 0;
  GC::StringPtr s;
  EXPECT_TRUE(store.findFloat(*run.shape->mAttrIndexSet, h, L"h", {2, 10}, x));
  EXPECT_EQ(x, 3.0) << "a float read answers the old value";
  EXPECT_TRUE(store.findString(*run.shape->mAttrIndexSet, h, L"h", {2, 10}, s));
  EXPECT_EQ(*s, L"tall");
  const int32_t foo = store.findAttributeId(L"material.foo");
  EXPECT_TRUE(store.findFloat(*run.shape->mAttrIndexSet, foo, L"material.foo", {2, 10}, x));
  EXPECT_EQ(x, 4.0);
}

// Test the array setters: store writes without bracket or material routing,
// the record completed.
TEST(AttributeSettersTest, ArraySetters) {
  TrackedRun run;
  std::vector<int32_t>& record = run.openRecord();
  // -1 is the recorder's mark for a read of something other than an attribute. It must reach the
  // dependencies like an ordinary id.
  record.push_back(-1);
  const auto floats = array(std::vector<double>{1, 2});
  // A float of this name would go to the material; an array must not. As the first of three writes
  // it also closes the open record, so the dependencies are looked up under its id.
  run.processor.setFloatArrayAttribute(text(L"material.opacity"), floats);
  run.processor.setBoolArrayAttribute(text(L"b"), array(std::vector<unsigned char>{1}));
  run.processor.setStringArrayAttribute(text(L"s"), GC::emptyStringArray());
  EXPECT_EQ(run.kinds(), std::vector<int32_t>{0}) << "no tracker nodes";
  AttributeStore& store = run.context->mAttributeStore;
  const int32_t id = store.getAttributeIdOrThrow(L"material.opacity");
  EXPECT_EQ(run.processor.mAccessRecorder->mDependencies.at(id), std::vector<int32_t>{-1});
  // Float arrays have a type number of their own, 5, apart from 2 for single floats.
  EXPECT_EQ(store.getAttributeType(L"material.opacity"), 5);
  std::shared_lock<ReaderWriterLock> lock(store.getLock());
  GC::FloatArrayPtr value;
  EXPECT_TRUE(store.findFloatArray(*run.shape->mAttrIndexSet, id, L"material.opacity", {2, 10}, value));
  EXPECT_EQ(value, floats) << "shared, not copied";
  EXPECT_TRUE(run.shape->mMaterial == defaultMaterial());
}

// Test the memo: one setter run per distinct edit and worker, LRU eviction
// at 65 edits, recomputation after it.
TEST(AttributeSettersTest, MaterialMemoRunsEachEditOnce) {
  int calls = 0;
  // The lambda refers to the local counter, so it must not stay installed after this test returns;
  // the last line of the test puts the previous setter back.
  const auto previous =
      vrd::replaceMaterialStringSetter(L"material.name", [&](util::Material& m, const std::wstring& v) {
        ++calls;
        m.name(v);
      });
  MaterialRun run;
  run.processor.setStringAttribute(text(L"material.name"), text(L"n"));
  // The material being edited is part of the memo key. Without the reset the second edit would
  // start from the material already named "n", miss, and run the setter again.
  run.shape->mMaterial = defaultMaterial();
  run.processor.setStringAttribute(text(L"material.name"), text(L"n"));
  EXPECT_EQ(calls, 1);
  // A hit skips the setter but must still give the shape the edited material.
  EXPECT_EQ(*run.shape->mMaterial.getStringPtr(keyOf(util::ROW_NAME)), L"n");

  ProcRunCache otherWorker;
  run.shape->mMaterial = defaultMaterial();
  ProcRunCache* const own = run.processor.mRunCache;
  run.processor.mRunCache = &otherWorker;
  run.processor.setStringAttribute(text(L"material.name"), text(L"n"));
  EXPECT_EQ(calls, 2) << "another worker has its own memo";
  // The processor holds a plain pointer, and otherWorker is destroyed before run, so the run's own
  // cache has to be put back.
  run.processor.mRunCache = own;

  calls = 0;
  // The memo already holds "n". With v0 to v62 it reaches 64 entries, v63 then pushes out "n" and
  // v64 pushes out v0. That leaves v1 to v64, so v64 hits below and "n" has to be computed again.
  for (int k = 0; k < 65; ++k) {
    run.shape->mMaterial = defaultMaterial();
    run.processor.setStringAttribute(text(L"material.name"), text(L"v" + std::to_wstring(k)));
  }
  EXPECT_EQ(calls, 65);
  EXPECT_EQ(run.processor.materialEditCache().mStrings.size(), 64u);
  run.shape->mMaterial = defaultMaterial();
  run.processor.setStringAttribute(text(L"material.name"), text(L"v64"));
  EXPECT_EQ(calls, 65) << "the most recent edit is cached";
  run.shape->mMaterial = defaultMaterial();
  run.processor.setStringAttribute(text(L"material.name"), text(L"n"));
  EXPECT_EQ(calls, 66) << "the least recently used edit was evicted";
  vrd::replaceMaterialStringSetter(L"material.name", previous);
}

// Test a throwing string setter: the error text, no store write, no memo
// entry.
TEST(AttributeSettersTest, ThrowingMaterialSetter) {
  const auto previous = vrd::replaceMaterialStringSetter(
      L"material.name", [](util::Material&, const std::wstring&) { throw std::runtime_error("boom"); });
  MaterialRun run;
  const auto set = run.shape->mAttrIndexSet;
  run.processor.setStringAttribute(text(L"material.name"), text(L"x"));
  // Restored right after the one call that needs the throwing setter, ahead of the checks.
  vrd::replaceMaterialStringSetter(L"material.name", previous);
  EXPECT_EQ(run.messages(),
            std::vector<std::wstring>{L"E Can not set material string attribute material.name to 'x' (boom)"});
  EXPECT_EQ(run.shape->mAttrIndexSet, set);
  // A memoised failure would keep later runs of the same edit from reaching the setter.
  EXPECT_EQ(run.processor.materialEditCache().mStrings.size(), 0u);
}

// Test the memoised material builtins' services: opacity, texture and
// key/value lists, the odd list's warning, and NaN keys.
TEST(AttributeSettersTest, MaterialServicesHitTheMemo) {
  MaterialRun run;
  MaterialEditCache& memo = run.processor.materialEditCache();
  run.processor.setMaterialOpacity(0.5);
  // A copy, because the shape's material is reset on the next line and has to be rebuilt from the
  // memo.
  const util::Material half = run.shape->mMaterial;
  run.shape->mMaterial = defaultMaterial();
  run.processor.setMaterialOpacity(0.5);
  EXPECT_TRUE(run.shape->mMaterial == half);
  EXPECT_EQ(memo.mFloats.size(), 1u);
  EXPECT_EQ(run.shape->mMaterial.getFloatItem(keyOf(util::ROW_OPACITY), 0), 0.5);

  run.backend.add(L"t.png");
  int applied = 0;
  // Wraps the real colormap setter to count its runs. Together with the backend's load count it
  // shows that a hit skips both the setter and the loading of the texture.
  const vrd::MaterialTextureSetter apply = [&](util::Material& m, const std::shared_ptr<const util::Texture>& t,
                                               const std::wstring& key) {
    ++applied;
    vrd::getMaterialTextureSetters().at(L"material.colormap")(m, t, key);
  };
  run.shape->mMaterial = defaultMaterial();
  run.processor.setMaterialTexture(L"material.colormap", L"t.png", apply);
  run.shape->mMaterial = defaultMaterial();
  run.processor.setMaterialTexture(L"material.colormap", L"t.png", apply);
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(run.backend.mLoads, 1);

  // NaN sorts after every number and equals NaN: miss, miss, hit.
  MaterialRun nan;
  for (double x : {std::nan(""), 1.0, std::nan("")}) {
    nan.shape->mMaterial = defaultMaterial();
    nan.processor.setMaterialOpacity(x);
  }
  EXPECT_EQ(nan.processor.materialEditCache().mFloats.size(), 2u);

  MaterialRun odd;
  // One string makes no pair. Dropping it leaves nothing to apply, so the material stays at its
  // default, yet the edit still takes a memo entry.
  odd.processor.setMaterialFromPairs(array(std::vector<GC::StringPtr>{text(L"color.r")}));
  EXPECT_EQ(odd.messages(), std::vector<std::wstring>{
                                L"W material has illegal size 1, should be multiple of 2 - ignoring last entry."});
  EXPECT_TRUE(odd.shape->mMaterial == defaultMaterial());
  EXPECT_EQ(odd.processor.materialEditCache().mPairs.size(), 1u) << "the unchanged material is memoised";
}

// Test that key/value lists whose strings join to one text are different
// edits.
TEST(AttributeSettersTest, PairListsDoNotCollide) {
  MaterialRun run;
  // "name" + "ab" and "nam" + "eab" both join to "nameab". A key made of the joined text would
  // answer the second edit with the first one's material.
  auto pairs = [](const wchar_t* a, const wchar_t* b) { return array(std::vector<GC::StringPtr>{text(a), text(b)}); };
  run.processor.setMaterialFromPairs(pairs(L"name", L"ab"));
  const util::Material named = run.shape->mMaterial;
  run.shape->mMaterial = defaultMaterial();
  run.processor.setMaterialFromPairs(pairs(L"nam", L"eab"));
  EXPECT_FALSE(run.shape->mMaterial == named);
  EXPECT_EQ(run.processor.materialEditCache().mPairs.size(), 2u);
}

// Test that the memo's key order is a strict weak order over keys with NaN,
// lists and materials.
TEST(AttributeSettersTest, MemoKeyOrderIsStrictWeak) {
  using Key = materialedit::Key<std::vector<double>>;
  // Differs from the default material in its opacity, so the order also has to separate keys by
  // material when name and list are equal.
  util::Material red = defaultMaterial();
  red.setFloat(keyOf(util::ROW_OPACITY), 0.25);
  // Two materials, two names and seven lists give 28 different keys. The lists include the empty
  // one, prefixes such as {1.0} and {1.0, 2.0}, and NaN in either position.
  std::vector<Key> keys;
  for (const util::Material& m : {defaultMaterial(), red})
    for (const wchar_t* n : {L"a", L"b"})
      for (const std::vector<double>& v : std::vector<std::vector<double>>{
               {}, {std::nan("")}, {1.0}, {2.0}, {1.0, std::nan("")}, {1.0, 2.0}, {std::nan(""), 1.0}})
        keys.push_back(Key{m, n, v});
  // Plain < would make NaN equivalent to both 1.0 and 2.0 although 1.0 < 2.0, which is no strict
  // weak order and would let an ordered table lose or confuse entries.
  const materialedit::KeyLess<std::vector<double>> less;
  vrdtest::expectStrictWeakOrder(
      keys, less, [&](const Key& a, const Key& b) { return !less(a, b) && !less(b, a); }, [](const Key&) { return 0; });
  // The same property seen through the table: if NaN counted as equal to a number, one of the
  // three inserts would land on an existing entry and the size would be below 3.
  materialedit::Table<std::vector<double>> table;
  for (const std::vector<double>& v : std::vector<std::vector<double>>{{std::nan("")}, {1.0}, {2.0}})
    table.insert(materialedit::EditView<std::vector<double>>{red, L"material.color", v}, red);
  EXPECT_EQ(table.size(), 3u);
}

// Test the worker's triangulator: made on first use, one per run cache.
TEST(AttributeSettersTest, TriangulatorPerRunCache) {
  // Both caches live to the end of the test, so different addresses really mean two triangulators
  // and not one address used twice.
  ProcRunCache cache, other;
  EXPECT_EQ(cache.mTriangulator, nullptr);
  util::Triangulator& first = cache.getOrCreateTriangulator();
  EXPECT_EQ(&cache.getOrCreateTriangulator(), &first);
  EXPECT_NE(&other.getOrCreateTriangulator(), &first);
}

} // namespace
