//===- codecs/vob/VOBMeshConversion.h - One prepared mesh as a VOB mesh ---===//
#ifndef VRD_CODECS_VOB_VOBMESHCONVERSION_H
#define VRD_CODECS_VOB_VOBMESHCONVERSION_H

#include "codecs/vob/vxp/Handle.h"

#include <cstdint>

namespace vrdx {
class Mesh;
}

namespace vob {

/// A layer mesh of a prepared, triangulated \p mesh in Vue axes, with
/// normals and (with \p textureCoordinates, when the mesh has them) uv set 0
/// indexed like the vertices, and one sub-mesh of \p materialIndex. Faces of
/// other than three corners are left out; \p faceCount answers the
/// triangles written. Only with the export lock held. Throws std::bad_alloc
/// when the layer refuses the mesh's size.
vxp::Handle convertMesh(const vrdx::Mesh& mesh, bool textureCoordinates, int32_t materialIndex, uint32_t& faceCount);

} // namespace vob

#endif // VRD_CODECS_VOB_VOBMESHCONVERSION_H
