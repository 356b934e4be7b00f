//===- core/tracking/GTNSubdivision.cpp - A shape taken apart -------------===//
#include "core/tracking/GTNSubdivision.h"

#include "util/Mesh.h"

#include <ostream>
#include <string>

// Keeps the geometry from before a split and verifies that the trackers of the pieces refer to it.
// Each child's mesh infos name a mesh of mGeometry, and their component trackers name vertices and
// elements of that mesh, so check tests these indices against the stored geometry and not against
// the node's own tracker. The subtree is descended into only when this level is consistent.
GTNSubdivision::GTNSubdivision(MeshTrackerPtr tracker, GeometryAssetProxyRef geometry, const util::Material& material,
                               bool restoreUnused)
    : GTNode(std::move(tracker)), mGeometry(std::move(geometry)), mMaterial(material), mRestoreUnused(restoreUnused) {}

GTNSubdivision::~GTNSubdivision() = default;

/// The number of elements root face indices count: points, else lines,
/// else faces.
static size_t countElements(const util::Mesh& mesh) {
  // The order of the tests matters: a mesh with 4 points and 2 faces counts 4 elements, so a root
  // face index of 3 is valid in it.
  if (!mesh.mPoints.empty())
    return mesh.mPoints.size();
  if (!mesh.mLines.empty())
    return mesh.mLines.size();
  return mesh.mFaces.size();
}

bool GTNSubdivision::check(std::ostream& out) const {
  bool valid = checkTracker(out);
  // Without geometry the count is 0, so every mesh info of a child is reported as out of range.
  const size_t meshCount = mGeometry ? mGeometry->mMeshes.size() : 0;
  for (const std::shared_ptr<GTNode>& child : mChildren) {
    if (!child) {
      out << "  GTNSubdivision has nullptr child!\n";
      valid = false;
      continue;
    }
    if (!child->mMeshTracker) {
      out << "  GTNSubdivision child has no mesh tracker!\n";
      valid = false;
      continue;
    }
    for (const MeshTracker::MeshInfo& info : child->mMeshTracker->mMeshInfos) {
      // With 2 root meshes the indices 0 and 1 pass and 2 is reported. The continue below keeps a
      // bad index from reaching the mMeshes access.
      if (info.mRootMeshIndex >= meshCount) {
        out << "  GTNSubdivision child has invalid root mesh index: " << std::to_string(info.mRootMeshIndex)
            << " >= " << std::to_string(meshCount) << "!\n";
        valid = false;
        continue;
      }
      if (!info.mComponentTracker)
        continue;
      const util::Mesh* root = mGeometry->mMeshes[info.mRootMeshIndex];
      // A null root mesh counts as having no vertices and no elements, so that each index into it
      // is reported instead of dereferencing the pointer.
      const size_t vertexCount = root ? root->mVertexCoords.size() : 0;
      const size_t elementCount = root ? countElements(*root) : 0;
      for (const ComponentTracker::VertexInfo& vertex : info.mComponentTracker->mVertexInfos)
        if (vertex.mRootVertexIndex != util::kNoIndex && vertex.mRootVertexIndex >= vertexCount) {
          out << "  GTNSubdivision child has invalid root vertex index: " << std::to_string(vertex.mRootVertexIndex)
              << " >= " << std::to_string(vertexCount) << "!\n";
          valid = false;
        }
      for (const uint32_t face : info.mComponentTracker->mRootFaceIndices)
        if (face >= elementCount) {
          out << "  GTNSubdivision child has invalid root face index: " << std::to_string(face)
              << " >= " << std::to_string(elementCount) << "!\n";
          valid = false;
        }
    }
  }
  if (!valid) {
    out << "GTNSubdivision::check() failed!\n";
    return false;
  }
  return checkChildren(out);
}
