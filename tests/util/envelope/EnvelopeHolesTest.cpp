//===- util/envelope/EnvelopeHolesTest.cpp - Holes punched with inner walls ===//
#include "util/envelope/Envelope.h"

#include "util/FaceHoleMap.h"
#include "util/FaceMeasures.h"
#include "util/envelope/EnvelopeFixtures.h"
#include "util/mesh/MeshRemapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using namespace vrdtest::envelope;
using util::Vector3;

// Checks how holes in a footprint become shafts through the envelope: the outer envelope is built
// first, a prism per hole is cut out of it, and only then are inner walls added along the cut
// edges and tags carried over. The end-to-end tests go through runEnvelope and judge volume,
// closedness, tags and warnings. The tag and raised-hole tests start from makeCutBox, which stops
// after the cut, and call the wall step directly. The remaining tests feed bare coordinates to the
// two search helpers, or install seams that make one stage fail and check what is kept from the
// stages before it.
constexpr uint32_t kEdgeLayer = util::FaceIndexLayers::kEdgeTagLayer;
constexpr uint32_t kVertexLayer = util::FaceIndexLayers::kVertexTagLayer;
const Vector3<double> kUp(0, 1, 0);

/// The faces whose auto tag is \p tag.
std::vector<uint32_t> facesTagged(const util::Mesh& mesh, int tag) {
  std::vector<uint32_t> out;
  // Hole faces are entries of mFaces too, so they are listed along with real surfaces: for a box
  // with one square hole, tag 20 gives both the bottom and its hole face. The indices come out in
  // ascending order.
  for (uint32_t f = 0; f < mesh.mFaces.size(); ++f) {
    bool footprint = false;
    if (autoTagOf(mesh, mesh.mFaces[f], footprint) == tag)
      out.push_back(f);
  }
  return out;
}

// A face or layer entry without tags holds kNoIndex, which must not be used to index mTagSets.
// Mapping it to an empty set lets the tests compare tagged and untagged entries in the same way.
util::TagSet tagsOf(const util::Mesh& mesh, uint32_t set) {
  return set == util::kNoIndex ? util::TagSet{} : mesh.mTagSets[set];
}

/// The index of the vertex at \p p, or kNoIndex.
uint32_t vertexAt(const util::Mesh& mesh, const Vector3<double>& p, double tolerance = 1e-9) {
  for (uint32_t v = 0; v < mesh.mVertexCoords.size(); ++v)
    if ((mesh.mVertexCoords[v] - p).length() < tolerance)
      return v;
  return util::kNoIndex;
}

/// A seam installed for the calling thread while in scope.
struct ScopedSeams {
  // The seam pointer refers to the copy held here, not to the argument, so the caller's object may
  // change or go out of scope without affecting the installed hooks.
  explicit ScopedSeams(const util::EnvelopeSeams& seams) : mSeams(seams) { util::setEnvelopeSeamsForTesting(&mSeams); }
  // Runs on an early return from a failed ASSERT as well, so the hooks and the pointer to mSeams
  // do not leak into the next test on this thread.
  ~ScopedSeams() { util::setEnvelopeSeamsForTesting(nullptr); }
  util::EnvelopeSeams mSeams;
};

TEST(EnvelopeHoles, SquareHoleGivesAShaftWithFourInnerWalls) {
  const util::Mesh lot = makeFootprintWithHoles(rectangle(10, 10), {box2d(4, 4, 6, 6)});
  const EnvelopeRun run = runEnvelope(lot, 10, {0, 0, 0, 0}, {90, 90, 90, 90});
  ASSERT_TRUE(run.mResult);
  const util::Mesh& result = *run.mResult;
  EXPECT_TRUE(run.mWarnings.empty()) << std::string(run.mWarnings.begin(), run.mWarnings.end());
  EXPECT_EQ(result.mName, "EnvelopeWithInnerFaces");
  EXPECT_TRUE(isClosedAndConsistent(result));
  // The box is 10 x 10 x 10 and the shaft 2 x 2 x 10, which leaves 1000 - 40 = 960. Walls facing
  // the wrong way would change the signed sum.
  EXPECT_NEAR(signedVolume(result), (100.0 - 4.0) * 10.0, 1e-9);
  bool ok = false;
  // Tags 20 and 24 count two faces each because the bottom and the top both own a hole face. Tag
  // 21 marks the four outer sides and tag 23 the four walls of the shaft.
  EXPECT_EQ(countAutoTags(result, ok), (std::map<int, int>{{20, 2}, {21, 4}, {23, 4}, {24, 2}}));
  EXPECT_TRUE(ok);
  for (const uint32_t f : facesTagged(result, 23)) {
    const util::MeshFace& wall = result.mFaces[f];
    EXPECT_EQ(wall.getCornerCount(), 4u);
    EXPECT_NEAR(util::computeFaceArea(result.mVertexCoords, wall, wall.mNormal), 20.0, 1e-9);
    EXPECT_EQ(tagsOf(result, wall.mTagSet), (util::TagSet{kFootprintTag, {23}}));
  }
  // The bottom's hole face is a listed hole with the bottom tags.
  const util::FaceHoleMap holes(result.mHoles);
  size_t bottomHoles = 0;
  for (const uint32_t f : facesTagged(result, 20))
    bottomHoles += holes.isHole(f);
  EXPECT_EQ(bottomHoles, 1u);
}

TEST(EnvelopeHoles, WallsUnderASlopedRoofFollowItsCutEdges) {
  // A pyramid of height 5; the hole [2, 5] x [1, 4] lies under the south
  // and west roof faces, whose ridge x = z crosses two of its edges.
  const util::Mesh lot = makeFootprintWithHoles(rectangle(10, 10), {box2d(2, 1, 5, 4)});
  // The limit of 100 is never reached: at 45 degrees the four roof faces meet 5 above the middle
  // of the lot, so the inner walls end on sloped faces and not on a flat top.
  const EnvelopeRun run = runEnvelope(lot, 100, {0, 0, 0, 0}, {45, 45, 45, 45});
  ASSERT_TRUE(run.mResult);
  EXPECT_TRUE(run.mWarnings.empty()) << std::string(run.mWarnings.begin(), run.mWarnings.end());
  EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
  // The pyramid less the integral of min(x, z) over the hole.
  EXPECT_NEAR(signedVolume(*run.mResult), 500.0 / 3.0 - 127.0 / 6.0, 1e-9);
  std::vector<uint32_t> corners;
  for (const uint32_t f : facesTagged(*run.mResult, 23))
    corners.push_back(run.mResult->mFaces[f].getCornerCount());
  std::sort(corners.begin(), corners.end());
  // The ridge enters the hole at (2, 2) on the edge x = 2 and leaves it at (4, 4) on the edge z =
  // 4. Those two walls need an extra upper corner where the roof bends, the other two stay
  // quadrilaterals.
  EXPECT_EQ(corners, (std::vector<uint32_t>{4, 4, 5, 5}));
}

TEST(EnvelopeHoles, UntaggedHoleInUntaggedFaceGivesOnlyInnerTags) {
  const util::Mesh lot = makeFootprintWithHoles(rectangle(10, 10), {box2d(3, 3, 7, 6)}, false);
  const EnvelopeRun run = runEnvelope(lot, 4, {0, 0, 0, 0}, {90, 90, 90, 90});
  ASSERT_TRUE(run.mResult);
  EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
  size_t walls = 0;
  // Comparing with the whole set {{23}} rather than looking for tag 23 in it proves that no other
  // tag was added. A wall that picked up a footprint tag would not be counted here and the total
  // would fall below four.
  for (const util::MeshFace& face : run.mResult->mFaces)
    if (tagsOf(*run.mResult, face.mTagSet) == util::TagSet{{23}}) {
      ++walls;
      EXPECT_FALSE(face.hasIndexLayer10());
      EXPECT_FALSE(face.hasIndexLayer11());
    }
  EXPECT_EQ(walls, 4u);
}

/// A box over the 10 x 10 lot with the hole [4, 6]² cut out and a vertex
/// inserted halfway along the bottom's hole edge under hole corners 0 and 1.
struct CutBox {
  util::Mesh mLot;
  std::unique_ptr<util::Mesh> mEnvelope;
  uint32_t mMiddle = util::kNoIndex;
};

// Builds the state the wall step starts from: an envelope made from the lot without its hole, then
// cut by the hole's prism, with no inner walls yet. The lot with the hole is kept beside it
// because the wall step reads the hole's corners and tags from there.
CutBox makeCutBox() {
  CutBox box{makeFootprintWithHoles(rectangle(10, 10), {box2d(4, 4, 6, 6)}), nullptr};
  const util::Mesh outer = makeFootprint(rectangle(10, 10));
  EnvelopeRun run = runEnvelope(outer, 10, {0, 0, 0, 0}, {90, 90, 90, 90});
  box.mEnvelope = std::move(run.mResult);
  // The prism runs from -1 to 11 while the box runs from 0 to 10, so it sticks out by 1 at both
  // ends and its caps do not coincide with the bottom or the top.
  const auto prism = box.mLot.createFacePrism(1, kUp, -1, 11);
  box.mEnvelope->cutByMesh(*prism, kUp, -1, 11, 8e-4);
  util::Mesh& e = *box.mEnvelope;
  // Both references point into the lot's vertices, not the envelope's, so adding a vertex to the
  // envelope further down cannot leave them dangling.
  const Vector3<double>& h0 = box.mLot.mVertexCoords[box.mLot.mFaces[1].mVertexIndices[0]];
  const Vector3<double>& h1 = box.mLot.mVertexCoords[box.mLot.mFaces[1].mVertexIndices[1]];
  const uint32_t a = vertexAt(e, h0), b = vertexAt(e, h1);
  const util::FaceHoleMap holes(e.mHoles);
  for (util::MeshFace& face : e.mFaces) {
    const uint32_t n = face.getCornerCount();
    // The search stops as soon as mMiddle is set, so one face receives the vertex and the corner
    // count n, read before the insertion, is not used again on the longer ring.
    for (uint32_t c = 0; c < n && box.mMiddle == util::kNoIndex; ++c) {
      const uint32_t p = face.mVertexIndices[c], q = face.mVertexIndices[(c + 1) % n];
      // Either direction is accepted because the hole ring in the envelope need not run the same
      // way as the hole face of the lot.
      if ((p == a && q == b) || (p == b && q == a)) {
        box.mMiddle = e.addVertex((h0 + h1) * 0.5);
        face.mVertexIndices.insert(face.mVertexIndices.begin() + c + 1, box.mMiddle);
      }
    }
  }
  // The corner list was edited directly, so anything the mesh had cached about its faces or edges
  // no longer matches and must be dropped before the wall step reads the mesh.
  e.invalidateCaches();
  return box;
}

TEST(EnvelopeHoles, HoleEdgeAndVertexTagsReachTheWalls) {
  CutBox box = makeCutBox();
  ASSERT_NE(box.mMiddle, util::kNoIndex);
  util::Mesh& lot = box.mLot;
  // Hole edge p carries the tag 30 + p, hole corner p the tag 40 + p, the
  // hole face the tag 50.
  util::MeshFace& hole = lot.mFaces[1];
  hole.mIndexLayers.fillLayer(kEdgeLayer, 4, util::kNoIndex);
  hole.mIndexLayers.fillLayer(kVertexLayer, 4, util::kNoIndex);
  // Each edge and corner gets a tag of its own, so a value that lands on the wrong wall or
  // position shows which one it came from. For p = 2 the edge has 32 and the corner 42.
  for (uint32_t p = 0; p < 4; ++p) {
    hole.mIndexLayers.at(kEdgeLayer, p) = lot.mTagSets.addTag(util::kNoTagSet, {30 + p});
    hole.mIndexLayers.at(kVertexLayer, p) = lot.mTagSets.addTag(util::kNoTagSet, {40 + p});
  }
  hole.mTagSet = lot.mTagSets.addTag(util::kNoTagSet, {50});
  const auto result = util::addInnerSideFacesAndNonplanarizeHoles(*box.mEnvelope, lot, 0, 1, kUp, 0.0, {{23}}, {{20}});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->mName, "EnvelopeWithInnerFaces");
  // The result keeps the envelope's faces at their old indices and appends the walls after them,
  // one per hole edge in the order of the hole's corners. Wall t is therefore face first + t.
  const size_t first = box.mEnvelope->mFaces.size();
  ASSERT_EQ(result->mFaces.size(), first + 4);
  const auto tag = [&](uint32_t set) { return tagsOf(*result, set); };
  for (uint32_t t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    // A wall's ring starts with the lower corners from hole corner t (position 0) to hole corner t
    // + 1 (position k), then goes up to position k + 1 and back to the last position above the
    // start. With the inserted vertex k is 2 and the ring has 5 corners, otherwise 4.
    const util::MeshFace& wall = result->mFaces[first + t];
    // Wall 0 walks over the inserted vertex: L1 sits at position 2.
    const uint32_t k = t == 0 ? 2 : 1;
    ASSERT_EQ(wall.getCornerCount(), 3 + k);
    if (t == 0) {
      EXPECT_EQ(wall.mVertexIndices[1], box.mMiddle);
    }
    // The wall takes the tag of the hole edge it stands on but not the hole face's tag 50, which
    // is expected on the bottom's hole face instead.
    EXPECT_EQ(tag(wall.mTagSet), (util::TagSet{kFootprintTag, {23}, {30 + t}}));
    ASSERT_TRUE(wall.hasIndexLayer10());
    ASSERT_TRUE(wall.hasIndexLayer11());
    const util::FaceIndexLayers& layers = wall.mIndexLayers;
    const uint32_t last = wall.getCornerCount() - 1;
    for (uint32_t i = 0; i < k; ++i)
      EXPECT_EQ(tag(layers.at(kEdgeLayer, i)), (util::TagSet{{30 + t}})) << i;
    // Edge i runs from corner i to corner i + 1, so edge k is the upright one at hole corner t + 1
    // and the last edge the one at hole corner t. Uprights take the corner's tag, and the upper
    // edge stays untagged. For t = 3 the modulo wraps to corner 0 and tag 40.
    EXPECT_EQ(tag(layers.at(kEdgeLayer, k)), (util::TagSet{{40 + (t + 1) % 4}}));
    EXPECT_EQ(layers.at(kEdgeLayer, k + 1), util::kNoIndex);
    EXPECT_EQ(tag(layers.at(kEdgeLayer, last)), (util::TagSet{{40 + t}}));
    EXPECT_EQ(tag(layers.at(kVertexLayer, 0)), (util::TagSet{{40 + t}}));
    EXPECT_EQ(tag(layers.at(kVertexLayer, k)), (util::TagSet{{40 + (t + 1) % 4}}));
    for (uint32_t i = 1; i <= last; ++i)
      if (i != k) {
        EXPECT_EQ(layers.at(kVertexLayer, i), util::kNoIndex) << i;
      }
  }
  // The bottom's hole face: the hole's own tags and the bottom tags, and
  // edge and vertex tags rebuilt from the walls around it.
  const util::FaceHoleMap holes(result->mHoles);
  const uint32_t corner0 = vertexAt(*result, lot.mVertexCoords[hole.mVertexIndices[0]]);
  const util::MeshFace* bottomHole = nullptr;
  // The top has a hole face as well, so being a hole is not enough. Only the bottom's ring
  // contains the lower vertex at hole corner 0.
  for (uint32_t f = 0; f < first; ++f) {
    const auto& corners = result->mFaces[f].mVertexIndices;
    if (holes.isHole(f) && std::find(corners.begin(), corners.end(), corner0) != corners.end())
      bottomHole = &result->mFaces[f];
  }
  ASSERT_NE(bottomHole, nullptr);
  EXPECT_EQ(tag(bottomHole->mTagSet), (util::TagSet{{20}, {50}}));
  ASSERT_TRUE(bottomHole->hasIndexLayer11());
  ASSERT_TRUE(bottomHole->hasIndexLayer10());
  const auto position = std::find(bottomHole->mVertexIndices.begin(), bottomHole->mVertexIndices.end(), corner0) -
                        bottomHole->mVertexIndices.begin();
  EXPECT_EQ(tag(bottomHole->mIndexLayers.at(kVertexLayer, static_cast<uint32_t>(position))), (util::TagSet{{40}}));
  bool edgeTagged = false;
  for (uint32_t i = 0; i < bottomHole->getCornerCount(); ++i)
    edgeTagged = edgeTagged || tag(bottomHole->mIndexLayers.at(kEdgeLayer, i)) == util::TagSet{{30}};
  EXPECT_TRUE(edgeTagged);
}

TEST(EnvelopeHoles, LowerBoundaryGoesBackOntoANonPlanarHole) {
  CutBox box = makeCutBox();
  ASSERT_NE(box.mMiddle, util::kNoIndex);
  util::Mesh& lot = box.mLot;
  const double raise[] = {0.2, 0.6, 0.4, 0.1};
  // The corners are raised after makeCutBox has finished, so the envelope was cut from the flat
  // lot and the wall step alone has to move its lower boundary up to the new heights.
  for (uint32_t p = 0; p < 4; ++p)
    lot.mVertexCoords[lot.mFaces[1].mVertexIndices[p]].y = raise[p];
  const auto result = util::addInnerSideFacesAndNonplanarizeHoles(*box.mEnvelope, lot, 0, 1, kUp, 0.0, {{23}}, {{20}});
  ASSERT_TRUE(result);
  const size_t first = box.mEnvelope->mFaces.size();
  ASSERT_EQ(result->mFaces.size(), first + 4);
  for (uint32_t t = 0; t < 4; ++t) {
    SCOPED_TRACE(t);
    const util::MeshFace& wall = result->mFaces[first + t];
    const uint32_t k = t == 0 ? 2 : 1;
    const Vector3<double>& p = lot.mVertexCoords[lot.mFaces[1].mVertexIndices[t]];
    const Vector3<double>& q = lot.mVertexCoords[lot.mFaces[1].mVertexIndices[(t + 1) % 4]];
    // Exact equality is intended: the lower corners must take the footprint's own coordinates, not
    // values recomputed within a tolerance.
    EXPECT_EQ(result->mVertexCoords[wall.mVertexIndices[0]], p);
    EXPECT_EQ(result->mVertexCoords[wall.mVertexIndices[k]], q);
  }
  // The inserted vertex halfway along the flat edge lands halfway along the
  // footprint's raised edge.
  const Vector3<double>& p = lot.mVertexCoords[lot.mFaces[1].mVertexIndices[0]];
  const Vector3<double>& q = lot.mVertexCoords[lot.mFaces[1].mVertexIndices[1]];
  // The ends were raised to 0.2 and 0.6, so the vertex is expected at height 0.4. Its index from
  // the cut box still holds in the result.
  EXPECT_NEAR((result->mVertexCoords[box.mMiddle] - (p + q) * 0.5).length(), 0.0, 1e-9);
}

TEST(EnvelopeHoles, NonPlanarFootprintWithAHoleEndToEnd) {
  for (const Vector3<double>& direction : {kUp, Vector3<double>(0.2, 1, 0.1)}) {
    SCOPED_TRACE(direction.x);
    util::Mesh lot = makeFootprintWithHoles(rectangle(12, 10), {box2d(4, 3, 8, 6)});
    // A tilt of 0.05 in x and a bump of 0.3 at corner 2.
    for (auto& p : lot.mVertexCoords)
      p.y = 0.05 * p.x;
    // Corner 2 lies at x = 12, so it ends at 0.6 + 0.3 = 0.9 while the other corners stay on the
    // tilted plane. The stored normals must be recomputed after the move.
    lot.mVertexCoords[2].y += 0.3;
    lot.updateFaceNormals();
    Vector3<double> d = direction;
    d.normalize();
    const EnvelopeRun run = runEnvelope(lot, 5, {0, 0, 0, 0}, {90, 90, 90, 90}, d);
    ASSERT_TRUE(run.mResult);
    EXPECT_TRUE(run.mWarnings.empty()) << std::string(run.mWarnings.begin(), run.mWarnings.end());
    EXPECT_EQ(run.mResult->mName, "EnvelopeWithInnerFaces");
    EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
    EXPECT_GT(signedVolume(*run.mResult), 0.0);
    EXPECT_EQ(facesTagged(*run.mResult, 23).size(), 4u);
    for (const uint32_t v : lot.mFaces[1].mVertexIndices)
      EXPECT_NE(vertexAt(*run.mResult, lot.mVertexCoords[v], 1e-12), util::kNoIndex);
  }
}

TEST(EnvelopeHoles, FindVertexClosestToRayDoublesItsRadius) {
  const Vector3<double> o(0, 0, 0);
  struct Case {
    double mOffset;
    bool mFound;
  };
  // Radii 0.0016, 0.0032, ..., 0.1024; none beyond.
  const Case cases[] = {{0.0015, true}, {0.0031, true}, {0.05, true}, {0.1, true}, {0.103, false}, {0.15, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mOffset);
    // Both vertices have the same distance from the line but lie 10 apart along it, so the offset
    // alone decides. An offset of 0.05 is first reached by the radius 0.0512, while 0.103 lies
    // beyond the last one, 0.1024.
    const std::vector<Vector3<double>> coords{{c.mOffset, 0, 0}, {0, 10, c.mOffset}};
    uint32_t lower = 9, upper = 9;
    EXPECT_EQ(util::findVertexClosestToRay(coords, o, kUp, 0.0, lower, upper), c.mFound);
    if (c.mFound) {
      EXPECT_EQ(lower, 0u);
      EXPECT_EQ(upper, 1u);
    }
  }
}

TEST(EnvelopeHoles, FindVertexClosestToRayNeedsASpreadAlongTheLine) {
  const Vector3<double> o(0, 0, 0);
  // Two vertices on the line 1 apart, a third 0.05 off it at height 5.
  const std::vector<Vector3<double>> coords{{0, 0, 0}, {0, 1, 0}, {0.05, 5, 0}};
  uint32_t lower = 9, upper = 9;
  ASSERT_TRUE(util::findVertexClosestToRay(coords, o, kUp, 0.0, lower, upper));
  EXPECT_EQ(lower, 0u);
  EXPECT_EQ(upper, 1u);
  // With base height 10 a spread of 1 < 1.0008 is not enough: the radius
  // grows until the third vertex joins.
  ASSERT_TRUE(util::findVertexClosestToRay(coords, o, kUp, 10.0, lower, upper));
  EXPECT_EQ(lower, 0u);
  EXPECT_EQ(upper, 2u);

  // Equal distances: the smaller h wins, whatever the vertex order.
  const std::vector<Vector3<double>> ties{{0.001, 1, 0}, {0, 0, 0.001}, {0, 10, 0}, {0.001, 9, 0}};
  // All four are within the first radius and the middle is 5. Vertices 0 and 1 tie at 0.001 and h
  // decides, but in the upper half vertex 2 wins by distance although vertex 3 has the smaller h.
  ASSERT_TRUE(util::findVertexClosestToRay(ties, o, kUp, 0.0, lower, upper));
  EXPECT_EQ(lower, 1u);
  EXPECT_EQ(upper, 2u);

  // One vertex closest in both halves: not a pair.
  const std::vector<Vector3<double>> single{{0.001, 0, 0}, {0, 5, 0}, {0.001, 10, 0}};
  // The middle of 0 and 10 is 5, so vertex 1 counts for both halves, and its distance of 0 beats
  // 0.001 in each.
  EXPECT_FALSE(util::findVertexClosestToRay(single, o, kUp, 0.0, lower, upper));
}

TEST(EnvelopeHoles, FindVertexClosestToRayThrowsWithoutAnUpperVertex) {
  // The middle of 1e308 and 1.7e308 overflows to infinity: no vertex lies
  // at or above it.
  const std::vector<Vector3<double>> coords{{0, 1e308, 0}, {0, 1.7e308, 0}};
  uint32_t lower = 0, upper = 0;
  try {
    util::findVertexClosestToRay(coords, Vector3<double>(0, 0, 0), kUp, 0.0, lower, upper);
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "findVertexClosestToRay() failed.");
  }
}

TEST(EnvelopeHoles, RayCrossesSegmentWithinTheWeldTolerance) {
  struct Case {
    Vector3<double> mV;
    bool mCrosses;
  };
  // Only the position along the segment matters: the first vertex is 2 off to the side in z and
  // still counts. Past either end 0.0007 is accepted and 0.0009 is not, as the tolerance is 8e-4.
  const Case cases[] = {
      {{5, 3, 2}, true},       {{10.0007, 3, 0}, true},   {{10.0009, 3, 0}, false},
      {{-0.0007, 3, 0}, true}, {{-0.0009, -2, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mV.x);
    const std::vector<Vector3<double>> coords{{0, 0, 0}, {10, 0, 0}, c.mV};
    EXPECT_EQ(util::rayCrossesSegment(coords, 0, 1, 2, kUp), c.mCrosses);
  }
  // A segment along the direction counts as crossed, wherever the vertex.
  const std::vector<Vector3<double>> parallel{{0, 0, 0}, {0, 5, 0}, {70, 7, 7}};
  EXPECT_TRUE(util::rayCrossesSegment(parallel, 0, 1, 2, kUp));
}

/// A 20 x 10 lot with two square holes.
util::Mesh twoHoleLot() {
  return makeFootprintWithHoles(rectangle(20, 10), {box2d(3, 3, 5, 5), box2d(12, 3, 14, 5)});
}

TEST(EnvelopeHoles, FailedWallWalkKeepsTheFirstHolesWalls) {
  util::EnvelopeSeams seams;
  // The hook receives the hole's face index in the lot: face 0 is the outline, so 2 is the second
  // hole. Emptying its edge list makes that wall walk fail after the first hole's walls are in
  // place.
  seams.mEdgesInPlane = [](uint32_t hole, util::EdgeList& edges) {
    if (hole == 2)
      edges.clear();
  };
  ScopedSeams scoped(seams);
  const EnvelopeRun run = runEnvelope(twoHoleLot(), 5, {0, 0, 0, 0}, {90, 90, 90, 90});
  ASSERT_TRUE(run.mResult);
  EXPECT_EQ(run.mWarnings,
            L"\nPunching holes failed: addInnerSideFacesAndNonplanarizeHoles(): failed to extract points in plane.");
  EXPECT_EQ(run.mResult->mName, "EnvelopeWithInnerFaces");
  EXPECT_EQ(facesTagged(*run.mResult, 23).size(), 4u);
  // Both holes are cut: two holes in the bottom, two in the top.
  EXPECT_EQ(util::FaceHoleMap(run.mResult->mHoles).mOuterOf.size(), 4u);
}

TEST(EnvelopeHoles, FailedPrismCutKeepsTheCutsMadeSoFar) {
  util::EnvelopeSeams seams;
  // The position counts holes from 0, unlike the face index above, so 1 is the second hole. Walls
  // are added only after all cuts, which is why none exist here and the mesh keeps the name of the
  // lot.
  seams.mBeforeHoleCut = [](size_t position) {
    if (position == 1)
      throw std::runtime_error("second cut failed");
  };
  ScopedSeams scoped(seams);
  const EnvelopeRun run = runEnvelope(twoHoleLot(), 5, {0, 0, 0, 0}, {90, 90, 90, 90});
  ASSERT_TRUE(run.mResult);
  EXPECT_EQ(run.mWarnings, L"\nPunching holes failed: second cut failed");
  EXPECT_EQ(run.mResult->mName, "Lot");
  EXPECT_TRUE(facesTagged(*run.mResult, 23).empty());
  EXPECT_EQ(util::FaceHoleMap(run.mResult->mHoles).mOuterOf.size(), 2u);
}

TEST(EnvelopeHoles, ForeignExceptionKeepsTheOuterEnvelope) {
  util::EnvelopeSeams seams;
  // An int is not a std::exception, so there is no message to append and the warning ends after
  // the fixed text. Throwing before the first cut leaves the plain 20 x 10 x 5 box.
  seams.mBeforeHoleCut = [](size_t) { throw 42; };
  ScopedSeams scoped(seams);
  const EnvelopeRun run = runEnvelope(twoHoleLot(), 5, {0, 0, 0, 0}, {90, 90, 90, 90});
  ASSERT_TRUE(run.mResult);
  EXPECT_EQ(run.mWarnings, L"\nPunching holes failed.");
  EXPECT_EQ(run.mResult->mName, "Lot");
  EXPECT_TRUE(run.mResult->mHoles.empty());
  EXPECT_TRUE(isClosedAndConsistent(*run.mResult));
  EXPECT_NEAR(signedVolume(*run.mResult), 1000.0, 1e-9);
}

} // namespace
