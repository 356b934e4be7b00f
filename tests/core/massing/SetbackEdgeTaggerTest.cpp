//===- tests/core/massing/SetbackEdgeTaggerTest.cpp - Setback edge tags ---===//
#include "core/massing/SetbackEdgeTagger.h"

#include "SetbackFixture.h"

#include "core/derivation/AutoTags.h"
#include "core/massing/SetbackFace.h"
#include "core/massing/SetbackTolerances.h"

#include "util/TagSetTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using massingtest::flatFace;
using massingtest::kSquare;
using massingtest::P2;
using massingtest::Ring2;
using massingtest::Setback;

const util::Tag& autoTag(int value) {
  return AutoTags::getNames().mTags[static_cast<size_t>(value)];
}
const util::Tag& front() {
  return autoTag(massing::kAutoTagSetbackFront);
}
const util::Tag& side() {
  return autoTag(massing::kAutoTagSetbackSide);
}
const util::Tag& back() {
  return autoTag(massing::kAutoTagSetbackBack);
}
const util::Tag& remainder() {
  return autoTag(massing::kAutoTagSetbackRemainder);
}

/// Tags of our own, kind 1, with ids no name table hands out here.
util::Tag ownTag(uint32_t id) {
  return util::Tag{1, 0x7000000u + id};
}

util::TagSet setOf(const util::Mesh& mesh, uint32_t index) {
  return index == util::kNoTagSet ? util::TagSet{} : mesh.mTagSets[index];
}

/// Per result edge (rounded ends) its edge tag set.
struct TaggedEdge {
  P2 a;
  P2 b;
  util::TagSet tags;
  util::TagSet startVertexTags;
};

std::vector<TaggedEdge> taggedEdges(const util::Mesh& mesh) {
  std::vector<TaggedEdge> out;
  for (const util::MeshFace& face : mesh.mFaces) {
    const uint32_t n = face.getCornerCount();
    for (uint32_t k = 0; k < n; ++k) {
      const auto& a = mesh.mVertexCoords[face.mVertexIndices[k]];
      const auto& b = mesh.mVertexCoords[face.mVertexIndices[(k + 1) % n]];
      TaggedEdge e{{a.x, a.y}, {b.x, b.y}, {}, {}};
      if (face.hasIndexLayer10())
        e.tags = setOf(mesh, face.mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, k));
      if (face.hasIndexLayer11())
        e.startVertexTags = setOf(mesh, face.mIndexLayers.at(util::FaceIndexLayers::kVertexTagLayer, k));
      out.push_back(e);
    }
  }
  return out;
}

bool near(const P2& p, double x, double y) {
  return std::fabs(p.x - x) < 1e-3 && std::fabs(p.y - y) < 1e-3;
}

/// The tags of the edge whose ends are (x0, y0) and (x1, y1), either way.
util::TagSet tagsBetween(const std::vector<TaggedEdge>& edges, double x0, double y0, double x1, double y1) {
  for (const TaggedEdge& e : edges)
    if ((near(e.a, x0, y0) && near(e.b, x1, y1)) || (near(e.a, x1, y1) && near(e.b, x0, y0)))
      return e.tags;
  ADD_FAILURE() << "no edge " << x0 << "," << y0 << " - " << x1 << "," << y1;
  return {};
}

struct Results {
  std::unique_ptr<util::Mesh> group;
  std::unique_ptr<util::Mesh> remainder;
};

/// Runs every step of one group over \p s and finishes both results.
Results runAndFinish(Setback& s, const std::vector<double>& distances) {
  s.run(distances);
  Results r;
  std::unique_ptr<util::Mesh> remainderPolygon =
      s.face->mRemainder ? s.face->polygonSetToMesh(*s.face->mRemainder) : nullptr;
  r.group = s.face->groupMesh(0, remainderPolygon.get());
  r.remainder = s.face->remainderMesh(remainderPolygon.get());
  s.face->finish(r.group, s.face->activeEdges(0), false);
  s.face->finish(r.remainder, s.face->activeEdges(-1), true);
  return r;
}

// Test the tags of a front strip and its remainder: front on the set-back
// edge, side across, back on both sides of the inner line, remainder on the
// outline edges left alone.
TEST(SetbackEdgeTagger, FrontStripOfASquare) {
  Setback s(flatFace(kSquare));
  s.take(0, {0});
  Results r = runAndFinish(s, {2.0});
  ASSERT_TRUE(r.group && r.remainder);
  const std::vector<TaggedEdge> strip = taggedEdges(*r.group);
  ASSERT_EQ(4u, strip.size());
  EXPECT_EQ(util::TagSet{front()}, tagsBetween(strip, 0, 0, 10, 0));
  EXPECT_EQ(util::TagSet{side()}, tagsBetween(strip, 10, 0, 10, 2));
  EXPECT_EQ(util::TagSet{side()}, tagsBetween(strip, 0, 2, 0, 0));
  EXPECT_EQ(util::TagSet{back()}, tagsBetween(strip, 10, 2, 0, 2));
  const std::vector<TaggedEdge> rest = taggedEdges(*r.remainder);
  ASSERT_EQ(4u, rest.size());
  EXPECT_EQ(util::TagSet{back()}, tagsBetween(rest, 0, 2, 10, 2));
  EXPECT_EQ(util::TagSet{remainder()}, tagsBetween(rest, 10, 2, 10, 10));
  EXPECT_EQ(util::TagSet{remainder()}, tagsBetween(rest, 10, 10, 0, 10));
  EXPECT_EQ(util::TagSet{remainder()}, tagsBetween(rest, 0, 10, 0, 2));
}

// Test that edges on a hole ring are side (group) or remainder, never front.
TEST(SetbackEdgeTagger, HoleRingEdgesAreNeverFront) {
  Setback s(flatFace(kSquare, {{{4, 1}, {4, 3}, {6, 3}, {6, 1}}}));
  s.take(0, {0});
  Results r = runAndFinish(s, {5.0});
  ASSERT_TRUE(r.group && r.remainder);
  int onHole = 0;
  for (const TaggedEdge& e : taggedEdges(*r.group)) {
    const bool hole = (e.a.x > 3.99 && e.a.x < 6.01 && e.a.y > 0.99 && e.a.y < 3.01) &&
                      (e.b.x > 3.99 && e.b.x < 6.01 && e.b.y > 0.99 && e.b.y < 3.01);
    if (!hole)
      continue;
    ++onHole;
    EXPECT_EQ(util::TagSet{side()}, e.tags);
  }
  EXPECT_EQ(4, onHole);
}

// Test that an edge along two collinear set-back source edges is front with
// the tags both share, and that a result edge starting at a source corner
// carries its vertex tags; every face gets the source face's set.
TEST(SetbackEdgeTagger, SourceEdgeAndCornerTagsAreKept) {
  std::unique_ptr<util::Mesh> mesh = flatFace({{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}});
  const uint32_t other = mesh->mTagSets.findOrAdd({ownTag(1), ownTag(3)});
  const uint32_t corner = mesh->mTagSets.findOrAdd({ownTag(4)});
  const uint32_t faceSet = mesh->mTagSets.findOrAdd({ownTag(5)});
  const uint32_t stale = mesh->mTagSets.findOrAdd({ownTag(1), ownTag(2), front()});
  util::MeshFace& f = mesh->mFaces[0];
  f.mTagSet = faceSet;
  f.mIndexLayers.addLayer(util::FaceIndexLayers::kEdgeTagLayer, 5);
  const uint32_t edgeSets[5] = {stale, other, util::kNoTagSet, util::kNoTagSet, util::kNoTagSet};
  f.mIndexLayers.setLayer(util::FaceIndexLayers::kEdgeTagLayer, edgeSets, 5);
  f.mIndexLayers.addLayer(util::FaceIndexLayers::kVertexTagLayer, 5);
  const uint32_t vertexSets[5] = {corner, util::kNoTagSet, util::kNoTagSet, util::kNoTagSet, util::kNoTagSet};
  f.mIndexLayers.setLayer(util::FaceIndexLayers::kVertexTagLayer, vertexSets, 5);

  Setback s(std::move(mesh), 1);
  s.take(0, {0, 1});
  Results r = runAndFinish(s, {2.0, 2.0});
  ASSERT_TRUE(r.group);
  const std::vector<TaggedEdge> edges = taggedEdges(*r.group);
  // The stale setback.front of edge 0 went at construction, its own tags
  // stay; the protected corner (5, 0) splits the edge.
  EXPECT_EQ((util::TagSet{front(), ownTag(1), ownTag(2)}), tagsBetween(edges, 0, 0, 5, 0));
  EXPECT_EQ((util::TagSet{front(), ownTag(1), ownTag(3)}), tagsBetween(edges, 5, 0, 10, 0));
  // An edge over both source edges keeps what they share.
  auto spanning = std::make_unique<util::Mesh>(*flatFace({{0, 0}, {10, 0}, {10, 2}, {0, 2}}));
  s.face->mTagger->tag(spanning, massing::ActiveEdges{0, 1}, false);
  const std::vector<TaggedEdge> across = taggedEdges(*spanning);
  EXPECT_EQ((util::TagSet{front(), ownTag(1)}), tagsBetween(across, 0, 0, 10, 0));
  EXPECT_EQ(util::TagSet{ownTag(4)}, across[0].startVertexTags);
  bool sawCorner = false;
  for (const TaggedEdge& e : edges)
    if (near(e.a, 0, 0)) {
      sawCorner = true;
      EXPECT_EQ(util::TagSet{ownTag(4)}, e.startVertexTags);
    }
  EXPECT_TRUE(sawCorner);
  for (const util::MeshFace& face : r.group->mFaces)
    EXPECT_EQ(util::TagSet{ownTag(5)}, setOf(*r.group, face.mTagSet));
  ASSERT_TRUE(r.remainder);
  for (const util::MeshFace& face : r.remainder->mFaces)
    EXPECT_EQ(util::TagSet{ownTag(5)}, setOf(*r.remainder, face.mTagSet));
}

// Test the vertex classification at a corner: (incoming, outgoing) also
// across corner 0, and an edge vertex and an interior one.
TEST(SetbackEdgeTagger, VertexClassification) {
  const std::vector<Ring2> rings{kSquare};
  const auto atZero = massing::detail::classifyRingVertex({0, 0}, rings);
  EXPECT_EQ(0, atZero.mKind);
  EXPECT_EQ((boost::container::small_vector<uint32_t, 4>{3, 0}), atZero.mRingEdges);
  const auto atOne = massing::detail::classifyRingVertex({10, 0.0001}, rings);
  EXPECT_EQ(0, atOne.mKind);
  EXPECT_EQ((boost::container::small_vector<uint32_t, 4>{0, 1}), atOne.mRingEdges);
  const auto onEdge = massing::detail::classifyRingVertex({5, 0.0005}, rings);
  EXPECT_EQ(1, onEdge.mKind);
  EXPECT_EQ(0, onEdge.mRing);
  const auto inside = massing::detail::classifyRingVertex({5, 0.001}, rings);
  EXPECT_EQ(2, inside.mKind);
  EXPECT_EQ(-1, inside.mRing);
  // Three corners within the tolerance: the pair around the nearest.
  const std::vector<Ring2> tiny{{{0, 0}, {0.0004, 0}, {0.0004, 0.0004}, {0, 10}, {-10, 0}}};
  const auto crowded = massing::detail::classifyRingVertex({0.00041, 0.00001}, tiny);
  EXPECT_EQ(0, crowded.mKind);
  EXPECT_EQ((boost::container::small_vector<uint32_t, 4>{0, 1}), crowded.mRingEdges);
}

} // namespace
