//===- core/tracking_restore/RestoredGeometry.cpp - Steps of restore ------===//
#include "core/tracking_restore/RestoredGeometry.h"

#include "core/shapes/Shape.h"
#include "core/shapes/ShapeMaterials.h"
#include "util/GeometryUtils.h"
#include "util/Matrix.h"
#include "util/Mesh.h"
#include "util/Shader.h"

namespace restore {

namespace {

// Rebuilds one shape from the geometry of several tracked results. World-space copies are made
// first and their meshes grouped by root mesh, each group is then merged into one mesh, and the
// merged meshes are finally moved into the frame of a template shape. The groups hold raw pointers
// into the proxy list filled beside them, so that list must outlive the merge.
const char* const kRestoredProxyName = "inline";

/// The root mesh of current mesh \p i of a result: 0 without a tracker.
uint32_t rootMeshOf(const MeshTrackerPtr& tracker, size_t i) {
  if (!tracker || i >= tracker->mCurrent2TrackerMeshIndexMap.size())
    return 0;
  // Two lookups: with a map of {2, 0}, mesh 0 reads mMeshInfos[2]. An index past mMeshInfos gives
  // 0, which also covers the no-match value mergeMeshesPerRootMesh writes.
  const uint32_t k = tracker->mCurrent2TrackerMeshIndexMap[i];
  return k < tracker->mMeshInfos.size() ? tracker->mMeshInfos[k].mRootMeshIndex : 0;
}

} // namespace

void appendWorldGeometry(const Shape& shape, std::vector<GeometryAssetProxyRef>& list, bool bakeMaterial) {
  GeometryAssetProxyRef proxy = shape.mGeometry;
  if (!proxy)
    return;
  if (bakeMaterial)
    applyMaterialToGeometry(proxy, shape.mMaterial);
  const util::Matrix<double> world = shape.computeTrackingTransform();
  // The proxy may still be shared with the shape here; transforming without the detach could move
  // the shape's own meshes.
  GeometryAssetProxy::detach(proxy);
  for (util::Mesh* mesh : proxy->mMeshes)
    if (mesh != nullptr)
      mesh->transform(world);
  list.push_back(std::move(proxy));
}

int restoreType(const std::vector<const Shape*>& shapes, util::Material& material, bool& equal) {
  const int type = dominantMeshKind(shapes);
  equal = commonMaterial(shapes, type, material);
  // Replaces whatever commonMaterial left in the output when the shapes disagree.
  if (!equal)
    material = util::Material(util::Shader::getDefaultShader());
  return type;
}

void collectMeshesByRootMesh(const std::vector<GTNode::Result>& results, int meshType, bool bakeMaterial,
                             std::vector<GeometryAssetProxyRef>& proxies, MeshGroups& groups, std::wstring& warning) {
  proxies.clear();
  groups.clear();
  for (const GTNode::Result& result : results) {
    if (result.mShape == nullptr)
      continue;
    const size_t before = proxies.size();
    appendWorldGeometry(*result.mShape, proxies, bakeMaterial);
    // A shape without geometry appends nothing, and back() would then be an earlier result's
    // proxy, or invalid on an empty list.
    if (proxies.size() == before)
      continue;
    const std::vector<util::Mesh*>& meshes = proxies.back()->mMeshes;
    for (size_t i = 0; i < meshes.size(); ++i) {
      if (meshes[i] == nullptr)
        continue;
      const int type = meshes[i]->getMeshType();
      if (type != meshType) {
        warning = std::wstring(L"append failed (incompatible mesh types: '") + meshTypeName(type) + L"' vs. '" +
                  meshTypeName(meshType) + L"'). Skipping mesh.";
        continue;
      }
      // The index counts null and skipped meshes too, so in {a, null, b} mesh b looks up tracker
      // entry 2.
      groups[rootMeshOf(result.mMeshTracker, i)].push_back(meshes[i]);
    }
  }
}

std::vector<std::unique_ptr<util::Mesh>> mergeMeshesPerRootMesh(const MeshGroups& groups, MeshTrackerPtr& tracker,
                                                                bool remapByList) {
  std::vector<std::unique_ptr<util::Mesh>> merged;
  util::IndexList roots;
  for (const auto& [root, meshes] : groups) {
    if (meshes.empty())
      continue;
    // Pushed together with the merged mesh, so roots[k] stays the root of merged[k] when empty
    // groups are passed over.
    roots.push_back(root);
    auto mesh = std::make_unique<util::Mesh>(*meshes.front());
    for (size_t k = 1; k < meshes.size(); ++k)
      mesh->append(*meshes[k], true, false);
    mesh->removeVertexLayer(0);
    merged.push_back(std::move(mesh));
  }
  if (!tracker)
    return merged;
  MeshTracker::detach(tracker);
  if (remapByList) {
    tracker->remapCurrentMeshes(roots);
  } else {
    util::IndexList& map = tracker->mCurrent2TrackerMeshIndexMap;
    // One past the last info stands for no match. With roots {2, 5} and infos whose roots are {5,
    // 2, 2}, the map becomes {1, 0}: the first match wins.
    map.assign(roots.size(), static_cast<uint32_t>(tracker->mMeshInfos.size()));
    for (size_t k = 0; k < roots.size(); ++k)
      for (uint32_t info = 0; info < tracker->mMeshInfos.size(); ++info)
        if (tracker->mMeshInfos[info].mRootMeshIndex == roots[k]) {
          map[k] = info;
          break;
        }
  }
  if (tracker->hasComponentTrackers())
    for (size_t k = 0; k < merged.size(); ++k) {
      MeshTracker::updateMesh(tracker, k, *merged[k]);
      // The merged vertices are already in world space, hence the identity matrix.
      MeshTracker::transformMeshVertices(tracker, k, *merged[k], util::Matrix<double>());
    }
  return merged;
}

Shape* makeRestoredShape(Shape& templateShape, std::vector<std::unique_ptr<util::Mesh>>& meshes,
                         const util::Material& material) {
  auto shape = std::make_unique<Shape>(templateShape, false);
  shape->mMaterial = material;
  util::Matrix<double> frame;
  util::multiplyMatrix4(frame, templateShape.getPivotMatrix(), templateShape.getScopeMatrix());
  // Inverting before any mesh is released means a singular frame leaves the meshes with the
  // caller. With a frame that only shifts x by 10, a world vertex at x = 12 lands at 2.
  const util::Matrix<double> inverse = frame.invert();
  std::vector<util::Mesh*> owned;
  for (std::unique_ptr<util::Mesh>& mesh : meshes) {
    mesh->transform(inverse);
    owned.push_back(mesh.release());
  }
  meshes.clear();
  shape->setGeometryProxy(GeometryAssetProxyRef(new GeometryAssetProxy(kRestoredProxyName, owned)));
  shape->fitScopeToGeometry(false);
  shape->mTrimPlanes.clear();
  return shape.release();
}

} // namespace restore
