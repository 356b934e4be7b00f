//===- codecs/unreal/ds/MeshFile.h - The mesh file of one mesh element ----===//
//
// The layer's own binary layout (docs/datasmith-mesh.md): a mesh with its
// levels of detail and its collision mesh. No engine reads it.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_DS_MESHFILE_H
#define VRD_CODECS_UNREAL_DS_MESHFILE_H

#include <cstdint>
#include <filesystem>
#include <string>

namespace unreal::ds {

class FDatasmithMesh;

/// The extension of mesh files.
inline constexpr const char* MESH_FILE_EXTENSION = ".udsmesh";

/// Writes \p mesh (its levels after it) to \p path, replacing a file there.
/// \p collisionMesh may be null (none) or \p mesh itself (stored as a
/// reference to the base mesh). Answers the empty text on success, else the
/// reason; a partly written file is removed.
std::string writeMeshFile(const std::filesystem::path& path, const std::wstring& name, const FDatasmithMesh& mesh,
                          const FDatasmithMesh* collisionMesh, uint32_t lightmapMode);

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_MESHFILE_H
