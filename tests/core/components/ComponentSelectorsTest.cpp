//===- tests/core/components/ComponentSelectorsTest.cpp -------------------===//
//
// The orientation, street-fallback, uv and tag tests of components and face
// edges, each enumeration checked against answers written by hand.
//
//===----------------------------------------------------------------------===//
#include "core/components/ComponentSelectors.h"

#include "core/components/Component.h"
#include "core/components/ComponentSource.h"
#include "core/components/RunningRuleFixture.h"
#include "core/components/SplitNodeValues.h"
#include "core/processor/ProcessorFixtures.h"
#include "core/shapes/Shape.h"
#include "core/splits/SplitNode.h"
#include "support/StreetWidthRules.h"
#include "util/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using util::FaceIndexLayers;
using util::kNoIndex;
using util::MeshFace;
using util::Vector3;
using Vec = Vector3<double>;

constexpr double C11 = 0.9807852804032304;
constexpr double C78 = 0.19509032201612833;
constexpr double C101 = -0.1950903220161282;
constexpr double C168 = -0.9807852804032304;

/// A rule class whose only street-width function is hidden: without street
/// widths the style "Lot" has no street selectors.
std::shared_ptr<SRB> hiddenStreetWidths() {
  return vrdtest::streetWidthRules(L"Lot", false);
}

/// The rule "Lot$Start" runs on the unit cube; style Lot has no street
/// selectors.
class SelectorFixture : public RunningRuleFixture {
protected:
  SelectorFixture() : RunningRuleFixture(hiddenStreetWidths()) {}

  /// The Comp values 0-48 the component answers true for; the throwing
  /// values are left out.
  std::set<int32_t> matchingComps(SingleComponent& component) {
    std::set<int32_t> out;
    for (int32_t c = 1; c < 48; ++c)
      if (component.matches(mProcessor, c))
        out.insert(c);
    return out;
  }

  std::set<int32_t> matchingSetbacks(const FaceEdgeRef& edge) {
    std::set<int32_t> out;
    for (int32_t s = 1; s < 31; ++s)
      if (s != 25 && selectComponents(mProcessor, edge, s))
        out.insert(s);
    return out;
  }

  bool warned(const std::wstring& text) const {
    for (const auto& record : mProcessor.mErrors)
      if (record->message.find(text) != std::wstring::npos)
        return true;
    return false;
  }
};

/// A source whose one triangle is not used by the tests (components carry
/// their own records).
std::unique_ptr<ComponentSource> triangleSource() {
  std::vector<Vec> coords{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  return std::make_unique<ComponentSource>(
      std::make_unique<util::Mesh>("t", coords, std::vector<MeshFace>{MeshFace({0, 1, 2})}), 0);
}

/// A face component with normal \p n as scope, object and world normal.
std::unique_ptr<SingleComponent> componentFacing(ComponentSource& source, const Vec& n, bool frames) {
  auto component = std::make_unique<SingleComponent>(
      &source, std::make_unique<MeshFace>(util::IndexList{0, 1, 2}, n), 0u, nullptr);
  if (frames) {
    component->mObjectNormal = std::make_unique<Vec>(n);
    component->mWorldNormal = std::make_unique<Vec>(n);
  }
  return component;
}

/// The scope answers (1-11) for a normal, extended to the object (19-29),
/// world (30-40) and street-fallback (41-47) answers that the same normal
/// gives in those frames, plus all (12).
std::set<int32_t> expandedAnswers(const std::set<int32_t>& scope) {
  std::set<int32_t> out{12};
  const int32_t worldOf[7] = {0, 31, 30, 33, 32, 34, 35}; // front south, back north, left west, right east, up, down
  for (int32_t c : scope) {
    out.insert(c);
    out.insert(c + 18);
    out.insert(c <= 6 ? worldOf[c] : c + 29);
  }
  if (scope.count(11))
    out.insert({42, 47});
  const int32_t streetOf[7] = {0, 43, 44, 45, 46, 0, 0};
  for (int32_t c : scope)
    if (c <= 4)
      out.insert(streetOf[c]);
  return out;
}

TEST(ComponentSelectorLimits, AngleConstantsAreTheBandCosines) {
  const selectors::AngleLimits& limits = selectors::angleLimits();
  EXPECT_EQ(C11, limits.c11);
  EXPECT_EQ(C78, limits.c78);
  EXPECT_EQ(C101, limits.c101);
  EXPECT_EQ(C168, limits.c168);
  EXPECT_EQ(&limits, &selectors::angleLimits());
}

TEST_F(SelectorFixture, CompValuesOnFixedNormals) {
  const double h = std::sqrt(0.5);
  struct Case {
    Vec normal;
    std::set<int32_t> scope; // 1 front ... 11 side
  } cases[] = {
      {{0, 0, 1}, {1, 7, 11}},
      {{0, 0, -1}, {2, 7, 11}},
      {{-1, 0, 0}, {3, 7, 11}},
      {{1, 0, 0}, {4, 7, 11}},
      {{0, 1, 0}, {5, 8}},
      {{0, -1, 0}, {6, 8}},
      {{h, h, 0}, {4, 5, 9, 11}},
      {{-h, 0, h}, {1, 3, 7, 11}},
      {{0, -h, -h}, {2, 6, 10, 11}},
      {{0, h, h}, {1, 5, 9, 11}}, // tilted 45 degrees up
      {{0, C11, std::sqrt(1 - C11 * C11)}, {5, 9, 11}},
      {{0, C78, std::sqrt(1 - C78 * C78)}, {1, 7, 11}},
      {{0, C101, std::sqrt(1 - C101 * C101)}, {1, 7, 10, 11}},
      {{0, C168, std::sqrt(1 - C168 * C168)}, {6, 11}},
  };
  auto source = triangleSource();
  for (const Case& c : cases) {
    auto component = componentFacing(*source, c.normal, true);
    EXPECT_EQ(expandedAnswers(c.scope), matchingComps(*component))
        << "normal " << c.normal.x << " " << c.normal.y << " " << c.normal.z;
  }
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Vec& n : {Vec(nan, 0, 0), Vec(0, nan, 0), Vec(0, 0, nan)}) {
    auto component = componentFacing(*source, n, true);
    EXPECT_EQ((std::set<int32_t>{12}), matchingComps(*component)) << "NaN matches nothing but all";
  }
}

TEST_F(SelectorFixture, MissingFrameNormalsCountAsZero) {
  auto source = triangleSource();
  auto component = componentFacing(*source, {0, 1, 0}, false);
  // Scope: top, horizontal; object and world (0, 0, 0): vertical and side
  // bands; street fallback: noStreetSide and street$side like side.
  EXPECT_EQ((std::set<int32_t>{5, 8, 12, 25, 29, 36, 40, 42, 47}), matchingComps(*component));
}

TEST_F(SelectorFixture, ClassFlagsAnswerTheirSelectors) {
  auto source = triangleSource();
  const std::pair<uint32_t, int32_t> flags[] = {{COMPONENT_BORDER, 13}, {COMPONENT_INSIDE, 14}, {COMPONENT_EAVE, 15},
                                                {COMPONENT_HIP, 16},    {COMPONENT_VALLEY, 17}, {COMPONENT_RIDGE, 18}};
  for (const auto& [flag, selector] : flags) {
    auto component = componentFacing(*source, {0, 1, 0}, false);
    component->mFlags = flag;
    for (int32_t c = 13; c <= 18; ++c)
      EXPECT_EQ(c == selector, component->matches(mProcessor, c)) << "flag " << flag << " selector " << c;
  }
}

TEST_F(SelectorFixture, MirroredScopeFlipsOnlyForNegativeSizes) {
  auto source = triangleSource();
  auto component = componentFacing(*source, {0, 0, -1}, false);
  shape().mScopeSize = {1, 1, -2};
  EXPECT_TRUE(component->matches(mProcessor, 1));
  EXPECT_FALSE(component->matches(mProcessor, 2));
  shape().mScopeSize = {1, 1, 0};
  EXPECT_FALSE(component->matches(mProcessor, 1));
  EXPECT_TRUE(component->matches(mProcessor, 2));
}

TEST_F(SelectorFixture, UnknownSelectorsThrowWithTheRuleName) {
  auto source = triangleSource();
  auto component = componentFacing(*source, {0, 1, 0}, true);
  GroupedComponent group(0);
  group.mChildren.push_back(componentFacing(*source, {0, 1, 0}, true));
  for (int32_t c : {0, 48, 49, -1}) {
    try {
      component->matches(mProcessor, c);
      ADD_FAILURE() << "no throw for " << c;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ("Rule 'Lot$Start()V' : unknown component selector " + std::to_string(c) + ".", e.what());
    }
    EXPECT_THROW(group.matches(mProcessor, c), std::runtime_error);
  }
  EXPECT_TRUE(group.matches(mProcessor, 5));
  EXPECT_FALSE(group.matches(mProcessor, 6));
}

/// A square in the xy-plane facing +z (edges bottom, right, top, left) and
/// one in the xz-plane facing up (edges left, front, right, back).
std::unique_ptr<ComponentSource> twoSquares() {
  std::vector<Vec> coords{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}};
  std::vector<MeshFace> faces{MeshFace({0, 1, 2, 3}), MeshFace({0, 4, 5, 1})};
  auto mesh = std::make_unique<util::Mesh>("squares", coords, faces);
  mesh->updateFaceNormals();
  return std::make_unique<ComponentSource>(std::move(mesh), 0);
}

TEST_F(SelectorFixture, SetbackValuesOnFaceEdges) {
  auto source = twoSquares();
  ASSERT_EQ(1.0, source->mMesh->mFaces[0].mNormal.z);
  ASSERT_EQ(1.0, source->mMesh->mFaces[1].mNormal.y);
  struct Case {
    uint32_t face, corner;
    std::set<int32_t> expected;
  } cases[] = {
      {0, 0, {5, 6, 13, 21}},                     // bottom
      {0, 1, {4, 5, 8, 12, 15, 18, 22, 29, 30}},  // right; world east
      {0, 2, {5, 7, 14, 20}},                     // top
      {0, 3, {3, 5, 8, 11, 15, 19, 22, 28, 30}},  // left; world west
      {1, 1, {1, 5, 8, 9, 15, 17, 22, 26, 30}},   // front; world south
      {1, 3, {2, 5, 8, 10, 15, 16, 22, 27, 30}},  // back; world north
  };
  for (const Case& c : cases) {
    FaceEdgeRef edge{source.get(), c.face, c.corner, 0};
    EXPECT_EQ(c.expected, matchingSetbacks(edge)) << "face " << c.face << " corner " << c.corner << " (all is 5)";
  }
  FaceEdgeRef edge{source.get(), 0, 0, 0};
  for (int32_t s : {0, 25, 39, 40}) {
    try {
      selectComponents(mProcessor, edge, s);
      ADD_FAILURE() << "no throw for " << s;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ("Rule 'Lot$Start()V' : unknown component selector " + std::to_string(s) + ".", e.what());
    }
  }
}

TEST_F(SelectorFixture, ObjectAndWorldFramesOfFaceEdges) {
  auto source = twoSquares();
  FaceEdgeRef front{source.get(), 1, 1, 0};
  // A pivot turned 90 degrees about y carries +z to +x.
  shape().mPivotOrientation = {0, 90, 0};
  EXPECT_TRUE(selectComponents(mProcessor, front, 1)) << "scope front stays";
  EXPECT_FALSE(selectComponents(mProcessor, front, 9));
  EXPECT_TRUE(selectComponents(mProcessor, front, 12)) << "object$right";
  EXPECT_TRUE(selectComponents(mProcessor, front, 18)) << "world$east";
  // The world orientation turns it on: +x to -z, north.
  shape().mPivotOrientation = {0, 0, 0};
  util::rotationMatrixXYZ(mProcessor.mDerivationContext->mPivotTransform, 0, 180, 0);
  EXPECT_TRUE(selectComponents(mProcessor, front, 9)) << "object$front";
  EXPECT_TRUE(selectComponents(mProcessor, front, 16)) << "world$north";
  // Scaled object frames are not normalised: a long scope still answers
  // the side band by the carried vector's direction only.
  shape().mScopeSize = {5, 5, 5};
  EXPECT_TRUE(selectComponents(mProcessor, front, 15));
}

/// A square facing +z with uv set 0: u of the left edge offset by \p left,
/// and a triangle whose uvs set the minimum u to 0.
std::unique_ptr<ComponentSource> uvSquare(double left) {
  std::vector<Vec> coords{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}};
  MeshFace square({0, 1, 2, 3});
  const uint32_t squareUVs[4] = {0, 1, 2, 3};
  square.mIndexLayers.setLayer(0, squareUVs, 4);
  MeshFace triangle({4, 5, 6});
  const uint32_t triangleUVs[3] = {4, 5, 6};
  triangle.mIndexLayers.setLayer(0, triangleUVs, 3);
  auto mesh = std::make_unique<util::Mesh>("uv", coords, std::vector<MeshFace>{square, triangle});
  if (mesh->mUVSets.empty())
    mesh->mUVSets.resize(FaceIndexLayers::kUVLayerCount);
  mesh->mUVSets[0] = {{left, 0}, {1, 0}, {1, 1}, {left, 1}, {0, 2}, {0.5, 2}, {0, 3}};
  mesh->updateFaceNormals();
  return std::make_unique<ComponentSource>(std::move(mesh), 0);
}

TEST_F(SelectorFixture, UVSelectors) {
  auto near = uvSquare(0.0005);
  FaceEdgeRef leftEdge{near.get(), 0, 3, 0};
  EXPECT_TRUE(selectComponents(mProcessor, leftEdge, 35)) << "uMin within 0.001";
  const ComponentUVRange* range = near->mUVRange.get();
  ASSERT_NE(nullptr, range);
  EXPECT_EQ(0.0, range->mUMin);
  EXPECT_EQ(1.0, range->mUMax);
  EXPECT_EQ(0.0, range->mVMin);
  EXPECT_EQ(3.0, range->mVMax);
  FaceEdgeRef rightEdge{near.get(), 0, 1, 0};
  EXPECT_TRUE(selectComponents(mProcessor, rightEdge, 36));
  EXPECT_FALSE(selectComponents(mProcessor, rightEdge, 35));
  EXPECT_TRUE(selectComponents(mProcessor, FaceEdgeRef{near.get(), 0, 0, 0}, 37));
  EXPECT_TRUE(selectComponents(mProcessor, FaceEdgeRef{near.get(), 1, 2, 0}, 35)) << "the triangle's u = 0 edge";
  EXPECT_EQ(range, near->mUVRange.get()) << "the range is made once per source";
  // uv edge normals: bottom, right, top, left.
  const int32_t uvSide[4] = {33, 32, 34, 31};
  for (uint32_t corner = 0; corner < 4; ++corner)
    for (int32_t s = 31; s <= 34; ++s)
      EXPECT_EQ(s == uvSide[corner], selectComponents(mProcessor, FaceEdgeRef{near.get(), 0, corner, 0}, s))
          << "corner " << corner << " selector " << s;

  auto far = uvSquare(0.001);
  EXPECT_FALSE(selectComponents(mProcessor, FaceEdgeRef{far.get(), 0, 3, 0}, 35)) << "0.001 is out";

  EXPECT_FALSE(warned(L"UV selector used but no uvs available. Ignoring selector."));
  EXPECT_FALSE(selectComponents(mProcessor, FaceEdgeRef{near.get(), 0, 3, 1}, 35));
  EXPECT_TRUE(warned(L"UV selector used but no uvs available. Ignoring selector."));
}

// --- tags ---------------------------------------------------------------

util::Tag tag(uint32_t id) { return util::Tag{0, id}; }

/// An outer square (face 0) with a hole (face 1) and a line-free layout:
/// edge tag set 0 on the outer face's edge 1, vertex tag set 1 at its
/// corner 2, edge tag set 2 on the hole's edge 0, vertex tag set 3 at the
/// hole's corner 1, and set 4 on the outer face itself when \p faceTag.
std::unique_ptr<ComponentSource> taggedWithHole(bool faceTag, bool tags = true) {
  std::vector<Vec> coords{{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {1, 1, 0}, {1, 3, 0}, {3, 3, 0}, {3, 1, 0}};
  MeshFace outer({0, 1, 2, 3});
  MeshFace hole({4, 5, 6, 7});
  if (tags) {
    const uint32_t outerEdges[4] = {kNoIndex, 0, kNoIndex, kNoIndex};
    const uint32_t outerVertices[4] = {kNoIndex, kNoIndex, 1, kNoIndex};
    outer.mIndexLayers.setLayer(FaceIndexLayers::kEdgeTagLayer, outerEdges, 4);
    outer.mIndexLayers.setLayer(FaceIndexLayers::kVertexTagLayer, outerVertices, 4);
    const uint32_t holeEdges[4] = {2, kNoIndex, kNoIndex, kNoIndex};
    const uint32_t holeVertices[4] = {kNoIndex, 3, kNoIndex, kNoIndex};
    hole.mIndexLayers.setLayer(FaceIndexLayers::kEdgeTagLayer, holeEdges, 4);
    hole.mIndexLayers.setLayer(FaceIndexLayers::kVertexTagLayer, holeVertices, 4);
  }
  auto mesh = std::make_unique<util::Mesh>("holed", coords, std::vector<MeshFace>{outer, hole});
  mesh->mHoles = {0, 1, kNoIndex};
  if (tags)
    for (uint32_t id = 0; id < 5; ++id)
      mesh->mTagSets.findOrAdd(util::TagSet{tag(id)});
  if (faceTag)
    mesh->mFaces[0].mTagSet = 4;
  mesh->updateFaceNormals();
  return std::make_unique<ComponentSource>(std::move(mesh), 0);
}

TEST_F(SelectorFixture, FaceComponentTagsWithHoleEdgesAndVertices) {
  auto source = taggedWithHole(false);
  SingleComponent face(source.get(), 0u, 0u);
  struct Case {
    uint32_t tagId;
    bool byV, byE, byNone;
  } cases[] = {
      {0, true, true, false},  // outer edge tag: an edge set, and around its vertices
      {1, true, false, false}, // outer vertex tag
      {2, true, true, false},  // hole edge
      {3, true, false, false}, // hole vertex
      {4, false, false, false},
  };
  for (const Case& c : cases) {
    const util::TagQuery query = tag(c.tagId);
    EXPECT_EQ(c.byV, face.isTagged(mProcessor, query, SUBCOMPONENT_VERTICES)) << "tag " << c.tagId;
    EXPECT_EQ(c.byE, face.isTagged(mProcessor, query, SUBCOMPONENT_EDGES)) << "tag " << c.tagId;
    EXPECT_EQ(c.byNone, face.isTagged(mProcessor, query, SUBCOMPONENT_NONE)) << "tag " << c.tagId;
  }
  auto ownTag = taggedWithHole(true);
  SingleComponent tagged(ownTag.get(), 0u, 0u);
  EXPECT_TRUE(tagged.isTagged(mProcessor, tag(4), SUBCOMPONENT_NONE));
  GroupedComponent group(0);
  group.mChildren.push_back(std::make_unique<SingleComponent>(source.get(), 0u, 0u));
  group.mChildren.push_back(std::make_unique<SingleComponent>(ownTag.get(), 0u, 0u));
  EXPECT_TRUE(group.isTagged(mProcessor, tag(4), SUBCOMPONENT_NONE));
  EXPECT_FALSE(group.isTagged(mProcessor, tag(9), SUBCOMPONENT_VERTICES));

  auto untagged = taggedWithHole(false, false);
  SingleComponent plain(untagged.get(), 0u, 0u);
  EXPECT_FALSE(plain.isTagged(mProcessor, tag(0), SUBCOMPONENT_VERTICES)) << "empty table";
}

TEST_F(SelectorFixture, EdgeAndVertexComponentTags) {
  auto source = taggedWithHole(true);
  // The outer face (set 4) has edge 1 (vertices 1, 2) with edge set 0 and
  // vertex 2 with set 1. An edge record carries its edge set as its own.
  auto record = std::make_unique<MeshFace>(1u, 2u, Vec(0, 0, 1));
  record->mTagSet = 0;
  SingleComponent edge(source.get(), std::move(record), 0u, nullptr);
  EXPECT_TRUE(edge.isTagged(mProcessor, tag(0), SUBCOMPONENT_NONE)) << "the record's own set";
  EXPECT_TRUE(edge.isTagged(mProcessor, tag(4), SUBCOMPONENT_NONE)) << "the face set around the edge";
  EXPECT_FALSE(edge.isTagged(mProcessor, tag(1), SUBCOMPONENT_NONE));
  EXPECT_FALSE(edge.isTagged(mProcessor, tag(1), SUBCOMPONENT_EDGES));
  EXPECT_TRUE(edge.isTagged(mProcessor, tag(1), SUBCOMPONENT_VERTICES)) << "vertex 2's own set";
  SingleComponent otherEdge(source.get(), std::make_unique<MeshFace>(3u, 0u, Vec(0, 0, 1)), 0u, nullptr);
  EXPECT_FALSE(otherEdge.isTagged(mProcessor, tag(0), SUBCOMPONENT_VERTICES));
  EXPECT_FALSE(otherEdge.isTagged(mProcessor, tag(2), SUBCOMPONENT_VERTICES)) << "hole tags are not the outer edge's";

  SingleComponent vertex(source.get(), std::make_unique<MeshFace>(2u, Vec(0, 0, 1)), 0u, nullptr);
  EXPECT_TRUE(vertex.isTagged(mProcessor, tag(0), SUBCOMPONENT_NONE)) << "an edge set at the vertex";
  SingleComponent lone(source.get(), std::make_unique<MeshFace>(0u, Vec(0, 0, 1)), 0u, nullptr);
  EXPECT_FALSE(lone.isTagged(mProcessor, tag(0), SUBCOMPONENT_VERTICES));
}

TEST_F(SelectorFixture, FaceEdgeTags) {
  auto source = taggedWithHole(false);
  FaceEdgeRef tagged{source.get(), 0, 1, 0};
  EXPECT_TRUE(tagged.isTagged(mProcessor, tag(0), SUBCOMPONENT_NONE)) << "layer 10 at the corner";
  EXPECT_FALSE(tagged.isTagged(mProcessor, tag(1), SUBCOMPONENT_EDGES));
  EXPECT_TRUE(tagged.isTagged(mProcessor, tag(1), SUBCOMPONENT_VERTICES)) << "vertex at corner + 1";
  FaceEdgeRef next{source.get(), 0, 2, 0};
  EXPECT_TRUE(next.isTagged(mProcessor, tag(1), SUBCOMPONENT_VERTICES)) << "vertex at the corner";
  EXPECT_FALSE(next.isTagged(mProcessor, tag(0), SUBCOMPONENT_EDGES));
  FaceEdgeRef holeEdge{source.get(), 1, 0, 0};
  EXPECT_TRUE(holeEdge.isTagged(mProcessor, tag(2), SUBCOMPONENT_NONE));
  EXPECT_TRUE(holeEdge.isTagged(mProcessor, tag(3), SUBCOMPONENT_VERTICES));
  auto untagged = taggedWithHole(false, false);
  EXPECT_FALSE((FaceEdgeRef{untagged.get(), 0, 1, 0}.isTagged(mProcessor, tag(0), SUBCOMPONENT_VERTICES)));
}

// Constant entries answer without running a function: there is no frame
// and no rule class here, so any call would throw.
TEST_F(SelectorFixture, ConstantIdxAndPredEntries) {
  auto data = std::make_shared<ComponentData>();
  GC::CSplitNode node;
  const std::pair<double, bool> predicates[] = {
      {0.5, true}, {std::numeric_limits<double>::quiet_NaN(), true}, {0.0, false}, {-0.0, false}, {-2.0, true}};
  for (const auto& [constant, expected] : predicates) {
    node.mValueConstant = constant;
    EXPECT_EQ(expected, evaluatePredicate(node, mProcessor, data, 3)) << constant;
  }
  node.mValueConstant = 7.25;
  EXPECT_EQ(7.25, evaluateValue(node, mProcessor));
  EXPECT_EQ(1, data.use_count()) << "no blind data made";
  EXPECT_EQ(0u, mProcessor.mOperandStack.depth());
}

} // namespace
