//===- core/shapes/ShapeTracking.cpp - Tracking nodes made from shapes ----===//
//
// The tracking operations that read or change a shape record. The tracking
// component below the shape record declares the node operations among
// them; they are defined here, where the record is known.
//
//===----------------------------------------------------------------------===//
#include "core/shapes/Shape.h"

#include "core/tracking/GTNNewAsset.h"
#include "core/tracking/GTNSubdivision.h"
#include "core/tracking/GTNode.h"

#include "util/Mesh.h"

// Keeps the tracking tree in step with the shapes. Steps that hang a leaf, asset or subdivision
// under a shape's node first write the current vertex positions into that node's tracker, as later
// changes to the geometry would lose them. Some steps then make the new node the shape's own,
// while others return it and leave the shape where it was. Leaves and child nodes share the
// tracker of the node above, whereas a new asset is followed by a node without it.
void Shape::updateTrackedVertices(GTNode& node) const {
  if (!node.hasComponentTracker())
    return;
  const util::Matrix<double> transform = computeTrackingTransform();
  const std::vector<util::Mesh*>& meshes = mGeometry->mMeshes;
  // Null meshes are skipped but still counted, so i stays the mesh's position in the proxy.
  for (size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i] != nullptr)
      MeshTracker::transformMeshVertices(node.mMeshTracker, i, *meshes[i], transform);
}

void Shape::updateTrackedVertices() const {
  if (mGTNode)
    updateTrackedVertices(*mGTNode);
}

void Shape::finishTracking() {
  if (!mGTNode)
    return;
  updateTrackedVertices(*mGTNode);
  auto leaf = std::make_shared<GTNLeaf>(mGTNode->mMeshTracker);
  mGTNode->mChildren.push_back(leaf);
  // The leaf must already hang under the old node, because this drops the shape's reference to
  // that node.
  mGTNode = std::move(leaf);
}

// This shape keeps its node; the removed one gets a leaf on this shape's tracker in place of
// whatever node it had. Without tracking here, the removed shape is left untouched.
void Shape::addRemovalTrackingLeaf(Shape& removed) const {
  if (!mGTNode)
    return;
  updateTrackedVertices(*mGTNode);
  auto leaf = std::make_shared<GTNLeaf>(mGTNode->mMeshTracker, true);
  mGTNode->mChildren.push_back(leaf);
  removed.mGTNode = std::move(leaf);
}

// Closes tracking of the present geometry and starts afresh: the old tracker goes to the asset
// node, and the shape moves on to an empty node below it.
void Shape::startGeometryTracking(bool removeTrackingLayers) {
  if (!mGTNode || !mGTNode->mMeshTracker)
    return;
  updateTrackedVertices(*mGTNode);
  auto asset = std::make_shared<GTNNewAsset>(mGTNode->mMeshTracker);
  auto fresh = std::make_shared<GTNode>();
  asset->mChildren.push_back(fresh);
  mGTNode->mChildren.push_back(std::move(asset));
  mGTNode = std::move(fresh);
  if (removeTrackingLayers)
    removeTrackingVertexLayers();
}

// The shape stays on its old node; the new one is only returned. An asset node is put between the
// two just when there is a tracker to hand to it.
std::shared_ptr<GTNode> Shape::addGTNode() {
  if (!mGTNode)
    return nullptr;
  updateTrackedVertices();
  auto fresh = std::make_shared<GTNode>();
  if (mGTNode->mMeshTracker) {
    auto asset = std::make_shared<GTNNewAsset>(mGTNode->mMeshTracker);
    asset->mChildren.push_back(fresh);
    mGTNode->mChildren.push_back(std::move(asset));
  } else {
    mGTNode->mChildren.push_back(fresh);
  }
  return fresh;
}

std::shared_ptr<GTNode> GTNSubdivision::create(Shape& shape, bool restoreUnused) {
  if (!shape.mGTNode)
    return nullptr;
  shape.updateTrackedVertices();
  // A deep copy, not the shape's proxy detached: other shapes keep sharing
  // the original.
  GeometryAssetProxyRef world(
      GeometryAssetProxy::transformedCopy(*shape.mGeometry, shape.computeTrackingTransform()).release());
  // The node owns the copy, placed by the tracking transform, so later changes to the shape do not
  // reach it.
  auto node =
      std::make_shared<GTNSubdivision>(shape.mGTNode->mMeshTracker, std::move(world), shape.mMaterial, restoreUnused);
  shape.mGTNode->mChildren.push_back(node);
  return node;
}

void GTNode::createForShape(const std::shared_ptr<GTNode>& parent, Shape& shape, const MeshTrackerPtr& tracker) {
  if (!parent)
    return;
  auto node = std::make_shared<GTNode>(tracker);
  parent->mChildren.push_back(node);
  shape.setGTNode(node);
  // Without a component tracker no vertices are recorded, so the tracking layers are dropped from
  // the meshes as well.
  if (!node->hasComponentTracker()) {
    shape.removeTrackingVertexLayers();
    return;
  }
  const util::Matrix<double> transform = shape.computeTrackingTransform();
  const std::vector<util::Mesh*>& meshes = shape.mGeometry->mMeshes;
  for (size_t i = 0; i < meshes.size(); ++i)
    if (meshes[i] != nullptr)
      MeshTracker::transformMeshVertices(node->mMeshTracker, i, *meshes[i], transform);
}

// Shares the parent's tracker and writes no vertex positions, unlike createForShape.
void GTNode::addChildNode(const std::shared_ptr<GTNode>& parent, Shape& shape) {
  if (!parent)
    return;
  auto node = std::make_shared<GTNode>(parent->mMeshTracker);
  parent->mChildren.push_back(node);
  shape.setGTNode(std::move(node));
}

// A shape without a node still gives the root one, with an empty tracker.
void Shape::shareTrackerWith(Shape& root) const {
  root.setGTNode(std::make_shared<GTNode>(mGTNode ? mGTNode->mMeshTracker : MeshTrackerPtr()));
}
