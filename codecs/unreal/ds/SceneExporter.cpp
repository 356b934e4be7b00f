//===- codecs/unreal/ds/SceneExporter.cpp - Where a scene is written ------===//
#include "codecs/unreal/ds/SceneExporter.h"

#include "codecs/unreal/ds/CallLog.h"
#include "codecs/unreal/ds/DatasmithUtils.h"

namespace unreal::ds {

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

bool FDatasmithExporterManager::Initialize() {
  recordCall("FDatasmithExporterManager::Initialize");
  return true;
}

void FDatasmithExporterManager::Shutdown() {
  recordCall("FDatasmithExporterManager::Shutdown");
}

} // namespace unreal::ds
