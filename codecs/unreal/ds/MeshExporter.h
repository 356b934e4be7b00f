//===- codecs/unreal/ds/MeshExporter.h - Meshes into mesh files -----------===//
#ifndef VRD_CODECS_UNREAL_DS_MESHEXPORTER_H
#define VRD_CODECS_UNREAL_DS_MESHEXPORTER_H

#include "codecs/unreal/ds/MeshElement.h"
#include "codecs/unreal/ds/SharedPointers.h"

#include <cstdint>

namespace unreal::ds {

class FDatasmithMesh;

/// How the engine is to make lightmap coordinates; stored in the mesh file
/// as given.
enum class EDSExportLightmapUV : uint8_t {};

/// Writes meshes as mesh files (MeshFile.h).
class FDatasmithMeshExporter {
public:
  /// Writes \p mesh with its levels and \p collisionMesh (may be null, or
  /// \p mesh itself) as <folder>/<file name>.udsmesh, creating the folder
  /// when missing. The file name is \p name through
  /// FDatasmithUtils::SanitizeFileName, joined inside the folder. Answers a
  /// mesh element named \p name whose file is the written path; answers an
  /// empty pointer, records the reason (recordError) and leaves no file
  /// when the name is empty or the file cannot be written.
  TSharedPtr<IDatasmithMeshElement> ExportToUObject(const wchar_t* folder, const wchar_t* name,
                                                    const FDatasmithMesh& mesh, const FDatasmithMesh* collisionMesh,
                                                    EDSExportLightmapUV lightmapMode);
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_MESHEXPORTER_H
