//===- codecs/fbx/fbxio/Manager.h - Owner of the objects of one file -------===//
#ifndef VRD_CODECS_FBX_FBXIO_MANAGER_H
#define VRD_CODECS_FBX_FBXIO_MANAGER_H

#include "codecs/fbx/fbxio/Exporter.h"
#include "codecs/fbx/fbxio/FormatRegistry.h"
#include "codecs/fbx/fbxio/IOSettings.h"
#include "codecs/fbx/fbxio/Importer.h"
#include "codecs/fbx/fbxio/Scene.h"

#include <memory>
#include <string>
#include <vector>

namespace fbxio {

/// Creates and owns every object of one import or export; destroying it
/// releases them all. There is no global state: each user makes its own.
class Manager {
public:
  Manager() = default;
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  const FormatRegistry& ioPluginRegistry() const { return mRegistry; }

  IOSettings& createIOSettings(const std::string& name);
  /// The settings importers and exporters of this manager use by default.
  void setIOSettings(IOSettings* settings) { mSettings = settings; }
  IOSettings* ioSettings() const { return mSettings; }

  Scene& createScene(const std::string& name);
  Importer& createImporter(const std::string& name);
  Exporter& createExporter(const std::string& name);

  /// Releases everything created here.
  void destroy();

private:
  FormatRegistry mRegistry;
  IOSettings* mSettings = nullptr;
  std::vector<std::unique_ptr<IOSettings>> mAllSettings;
  std::vector<std::unique_ptr<Scene>> mScenes;
  std::vector<std::unique_ptr<Importer>> mImporters;
  std::vector<std::unique_ptr<Exporter>> mExporters;
};

} // namespace fbxio

#endif
