//===- core/tracking_restore/TrackingRestoreTest.cpp ----------------------===//
//
// restore of the four node classes on hand-built shapes, trackers and the
// slabs of a tracked axis split: pass-through, merges per root mesh, the
// warnings, the leaf's gap check and repair, and the subdivision putting
// the split root back together, with its unused faces and the fallback for
// tracking data that does not fit.
//
//===----------------------------------------------------------------------===//
#include "core/shapes/Shape.h"
#include "core/tracking/GTNNewAsset.h"
#include "core/tracking/GTNSubdivision.h"
#include "core/tracking/GTNode.h"
#include "support/MeshChecks.h"
#include "support/MeshFixtures.h"
#include "util/Matrix.h"
#include "util/console/StandardError.h"
#include "util/cutting/CutMeshChecks.h"
#include "util/cutting/MeshSplits.h"
#include "util/cutting/SplitTrackingRecord.h"
#include "util/mesh/SplitSlabRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using util::IndexList;
using util::kNoIndex;
using util::Mesh;
using util::Vector3;

/// A shape whose geometry lies in world space as given: the scope is the
/// meshes' box from the origin (the box must start at the origin).
std::unique_ptr<Shape> shapeOf(const std::vector<Mesh>& meshes) {
  // The meshes are copied to the heap and handed to the proxy as raw pointers, so the caller's
  // meshes stay untouched and can be used again.
  auto shape = std::make_unique<Shape>();
  std::vector<Mesh*> owned;
  for (const Mesh& m : meshes)
    owned.push_back(new Mesh(m));
  shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy("geometry", owned)));
  const util::BoundingBox box = shape->mGeometry->getBoundingBox();
  // Entries 3 to 5 are the box's upper corner, which equals its size only when the lower corner is
  // the origin. The lower limit keeps a flat mesh from giving a scope size of zero: a box without
  // height gets 0.001 in that direction.
  shape->mScopeSize = Vector3<double>(std::max(box[3], 1e-3), std::max(box[4], 1e-3), std::max(box[5], 1e-3));
  return shape;
}

// A box from x0 to x0 + 1 along x and from 0 to 1 along the other axes. It has six faces, which
// the face counts in the tests build on.
Mesh unitBox(double x0) {
  return vrdtest::boxMesh(Vector3<double>(x0, 0, 0), Vector3<double>(x0 + 1, 1, 1));
}

/// A tracker of current meshes with these root meshes, no component
/// trackers.
MeshTrackerPtr rootTracker(const IndexList& roots) {
  // Only the source indices are filled in. Entry i says which root mesh current mesh i comes from:
  // {1} is one current mesh from root mesh 1.
  SplitSlabRecord record;
  record.mSourceIndices = roots;
  return MeshTrackerPtr(new MeshTracker(record));
}

TEST(TrackingRestore, APlainNodeMergesItsBranchesPerRootMesh) {
  GTNode node(rootTracker({0, 1}));
  std::wstring warning;
  const std::unique_ptr<Shape> templateShape = shapeOf({unitBox(0)});

  // One child: passed through.
  const std::unique_ptr<Shape> only = shapeOf({unitBox(0)});
  // The result is passed in as well as out: it enters with the template shape and leaves with the
  // restored one. It therefore has to be set up again before each call.
  GTNode::Result out{templateShape.get(), nullptr};
  const GTNode::Result child{only.get(), rootTracker({0})};
  // False means that out.mShape is a shape that already has an owner, here the child's. Wrapping
  // it in a unique_ptr would delete it twice.
  EXPECT_FALSE(node.restore(3, {child}, out, warning));
  EXPECT_EQ(out.mShape, only.get());
  EXPECT_EQ(out.mMeshTracker, child.mMeshTracker);

  // Two branches from root meshes 1 and 0: two meshes in root order.
  const std::unique_ptr<Shape> left = shapeOf({unitBox(0)});
  const std::unique_ptr<Shape> right = shapeOf({unitBox(0)});
  // Moves the shape and not its geometry. Both boxes still start at 0 in their own meshes, so the
  // expected 2.0 below shows that the position was worked into the merged coordinates.
  right->mScopePosition = Vector3<double>(2, 0, 0);
  out = GTNode::Result{templateShape.get(), nullptr};
  // The branch of root mesh 1 comes first on purpose: output in child order would put the box at 2
  // in front. True means that a new shape was made, and the caller has to own it.
  ASSERT_TRUE(node.restore(3, {{right.get(), rootTracker({1})}, {left.get(), rootTracker({0})}}, out, warning));
  std::unique_ptr<Shape> restored(out.mShape);
  EXPECT_EQ(restored->mGeometry->mName, "inline");
  ASSERT_EQ(restored->mGeometry->mMeshes.size(), 2u);
  EXPECT_NEAR((*restored->mGeometry->mMeshes[0]->getBoundingBox())[0], 0.0, 1e-12) << "root 0 first";
  EXPECT_NEAR((*restored->mGeometry->mMeshes[1]->getBoundingBox())[0], 2.0, 1e-12);
  EXPECT_TRUE(warning.empty());

  // Two branches of one root mesh: one merged mesh.
  out = GTNode::Result{templateShape.get(), nullptr};
  // Now both branches name root mesh 0, so their six faces each end up in one mesh of twelve.
  ASSERT_TRUE(node.restore(3, {{right.get(), rootTracker({0})}, {left.get(), rootTracker({0})}}, out, warning));
  restored.reset(out.mShape);
  ASSERT_EQ(restored->mGeometry->mMeshes.size(), 1u);
  EXPECT_EQ(restored->mGeometry->mMeshes[0]->mFaces.size(), 12u);
}

TEST(TrackingRestore, BranchesOfOtherMaterialsAndMeshTypes) {
  GTNode node(rootTracker({0}));
  std::wstring warning;
  const std::unique_ptr<Shape> templateShape = shapeOf({unitBox(0)});
  const std::unique_ptr<Shape> red = shapeOf({unitBox(0)});
  // Set on the shape while the mesh keeps its own material, so the test can see whether restore
  // carries the shape's material over to the mesh.
  red->mMaterial = vrdtest::tintedMaterial(0.25);
  const std::unique_ptr<Shape> blue = shapeOf({unitBox(0)});
  blue->mMaterial = vrdtest::tintedMaterial(0.75);
  // A line mesh among faces is skipped.
  Mesh line("line");
  // The line runs diagonally so that its box has a real extent along each axis.
  line.mVertexCoords = {Vector3<double>(0, 0, 0), Vector3<double>(1, 1, 1)};
  line.mLines.emplace_back(0, 1, Vector3<double>(0, 0, 1));
  const std::unique_ptr<Shape> lines = shapeOf({line});
  GTNode::Result out{templateShape.get(), nullptr};
  // Each branch comes from a root mesh of its own, so nothing is merged by root and three meshes
  // would be possible. The faces come first and set the type; the line mesh no longer fits.
  ASSERT_TRUE(
      node.restore(3, {{red.get(), rootTracker({0})}, {blue.get(), rootTracker({1})}, {lines.get(), rootTracker({2})}},
                   out, warning));
  const std::unique_ptr<Shape> restored(out.mShape);
  // The skipped mesh's type is named first, then the type already collected. Skipping is not a
  // failure: the call still returns a new shape.
  EXPECT_EQ(warning, L"append failed (incompatible mesh types: 'edges' vs. 'faces'). Skipping mesh.");
  // With two different branch materials the shape itself gets the default one, and the colours
  // live on in the meshes.
  EXPECT_TRUE(restored->mMaterial.getValues() == util::Material(util::Shader::getDefaultShader()).getValues());
  ASSERT_EQ(restored->mGeometry->mMeshes.size(), 2u);
  // Each mesh carries its branch's material over its own.
  const util::Material plain(util::Shader::getDefaultShader());
  // The expected value is built the same way for both: the mesh's plain material as the base, with
  // the branch's values laid over it.
  EXPECT_TRUE(restored->mGeometry->mMeshes[0]->mMaterial.getValues() ==
              util::Material::withOverrides(plain, red->mMaterial.getValues()).getValues());
  EXPECT_TRUE(restored->mGeometry->mMeshes[1]->mMaterial.getValues() ==
              util::Material::withOverrides(plain, blue->mMaterial.getValues()).getValues());
  // Guards the two comparisons above, which would also hold if the two tints gave the same values.
  EXPECT_FALSE(restored->mGeometry->mMeshes[0]->mMaterial.getValues() ==
               restored->mGeometry->mMeshes[1]->mMaterial.getValues());
}

TEST(TrackingRestore, LeavesAndNewAssets) {
  std::wstring warning;
  const std::unique_ptr<Shape> shape = shapeOf({unitBox(0)});
  // The second argument makes this leaf give no shape. The result enters with one and must come
  // back null, so restore has to clear it.
  GTNLeaf nil(rootTracker({0}), true);
  GTNode::Result out{shape.get(), nullptr};
  EXPECT_FALSE(nil.restore(3, {}, out, warning));
  EXPECT_EQ(out.mShape, nullptr);

  // A consistent leaf keeps its shape.
  GTNLeaf leaf(rootTracker({0}));
  out = GTNode::Result{shape.get(), nullptr};
  EXPECT_FALSE(leaf.restore(3, {}, out, warning));
  EXPECT_EQ(out.mShape, shape.get());

  // Two meshes, one map entry: the gap check's lines, then a repaired copy.
  const std::unique_ptr<Shape> two = shapeOf({unitBox(0), unitBox(1)});
  // One map entry for a shape of two meshes: the second mesh has no tracking, which is the gap the
  // leaf must notice.
  GTNLeaf gap(rootTracker({0}));
  std::vector<std::string> lines;
  // Collects the error lines in a local list instead of printing them. The writer refers to that
  // list, so it must not stay installed beyond this test.
  const util::StandardErrorWriter previous =
      util::setStandardErrorWriter([&](std::string_view line) { lines.emplace_back(line); });
  out = GTNode::Result{two.get(), nullptr};
  // Kept in a variable because a failing ASSERT leaves the function at once, and the previous
  // writer has to be put back first.
  const bool made = gap.restore(3, {}, out, warning);
  util::setStandardErrorWriter(previous);
  ASSERT_TRUE(made);
  // The repaired shape is a new one, so it needs an owner; the shape of two meshes still belongs
  // to its own pointer.
  const std::unique_ptr<Shape> repaired(out.mShape);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "    GeometryAssetProxy contains 2 meshes, but mCurrent2TrackerMeshIndexMap.size() == 1",
                       "  MeshTracker::check(gap) failed!"}));
  EXPECT_EQ(repaired->mGeometry->mMeshes.size(), 2u);
  EXPECT_EQ(out.mMeshTracker->mCurrent2TrackerMeshIndexMap.size(), 2u) << "the extra mesh has an entry now";

  // A new asset whose child has one mesh and one entry passes it on.
  GTNNewAsset asset(rootTracker({0}));
  out = GTNode::Result{shape.get(), nullptr};
  // One mesh and one entry already agree, so the child's shape is passed on and nothing is
  // allocated.
  EXPECT_FALSE(asset.restore(3, {{shape.get(), rootTracker({0})}}, out, warning));
  EXPECT_EQ(out.mShape, shape.get());
  // Two meshes are folded into one.
  out = GTNode::Result{two.get(), nullptr};
  // Again two meshes against one map entry. Unlike the leaf, which adds an entry, the new asset
  // joins the meshes so that the single entry is enough.
  ASSERT_TRUE(asset.restore(3, {{two.get(), rootTracker({0})}}, out, warning));
  const std::unique_ptr<Shape> folded(out.mShape);
  EXPECT_EQ(folded->mGeometry->mMeshes.size(), 1u);
}

// Slab s has its geometry in mSlabs[s], its shape in mShapes[s] and its tracker in mTrackers[s],
// in ascending order along x. The three lists must stay equally long and in step.
struct SplitBox {
  std::unique_ptr<Shape> mSource;
  std::vector<GeometryAssetProxyRef> mSlabs;
  SplitTrackingRecord mRecord;
  std::vector<std::unique_ptr<Shape>> mShapes;
  std::vector<MeshTrackerPtr> mTrackers;
};

/// A 3 x 1 x 1 box split along x into three tracked slabs, each a shape.
void splitBox(SplitBox& split) {
  split.mSource = shapeOf({vrdtest::boxMesh(Vector3<double>(0, 0, 0), Vector3<double>(3, 1, 1))});
  // Cuts across axis 0 at 1 and 2 turn the length of 3 into slabs from 0 to 1, 1 to 2 and 2 to 3.
  // The record passed last receives the tracking data from which the trackers and the split root
  // are built.
  util::splitMeshesAlongAxis(*split.mSource->mGeometry, split.mSource->mScopeSize, 0, {1.0, 2.0}, split.mSlabs,
                             &split.mRecord);
  for (size_t s = 0; s < split.mSlabs.size(); ++s) {
    auto shape = std::make_unique<Shape>();
    shape->setGeometryProxy(split.mSlabs[s]);
    const util::BoundingBox box = split.mSlabs[s]->getBoundingBox();
    // The scope is fitted to the slab's own box, so the middle slab gets position 1 and size 1
    // along x. Both must be set before the loop below, which takes the tracking transform from the
    // shape.
    shape->mScopePosition = Vector3<double>(box[0], box[1], box[2]);
    shape->mScopeSize = Vector3<double>(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
    MeshTrackerPtr tracker(new MeshTracker(split.mRecord.mSlabs[s]));
    // Gives the tracker the vertex positions of each mesh in the slab. Mesh k of the geometry must
    // belong to mesh k of the tracker.
    for (size_t k = 0; k < split.mSlabs[s]->mMeshes.size(); ++k)
      MeshTracker::transformMeshVertices(tracker, k, *split.mSlabs[s]->mMeshes[k], shape->computeTrackingTransform());
    // The shape is empty after this move, so its last use has to come before it.
    split.mShapes.push_back(std::move(shape));
    split.mTrackers.push_back(tracker);
  }
}

/// The subdivision over the split root, as the split builds it.
std::unique_ptr<GTNSubdivision> splitRootNode(const SplitBox& split, bool restoreUnused) {
  // The root is built from the split's record and not from the source shape. The slab trackers
  // come from the same record, so their root vertex and face indices refer to this mesh.
  const MeshPartRecord& source = split.mRecord.mSources[0];
  GeometryAssetProxyRef root(
      new GeometryAssetProxy("split root", new Mesh("split root", source.mCoords, source.mRecords, source.mHoles)));
  SplitSlabRecord identity;
  // The node's own tracker: one current mesh, which is root mesh 0 itself.
  identity.mSourceIndices = {0};
  return std::make_unique<GTNSubdivision>(MeshTrackerPtr(new MeshTracker(identity)), root,
                                          util::Material(util::Shader::getDefaultShader()), restoreUnused);
}

TEST(TrackingRestore, ASubdivisionPutsTheSplitRootBackTogether) {
  SplitBox split;
  splitBox(split);
  std::wstring warning;
  // Both strategies must give the same result. The node is made anew in each pass, but the slab
  // shapes and trackers are used again, so restore must leave them fit for a second call.
  for (const int strategy : {3, 4}) {
    const std::unique_ptr<GTNSubdivision> node = splitRootNode(split, false);
    std::vector<GTNode::Result> children;
    for (size_t s = 0; s < 3; ++s)
      children.push_back({split.mShapes[s].get(), split.mTrackers[s]});
    GTNode::Result out{split.mSource.get(), nullptr};
    ASSERT_TRUE(node->restore(strategy, children, out, warning));
    const std::unique_ptr<Shape> restored(out.mShape);
    ASSERT_EQ(restored->mGeometry->mMeshes.size(), 1u);
    const Mesh& mesh = *restored->mGeometry->mMeshes[0];
    // Measured against the stored root mesh and not a fixed number. Leftover or doubled faces from
    // the slabs would raise the count.
    EXPECT_EQ(mesh.mFaces.size(), node->mGeometry->mMeshes[0]->mFaces.size());
    // Compares each pair of vertices once. Neighbouring slabs both have vertices where they were
    // cut, and if these were not joined, pairs at distance 0 would remain.
    for (size_t a = 0; a < mesh.mVertexCoords.size(); ++a)
      for (size_t b = a + 1; b < mesh.mVertexCoords.size(); ++b)
        ASSERT_GT((mesh.mVertexCoords[a] - mesh.mVertexCoords[b]).length(), 0.0008);
    // The restored shape's scope is the box, its geometry unscaled.
    EXPECT_NEAR(cuttest::signedVolume(mesh), 3.0, 1e-9);
    // The size is that of the 3 x 1 x 1 source. Together with the volume of 3 it shows that the
    // size was not applied to the coordinates a second time.
    EXPECT_EQ(restored->mScopeSize, Vector3<double>(3, 1, 1));
  }
}

TEST(TrackingRestore, UnusedRootFacesComeBackUnlessADeletedPieceUsedThem) {
  SplitBox split;
  splitBox(split);
  std::wstring warning;
  // With restoreUnused set, root faces that no child's tracker claims are put back from the stored
  // root mesh.
  const std::unique_ptr<GTNSubdivision> node = splitRootNode(split, true);
  // The middle slab deleted (no shape, its tracker kept), the last one lost
  // altogether: its faces come back as unused geometry.
  std::vector<GTNode::Result> children{{split.mShapes[0].get(), split.mTrackers[0]}, {nullptr, split.mTrackers[1]}};
  GTNode::Result out{split.mSource.get(), nullptr};
  ASSERT_TRUE(node->restore(3, children, out, warning));
  const std::unique_ptr<Shape> restored(out.mShape);
  const Mesh& mesh = *restored->mGeometry->mMeshes[0];
  // The record lists the root faces behind each slab's mesh. Slab 0 contributes its own, those of
  // slab 2 return as unused geometry, and slab 1 adds none.
  const size_t slabFaces =
      split.mRecord.mSlabs[0].mFaceIndices[0].size() + split.mRecord.mSlabs[2].mFaceIndices[0].size();
  EXPECT_EQ(mesh.mFaces.size(), slabFaces) << "slabs 0 and 2, not slab 1";
  // A child without a shape is an expected input and causes no message.
  EXPECT_TRUE(warning.empty());
}

/// A tracker of one current mesh from root mesh \p root covering the eight
/// box vertices and \p faces, its positions those of \p shape's mesh.
MeshTrackerPtr boxPieceTracker(uint32_t root, const IndexList& faces, Shape& shape) {
  // Vertex i of the box is taken to be root vertex i, so the shape must hold a box of exactly
  // eight vertices. The faces are the caller's choice and decide which root faces count as used.
  SplitSlabRecord record;
  record.mSourceIndices = {root};
  record.mVertexMaps = {IndexList{0, 1, 2, 3, 4, 5, 6, 7}};
  record.mFaceIndices = {faces};
  MeshTrackerPtr tracker(new MeshTracker(record));
  // Layer 0 links the vertices of the mesh to those of the tracker, here one to one. This changes
  // the shape's mesh, which is why the shape is not const, and it is done before the positions are
  // taken over below.
  shape.mGeometry->mMeshes[0]->setVertexLayer(0, IndexList{0, 1, 2, 3, 4, 5, 6, 7});
  MeshTracker::transformMeshVertices(tracker, 0, *shape.mGeometry->mMeshes[0], shape.computeTrackingTransform());
  return tracker;
}

// Root mesh 0 is the unit box at the origin and root mesh 1 the given mesh. The identity tracker
// lists both, so a test can leave the second one without a child.
std::unique_ptr<GTNSubdivision> twoBoxNode(bool restoreUnused, Mesh second) {
  SplitSlabRecord identity;
  identity.mSourceIndices = {0, 1};
  GeometryAssetProxyRef root(
      new GeometryAssetProxy("root", std::vector<Mesh*>{new Mesh(unitBox(0)), new Mesh(second)}));
  return std::make_unique<GTNSubdivision>(MeshTrackerPtr(new MeshTracker(identity)), root,
                                          util::Material(util::Shader::getDefaultShader()), restoreUnused);
}

TEST(TrackingRestore, AnUntouchedRootMeshComesBackAsACopy) {
  std::wstring warning;
  const std::unique_ptr<Shape> child = shapeOf({unitBox(0)});
  // Claims all six faces of root mesh 0, so nothing of that mesh is left to restore as unused.
  const MeshTrackerPtr tracker = boxPieceTracker(0, {0, 1, 2, 3, 4, 5}, *child);
  // The second box lies from 5 to 6 along x, away from the first, and no child refers to it.
  const std::unique_ptr<GTNSubdivision> node = twoBoxNode(true, unitBox(5));
  GTNode::Result out{child.get(), nullptr};
  ASSERT_TRUE(node->restore(3, {{child.get(), tracker}}, out, warning));
  const std::unique_ptr<Shape> restored(out.mShape);
  ASSERT_EQ(restored->mGeometry->mMeshes.size(), 2u);
  EXPECT_EQ(restored->mGeometry->mMeshes[0]->mFaces.size(), 6u) << "every face used: no second copy";
  EXPECT_EQ(restored->mGeometry->mMeshes[1]->mFaces.size(), 6u) << "root mesh 1, untouched, as a copy";
  EXPECT_TRUE(warning.empty());

  // Unused geometry of another type than the pieces is dropped.
  Mesh lines("lines");
  // The stored root is a line mesh while the child below has faces: the two types that cannot
  // share a mesh.
  lines.mVertexCoords = {Vector3<double>(0, 0, 0), Vector3<double>(1, 0, 0)};
  lines.mLines.emplace_back(0, 1, Vector3<double>(0, 0, 1));
  SplitSlabRecord identity;
  identity.mSourceIndices = {0};
  GeometryAssetProxyRef lineRoot(new GeometryAssetProxy("root", new Mesh(lines)));
  GTNSubdivision lineNode(MeshTrackerPtr(new MeshTracker(identity)), lineRoot,
                          util::Material(util::Shader::getDefaultShader()), true);
  const std::unique_ptr<Shape> faces = shapeOf({unitBox(0)});
  // The child names root mesh 0, but its eight vertices have no root and it claims no root face.
  // The whole line mesh therefore counts as unused and restore tries to add it to the faces.
  SplitSlabRecord fresh;
  fresh.mSourceIndices = {0};
  fresh.mVertexMaps = {IndexList(8, kNoIndex)};
  fresh.mFaceIndices = {IndexList{}};
  MeshTrackerPtr newVertices(new MeshTracker(fresh));
  out = GTNode::Result{faces.get(), nullptr};
  lineNode.restore(3, {{faces.get(), newVertices}}, out, warning);
  const std::unique_ptr<Shape> dropped(out.mShape);
  // The whole text is compared, which works because the warning was still empty after the first
  // half of the test.
  EXPECT_EQ(warning, L"modify failed to restore unused geometry (incompatible mesh types: 'edges' vs. 'faces'). "
                     L"Discarding unused geometry.");
}

TEST(TrackingRestore, TrackingDataThatDoesNotFitIsAppendedWithAWarning) {
  SplitBox split;
  splitBox(split);
  std::wstring warning;
  const std::unique_ptr<GTNSubdivision> node = splitRootNode(split, false);
  // Slab 2's tracker names a root vertex the root mesh does not have.
  MeshTrackerPtr broken(new MeshTracker(split.mRecord.mSlabs[2]));
  // A single bad vertex is enough to make the slab's tracking unusable. The index only has to lie
  // far beyond the root mesh's vertices.
  broken->mMeshInfos[0].mComponentTracker->mVertexInfos[0].mRootVertexIndex = 100000;
  std::vector<GTNode::Result> children{{split.mShapes[0].get(), split.mTrackers[0]},
                                       {split.mShapes[1].get(), split.mTrackers[1]},
                                       {split.mShapes[2].get(), broken}};
  GTNode::Result out{split.mSource.get(), nullptr};
  // Data that does not fit costs the reassembly of that slab but not the call, which still returns
  // a shape.
  ASSERT_TRUE(node->restore(3, children, out, warning));
  const std::unique_ptr<Shape> restored(out.mShape);
  EXPECT_EQ(warning,
            L"modify failed to restore tracked geometry (inconsistent tracking data). Appending mesh instead.");
  ASSERT_EQ(restored->mGeometry->mMeshes.size(), 2u) << "the reassembled slabs, then slab 2 as it was";
  // The appended mesh has its own map entry, so the returned tracker matches the number of meshes,
  // as the leaf's gap check demands.
  EXPECT_EQ(out.mMeshTracker->mCurrent2TrackerMeshIndexMap.size(), 2u);
}

} // namespace
