//===- core/components/KeepFaces.cpp - Border or inside faces of a shape -===//
#include "core/components/KeepFaces.h"

#include "core/components/Component.h"
#include "core/components/ComponentFlags.h"
#include "core/components/ComponentGeometry.h"
#include "core/components/ComponentMeshes.h"
#include "core/processor/Processor.h"
#include "core/shapes/Shape.h"
#include "core/tracking/GTNode.h"
#include "core/tracking/MeshTracker.h"
#include "util/StringConversion.h"
#include "util/mesh/FaceExtraction.h"
#include "util/mesh/GeometryAssetProxy.h"

#include <memory>
#include <vector>

namespace {

constexpr const char* kProxyName = "from comp split";

std::wstring ruleMessage(const Processor& processor, const char* text) {
  return util::toUTF16FromUTF8("Rule '" + processor.getCurrentRuleName() + "' : " + text);
}

/// Layer 0 of each produced mesh: the tracked vertex id that the source
/// vertex it came from carries.
void carryTrackedVertices(const GeometryAssetProxy& old, const util::FaceExtraction& record,
                          const std::vector<util::Mesh*>& meshes) {
  // The produced meshes, mMeshIndices and mVertexSources run in parallel: entry i of each
  // describes the same new mesh.
  for (size_t i = 0; i < meshes.size(); ++i) {
    const util::Mesh* source = old.mMeshes[record.mMeshIndices[i]];
    const util::IndexList* ids = source != nullptr && !source->mVertexLayers.empty() ? &source->mVertexLayers[0]
                                                                                      : nullptr;
    util::IndexList layer;
    layer.reserve(record.mVertexSources[i].size());
    // With source ids {7, 8, 9} and vertex sources {2, 0, 5} the new layer is {9, 7, kNoIndex}. A
    // source without layer 0 gives kNoIndex throughout, so the layer still has one value per
    // listed vertex.
    for (const uint32_t vertex : record.mVertexSources[i])
      layer.push_back(ids != nullptr && vertex < ids->size() ? (*ids)[vertex] : util::kNoIndex);
    meshes[i]->setVertexLayer(0, layer);
  }
}

} // namespace

bool keepFaces(Processor& processor, int32_t selector) {
  Shape& shape = *processor.mShapeStack.top(true);
  // This test comes before the one for OFFSET_ALL, so an empty geometry answers false for that
  // selector as well.
  if (shape.isGeometryEmpty())
    return false;
  if (selector == OFFSET_ALL)
    return true;
  uint32_t wanted = 0;
  if (selector == OFFSET_BORDER) {
    wanted = COMPONENT_BORDER;
  } else if (selector == OFFSET_INSIDE) {
    wanted = COMPONENT_INSIDE;
  } else {
    processor.reportError(ruleMessage(processor, "internal error in keepFaces, unknown selector."));
    return false;
  }

  // The sources are declared first and so destroyed last; the components extracted from them, and
  // the raw pointers in kept, must not outlive them.
  std::vector<std::unique_ptr<ComponentSource>> sources;
  applyComponentGeometry(shape, sources);
  std::vector<std::unique_ptr<Component>> components;
  for (const std::unique_ptr<ComponentSource>& source : sources)
    source->extractFaceComponents(components, true, false);
  // A component is chosen by its flags as a whole and then flattened into its single faces, which
  // is the form buildComponentMeshes takes.
  std::vector<SingleComponent*> kept;
  for (const std::unique_ptr<Component>& component : components)
    if ((component->mFlags & wanted) != 0)
      flattenComponents(*component, kept);
  if (kept.empty()) {
    processor.reportWarning(ruleMessage(processor, "no face selected, ignoring operation."));
    return false;
  }

  const MeshTrackerPtr tracker = shape.mGTNode ? shape.mGTNode->mMeshTracker : MeshTrackerPtr();
  // Vertex ids are carried over only if the tracker follows components. This implies a tracker, so
  // the extraction record that carryTrackedVertices reads has been requested below.
  const bool vertexTracking = tracker && tracker->hasComponentTrackers();
  util::FaceExtraction record;
  std::vector<std::unique_ptr<util::Mesh>> built;
  buildComponentMeshes(kept, built, tracker ? &record : nullptr);
  std::vector<util::Mesh*> meshes;
  meshes.reserve(built.size());
  // Ownership leaves the unique_ptrs here, and the raw pointers are the only hold on the meshes
  // until the new proxy receives them.
  for (std::unique_ptr<util::Mesh>& mesh : built)
    meshes.push_back(mesh.release());

  // This reference keeps the old proxy and its meshes alive across the replacement. The vertex
  // layers are written before the new meshes go into their proxy.
  const GeometryAssetProxyRef old = shape.mGeometry;
  if (vertexTracking)
    carryTrackedVertices(*old.get(), record, meshes);
  shape.setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(kProxyName, meshes)));
  if (tracker) {
    // Detaching comes before the remap. The tracker is then reached through the node again, not
    // through the local pointer, because detach is handed the node's own pointer and may change
    // it.
    MeshTracker::detach(shape.mGTNode->mMeshTracker);
    shape.mGTNode->mMeshTracker->remapCurrentMeshes(
        util::IndexList(record.mMeshIndices.begin(), record.mMeshIndices.end()));
  }

  const util::BoundingBox box = shape.mGeometry->getBoundingBox();
  // The box lists its minimum corner, then its maximum. A box from (1, 0, 2) to (4, 3, 2) moves
  // the scope by (1, 0, 2) along its own axes and makes its size (3, 3, 0).
  const util::Vector3<double> lo(box[0], box[1], box[2]), hi(box[3], box[4], box[5]);
  shape.translateScopeLocal(lo);
  shape.mScopeSize = hi - lo;
  return true;
}
