//===- util/mesh/PointMarkerMesh.h - The shared point marker --------------===//
//
// Point records are drawn as instances of one low-poly sphere, "Sphere",
// filling the unit cube (centre (0.5, 0.5, 0.5), radius 0.5): two poles and
// three rings of eight vertices, 16 quads and 16 triangles, one normal per
// vertex.
//
//===----------------------------------------------------------------------===//
#ifndef UTIL_MESH_POINTMARKERMESH_H
#define UTIL_MESH_POINTMARKERMESH_H

#include "util/Mesh.h"

#include <memory>

namespace util {

/// The process-wide marker mesh, built by the first caller (concurrent first
/// callers wait for it); every call answers the same object, which lives
/// until the process ends. Callers only read it.
const std::shared_ptr<const Mesh>& getPointMarkerMesh();

} // namespace util

#endif // UTIL_MESH_POINTMARKERMESH_H
