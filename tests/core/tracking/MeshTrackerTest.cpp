//===- core/tracking/MeshTrackerTest.cpp ----------------------------------===//
#include "core/tracking/MeshTracker.h"

#include "support/MeshFixtures.h"
#include "support/Thrown.h"

#include "util/FaceHoleMap.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/mesh/EdgeSplitTracker.h"
#include "util/mesh/FaceExtraction.h"
#include "util/mesh/SplitSlabRecord.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using Vec = util::Vector3<double>;

/// A tracker with one mesh info (root mesh 0) whose component tracker has
/// \p vertexCount tracker vertices with roots 0, 1, ...
MeshTrackerPtr componentTracker(uint32_t vertexCount) {
  SplitSlabRecord record;
  record.mSourceIndices = {0};
  IndexList roots;
  for (uint32_t v = 0; v < vertexCount; ++v)
    roots.push_back(v);
  record.mVertexMaps = {roots};
  record.mFaceIndices = {IndexList{0}};
  return MeshTrackerPtr(new MeshTracker(record));
}

std::vector<uint32_t> rootsOf(const ComponentTracker& tracker) {
  std::vector<uint32_t> roots;
  for (const ComponentTracker::VertexInfo& info : tracker.mVertexInfos)
    roots.push_back(info.mRootVertexIndex);
  return roots;
}

util::Mesh quadMesh() {
  return vrdtest::polygonMesh({Vec(0, 0, 0), Vec(1, 0, 0), Vec(1, 1, 0), Vec(0, 1, 0)});
}

// Test that a slab record without vertex maps gives one plain info per
// source and the identity map, and with vertex maps component trackers of
// those roots at the origin and those root faces.
TEST(MeshTracker, BuiltFromASlabRecord) {
  SplitSlabRecord record;
  record.mSourceIndices = {5, 2};
  const MeshTracker plain(record);
  EXPECT_EQ(0u, plain.mRefCount.load());
  ASSERT_EQ(2u, plain.mMeshInfos.size());
  EXPECT_EQ(5u, plain.mMeshInfos[0].mRootMeshIndex);
  EXPECT_EQ(2u, plain.mMeshInfos[1].mRootMeshIndex);
  EXPECT_FALSE(plain.mMeshInfos[0].mComponentTracker);
  EXPECT_FALSE(plain.mMeshInfos[1].mComponentTracker);
  EXPECT_EQ((IndexList{0, 1}), plain.mCurrent2TrackerMeshIndexMap);
  EXPECT_FALSE(plain.hasComponentTrackers());

  record.mVertexMaps = {IndexList{4, kNoIndex, 9}, IndexList{0, 1}};
  record.mFaceIndices = {IndexList{3, 1}, IndexList{7}};
  const MeshTracker tracked(record);
  ASSERT_EQ(2u, tracked.mMeshInfos.size());
  EXPECT_TRUE(tracked.hasComponentTrackers());
  const ComponentTracker& first = *tracked.mMeshInfos[0].mComponentTracker;
  EXPECT_EQ((std::vector<uint32_t>{4, kNoIndex, 9}), rootsOf(first));
  for (const ComponentTracker::VertexInfo& info : first.mVertexInfos)
    EXPECT_EQ(Vec(0, 0, 0), info.mPosition);
  EXPECT_EQ((IndexList{3, 1}), first.mRootFaceIndices);
  EXPECT_TRUE(first.mEdgeSplitTracker.mSplitEdges.empty());
  EXPECT_EQ((std::vector<uint32_t>{0, 1}), rootsOf(*tracked.mMeshInfos[1].mComponentTracker));
  EXPECT_EQ((IndexList{7}), tracked.mMeshInfos[1].mComponentTracker->mRootFaceIndices);
}

// Test that records whose lists disagree in length are refused, not read
// past their end.
TEST(MeshTracker, RefusesRecordsOfUnequalLists) {
  SplitSlabRecord record;
  record.mSourceIndices = {0, 1};
  record.mVertexMaps = {IndexList{0}};
  record.mFaceIndices = {IndexList{0}, IndexList{1}};
  EXPECT_THROW(MeshTracker{record}, std::invalid_argument);
  record.mVertexMaps.push_back(IndexList{1});
  record.mFaceIndices.pop_back();
  EXPECT_THROW(MeshTracker{record}, std::invalid_argument);
}

// Test that the record of a face with a hole cut out into a mesh of its own
// gives the same tracker as the slab record of that piece, and that its
// tracker vertices then lie on the face's and hole's source vertices.
TEST(MeshTracker, FaceExtractionMatchesItsSlabRecord) {
  // Face 1 is a square with the hole face 2; face 0 is a neighbour.
  util::Mesh source = vrdtest::meshOf({Vec(0, 0, 0), Vec(4, 0, 0), Vec(4, 4, 0), Vec(0, 4, 0), Vec(1, 1, 0),
                                       Vec(1, 3, 0), Vec(3, 3, 0), Vec(3, 1, 0), Vec(-1, 0, 0), Vec(-1, 4, 0)},
                                      {{8, 0, 3, 9}, {0, 1, 2, 3}, {4, 5, 6, 7}}, IndexList{1, 2, kNoIndex});
  util::FaceExtraction extraction;
  const auto piece = source.extractFaceAsMesh(util::FaceHoleMap(source.mHoles), 1, &extraction);
  // The component split names the source mesh of each piece.
  extraction.mMeshIndices.push_back(3);
  SplitSlabRecord record;
  record.mSourceIndices = {3};
  record.mVertexMaps = {IndexList{0, 1, 2, 3, 4, 5, 6, 7}};
  record.mFaceIndices = {IndexList{1, 2}};

  MeshTrackerPtr fromExtraction(new MeshTracker(extraction));
  const MeshTracker fromSlab(record);
  ASSERT_EQ(1u, fromExtraction->mMeshInfos.size());
  EXPECT_EQ(fromSlab.mCurrent2TrackerMeshIndexMap, fromExtraction->mCurrent2TrackerMeshIndexMap);
  EXPECT_EQ(3u, fromExtraction->mMeshInfos[0].mRootMeshIndex);
  const ComponentTracker& extracted = *fromExtraction->mMeshInfos[0].mComponentTracker;
  const ComponentTracker& slab = *fromSlab.mMeshInfos[0].mComponentTracker;
  EXPECT_EQ(rootsOf(slab), rootsOf(extracted));
  EXPECT_EQ(slab.mRootFaceIndices, extracted.mRootFaceIndices);

  MeshTracker::transformMeshVertices(fromExtraction, 0, *piece, util::Matrix<double>());
  const ComponentTracker& placed = *fromExtraction->mMeshInfos[0].mComponentTracker;
  ASSERT_EQ(piece->mVertexCoords.size(), placed.mVertexInfos.size());
  for (const ComponentTracker::VertexInfo& info : placed.mVertexInfos)
    EXPECT_EQ(source.mVertexCoords[info.mRootVertexIndex], info.mPosition);
}

// Test that updateMesh gives vertices without a tracker vertex new ones
// after the existing infos, in vertex order, padding a short layer 0 with
// "none" first and cutting a long one.
TEST(MeshTracker, UpdateMeshAppendsTrackerVertices) {
  struct Case {
    const char* name;
    std::vector<IndexList> layers;
    IndexList expectedLayer;
    size_t expectedInfos;
  };
  const Case cases[] = {
      {"no layers", {}, {3, 4, 5, 6}, 7},
      {"empty layer 0", {IndexList{}}, {3, 4, 5, 6}, 7},
      {"none in the middle, short", {IndexList{0, kNoIndex, 1}}, {0, 3, 1, 4}, 5},
      {"too long", {IndexList{2, 1, kNoIndex, 0, 1, 1}}, {2, 1, 3, 0}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshTrackerPtr tracker = componentTracker(3);
    util::Mesh mesh = quadMesh();
    mesh.mVertexLayers = c.layers;
    MeshTracker::updateMesh(tracker, 0, mesh);
    ASSERT_FALSE(mesh.mVertexLayers.empty());
    EXPECT_EQ(c.expectedLayer, mesh.mVertexLayers[0]);
    std::vector<uint32_t> roots{0, 1, 2};
    roots.resize(c.expectedInfos, kNoIndex);
    EXPECT_EQ(roots, rootsOf(*tracker->mMeshInfos[0].mComponentTracker));
  }
}

// Test that updateMesh leaves a tracker alone, shared or not, when layer 0
// already ties every vertex to a tracker vertex.
TEST(MeshTracker, UpdateMeshOfATrackedMeshCopiesNothing) {
  MeshTrackerPtr tracker = componentTracker(4);
  MeshTrackerPtr other = tracker;
  util::Mesh mesh = quadMesh();
  mesh.setVertexLayer(0, IndexList{3, 2, 1, 0});
  MeshTracker::updateMesh(tracker, 0, mesh);
  EXPECT_EQ(other.get(), tracker.get());
  EXPECT_EQ(2u, tracker->mRefCount.load());
  EXPECT_EQ(4u, tracker->mMeshInfos[0].mComponentTracker->mVertexInfos.size());
  EXPECT_EQ((IndexList{3, 2, 1, 0}), mesh.mVertexLayers[0]);

  // A change copies the shared tracker; the other holder keeps its infos.
  mesh.addVertex(Vec(2, 2, 0));
  MeshTracker::updateMesh(tracker, 0, mesh);
  EXPECT_NE(other.get(), tracker.get());
  EXPECT_EQ(1u, tracker->mRefCount.load());
  EXPECT_EQ(1u, other->mRefCount.load());
  EXPECT_EQ(5u, tracker->mMeshInfos[0].mComponentTracker->mVertexInfos.size());
  EXPECT_EQ(4u, other->mMeshInfos[0].mComponentTracker->mVertexInfos.size());
}

// Test that transformMeshVertices writes M·(x, y, z, 1), M column-major, to
// the tracker vertices layer 0 names, skips vertices without one, and works
// on a private copy when the tracker is held twice.
TEST(MeshTracker, TransformMeshVerticesCopiesOnWrite) {
  MeshTrackerPtr tracker = componentTracker(4);
  tracker->mMeshInfos[0].mComponentTracker->mVertexInfos[2].mPosition = Vec(7, 7, 7);
  MeshTrackerPtr other = tracker;
  util::Mesh mesh = quadMesh();
  mesh.mVertexCoords = {Vec(1, 2, 3), Vec(-1, 0.5, 2), Vec(9, 9, 9), Vec(0, 0, -4)};
  mesh.setVertexLayer(0, IndexList{1, 0, kNoIndex, 3});
  util::Matrix<double> m;
  for (size_t k = 0; k < 16; ++k)
    m[k] = 0.5 * double(k) - 3.0; // no symmetry: a row-major reading differs
  MeshTracker::transformMeshVertices(tracker, 0, mesh, m);

  ASSERT_NE(other.get(), tracker.get());
  for (const ComponentTracker::VertexInfo& info : other->mMeshInfos[0].mComponentTracker->mVertexInfos)
    EXPECT_EQ(info.mRootVertexIndex == 2 ? Vec(7, 7, 7) : Vec(0, 0, 0), info.mPosition);
  const auto image = [&](const Vec& p) {
    return Vec(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
               m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
  };
  const std::vector<ComponentTracker::VertexInfo>& infos = tracker->mMeshInfos[0].mComponentTracker->mVertexInfos;
  EXPECT_EQ(image(Vec(-1, 0.5, 2)), infos[0].mPosition);
  EXPECT_EQ(image(Vec(1, 2, 3)), infos[1].mPosition);
  EXPECT_EQ(Vec(7, 7, 7), infos[2].mPosition);
  EXPECT_EQ(image(Vec(0, 0, -4)), infos[3].mPosition);
  EXPECT_EQ(Vec(-1.0 * -3.0 + 0.5 * -1.0 + 2.0 * 1.0 + 3.0, -1.0 * -2.5 + 0.5 * -0.5 + 2.0 * 1.5 + 3.5,
                -1.0 * -2.0 + 0.5 * 0.0 + 2.0 * 2.0 + 4.0),
            infos[0].mPosition);
}

// Test that the deep copy of detach shares nothing with the original:
// vertex infos, edge splits with their look-up, root faces and the map.
TEST(MeshTracker, DetachCopiesEveryMember) {
  MeshTrackerPtr tracker = componentTracker(3);
  ComponentTracker& original = *tracker->mMeshInfos[0].mComponentTracker;
  original.mEdgeSplitTracker.addSplit(2, 0, 1, 0.25);
  MeshTrackerPtr other = tracker;
  MeshTracker::detach(tracker);
  ASSERT_NE(other.get(), tracker.get());
  ComponentTracker& copy = *tracker->mMeshInfos[0].mComponentTracker;
  uint32_t edge = 0;
  ASSERT_TRUE(copy.mEdgeSplitTracker.findEdge(0, 2, edge));
  EXPECT_DOUBLE_EQ(0.75, copy.mEdgeSplitTracker.mSplitEdges[edge].mSplits[0].mT);
  copy.mEdgeSplitTracker.addSplit(0, 1, 2, 0.5);
  copy.mVertexInfos.emplace_back();
  copy.mRootFaceIndices.push_back(4);
  tracker->mCurrent2TrackerMeshIndexMap.push_back(0);
  EXPECT_EQ(1u, original.mEdgeSplitTracker.mSplitEdges.size());
  EXPECT_FALSE(original.mEdgeSplitTracker.findEdge(0, 1, edge));
  EXPECT_EQ(3u, original.mVertexInfos.size());
  EXPECT_EQ((IndexList{0}), original.mRootFaceIndices);
  EXPECT_EQ((IndexList{0}), other->mCurrent2TrackerMeshIndexMap);

  // A sole holder keeps its tracker.
  MeshTracker* sole = tracker.get();
  MeshTracker::detach(tracker);
  EXPECT_EQ(sole, tracker.get());
}

// Test that the raw release gives up one count, nulls the pointer and
// deletes nothing while another holder is left.
TEST(MeshTracker, ReleaseNullsThePointer) {
  MeshTrackerPtr keeper(new MeshTracker);
  MeshTracker* raw = keeper.get();
  intrusive_ptr_add_ref(raw);
  EXPECT_EQ(2u, keeper->mRefCount.load());
  MeshTracker::release(raw);
  EXPECT_EQ(nullptr, raw);
  EXPECT_EQ(1u, keeper->mRefCount.load());
  MeshTracker::release(raw); // null: nothing
}

// Test that recordEdgeSplits translates edge ends and split vertices
// through layer 0 into tracker vertices, measuring t from the smaller
// tracker vertex, and that an empty edge-split tracker copies nothing.
TEST(MeshTracker, RecordEdgeSplitsTranslatesThroughLayerZero) {
  MeshTrackerPtr tracker = componentTracker(10);
  MeshTrackerPtr other = tracker;
  util::Mesh mesh = quadMesh();
  mesh.addVertex(Vec(0.25, 0, 0));
  mesh.addVertex(Vec(1, 0.4, 0));
  // Current 0..5 -> tracker 5, 2, 7, 8, 9, 6.
  mesh.setVertexLayer(0, IndexList{5, 2, 7, 8, 9, 6});

  MeshTracker::recordEdgeSplits(tracker, 0, mesh, EdgeSplitTracker());
  EXPECT_EQ(other.get(), tracker.get());
  EXPECT_EQ(2u, tracker->mRefCount.load());

  EdgeSplitTracker splits;
  splits.addSplit(0, 1, 4, 0.25); // tracker 5 -> 2 reverses: 0.75 from 2
  splits.addSplit(1, 2, 5, 0.4);  // tracker 2 -> 7 keeps its order
  MeshTracker::recordEdgeSplits(tracker, 0, mesh, splits);
  ASSERT_NE(other.get(), tracker.get());
  EXPECT_TRUE(other->mMeshInfos[0].mComponentTracker->mEdgeSplitTracker.mSplitEdges.empty());
  const EdgeSplitTracker& recorded = tracker->mMeshInfos[0].mComponentTracker->mEdgeSplitTracker;
  ASSERT_EQ(2u, recorded.mSplitEdges.size());
  uint32_t edge = 0;
  ASSERT_TRUE(recorded.findEdge(2, 5, edge));
  EXPECT_EQ(2u, recorded.mSplitEdges[edge].mV0);
  ASSERT_EQ(1u, recorded.mSplitEdges[edge].mSplits.size());
  EXPECT_EQ(9u, recorded.mSplitEdges[edge].mSplits[0].mVertex);
  EXPECT_DOUBLE_EQ(0.75, recorded.mSplitEdges[edge].mSplits[0].mT);
  ASSERT_TRUE(recorded.findEdge(2, 7, edge));
  EXPECT_EQ(6u, recorded.mSplitEdges[edge].mSplits[0].mVertex);
  EXPECT_DOUBLE_EQ(0.4, recorded.mSplitEdges[edge].mSplits[0].mT);
}

// Test that remapCurrentMeshes makes entry k the old entry list[k] and
// refuses an index past the old map without changing it.
TEST(MeshTracker, RemapCurrentMeshes) {
  MeshTracker tracker;
  tracker.mCurrent2TrackerMeshIndexMap = {5, 6, 7};
  tracker.remapCurrentMeshes(IndexList{2, 0});
  EXPECT_EQ((IndexList{7, 5}), tracker.mCurrent2TrackerMeshIndexMap);
  EXPECT_EQ("MeshTracker::remapCurrentMeshes: current mesh 2 of 2", vrdtest::thrownText<std::out_of_range>([&] {
              tracker.remapCurrentMeshes(IndexList{0, 2});
            }));
  EXPECT_EQ((IndexList{7, 5}), tracker.mCurrent2TrackerMeshIndexMap);
}

// Test that operations on a current mesh the tracker knows no component
// tracker for leave tracker and mesh alone instead of reading past the map.
TEST(MeshTracker, UnknownCurrentMeshesAreLeftAlone) {
  MeshTrackerPtr tracker = componentTracker(2);
  tracker->mMeshInfos.emplace_back(); // info 1 without component tracker
  tracker->mCurrent2TrackerMeshIndexMap.push_back(1);
  MeshTrackerPtr other = tracker;
  util::Mesh mesh = quadMesh();
  EdgeSplitTracker splits;
  splits.addSplit(0, 1, 2, 0.5);
  for (const size_t meshIndex : {size_t(1), size_t(2)}) {
    MeshTracker::updateMesh(tracker, meshIndex, mesh);
    MeshTracker::transformMeshVertices(tracker, meshIndex, mesh, util::Matrix<double>());
    MeshTracker::recordEdgeSplits(tracker, meshIndex, mesh, splits);
  }
  EXPECT_EQ(other.get(), tracker.get());
  EXPECT_TRUE(mesh.mVertexLayers.empty());
}

} // namespace
