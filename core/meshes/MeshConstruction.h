//===- core/meshes/MeshConstruction.h - Making meshes from builder data ---===//
#ifndef VRD_CORE_MESHES_MESHCONSTRUCTION_H
#define VRD_CORE_MESHES_MESHCONSTRUCTION_H

#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {

using FaceQueue = std::deque<MeshBuilder::FaceRecord>;

/// A mesh that takes over \p payload (whose index, count and offset arrays
/// are empty) with the flat arrays of \p faces, the encircling faces and the
/// box of the used vertices. The data must have passed the builder's check.
std::shared_ptr<Mesh> createMesh(Mesh::Payload* payload, const FaceQueue& faces);

/// Fills an empty \p payload and \p faces with the data of \p mesh; with a
/// matrix, coordinates and normals are transformed.
void copyFromMesh(Mesh::Payload* payload, FaceQueue* faces, const Mesh& mesh, const std::vector<double>* matrix);

/// The core's way to a builder's data: its conversions check a filled
/// builder and make the mesh themselves.
class MeshBuilderAccess {
public:
  static void checkAndClean(const MeshBuilder& builder, std::wstring* messages) { builder.checkAndClean(messages); }
  static Mesh::Payload& payload(MeshBuilder& builder) { return builder.payload(); }
  static FaceQueue& faces(MeshBuilder& builder) { return *builder.mFaces; }
};

} // namespace vrdx

#endif // VRD_CORE_MESHES_MESHCONSTRUCTION_H
