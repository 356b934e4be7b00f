//===- codecs/unreal/ds/SceneExporter.cpp - Where a scene is written ------===//
#include "codecs/unreal/ds/SceneExporter.h"

#include "codecs/unreal/ds/ActorElement.h"
#include "codecs/unreal/ds/CallLog.h"
#include "codecs/unreal/ds/DatasmithUtils.h"
#include "codecs/unreal/ds/Scene.h"
#include "codecs/unreal/ds/SceneXml.h"

#include "util/PathContainment.h"
#include "util/StringConversion.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>

namespace unreal::ds {

namespace {

const wchar_t* const SCENE_FILE_EXTENSION = L".udatasmith";

void checkMeshActors(const IDatasmithActorElement& actor, const std::set<std::wstring>& meshes,
                     FDatasmithLogger& logger) {
  if (actor.GetActorKind() == IDatasmithActorElement::Kind::MeshActor ||
      actor.GetActorKind() == IDatasmithActorElement::Kind::HierarchicalInstancedStaticMeshActor) {
    const auto& meshActor = static_cast<const IDatasmithMeshActorElement&>(actor);
    if (meshes.count(meshActor.GetStaticMeshPathName()) == 0)
      logger.AddMissingAssetError((L"mesh actor " + std::wstring(actor.GetName()) + L" names no mesh element: " +
                                   meshActor.GetStaticMeshPathName())
                                      .c_str());
  }
  for (int32_t i = 0; i < actor.GetChildrenCount(); ++i)
    checkMeshActors(*actor.GetChild(i), meshes, logger);
}

// What an importer would miss; the scene file is written all the same.
void checkReferences(const IDatasmithScene& scene, FDatasmithLogger& logger) {
  for (int32_t i = 0; i < scene.GetTexturesCount(); ++i) {
    const IDatasmithTextureElement& texture = *scene.GetTexture(i);
    std::error_code error;
    const std::filesystem::path file(util::toUTF8FromUTF16(texture.GetFile()));
    if (!std::filesystem::is_regular_file(file, error))
      logger.AddTextureError((L"texture " + std::wstring(texture.GetName()) + L": missing file " +
                              texture.GetFile())
                                 .c_str());
  }
  std::set<std::wstring> meshes;
  for (int32_t i = 0; i < scene.GetMeshesCount(); ++i)
    meshes.insert(scene.GetMesh(i)->GetName());
  for (int32_t i = 0; i < scene.GetActorsCount(); ++i)
    checkMeshActors(*scene.GetActor(i), meshes, logger);
}

} // namespace

void FDatasmithSceneExporter::SetName(const wchar_t* name) {
  mName = name != nullptr ? name : L"";
  recordCall("FDatasmithSceneExporter::SetName", FString(mName).toUTF8());
}

void FDatasmithSceneExporter::SetOutputPath(const wchar_t* path) {
  mOutputPath = path != nullptr ? path : L"";
  recordCall("FDatasmithSceneExporter::SetOutputPath", FString(mOutputPath).toUTF8());
}

const wchar_t* FDatasmithSceneExporter::GetAssetsOutputPath() const {
  mAssetsPath = mOutputPath;
  // No leading "/" for an empty output path: that would name the root.
  if (!mAssetsPath.empty() && mAssetsPath.back() != L'/')
    mAssetsPath += L'/';
  mAssetsPath += FDatasmithUtils::SanitizeFileName(FString(mName)).wide();
  mAssetsPath += L"_Assets";
  return mAssetsPath.c_str();
}

void FDatasmithSceneExporter::SetLogger(const TSharedPtr<FDatasmithLogger>& logger) {
  mLogger = logger;
  recordCall("FDatasmithSceneExporter::SetLogger", logger ? "logger" : "none");
}

void FDatasmithSceneExporter::logGeneral(const std::wstring& text) const {
  recordError(util::toUTF8FromUTF16(text));
  if (mLogger)
    mLogger->AddGeneralError(text.c_str());
}

void FDatasmithSceneExporter::PreExport() {
  recordCall("FDatasmithSceneExporter::PreExport");
  if (mOutputPath.empty() || mName.empty())
    return;
  const std::wstring folder = GetAssetsOutputPath();
  std::error_code error;
  // One level only: a missing output path is the caller's mistake, not ours
  // to make up.
  std::filesystem::create_directory(std::filesystem::path(util::toUTF8FromUTF16(folder)), error);
  if (error)
    logGeneral(L"PreExport: cannot create " + folder + L": " + util::toUTF16FromUTF8(error.message()));
}

bool FDatasmithSceneExporter::Export(const TSharedPtr<IDatasmithScene>& scene, bool cleanUpUnusedElements) {
  recordCall("FDatasmithSceneExporter::Export", cleanUpUnusedElements ? "true" : "false");
  if (!scene) {
    logGeneral(L"Export: no scene");
    return false;
  }
  if (mLogger)
    checkReferences(*scene, *mLogger);
  if (mOutputPath.empty()) {
    logGeneral(L"Export: empty output path");
    return false;
  }
  if (mName.empty()) {
    logGeneral(L"Export: empty scene name");
    return false;
  }
  const std::optional<std::filesystem::path> path =
      util::joinContained(std::filesystem::path(util::toUTF8FromUTF16(mOutputPath)), mName + SCENE_FILE_EXTENSION);
  if (!path) {
    logGeneral(L"Export: the name " + mName + L" leaves the folder " + mOutputPath);
    return false;
  }
  const std::string reason = writeSceneFile(*path, *scene);
  if (reason.empty())
    return true;
  logGeneral(L"Export: " + util::toUTF16FromUTF8(reason));
  return false;
}

bool FDatasmithExporterManager::Initialize() {
  recordCall("FDatasmithExporterManager::Initialize");
  return true;
}

void FDatasmithExporterManager::Shutdown() {
  recordCall("FDatasmithExporterManager::Shutdown");
}

void FDatasmithExporterManager::CollectGarbage(int32_t keepFlags, bool fullPurge) {
  recordCall("FDatasmithExporterManager::CollectGarbage",
             std::to_string(keepFlags) + ", " + (fullPurge ? "true" : "false"));
}

std::atomic<int32_t> FDatasmithExportOptions::sResizeTexturesMode{0};
std::atomic<int32_t> FDatasmithExportOptions::sPathTexturesMode{0};

void FDatasmithExportOptions::SetResizeTexturesMode(int32_t mode) {
  sResizeTexturesMode.store(mode);
  recordCall("FDatasmithExportOptions::ResizeTexturesMode", std::to_string(mode));
}

void FDatasmithExportOptions::SetPathTexturesMode(int32_t mode) {
  sPathTexturesMode.store(mode);
  recordCall("FDatasmithExportOptions::PathTexturesMode", std::to_string(mode));
}

} // namespace unreal::ds
