//===- core/processor/GeometryReplacement.cpp - Cut pieces to a successor -===//
//
// Operations that cut the current shape into pieces (inner rectangle,
// setback, shapeL/U/O) hand each piece, or all pieces of one kind, to a
// successor as the geometry of a child shape.
//
//===----------------------------------------------------------------------===//
#include "core/processor/Processor.h"

#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"

#include "util/Mesh.h"
#include "util/mesh/GeometryAssetProxy.h"

void Processor::replaceShapeGeometry(int32_t opSeq, std::vector<std::unique_ptr<util::Mesh>>& meshes,
                                     const std::string& name, const std::shared_ptr<GTNode>& trackingParent) {
  Shape& current = *mShapeStack.top(true);
  auto child = std::make_unique<Shape>(current, true);
  std::vector<util::Mesh*> owned;
  owned.reserve(meshes.size());
  for (std::unique_ptr<util::Mesh>& mesh : meshes)
    if (mesh)
      owned.push_back(mesh.get());
  // The proxy owns the meshes from here on; the list gives them up only
  // once the proxy exists.
  GeometryAssetProxyRef proxy(new GeometryAssetProxy(name, owned));
  for (std::unique_ptr<util::Mesh>& mesh : meshes)
    (void)mesh.release();
  child->setGeometryProxy(std::move(proxy));
  child->fitScopeToGeometry(false);
  GTNode::addChildNode(trackingParent, *child);
  deriveChildShape(*child, opSeq);
}
