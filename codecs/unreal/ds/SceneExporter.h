//===- codecs/unreal/ds/SceneExporter.h - Where a scene is written --------===//
#ifndef VRD_CODECS_UNREAL_DS_SCENEEXPORTER_H
#define VRD_CODECS_UNREAL_DS_SCENEEXPORTER_H

#include "codecs/unreal/ds/Logger.h"
#include "codecs/unreal/ds/SharedPointers.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace unreal::ds {

class IDatasmithScene;

/// The name and folder of one exported scene; its meshes and textures go
/// into the assets folder beside the scene file. Every operation is
/// recorded with its thread; PreExport and Export belong on the plug-in's
/// worker.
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

  /// Where the failures of PreExport and Export go; none by default.
  void SetLogger(const TSharedPtr<FDatasmithLogger>& logger);

  /// Creates the assets folder (GetAssetsOutputPath), one level below an
  /// existing output path. A failure goes to the logger as a general error
  /// naming the folder; an empty output path or name creates nothing.
  void PreExport();

  /// Writes \p scene as <output path>/<name>.udatasmith (docs/datasmith-scene.md),
  /// replacing a file there. The name is taken as given, joined inside the
  /// output path: one that leaves it ("../x"), an empty name or an empty
  /// output path is refused. Answers true only when the whole file was
  /// written; otherwise nothing is left there and the logger gets one
  /// general error naming the path. Either way the logger also gets a
  /// texture error per texture element whose file does not exist and a
  /// missing-asset error per mesh actor naming no mesh element of the scene.
  /// \p cleanUpUnusedElements is recorded only: the layer keeps every
  /// element.
  bool Export(const TSharedPtr<IDatasmithScene>& scene, bool cleanUpUnusedElements);

private:
  void logGeneral(const std::wstring& text) const;

  std::wstring mName;
  std::wstring mOutputPath;
  TSharedPtr<FDatasmithLogger> mLogger;
  mutable std::wstring mAssetsPath;
};

/// Start-up, shut-down and garbage collection of the layer, made on the
/// plug-in's worker thread (recorded with their thread).
class FDatasmithExporterManager {
public:
  /// Always succeeds.
  static bool Initialize();
  static void Shutdown();
  /// The layer frees elements when their last reference goes, so there is
  /// nothing to collect; the call and its arguments are recorded.
  static void CollectGarbage(int32_t keepFlags, bool fullPurge);
};

/// Process-wide texture settings of exports, recorded when set; both start
/// at 0. The layer writes textures as they are, whatever they say.
class FDatasmithExportOptions {
public:
  static void SetResizeTexturesMode(int32_t mode);
  static int32_t GetResizeTexturesMode() { return sResizeTexturesMode.load(); }
  static void SetPathTexturesMode(int32_t mode);
  static int32_t GetPathTexturesMode() { return sPathTexturesMode.load(); }

private:
  static std::atomic<int32_t> sResizeTexturesMode;
  static std::atomic<int32_t> sPathTexturesMode;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_SCENEEXPORTER_H
