//===- tests/core/components/EdgeAttributeTagsTest.cpp --------------------===//
//
// The host's per-edge string values as edge tags: on the initial shape from
// the stored values, on other shapes through the line shape of every face
// edge, with the tag texts read back through tag queries of each corner's
// edge-tag set.
//
//===----------------------------------------------------------------------===//
#include "core/components/EdgeAttributeTags.h"

#include "core/components/ComponentRows.h"
#include "core/components/RunningRuleFixture.h"
#include "core/derivation/DerivationContext.h"
#include "core/derivation/EdgeAttributes.h"
#include "core/derivation/TagUtils.h"
#include "core/processor/BuiltinDispatch.h"
#include "support/MeshFixtures.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace edgeattrtagstest {

using Vec = util::Vector3<double>;
using Strings = EdgeAttributes::StringMap;

/// A 10 x 4 quad on the ground, facing up: edges 0 and 2 are 4 long.
util::Mesh quad() {
  return vrdtest::meshOf({{0, 0, 0}, {0, 0, 4}, {10, 0, 4}, {10, 0, 0}}, {{0, 1, 2, 3}});
}

class EdgeAttributeTagsFixture : public RunningRuleFixture {
protected:
  /// The current shape is the initial shape, over \p meshes, with the
  /// string attributes \p strings (none when null).
  void makeInitial(std::vector<util::Mesh*> meshes, std::unique_ptr<Strings> strings) {
    setMeshes(shape(), std::move(meshes));
    context().mEdgeAttributes = std::make_unique<EdgeAttributes>(&shape(), nullptr, nullptr, std::move(strings));
  }

  static void setMeshes(Shape& target, std::vector<util::Mesh*> meshes) {
    target.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("g", meshes)));
    target.fitScopeToGeometry(false);
  }

  DerivationContext& context() { return *mProcessor.mDerivationContext; }
  const EdgeAttributes& attributes() { return *context().mEdgeAttributes; }

  /// Whether the edge from corner \p corner of face \p face of mesh \p m of
  /// \p target carries a tag matching \p query.
  bool tagged(const Shape& target, size_t m, size_t face, uint32_t corner, const std::wstring& query) {
    const util::Mesh& mesh = *target.mGeometry->mMeshes.at(m);
    const util::MeshFace& record = mesh.mFaces.at(face);
    if (!record.hasIndexLayer10())
      return false;
    util::TagQuery parsed;
    TagUtils::filterTagQuery(context().getAutoTags(), query, parsed, nullptr);
    return mesh.mTagSets.matches(record.mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, corner), parsed);
  }

  /// Per corner of the first mesh, the number of tags of its edge-tag set.
  std::vector<size_t> tagCounts(const Shape& target) {
    std::vector<size_t> out;
    const util::Mesh& mesh = *target.mGeometry->mMeshes.at(0);
    for (const util::MeshFace& face : mesh.mFaces)
      for (uint32_t c = 0; c < face.getCornerCount(); ++c) {
        const uint32_t set = face.mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, c);
        out.push_back(set == util::kNoTagSet ? 0 : mesh.mTagSets[set].size());
      }
    return out;
  }
};

// Test the quad with type = a, b, a, b on the initial shape: edges 0 and 2
// get edgeattr.type.a, 1 and 3 edgeattr.type.b, and edgeattr.type matches
// all four; a second call leaves the same tags.
TEST_F(EdgeAttributeTagsFixture, InitialShapeQuad) {
  auto strings = std::make_unique<Strings>();
  (*strings)[L"type"] = {L"a", L"b", L"a", L"b"};
  makeInitial({new util::Mesh(quad())}, std::move(strings));
  setTagsFromEdgeAttrs(mProcessor);
  for (uint32_t c = 0; c < 4; ++c) {
    EXPECT_TRUE(tagged(shape(), 0, 0, c, L"edgeattr.type")) << c;
    EXPECT_EQ(c % 2 == 0, tagged(shape(), 0, 0, c, L"edgeattr.type.a")) << c;
    EXPECT_EQ(c % 2 == 1, tagged(shape(), 0, 0, c, L"edgeattr.type.b")) << c;
  }
  EXPECT_EQ(std::vector<size_t>(4, 1), tagCounts(shape()));
  const util::TagSetTable first = shape().mGeometry->mMeshes[0]->mTagSets;
  setTagsFromEdgeAttrs(mProcessor);
  EXPECT_EQ(first, shape().mGeometry->mMeshes[0]->mTagSets) << "a second call adds nothing";
  EXPECT_EQ(std::vector<size_t>(4, 1), tagCounts(shape()));
  EXPECT_TRUE(warnings().empty());
}

// Test two attributes (two tags per edge, in one set), a value array
// shorter than the edges (the tag ends at the second dot) and a value
// with wildcards: the tag loses them and one warning names the first.
TEST_F(EdgeAttributeTagsFixture, TwoAttributesShortArraysAndWildcards) {
  auto strings = std::make_unique<Strings>();
  (*strings)[L"type"] = {L"a", L"b", L"a", L"b"};
  (*strings)[L"use"] = {L"sh*op", L"?x"};
  makeInitial({new util::Mesh(quad())}, std::move(strings));
  setTagsFromEdgeAttrs(mProcessor);
  EXPECT_EQ(std::vector<size_t>(4, 2), tagCounts(shape()));
  EXPECT_TRUE(tagged(shape(), 0, 0, 0, L"edgeattr.use.shop"));
  EXPECT_TRUE(tagged(shape(), 0, 0, 1, L"edgeattr.use.x"));
  EXPECT_TRUE(tagged(shape(), 0, 0, 2, L"edgeattr.use"));
  EXPECT_TRUE(tagged(shape(), 0, 0, 2, L"edgeattr.type.a"));
  EXPECT_EQ((std::vector<std::wstring>{L"Some edgeAttrs led to warnings: 'Tag contains reserved wildcard characters "
                                       L"('?', '*'). The corresponding characters were filtered out.'"}),
            warnings());
}

// Test that the stored values serve only the initial shape's own proxy
// with all 15 placement numbers equal. The edge mesh is made once and
// then the initial shape moves away from it: the geometric search then
// finds no edge, so empty values tell which way a shape went.
TEST_F(EdgeAttributeTagsFixture, StoredValuesOnlyForTheInitialProxyAndPlacement) {
  auto strings = std::make_unique<Strings>();
  (*strings)[L"type"] = {L"a", L"b", L"a", L"b"};
  makeInitial({new util::Mesh(quad())}, std::move(strings));
  (void)attributes().getEdgeMesh();
  shape().mScopePosition.x += 100.0;
  const Shape& initial = shape();

  auto same = std::make_unique<Shape>(shape(), false);
  auto moved = std::make_unique<Shape>(shape(), false);
  moved->mPivotPosition.z += 1e-12;
  auto copied = std::make_unique<Shape>(shape(), false);
  copied->setGeometryProxy(GeometryAssetProxyRef(GeometryAssetProxy::copyFrom(*shape().mGeometry).release()));
  ASSERT_EQ(initial.mGeometry.get(), same->mGeometry.get());
  struct Case {
    std::unique_ptr<Shape> mShape;
    bool mStored;
  } cases[] = {{std::move(same), true}, {std::move(moved), false}, {std::move(copied), false}};
  for (Case& c : cases) {
    mProcessor.mShapeStack.push(std::move(c.mShape));
    setTagsFromEdgeAttrs(mProcessor);
    const Shape& done = *mProcessor.mShapeStack.top(false);
    EXPECT_EQ(c.mStored, tagged(done, 0, 0, 1, L"edgeattr.type.b"));
    EXPECT_TRUE(tagged(done, 0, 0, 1, L"edgeattr.type")) << "a tag in either case";
    mProcessor.mShapeStack.pop();
  }
}

// Test computeEdgeTags against the stored lists on the initial shape
// itself: two faces apart, one with a hole, every edge its own value, so
// that every list must name the corner the stored numbering names.
TEST_F(EdgeAttributeTagsFixture, ComputedEqualsStoredOnTheInitialShape) {
  const util::Mesh mesh = vrdtest::meshOf({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 0},   // outer
                                           {3, 0, 3}, {7, 0, 3}, {7, 0, 7}, {3, 0, 7},       // its hole
                                           {20, 0, 0}, {20, 0, 6}, {26, 0, 3}},             // a triangle
                                          {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10}}, {0, 1, util::kNoIndex});
  auto strings = std::make_unique<Strings>();
  auto& values = (*strings)[L"id"];
  for (int k = 0; k < 11; ++k)
    values.push_back(L"e" + std::to_wstring(k));
  (*strings)[L"first"] = {L"x"};
  makeInitial({new util::Mesh(mesh)}, std::move(strings));
  EdgeTagTexts stored, computed;
  attributes().getEdgeTags(stored);
  computeEdgeTags(&attributes(), shape(), computed);
  ASSERT_EQ(11u, stored.size());
  ASSERT_EQ(stored.size(), computed.size());
  for (size_t k = 0; k < stored.size(); ++k)
    EXPECT_EQ(stored[k], computed[k]) << k;
  EXPECT_EQ((std::vector<std::wstring>{L"edgeattr.first.", L"edgeattr.id.e5"}), computed[5]);
}

// Test a shape without edge attributes: the initial shape is left alone,
// another shape gets a layer of no tags on every face that had none, and
// a face that had edge tags keeps them.
TEST_F(EdgeAttributeTagsFixture, NoAttributes) {
  makeInitial({new util::Mesh(quad())}, nullptr);
  const GeometryAssetProxy* before = shape().mGeometry.get();
  setTagsFromEdgeAttrs(mProcessor);
  EXPECT_EQ(before, shape().mGeometry.get()) << "the initial shape is left alone";

  util::Mesh two = vrdtest::meshOf({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {3, 0, 0}, {3, 0, 1}, {4, 0, 1}},
                                   {{0, 1, 2, 3}, {4, 5, 6}});
  util::Tag tag;
  TagUtils::parseTag(context().getAutoTags(), L"old", tag, TagUtils::kUserTag, nullptr);
  two.mFaces[1].mIndexLayers.fillLayer(util::FaceIndexLayers::kEdgeTagLayer, 3, two.mTagSets.addTag(util::kNoTagSet, tag));
  auto other = std::make_unique<Shape>();
  setMeshes(*other, {new util::Mesh(two)});
  mProcessor.mShapeStack.push(std::move(other));
  setTagsFromEdgeAttrs(mProcessor);
  const Shape& done = *mProcessor.mShapeStack.top(false);
  EXPECT_EQ((std::vector<size_t>{0, 0, 0, 0, 1, 1, 1}), tagCounts(done));
  EXPECT_TRUE(tagged(done, 0, 1, 2, L"old"));
  EXPECT_EQ(std::string("g"), done.mGeometry->mName);
  mProcessor.mShapeStack.pop();

  // Empty geometry: nothing happens.
  setMeshes(shape(), {});
  before = shape().mGeometry.get();
  setTagsFromEdgeAttrs(mProcessor);
  EXPECT_EQ(before, shape().mGeometry.get());
  EXPECT_TRUE(warnings().empty());
}

// Test lists from elsewhere that are one short: the last corner gets no
// tag and nothing past the lists is read; an edge two faces share gets the
// union of both sides' tags, and so does a shared vertex.
TEST_F(EdgeAttributeTagsFixture, ShortListsAndSharedEdges) {
  makeInitial({new util::Mesh(quad())}, nullptr);
  const util::Mesh pair =
      vrdtest::meshOf({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {2, 0, 1}, {2, 0, 0}}, {{0, 1, 2, 3}, {3, 2, 4, 5}});
  setMeshes(shape(), {new util::Mesh(pair)});
  // Face 0's edge 2 (2 -> 3) is face 1's edge 0 (3 -> 2).
  const EdgeTagTexts texts = {{}, {}, {L"shared"}, {}, {}, {}, {L"last.but.one"}};
  addEdgeTagTexts(mProcessor, shape(), texts);
  EXPECT_TRUE(tagged(shape(), 0, 0, 2, L"shared"));
  EXPECT_TRUE(tagged(shape(), 0, 1, 0, L"shared")) << "the other side of the edge";
  EXPECT_TRUE(tagged(shape(), 0, 1, 2, L"last.but"));
  EXPECT_FALSE(tagged(shape(), 0, 1, 3, L"*")) << "the corner without a list";
  EXPECT_EQ((std::vector<size_t>{0, 0, 1, 0, 1, 0, 1, 0}), tagCounts(shape()));
}

// Test the row: setTagsFromEdgeAttrs() through the dispatch tags the
// current shape.
TEST_F(EdgeAttributeTagsFixture, Row) {
  static std::once_flag installed;
  std::call_once(installed, [] { components::installComponentRows(); });
  auto strings = std::make_unique<Strings>();
  (*strings)[L"type"] = {L"a", L"b", L"a", L"b"};
  makeInitial({new util::Mesh(quad())}, std::move(strings));
  mProcessor.callBuiltin(mProcessor.mOperandStack, BuiltinDispatch::findRow("setTagsFromEdgeAttrs", ""));
  EXPECT_TRUE(tagged(shape(), 0, 0, 3, L"edgeattr.type.b"));
  EXPECT_EQ(0u, mProcessor.mOperandStack.depth());
}

} // namespace edgeattrtagstest
