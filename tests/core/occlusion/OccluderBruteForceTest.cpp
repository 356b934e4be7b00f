//===- tests/core/occlusion/OccluderBruteForceTest.cpp - Without octrees --===//
// Random scenes, fixed seeds: every query answers as a loop over all records
// applying the same per-record tests, without the octrees.
#include "core/occlusion/InterOccluder.h"
#include "core/occlusion/IntraOccluder.h"
#include "core/occlusion/OccluderQueries.h"

#include "OccluderScenes.h"

#include "util/BBoxOctree.h"
#include "util/Triangulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace occluder_scenes;
namespace oq = occluder_queries;
using occluder_meshes::kTolerance;

// Each test asks 100 * 1000 = 100000 queries; the inter-shape test splits its 200 records into 20
// trees of ten.
constexpr int kScenes = 100;
constexpr size_t kRecords = 200;
constexpr int kQueries = 1000;
constexpr size_t kTreeSize = 10;

// What the loop needs of one registered shape.
struct LoopRecord {
  // Borrowed from the occluder's own entry, so the loop tests the very triangles the occluder
  // does; the occluder has to outlive the record.
  const oq::MeshPairs* mMeshes;
  // Both are relative to mOrigin, whereas mWorldBox already includes it.
  M mTransform, mBoxTransform;
  util::BoundingBox mWorldBox;
  V mOrigin;
  uint64_t mHandle;
  Occluder::Label mLabel;
  double mArea;
};

struct Query {
  // The vertices are relative to mOrigin and already placed, so no transform goes with them.
  std::unique_ptr<util::TriangleMesh> mMesh;
  bool mClosed;
  M mBoxTransform;
  V mOrigin;
  // 0 skips no tree.
  uint64_t mOwnHandle;
  Occluder::Label mLabel;
  int32_t mAxis;
};

// The origin is added after the transform, and the box is laid out as three minima, then three
// maxima. The context values derived from it are compared for exact equality, so a different order
// of the arithmetic could fail by a rounding step.
util::BoundingBox boxOf(const util::TriangleMesh& mesh, const M& transform, const V& origin) {
  util::BoundingBox box = oq::emptyBox();
  for (const V& p : *mesh.mPositions) {
    V q;
    transform.transformPoint(q, p);
    for (size_t a = 0; a < 3; ++a) {
      box[a] = std::min(box[a], q[a] + origin[a]);
      box[a + 3] = std::max(box[a + 3], q[a] + origin[a]);
    }
  }
  return box;
}

// Each answer of the loop, with the visit rules of both occluders: trees of
// the own handle skipped, shapes placed by (their origin - query origin).
template <typename Test> bool loopAny(const std::vector<LoopRecord>& records, const Query& q, double grow, Test test) {
  const util::BoundingBox box = oq::queryBox(*q.mMesh, q.mOrigin, grow);
  // The boxes are compared in world coordinates, but the mesh test runs in the query's frame: a
  // record at origin 30 asked from origin 10 is shifted by 20 on top of its own transform.
  for (const LoopRecord& r : records)
    if ((q.mOwnHandle == 0 || r.mHandle != q.mOwnHandle) && oq::labelMatches(r.mLabel, q.mLabel) &&
        util::boxesOverlap(box, r.mWorldBox) && test(*r.mMeshes, oq::translatedBy(r.mOrigin - q.mOrigin, r.mTransform)))
      return true;
  return false;
}

// How often each mesh query answered true: a loop that never finds
// anything would agree with anything.
struct Tally {
  int inside = 0, overlaps = 0, touches = 0;
};

void expectFound(const Tally& tally) {
  std::printf("inside %d, overlaps %d, touches %d of %d queries\n", tally.inside, tally.overlaps, tally.touches,
              kScenes * kQueries);
  // With 100000 queries these floors are 2000, 10000 and 2000 hits, and the counts have to exceed
  // them.
  EXPECT_GT(tally.inside, kScenes * kQueries / 50);
  EXPECT_GT(tally.overlaps, kScenes * kQueries / 10);
  EXPECT_GT(tally.touches, kScenes * kQueries / 50);
}

void compareWithLoop(const Occluder& occluder, const std::vector<LoopRecord>& records, const Query& q,
                     const std::string& where, Tally& tally) {
  const util::TriangleMesh& mesh = *q.mMesh;
  // Each bool adds 0 or 1 to its counter.
  tally.inside += occluder.inside(mesh, q.mOrigin, kTolerance, q.mOwnHandle, q.mLabel);
  tally.overlaps += occluder.overlaps(mesh, q.mClosed, q.mOrigin, kTolerance, q.mOwnHandle, q.mLabel);
  tally.touches += occluder.touches(mesh, q.mOrigin, kTolerance, q.mOwnHandle, q.mLabel);
  // A shape may lie up to the tolerance away and still count, so the query box is grown before
  // boxes are compared; overlaps below uses the box as it is.
  EXPECT_EQ(occluder.inside(mesh, q.mOrigin, kTolerance, q.mOwnHandle, q.mLabel),
            loopAny(records, q, kTolerance + 1e-6,
                    [&](const oq::MeshPairs& m, const M& p) { return oq::shapeHolds(mesh, m, p, kTolerance); }))
      << where << " inside";
  EXPECT_EQ(
      occluder.overlaps(mesh, q.mClosed, q.mOrigin, kTolerance, q.mOwnHandle, q.mLabel),
      loopAny(records, q, 0.0,
              [&](const oq::MeshPairs& m, const M& p) { return oq::shapeOverlaps(mesh, q.mClosed, m, p, kTolerance); }))
      << where << " overlaps";
  // queryCanTouch depends on the query alone, so it is asked once, ahead of the loop over the
  // records.
  EXPECT_EQ(occluder.touches(mesh, q.mOrigin, kTolerance, q.mOwnHandle, q.mLabel),
            oq::queryCanTouch(mesh) &&
                loopAny(records, q, kTolerance + 1e-6,
                        [&](const oq::MeshPairs& m, const M& p) { return oq::shapeTouches(mesh, m, p, kTolerance); }))
      << where << " touches";

  const util::OBB<double> asking(q.mBoxTransform);
  // Stays the answer when no record passes the filter, and the occluder has to report the same
  // value then.
  double distance = oq::kNoDistance;
  std::vector<double> areas, values;
  int64_t count = 0;
  for (const LoopRecord& r : records) {
    // The same handle and label rules as in loopAny, but without a box test: the context queries
    // also take in records far from the query.
    if ((q.mOwnHandle != 0 && r.mHandle == q.mOwnHandle) || !oq::labelMatches(r.mLabel, q.mLabel))
      continue;
    distance = std::min(distance, oq::boxDistance(asking, oq::translatedBy(r.mOrigin - q.mOrigin, r.mBoxTransform)));
    areas.push_back(r.mArea);
    // Index mAxis + 3 is the upper side of the box, matching the true passed to getContextValues
    // below. An upper side at 12 seen from an origin at 10 gives 2.
    values.push_back(r.mWorldBox[q.mAxis + 3] - q.mOrigin[q.mAxis]);
    ++count;
  }
  EXPECT_EQ(occluder.minimumDistance(q.mBoxTransform, q.mOrigin, q.mOwnHandle, q.mLabel), distance) << where;
  EXPECT_EQ(occluder.contextCount(q.mOwnHandle, q.mLabel), count) << where;
  std::vector<double> got;
  occluder.getContextValues(got, q.mAxis, true, q.mOrigin, q.mOwnHandle, q.mLabel);
  // Both lists are sorted because the order in which the occluder delivers the values is not part
  // of the comparison.
  std::sort(got.begin(), got.end());
  std::sort(values.begin(), values.end());
  EXPECT_EQ(got, values) << where << " values";
  got.clear();
  occluder.collectContextShapes(got, q.mOwnHandle, q.mLabel);
  // Areas are compared unsorted, so collectContextShapes is held to the order of registration,
  // which is the order of the records here.
  EXPECT_EQ(got, areas) << where << " areas";
}

// A text that is not empty gets a new string on each call, so equal labels of a record and a query
// are separate objects and have to match by content.
Occluder::Label labelOf(const std::wstring& text) {
  return text.empty() ? Occluder::emptyLabel() : std::make_shared<const std::wstring>(text);
}

// Queries near the scene: random boxes, copies of records' geometry (some
// open) and copies moved a little.
std::vector<Query> makeQueries(SceneMaker& maker, const std::vector<Record>& scene, double extent,
                               const std::vector<uint64_t>& handles, bool withOrigins) {
  util::Triangulator triangulator;
  std::map<const util::Mesh*, std::unique_ptr<util::TriangleMesh>> triangles;
  // Each base mesh is triangulated once and found again by its address, so a record's mMesh has to
  // be one of these four.
  for (const util::Mesh* m : {&maker.mCube, &maker.mSquare, &maker.mTetrahedron, &maker.mIcosphere})
    triangles[m] = util::createTriangleMesh(triangulator, *m, 0);
  std::vector<Query> out;
  // The draws below share the generator that made the scene; adding or reordering one changes the
  // later queries of the same seed.
  for (int k = 0; k < kQueries; ++k) {
    Query q;
    const Record& near = scene[static_cast<size_t>(maker.pick(static_cast<int>(scene.size())))];
    M world = near.mTransform;
    const util::Mesh* mesh = near.mMesh;
    // Kind 0 is a cube placed at random, 1 an exact copy of the record's geometry, and 2 a copy
    // whose translation, elements 12 to 14, moves by at most 0.01 per axis.
    const int kind = maker.pick(3);
    if (kind == 0) {
      world = maker.randomTransform(extent);
      mesh = &maker.mCube;
    } else if (kind == 2) {
      for (size_t i = 12; i < 15; ++i)
        world[i] += maker.uniform(-0.01, 0.01);
    }
    if (withOrigins)
      q.mOrigin = V(maker.uniform(-50, 50), maker.uniform(-50, 50), maker.uniform(-50, 50));
    // The origin is taken out of the placement, so that adding it again gives the intended world
    // position: x = 12 with an origin at -30 is stored as 42.
    q.mMesh = SceneMaker::placedQuery(*triangles[mesh], oq::translatedBy(V() - q.mOrigin, world));
    q.mClosed = mesh != &maker.mSquare;
    q.mBoxTransform = oq::translatedBy(V() - q.mOrigin, world);
    const int label = maker.pick(3);
    q.mLabel = labelOf(label == 0 ? L"" : label == 1 ? L"a" : L"b");
    q.mAxis = maker.pick(3);
    // Without handles this is 0 and draws nothing; otherwise about half of the queries skip a
    // randomly chosen tree.
    q.mOwnHandle = handles.empty() || maker.pick(2) == 0 ? 0 : handles[size_t(maker.pick(int(handles.size())))];
    out.push_back(std::move(q));
  }
  return out;
}

// Test the intra-shape occluder against the loop: one entry per record, all
// in one frame (the origin and the own handle change nothing).
TEST(OccluderBruteForce, IntraOccluderAnswersAsTheLoop) {
  Tally tally;
  for (int scene = 0; scene < kScenes; ++scene) {
    // The seed follows from the scene number, so the number in a failure message is enough to
    // repeat that scene.
    SceneMaker maker(134000 + static_cast<uint64_t>(scene));
    // The extent cycles through 5, 15, 25 and 35, so the same 200 records are packed from densely
    // to loosely.
    const double extent = 5.0 + scene % 4 * 10.0;
    const std::vector<Record> records = maker.makeScene(kRecords, extent);
    IntraOccluder occluder({0, 0, 0, extent, extent, extent});
    std::vector<LoopRecord> loop;
    for (size_t k = 0; k < records.size(); ++k) {
      const Record& r = records[k];
      occluder.addShape(int64_t(k), {r.mMesh}, r.mTransform, r.mBoxTransform, r.mArea, labelOf(r.mLabel));
      const IntraOccluder::ShapeEntry& entry = *occluder.getShapes().at(int64_t(k));
      // The box is copied from the index, while the meshes are only pointed to. The zero origin
      // and handle 0 reduce the loop's placement and skip rules to nothing.
      loop.push_back({&entry.mMeshes, r.mTransform, r.mBoxTransform, *occluder.findIndexBox(int64_t(k)), V(), 0,
                      entry.mLabel, r.mArea});
    }
    for (const Query& q : makeQueries(maker, records, extent, {}, false))
      compareWithLoop(occluder, loop, q, "scene " + std::to_string(scene), tally);
    // One failing scene ends the test, which keeps the log short and leaves out the hit counts of
    // an incomplete run.
    if (::testing::Test::HasFailure())
      return;
  }
  expectFound(tally);
}

// Test the inter-shape occluder against the loop: the records in trees of
// ten, each tree at its own origin, queries from other origins skipping a
// random own tree.
TEST(OccluderBruteForce, InterOccluderAnswersAsTheLoop) {
  Tally tally;
  for (int scene = 0; scene < kScenes; ++scene) {
    SceneMaker maker(135000 + static_cast<uint64_t>(scene));
    const double extent = 5.0 + scene % 4 * 10.0;
    const std::vector<Record> records = maker.makeScene(kRecords, extent);
    InterOccluder occluder;
    std::vector<LoopRecord> loop;
    std::vector<uint64_t> handles;
    for (size_t first = 0; first < records.size(); first += kTreeSize) {
      // Each tree gets its own origin, so an answer that mixes up the frames of tree and query
      // would differ from the loop's.
      const V origin(maker.uniform(-100, 100), maker.uniform(-100, 100), maker.uniform(-100, 100));
      InterOccluder::MeshLists meshes;
      InterOccluder::Transforms transforms, boxTransforms;
      std::vector<double> areas;
      std::vector<Occluder::Label> labels;
      for (size_t k = first; k < std::min(records.size(), first + kTreeSize); ++k) {
        meshes.push_back({records[k].mMesh});
        // Subtracting the origin here cancels the one passed to addShapeTree, so the records keep
        // their scene positions and still meet across trees.
        transforms.push_back(oq::translatedBy(V() - origin, records[k].mTransform));
        boxTransforms.push_back(oq::translatedBy(V() - origin, records[k].mBoxTransform));
        areas.push_back(records[k].mArea);
        labels.push_back(labelOf(records[k].mLabel));
      }
      const uint64_t handle = occluder.addShapeTree(meshes, transforms, boxTransforms, areas, labels, origin, "t");
      handles.push_back(handle);
      const InterOccluder::ShapeTreeEntry& tree = *occluder.getShapeTrees().at(handle);
      // Shape i of the tree is paired with transform i of the lists just registered. Each shape
      // has a single mesh, so the box of mesh 0 is the box of the shape.
      for (size_t i = 0; i < tree.mShapes.size(); ++i)
        loop.push_back({&tree.mShapes[i]->mMeshes, transforms[i], boxTransforms[i],
                        boxOf(*tree.mShapes[i]->mMeshes[0].first, transforms[i], origin), origin, handle,
                        tree.mShapes[i]->mLabel, areas[i]});
    }
    // The queries are made once the last tree is registered, so an own handle can name any tree of
    // the scene.
    for (const Query& q : makeQueries(maker, records, extent, handles, true))
      compareWithLoop(occluder, loop, q, "scene " + std::to_string(scene), tally);
    if (::testing::Test::HasFailure())
      return;
  }
  expectFound(tally);
}

} // namespace
