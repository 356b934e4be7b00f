//===- core/shapes/ShapeTrackingTest.cpp ----------------------------------===//
//
// The tracking nodes that operations make from a shape: new assets, fresh
// nodes for results, subdivisions with their world-space root geometry,
// nodes for split results, leaves and branches.
//
//===----------------------------------------------------------------------===//
#include "core/shapes/Shape.h"

#include "core/tracking/GTNNewAsset.h"
#include "core/tracking/GTNSubdivision.h"
#include "core/tracking/GTNode.h"

#include "support/MeshFixtures.h"
#include "support/PythonOracle.h"
#include "support/ShapeOpsFixture.h"

#include "util/mesh/SplitSlabRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using util::IndexList;
using Vec = util::Vector3<double>;
using vrdtest::EnumArgument;

constexpr EnumArgument ABS{0};

/// A box mesh whose layer 0 ties vertex k to tracker vertex k.
util::Mesh* trackedBox(const Vec& lo, const Vec& hi) {
  auto* mesh = new util::Mesh(vrdtest::boxMesh(lo, hi));
  mesh->setVertexLayer(0, IndexList{0, 1, 2, 3, 4, 5, 6, 7});
  return mesh;
}

/// Two tracked boxes in one proxy.
GeometryAssetProxyRef trackedGeometry() {
  return GeometryAssetProxyRef(
      new GeometryAssetProxy("tracked", std::vector<util::Mesh*>{trackedBox(Vec(0, 0, 0), Vec(1, 2, 3)),
                                                                 trackedBox(Vec(1, 0, 0), Vec(2, 1, 1))}));
}

/// A tracker over the two boxes: roots 0 and 1, every vertex tracked when
/// \p vertices is set.
MeshTrackerPtr boxTracker(bool vertices) {
  SplitSlabRecord record;
  record.mSourceIndices = {0, 1};
  if (vertices) {
    record.mVertexMaps = {IndexList{0, 1, 2, 3, 4, 5, 6, 7}, IndexList{0, 1, 2, 3, 4, 5, 6, 7}};
    record.mFaceIndices = {IndexList{0, 1, 2, 3, 4, 5}, IndexList{0, 1, 2, 3, 4, 5}};
  }
  return MeshTrackerPtr(new MeshTracker(record));
}

/// The fixture's shape with the two tracked boxes, moved, turned and sized
/// through the scope operations, and a pivot of its own.
Shape& placedShape(vrdtest::ShapeOpsFixture& ops) {
  Shape& shape = ops.shape();
  shape.setGeometryProxy(trackedGeometry());
  shape.mPivotPosition = Vec(3, -1, 2);
  shape.mPivotOrientation = Vec(10, 20, 30);
  ops.call("s", "Scale,float,Scale,float,Scale,float", ABS, 2.0, ABS, 3.0, ABS, 4.0);
  ops.call("t", "Scale,float,Scale,float,Scale,float", ABS, 1.0, ABS, 0.5, ABS, -2.0);
  ops.call("r", "float,float,float", 15.0, -40.0, 5.0);
  return shape;
}

bool hasTrackingLayer(const Shape& shape) {
  for (const util::Mesh* mesh : shape.mGeometry->mMeshes)
    if (!mesh->mVertexLayers.empty() && !mesh->mVertexLayers[0].empty())
      return true;
  return false;
}

/// Every tracked vertex of \p tracker lies at the world position of the
/// shape's vertex that layer 0 ties to it.
void expectWorldPositions(const Shape& shape, const MeshTracker& tracker) {
  const util::Matrix<double> world = shape.computeTrackingTransform();
  for (size_t i = 0; i < shape.mGeometry->mMeshes.size(); ++i) {
    const util::Mesh& mesh = *shape.mGeometry->mMeshes[i];
    const ComponentTracker& component = *tracker.mMeshInfos[tracker.mCurrent2TrackerMeshIndexMap[i]].mComponentTracker;
    for (size_t v = 0; v < mesh.mVertexCoords.size(); ++v) {
      Vec expected;
      world.transformPoint(expected, mesh.mVertexCoords[v]);
      EXPECT_EQ(expected, component.mVertexInfos[mesh.mVertexLayers[0][v]].mPosition)
          << "mesh " << i << " vertex " << v;
    }
  }
}

// Test that startGeometryTracking on a tracked shape leaves it on a new
// untracked node below a new-asset node that holds the old tracker, and
// strips the tracking layers (detaching the proxy) only when asked.
TEST(ShapeTracking, StartGeometryTrackingOnATrackedShape) {
  for (const bool strip : {false, true}) {
    SCOPED_TRACE(strip);
    vrdtest::ShapeOpsFixture ops;
    Shape& shape = placedShape(ops);
    const MeshTrackerPtr tracker = boxTracker(false);
    auto node = std::make_shared<GTNode>(tracker);
    shape.setGTNode(node);
    const GeometryAssetProxy* proxy = shape.mGeometry.get();
    shape.startGeometryTracking(strip);

    ASSERT_EQ(1u, node->mChildren.size());
    auto* asset = dynamic_cast<GTNNewAsset*>(node->mChildren[0].get());
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(tracker, asset->mMeshTracker);
    EXPECT_EQ(3u, tracker->mRefCount.load()); // here, the node and the new asset
    ASSERT_EQ(1u, asset->mChildren.size());
    EXPECT_EQ(asset->mChildren[0], shape.mGTNode);
    EXPECT_EQ(typeid(GTNode), typeid(*shape.mGTNode));
    EXPECT_EQ(nullptr, shape.mGTNode->mMeshTracker);
    EXPECT_TRUE(shape.mGTNode->mChildren.empty());
    EXPECT_EQ(!strip, hasTrackingLayer(shape));
    EXPECT_EQ(strip, proxy != shape.mGeometry.get());
    EXPECT_TRUE(node->check(std::cerr));
  }
}

// Test that startGeometryTracking first writes the world positions of the
// tracked vertices, into the tracker the new asset keeps.
TEST(ShapeTracking, StartGeometryTrackingUpdatesTrackedVertices) {
  vrdtest::ShapeOpsFixture ops;
  Shape& shape = placedShape(ops);
  auto node = std::make_shared<GTNode>(boxTracker(true));
  shape.setGTNode(node);
  shape.startGeometryTracking(true);
  // The layers are gone from the shape; the positions were taken before.
  vrdtest::ShapeOpsFixture reference;
  Shape& placed = placedShape(reference);
  expectWorldPositions(placed, *node->mChildren.at(0)->mMeshTracker);
}

// Test that startGeometryTracking changes nothing on a shape whose node has
// no tracker, flag or not, and nothing at all without a node.
TEST(ShapeTracking, StartGeometryTrackingWithoutTracker) {
  for (const bool strip : {false, true}) {
    SCOPED_TRACE(strip);
    vrdtest::ShapeOpsFixture ops;
    Shape& shape = placedShape(ops);
    const GeometryAssetProxy* proxy = shape.mGeometry.get();
    shape.startGeometryTracking(strip);
    EXPECT_EQ(nullptr, shape.mGTNode);
    auto node = std::make_shared<GTNode>();
    shape.setGTNode(node);
    shape.startGeometryTracking(strip);
    EXPECT_EQ(node, shape.mGTNode);
    EXPECT_TRUE(node->mChildren.empty());
    EXPECT_EQ(proxy, shape.mGeometry.get());
    EXPECT_TRUE(hasTrackingLayer(shape));
  }
}

// Test that addGTNode hangs the new untracked node directly below an
// untracked node and below a new asset of a tracked one, leaving the
// shape's node as it was; null without a node.
TEST(ShapeTracking, AddGTNode) {
  vrdtest::ShapeOpsFixture ops;
  Shape& shape = placedShape(ops);
  EXPECT_EQ(nullptr, shape.addGTNode());

  auto untracked = std::make_shared<GTNode>();
  shape.setGTNode(untracked);
  const std::shared_ptr<GTNode> direct = shape.addGTNode();
  ASSERT_NE(nullptr, direct);
  EXPECT_EQ(untracked, shape.mGTNode);
  EXPECT_EQ(std::vector<std::shared_ptr<GTNode>>{direct}, untracked->mChildren);
  EXPECT_EQ(nullptr, direct->mMeshTracker);

  const MeshTrackerPtr tracker = boxTracker(false);
  auto tracked = std::make_shared<GTNode>(tracker);
  shape.setGTNode(tracked);
  const std::shared_ptr<GTNode> fresh = shape.addGTNode();
  EXPECT_EQ(tracked, shape.mGTNode);
  ASSERT_EQ(1u, tracked->mChildren.size());
  auto* asset = dynamic_cast<GTNNewAsset*>(tracked->mChildren[0].get());
  ASSERT_NE(nullptr, asset);
  EXPECT_EQ(tracker, asset->mMeshTracker);
  EXPECT_EQ(std::vector<std::shared_ptr<GTNode>>{fresh}, asset->mChildren);
  EXPECT_EQ(nullptr, fresh->mMeshTracker);
  EXPECT_TRUE(hasTrackingLayer(shape));
  EXPECT_TRUE(tracked->check(std::cerr));
}

// Test that GTNSubdivision::create appends a subdivision holding the node's
// tracker, a private world-space copy of the geometry, the material and the
// flag, and leaves the shape's node and its shared proxy as they were.
TEST(ShapeTracking, SubdivisionKeepsAPrivateWorldCopy) {
  vrdtest::ShapeOpsFixture ops;
  Shape& shape = placedShape(ops);
  EXPECT_EQ(nullptr, GTNSubdivision::create(shape, true));

  const MeshTrackerPtr tracker = boxTracker(false);
  auto node = std::make_shared<GTNode>(tracker);
  shape.setGTNode(node);
  const GeometryAssetProxyRef sharer = shape.mGeometry;
  const std::vector<Vec> before = shape.mGeometry->mMeshes[0]->mVertexCoords;
  for (const bool restoreUnused : {true, false}) {
    const std::shared_ptr<GTNode> made = GTNSubdivision::create(shape, restoreUnused);
    auto* subdivision = dynamic_cast<GTNSubdivision*>(made.get());
    ASSERT_NE(nullptr, subdivision);
    EXPECT_EQ(made, node->mChildren.back());
    EXPECT_EQ(node, shape.mGTNode);
    EXPECT_EQ(tracker, subdivision->mMeshTracker);
    EXPECT_EQ(restoreUnused, subdivision->mRestoreUnused);
    EXPECT_TRUE(subdivision->mMaterial == shape.mMaterial);
    EXPECT_NE(sharer.get(), subdivision->mGeometry.get());
    EXPECT_EQ(1u, subdivision->mGeometry->mRefCount.load());
    ASSERT_EQ(2u, subdivision->mGeometry->mMeshes.size());
  }
  EXPECT_EQ(sharer.get(), shape.mGeometry.get());
  EXPECT_EQ(before, shape.mGeometry->mMeshes[0]->mVertexCoords);
  EXPECT_EQ(2u, node->mChildren.size());
}

// Test that the stored geometry of a subdivision is the shape's geometry
// under its world transform (pivot, pivot orientation, scope position,
// scope rotation, the proxy's placement in the scope) as numpy computes it
// on random shapes, turned and unturned, with and without a stored frame.
TEST(ShapeTracking, SubdivisionGeometryMatchesNumpy) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  std::mt19937_64 random(20261228);
  std::uniform_real_distribution<double> angle(-300.0, 300.0), coordinate(-20.0, 20.0), size(0.5, 8.0),
      fraction(0.2, 1.0), offset(0.0, 0.5);
  vrdtest::ShapeOpsFixture ops;
  Shape& shape = ops.shape();
  std::string input;
  std::vector<std::vector<Vec>> actual;
  for (int c = 0; c < 60; ++c) {
    const Vec lo(coordinate(random), coordinate(random), coordinate(random));
    const Vec hi = lo + Vec(size(random), size(random), size(random));
    auto* second = new util::Mesh(vrdtest::boxMesh(lo - Vec(1, 2, 0.5), lo + Vec(0.5, 0.5, 0.5)));
    shape.setGeometryProxy(GeometryAssetProxyRef(
        new GeometryAssetProxy("g", std::vector<util::Mesh*>{new util::Mesh(vrdtest::boxMesh(lo, hi)), second})));
    if (c % 3 == 1) {
      GeometryAssetProxy::detach(shape.mGeometry);
      shape.mGeometry->mFrameScale = Vec(fraction(random), fraction(random), fraction(random));
      shape.mGeometry->mFrameOffset = Vec(offset(random), offset(random), offset(random));
    }
    shape.mPivotPosition = Vec(coordinate(random), coordinate(random), coordinate(random));
    shape.mPivotOrientation = c % 5 == 0 ? Vec(0, 0, 0) : Vec(angle(random), angle(random), angle(random));
    shape.mScopePosition = Vec(coordinate(random), coordinate(random), coordinate(random));
    shape.mScopeRotation = c % 4 == 0 ? Vec(0, 0, 0) : Vec(angle(random), angle(random), angle(random));
    shape.mScopeSize = Vec(size(random), size(random), size(random));
    shape.setGTNode(std::make_shared<GTNode>());
    const std::shared_ptr<GTNode> made = GTNSubdivision::create(shape, false);
    const GeometryAssetProxy& stored = *static_cast<GTNSubdivision&>(*made).mGeometry;

    const GeometryAssetProxy& g = *shape.mGeometry;
    for (const Vec& v : {shape.mPivotPosition, shape.mPivotOrientation, shape.mScopePosition, shape.mScopeRotation,
                         shape.mScopeSize, g.mFrameScale, g.mFrameOffset})
      vrdtest::appendOracleNumbers(input, std::vector<double>{v.x, v.y, v.z});
    std::vector<Vec> world;
    for (size_t i = 0; i < g.mMeshes.size(); ++i) {
      for (const Vec& v : g.mMeshes[i]->mVertexCoords)
        vrdtest::appendOracleNumbers(input, std::vector<double>{v.x, v.y, v.z});
      world.insert(world.end(), stored.mMeshes[i]->mVertexCoords.begin(), stored.mMeshes[i]->mVertexCoords.end());
    }
    input += '\n';
    actual.push_back(world);
  }
  const std::string script = R"(
import sys
import numpy as np
def rot(a):
    x, y, z = np.radians(a)
    rx = np.array([[1,0,0,0],[0,np.cos(x),-np.sin(x),0],[0,np.sin(x),np.cos(x),0],[0,0,0,1]])
    ry = np.array([[np.cos(y),0,np.sin(y),0],[0,1,0,0],[-np.sin(y),0,np.cos(y),0],[0,0,0,1]])
    rz = np.array([[np.cos(z),-np.sin(z),0,0],[np.sin(z),np.cos(z),0,0],[0,0,1,0],[0,0,0,1]])
    return rz @ ry @ rx
def trans(t):
    m = np.eye(4); m[0:3, 3] = t; return m
def scale(s):
    return np.diag([s[0], s[1], s[2], 1.0])
out = []
for line in sys.stdin:
    v = np.array([float(x) for x in line.split()])
    if v.size == 0: continue
    p, o, t, r, s, f, off = (v[3*k:3*k+3] for k in range(7))
    pts = v[21:].reshape(-1, 3)
    lo, hi = pts.min(axis=0), pts.max(axis=0)
    # The union box of the meshes onto [0, size], placed by the stored frame.
    place = scale(s) @ trans(off) @ scale(f) @ scale(1.0 / (hi - lo)) @ trans(-lo)
    world = trans(p) @ rot(o) @ trans(t) @ rot(r) @ place
    h = np.hstack([pts, np.ones((len(pts), 1))]) @ world.T
    out.extend(repr(float(x)) for x in h[:, 0:3].ravel())
print(' '.join(out))
)";
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(script, input));
  size_t k = 0;
  for (size_t c = 0; c < actual.size(); ++c)
    for (const Vec& v : actual[c])
      for (int a = 0; a < 3; ++a, ++k) {
        ASSERT_LT(k, expected.size());
        EXPECT_NEAR(expected[k], v[a], 1e-12 * std::max(1.0, std::fabs(expected[k]))) << "shape " << c;
      }
  EXPECT_EQ(expected.size(), k);
}

// Test that createForShape does nothing without a parent, strips the
// tracking layers for trackers without per-vertex data, and otherwise gives
// the new node its own tracker copy with the vertices' world positions.
TEST(ShapeTracking, CreateForShape) {
  vrdtest::ShapeOpsFixture ops;
  Shape& shape = placedShape(ops);
  GTNode::createForShape(nullptr, shape, boxTracker(true));
  EXPECT_EQ(nullptr, shape.mGTNode);
  EXPECT_TRUE(hasTrackingLayer(shape));

  MeshTrackerPtr empty(new MeshTracker);
  for (const MeshTrackerPtr& plain : {MeshTrackerPtr(), empty, boxTracker(false)}) {
    vrdtest::ShapeOpsFixture other;
    Shape& stripped = placedShape(other);
    auto parent = std::make_shared<GTNode>();
    GTNode::createForShape(parent, stripped, plain);
    ASSERT_EQ(1u, parent->mChildren.size());
    EXPECT_EQ(parent->mChildren[0], stripped.mGTNode);
    EXPECT_EQ(plain, stripped.mGTNode->mMeshTracker);
    EXPECT_FALSE(hasTrackingLayer(stripped));
  }

  const MeshTrackerPtr tracker = boxTracker(true);
  auto parent = std::make_shared<GTNode>();
  GTNode::createForShape(parent, shape, tracker);
  ASSERT_EQ(parent->mChildren.at(0), shape.mGTNode);
  const MeshTrackerPtr& own = shape.mGTNode->mMeshTracker;
  ASSERT_NE(tracker, own);
  EXPECT_EQ(1u, own->mRefCount.load());
  for (const MeshTracker::MeshInfo& info : tracker->mMeshInfos)
    for (const ComponentTracker::VertexInfo& vertex : info.mComponentTracker->mVertexInfos)
      EXPECT_EQ(Vec(0, 0, 0), vertex.mPosition);
  EXPECT_TRUE(hasTrackingLayer(shape));
  expectWorldPositions(shape, *own);
}

// Test that a branch node shares its parent's tracker object and becomes
// the shape's node, and that nothing happens without a parent.
TEST(ShapeTracking, AddChildNodeSharesTheTracker) {
  vrdtest::ShapeOpsFixture ops;
  Shape& shape = placedShape(ops);
  GTNode::addChildNode(nullptr, shape);
  EXPECT_EQ(nullptr, shape.mGTNode);
  const MeshTrackerPtr tracker = boxTracker(true);
  auto parent = std::make_shared<GTNode>(tracker);
  GTNode::addChildNode(parent, shape);
  ASSERT_EQ(1u, parent->mChildren.size());
  EXPECT_EQ(parent->mChildren[0], shape.mGTNode);
  EXPECT_EQ(tracker.get(), shape.mGTNode->mMeshTracker.get());
  EXPECT_TRUE(parent->check(std::cerr));
}

// Test that updating the tracked vertices writes the world positions into a
// private copy of the node's tracker, and leaves a shared tracker without
// per-vertex data alone.
TEST(ShapeTracking, UpdateTrackedVertices) {
  vrdtest::ShapeOpsFixture ops;
  Shape& shape = placedShape(ops);
  shape.updateTrackedVertices(); // no node: nothing

  const MeshTrackerPtr plain = boxTracker(false);
  shape.setGTNode(std::make_shared<GTNode>(plain));
  shape.updateTrackedVertices();
  EXPECT_EQ(plain, shape.mGTNode->mMeshTracker);

  const MeshTrackerPtr tracked = boxTracker(true);
  shape.setGTNode(std::make_shared<GTNode>(tracked));
  shape.updateTrackedVertices();
  ASSERT_NE(tracked, shape.mGTNode->mMeshTracker);
  EXPECT_EQ(Vec(0, 0, 0), tracked->mMeshInfos[1].mComponentTracker->mVertexInfos[7].mPosition);
  expectWorldPositions(shape, *shape.mGTNode->mMeshTracker);
}

// Test that a tracked shape becoming a leaf writes its world positions into
// the tracker the leaf shares.
TEST(ShapeTracking, FinishTrackingWritesWorldPositions) {
  vrdtest::ShapeOpsFixture ops;
  Shape& shape = placedShape(ops);
  const MeshTrackerPtr tracker = boxTracker(true);
  auto node = std::make_shared<GTNode>(tracker);
  shape.setGTNode(node);
  shape.finishTracking();
  ASSERT_EQ(1u, node->mChildren.size());
  EXPECT_EQ(node->mChildren[0], shape.mGTNode);
  // The node held the tracker with this test: it wrote into its own copy,
  // which the leaf shares.
  EXPECT_NE(tracker, node->mMeshTracker);
  EXPECT_EQ(node->mMeshTracker, shape.mGTNode->mMeshTracker);
  expectWorldPositions(shape, *shape.mGTNode->mMeshTracker);
}

} // namespace
