//===- codecs/unreal/ds/MeshExporter.cpp - Meshes into mesh files ---------===//
#include "codecs/unreal/ds/MeshExporter.h"

#include "codecs/unreal/ds/CallLog.h"
#include "codecs/unreal/ds/DatasmithUtils.h"
#include "codecs/unreal/ds/MeshFile.h"

#include "util/PathContainment.h"
#include "util/StringConversion.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace unreal::ds {

namespace {

TSharedPtr<IDatasmithMeshElement> refuse(const std::string& reason) {
  recordError("ExportToUObject: " + reason);
  return nullptr;
}

} // namespace

TSharedPtr<IDatasmithMeshElement> FDatasmithMeshExporter::ExportToUObject(const wchar_t* folder, const wchar_t* name,
                                                                          const FDatasmithMesh& mesh,
                                                                          const FDatasmithMesh* collisionMesh,
                                                                          EDSExportLightmapUV lightmapMode) {
  const FString folderText(folder);
  const FString nameText(name);
  recordCall("FDatasmithMeshExporter::ExportToUObject",
             folderText.toUTF8() + ", " + nameText.toUTF8() + ", " + std::to_string(unsigned(lightmapMode)));
  if (folderText.IsEmpty())
    return refuse("empty folder");
  if (nameText.IsEmpty())
    return refuse("empty mesh name");
  const std::filesystem::path base(folderText.toUTF8());
  const std::optional<std::filesystem::path> path =
      util::joinContained(base, FDatasmithUtils::SanitizeFileName(nameText).toUTF8() + MESH_FILE_EXTENSION);
  if (!path)
    return refuse("the name " + nameText.toUTF8() + " leaves the folder");
  std::error_code error;
  std::filesystem::create_directories(base, error);
  if (error)
    return refuse("cannot create " + base.string() + ": " + error.message());
  const std::string failure = writeMeshFile(*path, nameText.wide(), mesh, collisionMesh, unsigned(lightmapMode));
  if (!failure.empty())
    return refuse(failure);
  auto element = MakeShared<IDatasmithMeshElement>(name);
  element->SetFile(util::toUTF16FromUTF8(path->string()).c_str());
  return element;
}

} // namespace unreal::ds
