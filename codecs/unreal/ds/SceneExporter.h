//===- codecs/unreal/ds/SceneExporter.h - Where a scene is written --------===//
#ifndef VRD_CODECS_UNREAL_DS_SCENEEXPORTER_H
#define VRD_CODECS_UNREAL_DS_SCENEEXPORTER_H

#include <string>

namespace unreal::ds {

/// The name and folder of one exported scene; its meshes and textures go
/// into the assets folder beside the scene file.
class FDatasmithSceneExporter {
public:
  void SetName(const wchar_t* name);
  void SetOutputPath(const wchar_t* path);
  const wchar_t* GetName() const { return mName.c_str(); }
  const wchar_t* GetOutputPath() const { return mOutputPath.c_str(); }
  /// <output path>/<name>_Assets, the name through
  /// FDatasmithUtils::SanitizeFileName so that it names one folder inside
  /// the output path; one "/" between them even when the path ends in one; an empty output
  /// path gives <name>_Assets.
  const wchar_t* GetAssetsOutputPath() const;

private:
  std::wstring mName;
  std::wstring mOutputPath;
  mutable std::wstring mAssetsPath;
};

/// Start-up and shut-down of the layer, made on the plug-in's worker thread
/// (recorded with their thread).
class FDatasmithExporterManager {
public:
  /// Always succeeds.
  static bool Initialize();
  static void Shutdown();
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_SCENEEXPORTER_H
