//===- tests/core/derivation/ShapeTreeExporterTest.cpp - Shape trees into host data ===//
#include "core/derivation/ShapeTreeExporter.h"

#include "core/attributestore/AttributeStoreTestSupport.h"
#include "core/derivation/SRData.h"
#include "core/derivation/ShapeTreeExportSupport.h"
#include "core/derivation/ShapeTreeFixtures.h"
#include "core/materials/MaterialObjectSupport.h"
#include "core/rules/ComponentName.h"
#include "support/PythonOracle.h"
#include "support/Thrown.h"

#include "util/BuiltinShaderKeyTable.h"
#include "util/GeometryUtils.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The call runs during static initialisation, so the environment is registered before the test
// runner starts and is set up ahead of the first test. GoogleTest takes ownership of the object
// and deletes it; the pointer is kept only to give the call a place at namespace scope and must
// not be deleted here.
const auto* const gExportShaderEnvironment = ::testing::AddGlobalTestEnvironment(new vrdtest::BuiltinShaderEnvironment);

using vrdtest::ExportedTree;
using Words = std::vector<int32_t>;

// Gives string attributes, string-array elements and stored rule arguments the shared pointer they
// are passed as; each call makes its own string object, so equal texts in a test are distinct
// objects.
GC::StringPtr text(const std::wstring& s) {
  return std::make_shared<std::wstring>(s);
}

// Callers that pass a braced list must name E, as in array<unsigned char>({1, 0, 1}), because E
// cannot be deduced from the braces. Bool arrays use unsigned char as their element, one per flag.
template <typename E> std::shared_ptr<GC::Array<E>> array(std::vector<E> elements) {
  return std::make_shared<GC::Array<E>>(std::make_shared<std::vector<E>>(std::move(elements)), 1);
}

/// A context whose rule class declares \p declared; the tree is made by
/// makeTree once the store holds what the test registers.
struct ExportFixture {
  // Takes the declared names with their registry type numbers: 1 bool, 2 float, 3 string, 4 bool
  // array, 5 float array, 6 string array. Declaring a name does not write it, so the tests also
  // write a value to the store before they call makeTree.
  explicit ExportFixture(AttributeTypeTable declared = {}) {
    // The default member initialisers run before this body, so the context already exists and only
    // its rule class is replaced.
    context->mRuleClass = std::make_shared<SRB>();
    context->mRuleClass->mCompilerVersion = {2, 10};
    context->mRuleClass->mAttributeTypes = std::move(declared);
  }

  // Must be called before run, which dereferences the tree. A test that only needs the context can
  // leave it out.
  ShapeTree& makeTree() {
    tree = std::make_shared<ShapeTree>(context);
    return *tree;
  }

  /// Runs both export steps into a fresh structure.
  void run() {
    // Assigning to the existing member, rather than making a new object, keeps the reference held
    // by read valid. A second run in one test therefore starts from empty vectors and is seen
    // through the same reader.
    data = vrdx::ShapeTreeBlindData();
    // Has to come before the exporter is constructed: Pools finds 0 and 1 in the float pool
    // straight after construction, while Refusals expects the pool to stay empty when the pointer
    // is null. The structure points at the fixture's array, so a test that changes the reference
    // point does it before run.
    data.referencePoint = reference;
    // One exporter serves both steps, and the attribute table and values step comes before the
    // shape records.
    ShapeTreeExporter exporter(data);
    exporter.exportToBlindData(*tree);
    exporter.exportShapeRecords(*tree);
  }

  std::shared_ptr<DerivationContext> context = vrdtest::makeDerivationContext();
  std::shared_ptr<ShapeTree> tree;
  double reference[3] = {0.0, 0.0, 0.0};
  vrdx::ShapeTreeBlindData data;
  // Bound by reference to the member above, so read shows whatever the latest run produced. A
  // copied fixture would still read the original's data.
  ExportedTree read{data};
};

/// Split/repeat data of one node with the given names.
std::shared_ptr<SRData> usage(std::vector<uint32_t> path, const std::vector<std::wstring>& reads,
                              const std::vector<std::wstring>& writes,
                              std::vector<std::vector<uint32_t>> shapePaths = {}) {
  // Builds exactly one entry, which the usage text shows as one segment ended by a bar. Reads {h}
  // at path {0} without writes come out as "0:h;|".
  auto data = std::make_shared<SRData>();
  SRData::Entry entry;
  entry.mPath = std::move(path);
  // The order given here is kept in the usage text: reads {z, a} at an empty path give ":z;a;|",
  // not a sorted list. Only the coverage text sorts names.
  for (const std::wstring& name : reads)
    entry.mReadNames.push_back(std::make_shared<const std::wstring>(name));
  for (const std::wstring& name : writes)
    entry.mWrittenNames.push_back(std::make_shared<const std::wstring>(name));
  data->mEntries.push_back(std::move(entry));
  // Holds one path per successor. An empty outer list means no paths at all, while {{}} means one
  // path that is empty and is exported as a lone "|".
  data->mShapePaths = std::move(shapePaths);
  return data;
}

// Test the layout of a tree of the root alone without split/repeat data:
// the record, the block offsets, the size of values and the float pool's
// first two values.
TEST(ShapeTreeExporter, RootAloneLayout) {
  ExportFixture f({{L"a", 2}, {L"b", 3}});
  // The returned attribute set is dropped; this test needs the two names to be known to the store
  // and checks sizes and offsets, not the attributes' values.
  vrdtest::writeFloat(f.context->mAttributeStore, nullptr, L"a", 2.0);
  vrdtest::writeAttribute(f.context->mAttributeStore, nullptr, L"b", ATTRIBUTE_STRING, text(L"x"));
  f.makeTree();
  f.run();
  const int32_t n = 2;
  EXPECT_EQ(f.data.recordOffsets, Words{0});
  // The words are the parent (-1 for the root), the shape's id, the child count and six block
  // offsets, one per group. Each pair takes two words, so groups of 2, 8, 84, 23 and n pairs put
  // the blocks at 0, 4, 20, 188, 234 and 234 + 2n, which is 238 here. A root without children adds
  // no further words.
  EXPECT_EQ(f.data.records, (Words{-1, 1, 0, 0, 4, 20, 188, 234, 234 + 2 * n}));
  // The 25 pairs per shape are the 2 of group 0 and the 23 of group 3; the other groups have 8,
  // 84, n and 7 pairs. With n = 2 that makes 126 pairs, or 252 words.
  EXPECT_EQ(f.data.values.size(), static_cast<size_t>(2 * (25 + 8 + 84 + n + 7)));
  // Stops the test here if the pool is too short, since the next two lines index it directly.
  ASSERT_GE(f.data.floats.size(), 2u);
  EXPECT_EQ(f.data.floats[0], 0.0);
  EXPECT_EQ(f.data.floats[1], 1.0);
  // The shared usage block: four placeholders, three empty strings.
  const int32_t usageBlock = 234 + 2 * n;
  EXPECT_EQ(Words(f.data.values.begin() + usageBlock, f.data.values.end()),
            (Words{1, -1, 1, -1, 1, -1, 1, -1, 0, 0, 0, 0, 0, 0}));
}

// Test the attribute table: its size and count, the groups in order with the
// built-in names, positions twice the place in the group, the registry
// types mapped to table codes, the placeholders' type, and that names the
// rule class does not declare stay out.
TEST(ShapeTreeExporter, AttributeTable) {
  ExportFixture f({{L"fb", 1}, {L"ff", 2}, {L"fs", 3}, {L"fba", 4}, {L"ffa", 5}, {L"fsa", 6}});
  AttributeStore& store = f.context->mAttributeStore;
  // Written to the store but missing from the declared types above, so it must not add to n; the
  // last check of this test looks for its absence.
  vrdtest::writeAttribute(store, nullptr, L"/pk/styleName", ATTRIBUTE_STRING, text(L"hidden"));
  vrdtest::writeAttribute(store, nullptr, L"fb", ATTRIBUTE_BOOL, true);
  vrdtest::writeFloat(store, nullptr, L"ff", 1.0);
  vrdtest::writeAttribute(store, nullptr, L"fs", ATTRIBUTE_STRING, text(L"s"));
  vrdtest::writeAttribute(store, nullptr, L"fba", ATTRIBUTE_BOOL_ARRAY, array<unsigned char>({1}));
  vrdtest::writeAttribute(store, nullptr, L"ffa", ATTRIBUTE_FLOAT_ARRAY, array<double>({1.0}));
  vrdtest::writeAttribute(store, nullptr, L"fsa", ATTRIBUTE_STRING_ARRAY, array<GC::StringPtr>({text(L"e")}));
  f.makeTree();
  f.run();
  const std::vector<int32_t>& table = f.data.attributeTable;
  const int32_t n = 6;
  // One count word comes first, then five words per entry: name length, name offset, type code,
  // group and position. Six declared names give 130 entries and 651 words. The assertion is fatal
  // because the loops below index by these numbers.
  ASSERT_EQ(table.size(), static_cast<size_t>(5 * (124 + n) + 1));
  EXPECT_EQ(table[0], 124 + n);

  std::vector<std::wstring> names;
  std::vector<int32_t> groups, codes;
  for (int32_t i = 0; i < table[0]; ++i) {
    const int32_t* e = table.data() + 1 + 5 * i;
    names.push_back(f.read.text(e[0], e[1]));
    codes.push_back(e[2]);
    groups.push_back(e[3]);
    // The current group was just pushed, so the search always finds it, and first is the index of
    // the group's first entry. Entry 11 belongs to the group starting at 10, so its position is 2
    // * (11 - 10) = 2 words into the block.
    const int32_t first = static_cast<int32_t>(std::find(groups.begin(), groups.end(), e[3]) - groups.begin());
    EXPECT_EQ(e[4], 2 * (i - first)) << names.back();
  }
  // Summing these sizes gives the first index of each group: 0, 2, 10, 94, 117 and 117 + n. The
  // indices in the expected list below follow from that and move if a built-in group changes its
  // size.
  const std::vector<int32_t> sizes{2, 8, 84, 23, n, 7};
  size_t at = 0;
  for (int32_t g = 0; g < 6; ++g)
    for (int32_t k = 0; k < sizes[static_cast<size_t>(g)]; ++k)
      EXPECT_EQ(groups[at++], g);

  struct Expected {
    size_t index;
    const wchar_t* name;
    int32_t code;
  };
  // The codes differ from the registry's numbers: string 0, float 1, bool 2, string array 3, float
  // array 4, bool array 5, and -1 for a placeholder. Registry type 1 (bool) thus becomes 2 and
  // type 4 (bool array) becomes 5.
  const Expected expected[] = {
      {0, L"_internal_mShapeSymbol", 0},
      {1, L"_internal_mBBox", 1},
      {2, L"initialShape.origin.ox", 1},
      {8, L"initialShape.name", 0},
      {9, L"initialShape.startRule", 0},
      {10, L"material.doubleSided", 2},
      {11, L"material.ambient.b", 1},
      {79, L"material.specularmap.tv", 1},
      {80, L"material.bumpmap", 0},
      {81, L"material.color.rgb", 0},
      {82, L"material.colormap", 0},
      {83, L"material.dirtmap", 0},
      {92, L"material.shader", 0},
      {93, L"material.specularmap", 0},
      {94, L"trim.horizontal", 2},
      {96, L"comp.index", 1},
      {113, L"seedian", 1},
      {116, L"comp.sel", 0},
      {117, L"fb", 2},
      {118, L"ff", 1},
      {119, L"fs", 0},
      {120, L"fba", 5},
      {121, L"ffa", 4},
      {122, L"fsa", 3},
      {123, L".ID", -1},
      {126, L".shapeSymbol1", -1},
      {127, L".attributesUsageTree", 0},
      {129, L".attributesCoverage", 0},
  };
  for (const Expected& e : expected) {
    // Access through at makes an index beyond the table throw instead of reading past the vector.
    EXPECT_EQ(names.at(e.index), e.name) << e.index;
    EXPECT_EQ(codes.at(e.index), e.code) << e.name;
  }
  EXPECT_EQ(std::count(names.begin(), names.end(), L"/pk/styleName"), 0);
}

// Test that export indices are the pre-order and records the post-order:
// root -> A, B and A -> C.
TEST(ShapeTreeExporter, PreOrderIndicesPostOrderRecords) {
  ExportFixture f;
  ShapeTree& tree = f.makeTree();
  Shape* root = tree.getRoot();
  Shape* a = vrdtest::addChild(tree, root);
  Shape* b = vrdtest::addChild(tree, root);
  Shape* c = vrdtest::addChild(tree, a);
  f.run();
  ASSERT_EQ(f.data.recordOffsets.size(), 4u);
  // Each record has 9 fixed words plus one per child: C 9, A 10, B 9 and the root 11, together 39.
  EXPECT_EQ(f.data.records.size(), 39u);
  // Records in the order C, A, B, root; export indices root 0, A 1, C 2, B 3.
  EXPECT_EQ(f.data.recordOffsets, (Words{9 + 10 + 9, 9, 0, 9 + 10}));
  // A is followed by its own child C before its sibling B, so C gets index 2 and B index 3
  // although B was added first.
  const Shape* byIndex[] = {root, a, c, b};
  const int32_t parents[] = {-1, 0, 1, 0};
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f.read.record(i)[0], parents[i]) << i;
    EXPECT_EQ(f.read.record(i)[1], byIndex[i]->mId) << i;
  }
  const int32_t* rootRecord = f.read.record(0);
  EXPECT_EQ(rootRecord[2], 2);
  // Child entries start at word 9 and hold export indices, not shape ids or record offsets. The
  // root lists A as 1 and B as 3.
  EXPECT_EQ(Words(rootRecord + 9, rootRecord + 11), (Words{1, 3}));
  EXPECT_EQ(f.read.record(1)[9], 2);
  EXPECT_EQ(f.data.records.back(), 3) << "the root's record is the last";
}

// Test the sharing of blocks: equal materials share one material block, a
// shared attribute set one rule-attribute block, and without split/repeat
// data one usage block serves all; once any shape has data every shape gets
// its own usage block and values grows by that.
TEST(ShapeTreeExporter, SharedBlocks) {
  ExportFixture f({{L"h", 2}});
  const auto set = vrdtest::writeFloat(f.context->mAttributeStore, nullptr, L"h", 4.0);
  // Set on the context's root shape before the tree is built; the children added later are
  // expected to share this set, which the equality of the root's and a's group 4 blocks shows.
  f.context->mRootShape->setAttrIndexSet(set);
  ShapeTree& tree = f.makeTree();
  Shape* root = tree.getRoot();
  Shape* a = vrdtest::addChild(tree, root);
  Shape* b = vrdtest::addChild(tree, root);
  Shape* c = vrdtest::addChild(tree, root);
  a->mMaterial.color_r(0.25);
  b->mMaterial.color_r(0.25);
  // Built on top of the root's set, so only the value of h differs. The root must still export 4
  // from its own block while this child exports 5.
  c->setAttrIndexSet(vrdtest::writeFloat(f.context->mAttributeStore, set, L"h", 5.0));
  f.run();
  // Export indices: root 0, a 1, b 2, c 3.
  EXPECT_EQ(f.read.block(1, 2), f.read.block(2, 2));
  // Only a and b changed their colour, so there are two distinct materials: one for the root and
  // c, one for a and b.
  EXPECT_NE(f.read.block(0, 2), f.read.block(1, 2));
  EXPECT_EQ(f.read.block(0, 2), f.read.block(3, 2));
  EXPECT_EQ(f.read.block(0, 4), f.read.block(1, 4));
  EXPECT_NE(f.read.block(0, 4), f.read.block(3, 4));
  EXPECT_EQ(f.read.floatOf(3, L"h"), 5.0);
  for (int32_t i = 1; i < 4; ++i)
    EXPECT_EQ(f.read.block(i, 5), f.read.block(0, 5));
  // Four shapes with 25 pairs each, the 8 pairs stored once, two materials, two sets of one
  // attribute and one shared usage block: 100 + 8 + 168 + 2 + 7 = 285 pairs, or 570 words.
  const size_t withoutData = 2 * (25 * 4 + 8 + 84 * 2 + 1 * 2 + 7);
  EXPECT_EQ(f.data.values.size(), withoutData);

  tree.setSRData(b->mId, usage({0}, {L"h"}, {}));
  f.run();
  // One usage block was there already, so four separate ones add three blocks of 7 pairs, or 42
  // words, giving 612.
  EXPECT_EQ(f.data.values.size(), withoutData + 2 * 7 * 3);
  std::vector<int32_t> usageBlocks;
  for (int32_t i = 0; i < 4; ++i)
    usageBlocks.push_back(f.read.block(i, 5));
  // After sorting, equal offsets would be neighbours, and unique returns the end only if there are
  // none; this proves that all four blocks are distinct.
  std::sort(usageBlocks.begin(), usageBlocks.end());
  EXPECT_EQ(std::unique(usageBlocks.begin(), usageBlocks.end()), usageBlocks.end());
  EXPECT_EQ(f.read.stringOf(0, L".attributesUsageTree"), L"");
  EXPECT_EQ(f.read.stringOf(2, L".attributesUsageTree"), L"0:h;|");
  // A match of rfind at position 0 is a prefix test, so whatever follows the count in the verdict
  // is ignored.
  EXPECT_EQ(vrdtest::decodeWithOracle(f.data).rfind("ok 4", 0), 0u);
}

// Test the pools: ±0 and 1, a NaN each time anew, shared values, whole
// arrays, shared strings, the empty string, surrogate pairs, and a cached
// offset that is reused only while its text is still there.
TEST(ShapeTreeExporter, Pools) {
  vrdx::ShapeTreeBlindData data;
  const double reference[3] = {0, 0, 0};
  data.referencePoint = reference;
  ShapeTreeExporter exporter(data);
  EXPECT_EQ(data.floats, (std::vector<double>{0.0, 1.0}));
  // Negative zero compares equal to zero and maps to index 0, so its sign is not kept.
  EXPECT_EQ(exporter.internFloat(-0.0), 0);
  EXPECT_EQ(exporter.internFloat(0.0), 0);
  EXPECT_EQ(exporter.internFloat(1.0), 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A NaN is unequal to itself, so a lookup by value finds no earlier one. The two calls fill
  // slots 2 and 3, which is why 2.5 lands in slot 4.
  EXPECT_EQ(exporter.internFloat(nan), 2);
  EXPECT_EQ(exporter.internFloat(nan), 3);
  EXPECT_EQ(exporter.internFloat(2.5), 4);
  EXPECT_EQ(exporter.internFloat(2.5), 4);
  const double run[] = {2.5, 0.0, 1.0};
  // The run is stored as a block at 5 to 7 even though its values are already in the pool, because
  // an array is read as consecutive elements from one index. The pool then has 5 + 3 = 8 values.
  EXPECT_EQ(exporter.appendFloats(run, 3), 5);
  EXPECT_EQ(data.floats.size(), 8u);

  const auto empty = exporter.internString(L"");
  EXPECT_EQ(empty.length, 0);
  EXPECT_EQ(empty.offset, 0);
  const auto first = exporter.internString(L"wall");
  const auto again = exporter.internString(L"wall");
  EXPECT_EQ(first.offset, again.offset);
  // Four units in total: the empty string added none and the second "wall" reused the first.
  EXPECT_EQ(data.chars.size(), 4u);
  const auto emoji = exporter.internString(L"a\U0001F600b");
  // The length counts UTF-16 units, not characters: one for a, two for the emoji's surrogate pair
  // and one for b.
  EXPECT_EQ(emoji.length, 4);
  // The expected literal is split before b because b is a hexadecimal digit and would otherwise
  // become part of the preceding escape.
  EXPECT_EQ(std::u16string(data.chars.begin() + emoji.offset, data.chars.begin() + emoji.offset + 4),
            std::u16string(u"a\xD83D\xDE00"
                           u"b"));

  exporter.internString(L"tail");
  // A cache of 0 is a valid offset, not a marker for empty. At 0 the pool spells "wall", so the
  // lookup of "roof" misses and the cache is rewritten.
  int32_t cached = 0;
  const auto roof = exporter.internStringCached(L"roof", cached);
  EXPECT_EQ(cached, roof.offset);
  exporter.internString(L"end");
  EXPECT_EQ(exporter.internStringCached(L"roof", cached).offset, roof.offset);
  // "ro" is spelled at the cached offset too: the offset serves it.
  EXPECT_EQ(exporter.internStringCached(L"ro", cached).offset, roof.offset);
  const size_t before = data.chars.size();
  // The text at the cached offset is "roof", so "door" cannot use it: it is appended as four new
  // units and the cache moves to it.
  const auto other = exporter.internStringCached(L"door", cached);
  EXPECT_EQ(cached, other.offset);
  EXPECT_EQ(data.chars.size(), before + 4);
  EXPECT_EQ(exporter.internStringCached(L"", cached).length, 0);
}

// Test the rule symbol: the styled name, the call's arguments and the
// parameter letters, interned once per rule and argument text, and the rule
// codes the caches key on.
TEST(ShapeTreeExporter, RuleSymbol) {
  ExportFixture f;
  // Children keep a pointer to this local rule, so it has to stay alive while the tree is exported
  // and while ruleCode is called on them.
  SRB::Method parcel;
  parcel.mName = L"Default$Parcel";
  parcel.mIndex = 3;
  parcel.mIsStatic = true;
  parcel.mArgumentCount = 2;
  // These kinds supply the parameter letters at the end of the symbol: 1 gives f and 2 gives s,
  // hence "(fs)".
  parcel.mLocalKinds = {1, 2};
  parcel.mArrayElementKinds = {-1, -1};
  ShapeTree& tree = f.makeTree();
  Shape* root = tree.getRoot();
  std::vector<Shape*> children;
  for (int i = 0; i < 3; ++i) {
    Shape* child = vrdtest::addChild(tree, root);
    child->setRule(nullptr, &parcel);
    // The first two children have equal arguments and must share one symbol, while the third
    // differs in the number alone. The text part is a new object for each child, so the sharing
    // has to go by the argument text, not by pointer.
    child->mStoredArguments.pushDouble(i == 2 ? 4.0 : 3.0);
    child->mStoredArguments.pushObject(text(L"x"));
    children.push_back(child);
  }
  f.run();
  EXPECT_EQ(f.read.stringOf(1, L"_internal_mShapeSymbol"), L"Default$Parcel(3, x)(fs)");
  EXPECT_EQ(f.read.stringOf(3, L"_internal_mShapeSymbol"), L"Default$Parcel(4, x)(fs)");
  EXPECT_EQ(f.read.pair(1, L"_internal_mShapeSymbol"), f.read.pair(2, L"_internal_mShapeSymbol"));

  // Distinguishes a shape that never had a rule, whose code is -1, from one whose rule was set to
  // null, whose code is 0.
  Shape unassigned;
  EXPECT_EQ(ShapeTreeExporter::ruleCode(unassigned), -1);
  unassigned.setRule(nullptr, nullptr);
  EXPECT_EQ(ShapeTreeExporter::ruleCode(unassigned), 0);
  children[0]->mRuleOwnerIndex = 2;
  // The owner index fills the upper 32 bits and the rule's index the lower ones: owner 2 and rule
  // 3 give 0x200000003.
  EXPECT_EQ(ShapeTreeExporter::ruleCode(*children[0]), (int64_t{2} << 32) | 3);
  SRB negative;
  // With this load id the lower word becomes 0x80000003: the id sits above the 16 bits that hold
  // rule index 3. The top bit makes it negative as a 32-bit number, so widening it sets all upper
  // bits and owner index 2 no longer shows.
  negative.mLoadId = 0x8000;
  parcel.mOwner = &negative;
  // The 32-bit id is sign-extended over the owner's bits.
  EXPECT_EQ(ShapeTreeExporter::ruleCode(*children[0]), static_cast<int64_t>(static_cast<int32_t>(0x80000003u)));
}

/// A numpy oracle composing the box's transform from the frame's values.
const char* const kBoxOracle = R"(
import sys
import numpy as np
def t(v):
    m = np.identity(4); m[:3, 3] = v; return m
def r(a):
    x, y, z = np.radians(a)
    rx = np.array([[1, 0, 0, 0], [0, np.cos(x), -np.sin(x), 0], [0, np.sin(x), np.cos(x), 0], [0, 0, 0, 1]])
    ry = np.array([[np.cos(y), 0, np.sin(y), 0], [0, 1, 0, 0], [-np.sin(y), 0, np.cos(y), 0], [0, 0, 0, 1]])
    rz = np.array([[np.cos(z), -np.sin(z), 0, 0], [np.sin(z), np.cos(z), 0, 0], [0, 0, 1, 0], [0, 0, 0, 1]])
    return rz @ ry @ rx
out = []
for line in sys.stdin:
    v = [float(x) for x in line.split()]
    if not v:
        continue
    frame = [v[i:i + 3] for i in range(0, 21, 3)]
    g = np.array(v[21:37]).reshape(4, 4).T
    points = np.array(v[37:]).reshape(-1, 3)
    m = t(frame[0]) @ r(frame[1]) @ t(frame[2]) @ r(frame[3]) @ t(frame[4]) @ r(frame[5]) @ g
    placed = (m @ np.c_[points, np.ones(len(points))].T).T[:, :3]
    box = np.r_[placed.min(axis=0), placed.max(axis=0)] - np.r_[frame[6], frame[6]]
    out.append(" ".join(repr(float(x)) for x in box))
print(" ".join(out))
)";

// Test the box against a numpy composition of the same frame for 300 random
// frames, that a zero scope rotation is left out bit for bit, and the box of
// a geometry without vertices.
TEST(ShapeTreeExporter, BoundingBoxMatchesOracle) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  ExportFixture f;
  ShapeTree& tree = f.makeTree();
  Shape& shape = *tree.getRoot();
  // The fixed seed makes the frames repeat from run to run with the same standard library.
  std::mt19937 random(20261228);
  std::uniform_real_distribution<double> coordinate(-50.0, 50.0), angle(-180.0, 180.0), size(0.1, 20.0);
  std::string input;
  std::vector<double> boxes;
  for (int n = 0; n < 300; ++n) {
    for (double& v : f.context->mOriginPosition)
      v = coordinate(random);
    for (double& v : f.context->mOriginOrientation)
      v = angle(random);
    shape.mPivotPosition = {coordinate(random), coordinate(random), coordinate(random)};
    shape.mPivotOrientation = {angle(random), angle(random), angle(random)};
    shape.mScopePosition = {coordinate(random), coordinate(random), coordinate(random)};
    // Every fifth frame, 60 of the 300, has no scope rotation, so the comparison covers that case
    // as well as the general one.
    shape.mScopeRotation = n % 5 == 0 ? util::Vector3<double>(0, 0, 0)
                                      : util::Vector3<double>(angle(random), angle(random), angle(random));
    shape.mScopeSize = {size(random), size(random), size(random)};
    const double reference[3] = {coordinate(random), coordinate(random), coordinate(random)};
    double box[6];
    tree.computeExportBoundingBox(shape, reference, box);
    // Keeps six numbers per frame, the minimum corner and then the maximum corner, in the order
    // the oracle prints them.
    boxes.insert(boxes.end(), box, box + 6);

    // Read back from the objects rather than from the generator, so the oracle sees exactly what
    // the exporter saw. The order is fixed by the script: seven triples, with origin, pivot and
    // scope each as position then angles in degrees, and the reference point last.
    const double frame[] = {f.context->mOriginPosition[0],
                            f.context->mOriginPosition[1],
                            f.context->mOriginPosition[2],
                            f.context->mOriginOrientation[0],
                            f.context->mOriginOrientation[1],
                            f.context->mOriginOrientation[2],
                            shape.mPivotPosition.x,
                            shape.mPivotPosition.y,
                            shape.mPivotPosition.z,
                            shape.mPivotOrientation.x,
                            shape.mPivotOrientation.y,
                            shape.mPivotOrientation.z,
                            shape.mScopePosition.x,
                            shape.mScopePosition.y,
                            shape.mScopePosition.z,
                            shape.mScopeRotation.x,
                            shape.mScopeRotation.y,
                            shape.mScopeRotation.z,
                            reference[0],
                            reference[1],
                            reference[2]};
    vrdtest::appendOracleNumbers(input, frame, 21);
    // The unit-to-scope transform is taken from the code under test, so the oracle checks the
    // composition around it, not this matrix. Its 16 numbers are read by column, as the script
    // transposes them after reshaping.
    const util::Matrix<double> g = shape.mGeometry->computeScopeTransform(shape.mScopeSize);
    vrdtest::appendOracleNumbers(input, g.data(), 16);
    // The vertices of all meshes go on the same line after the 37 numbers above, so the oracle
    // forms one box over the whole geometry.
    for (const util::Mesh* mesh : shape.mGeometry->mMeshes)
      for (const auto& vertex : mesh->mVertexCoords) {
        const double v[] = {vertex.x, vertex.y, vertex.z};
        vrdtest::appendOracleNumbers(input, v, 3);
      }
    // The script treats each line as one frame; without this break the next frame's numbers would
    // be read as vertices.
    input += '\n';
  }
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(kBoxOracle, input));
  // Expects 300 * 6 = 1800 numbers; the assertion is fatal because the loop indexes both vectors
  // together.
  ASSERT_EQ(expected.size(), boxes.size());
  // The tolerance is absolute below 1 and relative above it: an expected 0.2 allows 1e-9, an
  // expected 50 allows 5e-8.
  for (size_t i = 0; i < boxes.size(); ++i)
    EXPECT_NEAR(boxes[i], expected[i], 1e-9 * std::max(1.0, std::abs(expected[i]))) << i;
}

// Test that an all-zero scope rotation leaves the transform as it is and
// that a geometry without vertices gives the start box minus the reference
// point.
TEST(ShapeTreeExporter, BoundingBoxEdges) {
  ExportFixture f;
  ShapeTree& tree = f.makeTree();
  Shape& shape = *tree.getRoot();
  shape.mPivotOrientation = {10, 20, 30};
  shape.mScopePosition = {1, 2, 3};
  const double reference[3] = {0.5, 0.25, -1};
  // Negative zero equals zero but has another bit pattern, so this checks that the rotation is
  // recognised as zero by comparison of values.
  shape.mScopeRotation = {-0.0, 0.0, 0.0};
  double rotated[6], plain[6];
  tree.computeExportBoundingBox(shape, reference, rotated);
  shape.mScopeRotation = {0, 0, 0};
  tree.computeExportBoundingBox(shape, reference, plain);
  // Compares bytes rather than values, so even a rounding difference or a changed sign of zero in
  // one corner fails.
  EXPECT_EQ(std::memcmp(rotated, plain, sizeof(plain)), 0);

  // A mesh with no vertices and no faces leaves the box at its start values, because no point ever
  // narrows or widens it.
  shape.mGeometry = GeometryAssetProxyRef(
      new GeometryAssetProxy("empty", new util::Mesh("empty", {}, std::vector<util::MeshFace>{})));
  double box[6];
  tree.computeExportBoundingBox(shape, reference, box);
  constexpr double kMax = std::numeric_limits<double>::max();
  for (int axis = 0; axis < 3; ++axis) {
    // The box stays inverted, with the minimum at the largest double and the maximum at its
    // negative. Reference values this small vanish in the rounding, so the subtraction leaves both
    // limits unchanged.
    EXPECT_EQ(box[axis], kMax - reference[axis]);
    EXPECT_EQ(box[axis + 3], -kMax - reference[axis]);
  }
}

// Test the material block: the bool, floats through their getters, the
// colour as hexadecimal text, the two strings of the colour-map key, and
// the shader's name.
TEST(ShapeTreeExporter, MaterialBlock) {
  ExportFixture f;
  ShapeTree& tree = f.makeTree();
  util::Material& material = tree.getRoot()->mMaterial;
  material.doubleSided(true);
  material.color_r(1.0);
  material.color_g(0.5);
  material.color_b(0.0);
  material.opacity(0.25);
  material.colormap_su(2.0);
  material.name(L"brick");
  // One key carries two exported attributes: its first string becomes the colour map and its
  // second the dirt map.
  material.setStringArray(util::BuiltinShaderKeyIds[util::ROW_DIFFUSEMAP], {L"c.png", L"d.png"});
  f.run();
  // A bool is stored in the pair itself, as count 1 and then 0 or 1; unlike a float, its second
  // word is no pool index.
  EXPECT_EQ(f.read.pair(0, L"material.doubleSided"), std::make_pair(1, 1));
  EXPECT_EQ(f.read.floatOf(0, L"material.opacity"), 0.25);
  EXPECT_EQ(f.read.floatOf(0, L"material.colormap.su"), 2.0);
  EXPECT_EQ(f.read.floatOf(0, L"material.color.g"), 0.5);
  // Each channel is scaled to 0 to 255 and rounded: 1.0 gives ff, 0.5 gives 127.5 and so 128,
  // which is 80, and 0.0 gives 00.
  EXPECT_EQ(f.read.stringOf(0, L"material.color.rgb"), L"#ff8000");
  EXPECT_EQ(f.read.stringOf(0, L"material.colormap"), L"c.png");
  EXPECT_EQ(f.read.stringOf(0, L"material.dirtmap"), L"d.png");
  EXPECT_EQ(f.read.stringOf(0, L"material.name"), L"brick");
  EXPECT_EQ(f.read.stringOf(0, L"material.shader"), material.getValues().mShader.getName());
  EXPECT_EQ(f.read.stringOf(0, L"material.bumpmap"), L"");
}

// Test the shape block: the seed, integers as doubles, and the component
// selector's name.
TEST(ShapeTreeExporter, ShapeBlock) {
  ExportFixture f;
  ShapeTree& tree = f.makeTree();
  Shape* root = tree.getRoot();
  Shape* child = vrdtest::addChild(tree, root);
  child->mCompSel = 1;
  child->mCompIndex = 4;
  child->mSplitTotal = 7;
  child->mTrimHorizontal = true;
  child->mScopeSize = {3, 4, 5};
  // The seed is unsigned in the shape but exported as a signed 32-bit number, so 0xFFFFFFFE reads
  // back as -2.
  child->mRandom.mSeed = 0xFFFFFFFEu;
  f.run();
  EXPECT_EQ(f.read.stringOf(0, L"comp.sel"), L"");
  EXPECT_EQ(f.read.stringOf(1, L"comp.sel"), getComponentName(1));
  EXPECT_EQ(f.read.floatOf(1, L"comp.index"), 4.0);
  EXPECT_EQ(f.read.floatOf(1, L"split.total"), 7.0);
  // This field was left alone, so the value is the child's default; the same holds for
  // trim.vertical below, which is true without being set.
  EXPECT_EQ(f.read.floatOf(1, L"split.index"), -1.0);
  EXPECT_EQ(f.read.floatOf(1, L"scope.sy"), 4.0);
  EXPECT_EQ(f.read.floatOf(1, L"seedian"), -2.0);
  EXPECT_EQ(f.read.pair(1, L"trim.horizontal"), std::make_pair(1, 1));
  EXPECT_EQ(f.read.pair(1, L"trim.vertical"), std::make_pair(1, 1));
  EXPECT_EQ(f.read.pair(0, L"trim.horizontal"), std::make_pair(1, 0));
}

// Test the rule-attribute block: values of every type, missing values as
// false, 0, "" and empty arrays, and string-array elements in the items.
TEST(ShapeTreeExporter, RuleAttributeBlock) {
  ExportFixture f({{L"b", 1}, {L"f", 2}, {L"s", 3}, {L"ba", 4}, {L"fa", 5}, {L"sa", 6}});
  AttributeStore& store = f.context->mAttributeStore;
  // Each write takes the set so far and returns one that has the new value too, so the last set
  // holds all six attributes. Dropping a returned set would lose that value for the root.
  auto set = vrdtest::writeAttribute(store, nullptr, L"b", ATTRIBUTE_BOOL, true);
  set = vrdtest::writeFloat(store, set, L"f", 2.5);
  set = vrdtest::writeAttribute(store, set, L"s", ATTRIBUTE_STRING, text(L"oak"));
  set = vrdtest::writeAttribute(store, set, L"ba", ATTRIBUTE_BOOL_ARRAY, array<unsigned char>({1, 0, 1}));
  set = vrdtest::writeAttribute(store, set, L"fa", ATTRIBUTE_FLOAT_ARRAY, array<double>({7, 8}));
  set = vrdtest::writeAttribute(store, set, L"sa", ATTRIBUTE_STRING_ARRAY,
                                array<GC::StringPtr>({text(L"oak"), text(L"elm")}));
  f.context->mRootShape->setAttrIndexSet(set);
  ShapeTree& tree = f.makeTree();
  Shape* bare = vrdtest::addChild(tree, tree.getRoot());
  // Clears the set explicitly, because a new child otherwise shares its parent's set and would
  // export the parent's values.
  bare->setAttrIndexSet(nullptr);
  f.run();
  EXPECT_EQ(f.read.pair(0, L"b"), std::make_pair(1, 1));
  EXPECT_EQ(f.read.floatOf(0, L"f"), 2.5);
  EXPECT_EQ(f.read.stringOf(0, L"s"), L"oak");
  // An array's pair is its element count and its start in the pool for its type: bytes for bools,
  // floats for numbers, string items for texts.
  const auto [boolCount, boolOffset] = f.read.pair(0, L"ba");
  EXPECT_EQ(boolCount, 3);
  EXPECT_EQ(std::vector<uint8_t>(f.data.bytes.begin() + boolOffset, f.data.bytes.begin() + boolOffset + 3),
            (std::vector<uint8_t>{1, 0, 1}));
  const auto [floatCount, floatIndex] = f.read.pair(0, L"fa");
  EXPECT_EQ(floatCount, 2);
  EXPECT_EQ(f.data.floats[static_cast<size_t>(floatIndex)], 7.0);
  EXPECT_EQ(f.data.floats[static_cast<size_t>(floatIndex + 1)], 8.0);
  const auto [stringCount, item] = f.read.pair(0, L"sa");
  ASSERT_EQ(stringCount, 2);
  // The start is counted in single items, not in strings. Each string takes two items, its length
  // and its offset into the characters, so the second string begins at item 2.
  const auto* items = f.data.stringArrayItems.data() + item;
  EXPECT_EQ(f.read.text(static_cast<int32_t>(items[0]), static_cast<int32_t>(items[1])), L"oak");
  EXPECT_EQ(f.read.text(static_cast<int32_t>(items[2]), static_cast<int32_t>(items[3])), L"elm");

  // Missing scalars still have valid pairs: (1, 0) is false for the bool, and for the float it
  // points at pool slot 0, which holds 0.0. A missing string is (0, 0).
  EXPECT_EQ(f.read.pair(1, L"b"), std::make_pair(1, 0));
  EXPECT_EQ(f.read.pair(1, L"f"), std::make_pair(1, 0));
  EXPECT_EQ(f.read.pair(1, L"s"), std::make_pair(0, 0));
  // Only the count is checked for empty arrays, since with no elements the start is not read.
  EXPECT_EQ(f.read.pair(1, L"ba").first, 0);
  EXPECT_EQ(f.read.pair(1, L"fa").first, 0);
  EXPECT_EQ(f.read.pair(1, L"sa").first, 0);
}

// Test the usage texts: a node's reads and writes, the successors' paths,
// empty paths, and coverage counts summed over the subtree with names
// ascending.
TEST(ShapeTreeExporter, UsageTexts) {
  ExportFixture f;
  ShapeTree& tree = f.makeTree();
  Shape* root = tree.getRoot();
  Shape* a = vrdtest::addChild(tree, root);
  Shape* b = vrdtest::addChild(tree, root);
  Shape* c = vrdtest::addChild(tree, a);
  // The node path {0, 2} is written with dots as "0.2", reads follow as they are and writes carry
  // an exclamation mark, giving "0.2:a;!b;|".
  tree.setSRData(root->mId, usage({0, 2}, {L"a"}, {L"b"}, {{0, 1}, {0, 2}}));
  tree.setSRData(a->mId, usage({}, {L"z", L"a"}, {}, {{}}));
  tree.setSRData(c->mId, usage({0}, {L"a"}, {L"b"}));
  (void)b;
  f.run();
  // Export indices: root 0, a 1, c 2, b 3.
  EXPECT_EQ(f.read.stringOf(0, L".attributesUsageTree"), L"0.2:a;!b;|");
  EXPECT_EQ(f.read.stringOf(0, L".perChildAttributeUsagePath"), L"0.1|0.2|");
  EXPECT_EQ(f.read.stringOf(1, L".attributesUsageTree"), L":z;a;|");
  EXPECT_EQ(f.read.stringOf(1, L".perChildAttributeUsagePath"), L"|");
  // The leading number matches the leaves under the shape, itself included if it is one: 1 for c,
  // b and a, and 2 for the root. Reads come next, then writes.
  EXPECT_EQ(f.read.stringOf(2, L".attributesCoverage"), L"1|a:1|!b:1|");
  EXPECT_EQ(f.read.stringOf(3, L".attributesCoverage"), L"1|");
  // Adds the shape's own names to those of its child: a is read here and in c, so it counts 2,
  // while z is read only here and b is written only in c.
  EXPECT_EQ(f.read.stringOf(1, L".attributesCoverage"), L"1|a:2|z:1|!b:1|");
  // The root reads a once and adds the 2 from below to reach 3; it writes b once and adds the 1
  // from c to reach 2.
  EXPECT_EQ(f.read.stringOf(0, L".attributesCoverage"), L"2|a:3|z:1|!b:2|");
  EXPECT_EQ(f.read.pair(0, L".ID"), std::make_pair(1, -1));
}

// Test the refusals: a registry type that is no value type, and a structure
// without a reference point, which stays untouched.
TEST(ShapeTreeExporter, Refusals) {
  ExportFixture f({{L"odd", 7}});
  {
    // The name is registered directly under the store's lock, as type 7 has no value to write. The
    // inner scope releases the lock before the tree is built and exported.
    std::unique_lock<ReaderWriterLock> lock(f.context->mAttributeStore.getLock());
    f.context->mAttributeStore.getAttributeId(L"odd", 7);
  }
  f.makeTree();
  EXPECT_EQ(vrdtest::thrownText<std::runtime_error>([&] { f.run(); }),
            "extracting shapetree attributes: unexpected type!");

  // The reference point is deliberately left unset here, and the tree is the one from above: the
  // complaint about the pointer, not the one about the type, shows which check comes first.
  vrdx::ShapeTreeBlindData data;
  ShapeTreeExporter exporter(data);
  EXPECT_EQ(vrdtest::thrownText<std::invalid_argument>([&] { exporter.exportToBlindData(*f.tree); }),
            "ShapeTreeBlindData: referencePoint is null");
  EXPECT_TRUE(data.attributeTable.empty() && data.recordOffsets.empty() && data.records.empty() &&
              data.values.empty() && data.stringArrayItems.empty() && data.floats.empty() && data.chars.empty() &&
              data.bytes.empty());
}

// Test a 2000-shape tree with split/repeat data, materials, attribute sets
// and arrays against the decoder oracle.
TEST(ShapeTreeExporter, LargeTreeDecodes) {
  VRD_REQUIRE_PYTHON();
  ExportFixture f({{L"h", 2}, {L"tags", 6}, {L"flags", 4}});
  AttributeStore& store = f.context->mAttributeStore;
  // This set is the base for all later ones, so a child with its own h still has the tags and
  // flags.
  auto set = vrdtest::writeFloat(store, nullptr, L"h", 1.0);
  set = vrdtest::writeAttribute(store, set, L"tags", ATTRIBUTE_STRING_ARRAY,
                                array<GC::StringPtr>({text(L"r\U0001F3E0"), text(L"w")}));
  set = vrdtest::writeAttribute(store, set, L"flags", ATTRIBUTE_BOOL_ARRAY, array<unsigned char>({1, 0}));
  f.context->mRootShape->setAttrIndexSet(set);
  ShapeTree& tree = f.makeTree();
  std::mt19937 random(7);
  std::vector<Shape*> shapes{tree.getRoot()};
  while (shapes.size() < 2000) {
    // Drawing the parent from all shapes made so far gives a tree of irregular depth and width, so
    // pre-order indices differ from the order of creation.
    Shape* parent = shapes[std::uniform_int_distribution<size_t>(0, shapes.size() - 1)(random)];
    Shape* child = vrdtest::addChild(tree, parent);
    // Only seven different greens occur, so many shapes have equal materials and the export has
    // blocks to share.
    child->mMaterial.color_g(static_cast<double>(shapes.size() % 7) / 7.0);
    if (shapes.size() % 5 == 0)
      child->setAttrIndexSet(vrdtest::writeFloat(store, set, L"h", static_cast<double>(shapes.size())));
    // Every third shape gets split/repeat data and the others none, which mixes filled and empty
    // usage texts in a tree where each shape has its own usage block.
    if (shapes.size() % 3 == 0)
      tree.setSRData(child->mId, usage({0, static_cast<uint32_t>(shapes.size() % 4)}, {L"h"}, {L"tags"}, {{0}}));
    shapes.push_back(child);
  }
  // Changed before run, so the boxes in this export are taken relative to a point away from the
  // origin.
  f.reference[0] = 100.0;
  f.run();
  EXPECT_EQ(vrdtest::decodeWithOracle(f.data), "ok 2000\n");
}

} // namespace
