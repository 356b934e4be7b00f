//===- codecs/fbx/fbxio/Manager.cpp - Owner of the objects of one file -----===//
#include "codecs/fbx/fbxio/Manager.h"

namespace fbxio {

// Creates settings, scenes, importers and exporters, and keeps each behind a unique_ptr, so
// returned references survive growth of the vectors until destroy.
IOSettings& Manager::createIOSettings(const std::string& name) {
  return *mAllSettings.emplace_back(std::make_unique<IOSettings>(name));
}

Scene& Manager::createScene(const std::string&) {
  return *mScenes.emplace_back(std::make_unique<Scene>());
}

Importer& Manager::createImporter(const std::string& name) {
  return *mImporters.emplace_back(std::make_unique<Importer>(name));
}

Exporter& Manager::createExporter(const std::string& name) {
  return *mExporters.emplace_back(std::make_unique<Exporter>(name));
}

void Manager::destroy() {
  mImporters.clear();
  mExporters.clear();
  mScenes.clear();
  // Reset because it may point at one of the settings released next.
  mSettings = nullptr;
  mAllSettings.clear();
}

} // namespace fbxio
