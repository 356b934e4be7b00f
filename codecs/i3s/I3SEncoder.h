//===- codecs/i3s/I3SEncoder.h - Generated models as I3S scene layers -----===//
#ifndef VRD_CODECS_I3S_I3SENCODER_H
#define VRD_CODECS_I3S_I3SENCODER_H

#include "codecs/common/EncoderBase.h"
#include "codecs/i3s/Layer.h"

#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/EncodePreparator.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class InitialShape;
class SimpleOutputCallbacks;
} // namespace vrd
namespace vrdx {
class Material;
}

class I3SCoordSys;

namespace i3s {

class Writer;

/// The layer of one initial shape and the settings it is encoded with.
struct LayerSettings {
  size_t layerIndex = 0;
  bool backfaceCulling = false;
  bool emitReports = true;
  int32_t featureGranularity = 0;
};

/// The order in which node contents group meshes by material: materials
/// equal under it share one material definition. Textures are compared by
/// validity and pixel format only, colours not at all: the textures go into
/// the node's atlas and colours travel per vertex.
bool materialDefinitionLess(const std::shared_ptr<vrdx::Material>& a, const std::shared_ptr<vrdx::Material>& b);

} // namespace i3s

/// Everything of one run, from init to finish.
struct I3SEncodeState {
  I3SEncodeState();
  ~I3SEncodeState();

  bool ignoreLayers = true;
  std::wstring baseName;
  std::wstring outputPath;
  bool skipExisting = false;
  std::map<std::wstring, size_t> layerIndexByUID;
  vrd::SimpleOutputCallbacks* callbacks = nullptr;
  std::shared_ptr<I3SCoordSys> coordinateSystem;
  std::vector<std::unique_ptr<i3s::Layer>> layers;
  int32_t maxDepth = 2;
  bool compression = true;
  bool writePackage = true;
  bool writeLog = false;
  vrdx::EncodePreparator::PreparationFlags preparationFlags;
  vrdx::DefaultNamePreparator namePreparator{L"_", L"_"};
  vrdx::NamePreparator::NamespaceInfoPtr materialNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr meshNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr fileNamespace;
  bool backfaceCulling = false;
  bool emitReports = true;
  int32_t featureGranularity = 0;
  std::vector<std::wstring> layerUIDs;
  std::vector<std::string> layerNames;
  std::vector<int32_t> layerFeatureGranularities;
  std::vector<bool> layerBackfaceCulling;
  /// The ids of the layers and their stores.
  i3s::UuidSource uuids = i3s::randomUuidSource();

  void readOptions(const vrd::AttributeMap& options);
  void createCoordinateSystem(const vrd::AttributeMap& options);
  void createLayers();
  i3s::LayerSettings getLayerSettings(const vrd::InitialShape& initialShape) const;

  /// The package name of layer \p layerIndex, legal and unique among the
  /// run's file names (each call takes a name).
  std::wstring makePackageName(size_t layerIndex);
  /// Whether "existingFiles" SKIP keeps the package \p fileName from being
  /// written: something exists at outputPath/fileName.
  bool skipsPackage(const std::wstring& fileName) const;
  /// "<baseName>/layers/<layerIndex>/".
  std::wstring makeFolderPrefix(size_t layerIndex) const;
  /// The writers of a package and of a folder, behind gzip with compression.
  std::unique_ptr<i3s::Writer> createPackageWriter(const std::wstring& fileName) const;
  std::unique_ptr<i3s::Writer> createFolderWriter(size_t layerIndex) const;
};

/// Writes the generated models as I3S scene layers: one package, or one
/// folder tree, per layer. Nothing is written before finish.
class I3SEncoder : public common::EncoderBase<I3SEncoder> {
public:
  I3SEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~I3SEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  using vrdx::Encoder::encode;
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;

  I3SEncodeState& getState() { return *mState; }

private:
  void writeLayerPackage(i3s::Layer& layer);
  void writeLayerFolder(i3s::Layer& layer);

  std::unique_ptr<I3SEncodeState> mState;
};

#endif // VRD_CODECS_I3S_I3SENCODER_H
