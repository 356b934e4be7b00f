//===- tests/core/meshes/MeshTestSupport.h - Peeking at mesh arrays -------===//
#ifndef VRD_TESTS_CORE_MESHES_MESHTESTSUPPORT_H
#define VRD_TESTS_CORE_MESHES_MESHTESTSUPPORT_H

#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <cstdint>
#include <vector>

namespace vrdtest {

// The payload is protected; a member pointer named through a derived class
// reads it without casting the mesh.
struct MeshPeek : vrdx::Mesh {
  using vrdx::Mesh::mPayload;
};

inline const vrdx::Mesh::Payload& payloadOf(const vrdx::Mesh& mesh) {
  return *(mesh.*(&MeshPeek::mPayload));
}

using Indices = std::vector<uint32_t>;

/// A square from (x0, 0, z0) to (x1, 0, z1), counter-clockwise seen from above.
inline void addSquare(vrdx::MeshBuilder& builder, double x0, double z0, double x1, double z1) {
  builder.addVertexCoords({x0, 0, z0, x0, 0, z1, x1, 0, z1, x1, 0, z0});
}

} // namespace vrdtest

#endif // VRD_TESTS_CORE_MESHES_MESHTESTSUPPORT_H
