//===- codecs/fbx/FBXMeshConversion.h - Prepared meshes as FBX meshes -----===//
#ifndef VRD_CODECS_FBX_FBXMESHCONVERSION_H
#define VRD_CODECS_FBX_FBXMESHCONVERSION_H

#include "codecs/fbx/fbxio/Scene.h"

#include <functional>

namespace vrdx {
class Mesh;
}

namespace fbx {

/// What the options make of a mesh: holes written as polygons after their
/// outer face, normals indexed or one per corner, uv sets none, the first
/// or all.
struct MeshConversionSettings {
  bool writeHoles = false; ///< triangulateMeshes off and facesWithHoles PASS
  bool indexedNormals = true;
  int textureCoordinates = 2; ///< 0 none, 1 first, 2 all
};

/// Fills \p out (a mesh of the scene) from \p mesh: control points, the
/// outer faces in order each followed by its holes when they are written,
/// smoothing, hole flags, normals and the uv layers "uvSetN".
void convertMesh(const vrdx::Mesh& mesh, const MeshConversionSettings& settings, fbxio::Mesh& out);

} // namespace fbx

#endif // VRD_CODECS_FBX_FBXMESHCONVERSION_H
