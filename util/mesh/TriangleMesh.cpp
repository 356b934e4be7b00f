//===- util/mesh/TriangleMesh.cpp - Compact indexed triangle meshes -------===//
#include "util/TriangleMesh.h"

namespace util {

// Holds triangle data in lists it owns and computes the bounding box on first request. Missing
// positions or indices become empty lists, while normals, UVs and edges may stay null.
TriangleMesh::TriangleMesh(std::unique_ptr<Points> positions, std::unique_ptr<Points> normals,
                           std::unique_ptr<UVList> uvs, std::unique_ptr<IndexList> indices,
                           std::unique_ptr<IndexList> edges)
    : mPositions(positions ? std::move(positions) : std::make_unique<Points>()), mNormals(std::move(normals)),
      mUVs(std::move(uvs)), mIndices(indices ? std::move(indices) : std::make_unique<IndexList>()),
      mEdges(std::move(edges)) {}

TriangleMesh::~TriangleMesh() = default;

const BoundingBox* TriangleMesh::getBoundingBox() const {
  std::lock_guard<std::mutex> lock(mMutex);
  // The box is stored only once complete, and later calls return the same pointer, owned by the
  // mesh.
  if (!mBoundingBox) {
    auto box = std::make_unique<BoundingBox>();
    computeBoundingBox(*box, *mPositions);
    mBoundingBox = std::move(box);
  }
  return mBoundingBox.get();
}

} // namespace util
