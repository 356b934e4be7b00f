//===- util/triangulation/TriangleMeshCreation.cpp - Meshes for the tests -===//
#include "util/Triangulator.h"

namespace util {

// Triangulates over a copy of the mesh's vertices, so added crossing vertices never reach the mesh
// itself; mode passes through unchanged.
std::unique_ptr<TriangleMesh> createTriangleMesh(Triangulator& triangulator, const Mesh& mesh, int32_t mode) {
  return triangulator.triangulateToTriangleMesh(
      mesh, std::make_unique<TriangleMesh::Points>(mesh.mVertexCoords.begin(), mesh.mVertexCoords.end()), mode);
}

} // namespace util
