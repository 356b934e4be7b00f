//===- util/cutting/MeshSplitsTest.cpp ------------------------------------===//
//
// The axis and uv split kernels: the slab proxies, closed slabs of closed
// inputs measured against CGAL's clip between each slab's two planes, the
// tolerances at the cuts, and what the tracking record learns.
//
//===----------------------------------------------------------------------===//
#include "util/cutting/MeshSplits.h"
#include "util/cutting/SplitTrackingRecord.h"

#include "CgalClipOracle.h"
#include "ClosedShapeFixtures.h"
#include "CutMeshChecks.h"
#include "support/MeshFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::Vector3;

/// A proxy over copies of the meshes, held by one reference.
GeometryAssetProxyRef proxyOf(const std::vector<Mesh>& meshes) {
  // The proxy is built from raw pointers, so each input is copied to the heap and a test can still
  // compare against its own mesh after a split.
  std::vector<Mesh*> owned;
  for (const Mesh& m : meshes)
    owned.push_back(new Mesh(m));
  return GeometryAssetProxyRef(new GeometryAssetProxy("input", owned));
}

/// The scope size at which the scope transform only moves the geometry.
Vector3<double> extentOf(const GeometryAssetProxy& proxy) {
  // The box holds the three minima first and the three maxima after them.
  const util::BoundingBox box = proxy.getBoundingBox();
  return Vector3<double>(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
}

// A slab may hold several meshes or none; an empty one has volume 0.
double slabVolume(const GeometryAssetProxy& slab) {
  double sum = 0.0;
  for (const Mesh* m : slab.mMeshes)
    sum += cuttest::signedVolume(*m);
  return sum;
}

double coordinate(const Vector3<double>& p, int axis) {
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Two cuts make three slabs even when there is nothing to split, so the five entries handed in
// have to be replaced or dropped.
TEST(MeshSplits, EverySlabGetsAProxyAndTheOldEntriesAreReleased) {
  const GeometryAssetProxyRef empty = proxyOf({});
  // Entry 0 is still held elsewhere; entries 3 and 4 lie beyond the new size.
  const GeometryAssetProxyRef kept(new GeometryAssetProxy("kept", std::vector<Mesh*>{}));
  std::vector<GeometryAssetProxyRef> out(5);
  out[0] = kept;
  const GeometryAssetProxyRef beyond(new GeometryAssetProxy("beyond", std::vector<Mesh*>{}));
  out[4] = beyond;
  // One reference is the local one, the other is out[0].
  ASSERT_EQ(kept->mRefCount.load(), 2u);
  util::splitMeshesAlongAxis(*empty, Vector3<double>(1, 1, 1), 0, {0.2, 0.5}, out, nullptr);
  ASSERT_EQ(out.size(), 3u);
  for (const GeometryAssetProxyRef& slab : out) {
    ASSERT_TRUE(slab);
    EXPECT_EQ(slab->mName, "from split");
    EXPECT_TRUE(slab->mMeshes.empty());
    // A count of one shows that the empty slabs don't share a single proxy.
    EXPECT_EQ(slab->mRefCount.load(), 1u);
  }
  // The overwritten entry and the one cut off by the shorter list have both let go; only the local
  // references remain.
  EXPECT_EQ(kept->mRefCount.load(), 1u);
  EXPECT_EQ(beyond->mRefCount.load(), 1u);
}

// Makes a fresh mesh for each round, because the round moves it.
struct ClosedShape {
  const char* mName;
  std::function<Mesh()> mMake;
};

// Checks each slab in two ways: it has to be closed, and its volume has to equal the difference of
// two independent CGAL clips of the whole shape.
TEST(MeshSplits, ClosedInputsGiveClosedSlabsOfCgalsVolumes) {
  const std::vector<ClosedShape> shapes{
      {"box", [] { return vrdtest::boxMesh(Vector3<double>(0, 0, 0), Vector3<double>(1, 2, 3)); }},
      {"extruded L", [] { return cuttest::extrudedL(); }},
      {"icosphere", [] { return vrdtest::icosphereMesh(2); }}};
  std::mt19937_64 rng(0x5eed0807);
  for (const ClosedShape& shape : shapes)
    for (int round = 0; round < 8; ++round) {
      Mesh input = shape.mMake();
      cuttest::moveRigidly(input, rng);
      const GeometryAssetProxyRef proxy = proxyOf({input});
      const Vector3<double> frame = extentOf(*proxy);
      // The input put through the scope transform, so that cut positions, vertex coordinates and
      // CGAL's planes are all in the frame the slabs come out in. With the extents as scope size
      // nothing is scaled, and volumes keep their size.
      const Mesh working(input, proxy->computeScopeTransform(frame));
      const int axis = static_cast<int>(rng() % 3);
      const double extent = coordinate(frame, axis);

      // Random positions and vertex coordinates, none just beside a vertex.
      std::vector<double> cuts;
      // Reaches a tenth of the extent past both ends, so some cuts can miss the shape and leave
      // empty slabs.
      std::uniform_real_distribution<double> inside(-0.1 * extent, 1.1 * extent);
      std::uniform_int_distribution<size_t> pickVertex(0, working.mVertexCoords.size() - 1);
      for (int attempt = 0; cuts.size() < 4 && attempt < 10000; ++attempt) {
        // Takes turns: the first and third cuts fall anywhere, the second and fourth go exactly
        // through a vertex.
        const double p = cuts.size() % 2 == 0 ? inside(rng) : coordinate(working.mVertexCoords[pickVertex(rng)], axis);
        bool nearMiss = false;
        for (const Vector3<double>& v : working.mVertexCoords) {
          // A distance of exactly 0 is wanted, a small one is not. A vertex within 0.0008 of a cut
          // counts as lying on it, which would shift the volume by more than the 1e-9 compared
          // below.
          const double d = std::fabs(coordinate(v, axis) - p);
          nearMiss = nearMiss || (d > 0.0 && d < 0.002);
        }
        // Also keeps the same vertex coordinate from being taken twice, which would ask for a slab
        // without thickness.
        for (const double c : cuts)
          nearMiss = nearMiss || std::fabs(c - p) < 0.01;
        if (!nearMiss)
          cuts.push_back(p);
      }
      // Fails the round if the attempts ran out before four positions were found.
      ASSERT_EQ(cuts.size(), 4u);
      // The expected volumes take cuts[s - 1] and cuts[s] as the lower and upper bounds of slab s,
      // which holds only in rising order.
      std::sort(cuts.begin(), cuts.end());

      std::vector<GeometryAssetProxyRef> out;
      util::splitMeshesAlongAxis(*proxy, frame, axis, cuts, out, nullptr);
      ASSERT_EQ(out.size(), cuts.size() + 1);

      std::vector<std::array<double, 3>> points;
      std::vector<std::array<uint32_t, 3>> triangles;
      cuttest::triangulate(working, points, triangles);
      const double total = cuttest::signedVolume(working);
      double sum = 0.0;
      const std::string where = std::string(shape.mName) + " round " + std::to_string(round);
      for (size_t s = 0; s < out.size(); ++s) {
        for (const Mesh* m : out[s]->mMeshes)
          EXPECT_TRUE(cuttest::isClosed(*m)) << where << " slab " << s;
        // CGAL clips once per plane: the slab is what lies above its lower
        // plane less what lies above its upper one.
        const auto above = [&](double p) {
          // The plane reads coordinate - p, positive above the cut: axis 1 at 0.5 gives {0, 1, 0,
          // -0.5}.
          std::array<double, 4> plane{0, 0, 0, -p};
          plane[axis] = 1.0;
          return vrdtest::cgalClippedVolume(points, triangles, plane);
        };
        // The first slab has no lower plane and starts from the whole volume; the last has no
        // upper plane and loses nothing. For a unit cube cut at 0.2 and 0.5 the middle slab is 0.8
        // - 0.5 = 0.3.
        const double expected = (s > 0 ? above(cuts[s - 1]) : total) - (s < cuts.size() ? above(cuts[s]) : 0.0);
        const double volume = slabVolume(*out[s]);
        sum += volume;
        EXPECT_NEAR(volume, expected, 1e-9 * std::fabs(total)) << where << " slab " << s;
      }
      // The slabs together have to give back the whole, with nothing lost or counted twice between
      // them.
      EXPECT_NEAR(sum, total, 1e-9 * std::fabs(total)) << where;
    }
}

// Goes through the cases where a cut leaves a mesh whole, then one just past the tolerance and a
// face lying in the cut itself.
TEST(MeshSplits, CutsSnapAndSkipWhatLiesOnOneSide) {
  const Mesh box = vrdtest::boxMesh(Vector3<double>(0, 0, 0), Vector3<double>(1, 1, 1));
  const GeometryAssetProxyRef proxy = proxyOf({box});
  std::vector<GeometryAssetProxyRef> out;
  SplitTrackingRecord record;

  // Wholly below the first cut: slab 0 holds the box as it was, the later
  // cuts never see it.
  util::splitMeshesAlongAxis(*proxy, Vector3<double>(1, 1, 1), 2, {2.0, 3.0}, out, &record);
  ASSERT_EQ(out[0]->mMeshes.size(), 1u);
  // Compared exactly: a mesh on one side of the cuts must not have its vertices moved or
  // reordered.
  EXPECT_EQ(out[0]->mMeshes[0]->mVertexCoords, box.mVertexCoords);
  EXPECT_EQ(out[0]->mMeshes[0]->mFaces.size(), 6u);
  EXPECT_TRUE(out[1]->mMeshes.empty());
  EXPECT_TRUE(out[2]->mMeshes.empty());
  EXPECT_EQ(record.mSlabs[0].mSourceIndices, IndexList{0});
  EXPECT_TRUE(record.mSlabs[1].mSourceIndices.empty());

  // The top within 0.0008 of the cut lies on it: nothing above.
  for (const double cut : {1.0007, 0.9993}) {
    // One cut lies 0.0007 above the top and the other 0.0007 below it. Either way the box stays
    // whole with its eight vertices.
    util::splitMeshesAlongAxis(*proxy, Vector3<double>(1, 1, 1), 2, {cut}, out, nullptr);
    ASSERT_EQ(out[0]->mMeshes.size(), 1u) << cut;
    EXPECT_EQ(out[0]->mMeshes[0]->mVertexCoords.size(), 8u) << cut;
    EXPECT_TRUE(out[1]->mMeshes.empty()) << cut;
  }
  // 0.0009 below the top it is cut off.
  util::splitMeshesAlongAxis(*proxy, Vector3<double>(1, 1, 1), 2, {0.9991}, out, nullptr);
  ASSERT_EQ(out[1]->mMeshes.size(), 1u);

  // A face in a cut plane goes to neither slab.
  const GeometryAssetProxyRef flat =
      proxyOf({vrdtest::polygonMesh({Vector3<double>(0, 0, 0.5), Vector3<double>(1, 0, 0.5), Vector3<double>(1, 1, 0.5),
                                     Vector3<double>(0, 1, 0.5)})});
  // The quad stands at z = 0.5 but is cut at 0.0, because the scope transform moves the low corner
  // of the geometry to the origin.
  util::splitMeshesAlongAxis(*flat, Vector3<double>(1, 1, 0), 2, {0.0}, out, nullptr);
  EXPECT_TRUE(out[0]->mMeshes.empty());
  EXPECT_TRUE(out[1]->mMeshes.empty());
}

/// A quad in z = 0 from (0, 0) to (\p right, 10) with uv set 0 (x / 10, y / 10).
Mesh uvQuad(double right) {
  Mesh quad = vrdtest::polygonMesh({Vector3<double>(0, 0, 0), Vector3<double>(right, 0, 0),
                                    Vector3<double>(right, 10, 0), Vector3<double>(0, 10, 0)});
  // One uv for each vertex in the same order, so corner i of the face can simply refer to uv i.
  for (const Vector3<double>& p : quad.mVertexCoords)
    quad.mUVSets[0].emplace_back(p.x / 10.0, p.y / 10.0);
  quad.mFaces[0].mIndexLayers.addLayer(0, 4);
  for (uint32_t i = 0; i < 4; ++i)
    quad.mFaces[0].mIndexLayers.at(0, i) = i;
  return quad;
}

TEST(MeshSplits, UVSplitsUseTheToleranceOfTheLargestExtentAndFollowTheUVs) {
  std::vector<GeometryAssetProxyRef> out;
  // Largest extent 10, uv extent 1: 0.00008 in uv. The right edge at
  // u = 0.50007 lies on the cut at 0.5, at u = 0.50009 it does not.
  const GeometryAssetProxyRef onCut = proxyOf({uvQuad(5.0007)});
  // The tolerance is 0.0008 / 10 for a uv extent of 1. It has to use the larger side, 10: the
  // width of about 5 would give 0.00016, and the quad ending at 0.50009 would then count as on the
  // cut too.
  util::splitMeshesAlongUV(*onCut, extentOf(*onCut), 0, 0, {0.5}, 1.0, out, nullptr);
  ASSERT_EQ(out[0]->mMeshes.size(), 1u);
  EXPECT_TRUE(out[1]->mMeshes.empty());
  const GeometryAssetProxyRef offCut = proxyOf({uvQuad(5.0009)});
  util::splitMeshesAlongUV(*offCut, extentOf(*offCut), 0, 0, {0.5}, 1.0, out, nullptr);
  ASSERT_EQ(out[0]->mMeshes.size(), 1u);
  ASSERT_EQ(out[1]->mMeshes.size(), 1u);

  // The uvs rotated against space: the cut follows v, which runs along x.
  Mesh turned = uvQuad(10.0);
  // Swaps u and v, so that v is x / 10 and the cut at v = 0.25 lies at x = 2.5.
  for (size_t i = 0; i < turned.mUVSets[0].size(); ++i) {
    const util::Vector2<double> uv = turned.mUVSets[0][i];
    turned.mUVSets[0][i] = util::Vector2<double>(uv.y, uv.x);
  }
  // A line mesh has no faces: it is dropped.
  Mesh lines("lines");
  lines.mVertexCoords = {Vector3<double>(0, 0, 0), Vector3<double>(10, 0, 0)};
  lines.mLines.emplace_back(0, 1, Vector3<double>(0, 0, 1));
  const GeometryAssetProxyRef both = proxyOf({turned, lines});
  util::splitMeshesAlongUV(*both, extentOf(*both), 0, 1, {0.25}, 1.0, out, nullptr);
  for (size_t s = 0; s < 2; ++s) {
    // Exactly one mesh in each slab shows that the turned quad was split and the line mesh went
    // nowhere.
    ASSERT_EQ(out[s]->mMeshes.size(), 1u) << s;
    const Mesh& piece = *out[s]->mMeshes[0];
    EXPECT_FALSE(piece.mFaces.empty());
    // Vertices made by the cut are interpolated, so they may miss 2.5 by rounding.
    for (const util::MeshFace& face : piece.mFaces)
      for (const uint32_t v : face.mVertexIndices)
        EXPECT_TRUE(s == 0 ? piece.mVertexCoords[v].x <= 2.5 + 1e-12 : piece.mVertexCoords[v].x >= 2.5 - 1e-12);
  }
}

// Follows each vertex and face of each piece back through the record and compares it with what the
// source holds there.
TEST(MeshSplits, TheRecordMapsEveryPieceToItsSource) {
  Mesh box = vrdtest::boxMesh(Vector3<double>(0, 0, 0), Vector3<double>(3, 1, 1));
  box.mVertexLayers.resize(1);
  // Values from 100 to 107 can't be mistaken for plain vertex numbers, so the check below sees
  // whether the layer was really carried over.
  for (uint32_t v = 0; v < 8; ++v)
    box.mVertexLayers[0].push_back(100 + v);
  const GeometryAssetProxyRef proxy =
      proxyOf({box, vrdtest::boxMesh(Vector3<double>(0, 0, 0), Vector3<double>(1, 1, 1))});
  std::vector<GeometryAssetProxyRef> out;
  SplitTrackingRecord record;
  // The long box is cut twice. The unit box ends exactly at the first cut and so stays whole in
  // slab 0.
  util::splitMeshesAlongAxis(*proxy, extentOf(*proxy), 0, {1.0, 2.0}, out, &record);

  ASSERT_EQ(record.mSources.size(), 2u);
  ASSERT_EQ(record.mSlabs.size(), 3u);
  // The source's layer 0 as it came, the vertices the cuts made unknown.
  const IndexList& layer = record.mSources[0].mVertexLayer;
  ASSERT_EQ(layer.size(), record.mSources[0].mCoords.size());
  for (uint32_t v = 0; v < layer.size(); ++v)
    EXPECT_EQ(layer[v], v < 8 ? 100 + v : kNoIndex) << v;
  EXPECT_TRUE(record.mSources[1].mVertexLayer.empty());
  // The original vertices keep their places at the front, and those made by the cuts come after
  // them.
  for (size_t i = 0; i < 8; ++i)
    EXPECT_EQ(record.mSources[0].mCoords[i], box.mVertexCoords[i]);

  // The next expected record for each source. It runs on across the slabs, since one source's
  // pieces are recorded in a single list.
  std::vector<uint32_t> nextFace(2, 0);
  for (size_t s = 0; s < 3; ++s) {
    const SplitSlabRecord& slab = record.mSlabs[s];
    ASSERT_EQ(slab.mSourceIndices.size(), out[s]->mMeshes.size()) << s;
    // Source indices, vertex maps and face indices are parallel lists with one entry for each
    // piece.
    ASSERT_EQ(slab.mVertexMaps.size(), slab.mSourceIndices.size());
    ASSERT_EQ(slab.mFaceIndices.size(), slab.mSourceIndices.size());
    for (size_t k = 0; k < slab.mSourceIndices.size(); ++k) {
      const Mesh& piece = *out[s]->mMeshes[k];
      const MeshPartRecord& source = record.mSources[slab.mSourceIndices[k]];
      const IndexList& vmap = slab.mVertexMaps[k];
      ASSERT_EQ(vmap.size(), piece.mVertexCoords.size());
      for (size_t v = 0; v < vmap.size(); ++v) {
        ASSERT_LT(vmap[v], source.mCoords.size());
        // Compared without tolerance: a piece's vertex has to be the recorded point itself, not
        // one computed again.
        EXPECT_EQ(source.mCoords[vmap[v]], piece.mVertexCoords[v]) << "slab " << s << " vertex " << v;
        EXPECT_EQ(piece.mVertexLayers[0][v], v) << "the piece's layer 0 is the identity";
      }
      // Consecutive faces in recording order, their corners mapped.
      const IndexList& faces = slab.mFaceIndices[k];
      ASSERT_EQ(faces.size(), piece.mFaces.size());
      uint32_t& next = nextFace[slab.mSourceIndices[k]];
      for (size_t f = 0; f < faces.size(); ++f) {
        // Counts on through the reference, so a gap or a repeat in any slab shows up here.
        EXPECT_EQ(faces[f], next++);
        const util::MeshFace& recorded = source.mRecords[faces[f]];
        ASSERT_EQ(recorded.getCornerCount(), piece.mFaces[f].getCornerCount());
        for (uint32_t c = 0; c < recorded.getCornerCount(); ++c)
          EXPECT_EQ(recorded.mVertexIndices[c], vmap[piece.mFaces[f].mVertexIndices[c]]);
      }
    }
  }
  // No recorded face is left over that belongs to none of the pieces.
  EXPECT_EQ(record.mSources[0].mRecords.size(), nextFace[0]);
  EXPECT_EQ(record.mSlabs[0].mSourceIndices, (IndexList{0, 1})) << "the unit box lies in slab 0 alone";
}

// Feeds two handmade pieces of one source to the record, whose face numbers and tag set numbers
// each start again from 0.
TEST(MeshSplits, RecordedPiecesShiftHolesAndMapTagSets) {
  const util::Tag a{0, 1}, b{0, 2}, c{0, 3};
  SplitTrackingRecord record;
  std::vector<std::unique_ptr<Mesh>> meshes;
  meshes.push_back(std::make_unique<Mesh>(vrdtest::boxMesh(Vector3<double>(0, 0, 0), Vector3<double>(1, 1, 1))));
  // Also writes to the mesh it is given, whose layer 0 becomes the vertices' own numbers. The
  // pieces are therefore copied from it only afterwards.
  record.reset(meshes, 1);
  EXPECT_EQ(meshes[0]->mVertexLayers[0], (IndexList{0, 1, 2, 3, 4, 5, 6, 7}));

  // Two faces, the first tagged {a}, its first edge {b}.
  Mesh first(*meshes[0]);
  first.mFaces.resize(2);
  first.mHoles = {0, 1, kNoIndex};
  // The order matters: {a} becomes set 0 and {b} set 1, the numbers that the checks on the source
  // expect.
  first.mTagSets.findOrAdd({a});
  first.mTagSets.findOrAdd({b});
  first.mFaces[0].mTagSet = 0;
  first.mFaces[0].mIndexLayers.fillLayer(util::FaceIndexLayers::kEdgeTagLayer, 4, kNoIndex);
  first.mFaces[0].mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, 0) = 1;
  record.addPiece(first, 0, 0);
  // A piece whose table lists {b} first and a set the source lacks.
  Mesh second(*meshes[0]);
  // Leaves three of the box's six faces, which are recorded after the two of the first piece.
  second.mFaces.erase(second.mFaces.begin(), second.mFaces.begin() + 3);
  second.mHoles = {1, 2, kNoIndex};
  // Here {b} is set 0, while the source has it as set 1, so an index copied unchanged would point
  // to {a}.
  second.mTagSets.findOrAdd({b});
  second.mTagSets.findOrAdd({c});
  second.mFaces[0].mTagSet = 0;
  second.mFaces[1].mTagSet = 1;
  second.mFaces[2].mIndexLayers.fillLayer(util::FaceIndexLayers::kVertexTagLayer, 4, 0);
  record.addPiece(second, 0, 1);

  const MeshPartRecord& source = record.mSources[0];
  // The second piece's face numbers move up by the two faces already recorded, from {1, 2} to {3,
  // 4}, while the closing kNoIndex stays as it is.
  EXPECT_EQ(source.mHoles, (IndexList{0, 1, kNoIndex, 3, 4, kNoIndex}));
  ASSERT_EQ(source.mRecords.size(), 5u);
  EXPECT_EQ(source.mRecords[0].mTagSet, 0u);
  EXPECT_EQ(source.mRecords[0].mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, 0), 1u);
  // An edge without tags stays without them; kNoIndex is not looked up as a set.
  EXPECT_EQ(source.mRecords[0].mIndexLayers.at(util::FaceIndexLayers::kEdgeTagLayer, 1), kNoIndex);
  EXPECT_EQ(source.mRecords[2].mTagSet, 1u) << "{b} is set 1 of the source";
  EXPECT_EQ(source.mRecords[3].mTagSet, kNoIndex) << "{c} is not in the source's table";
  // The vertex tag layer goes through the same mapping as the face's own set: 0 in the piece, 1 in
  // the source.
  EXPECT_EQ(source.mRecords[4].mIndexLayers.at(util::FaceIndexLayers::kVertexTagLayer, 0), 1u);
  EXPECT_FALSE(source.mRecords[4].hasIndexLayer10());
  EXPECT_TRUE(source.mRecords[4].mNormalIndices.empty());
  // The piece's three faces follow records 0 and 1 of the first piece.
  EXPECT_EQ(record.mSlabs[1].mFaceIndices[0], (IndexList{2, 3, 4}));
}

} // namespace
