//===- codecs/usd/USDEncoderState.h - The working state of one encoder run ===//
//
// One generate call of the USD encoder: its output root and stage folder,
// the layers with their prepared names, the prototype layers, the stages it
// opened, the name namespaces and the encode preparator. Stages are saved
// once, in finishOutput; the temporary folders go with the state, however
// the run ends.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDENCODERSTATE_H
#define VRD_CODECS_USD_USDENCODERSTATE_H

#include "codecs/usd/USDMaterialKey.h"
#include "codecs/usd/USDNamePreparator.h"
#include "codecs/usd/USDOutput.h"
#include "codecs/usd/USDPluginHelpers.h"
#include "codecs/usd/USDPrototypeKey.h"
#include "codecs/usd/USDScopedFiles.h"
#include "codecs/usd/usdio/Path.h"
#include "codecs/usd/usdio/Stage.h"

#include "vrdx/EncodePreparator.h"
#include "vrdx/NamePreparator.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vrd {
class AttributeMap;
class Callbacks;
class FileOutputCallbacks;
} // namespace vrd
namespace vrdx {
class Material;
class Texture;
} // namespace vrdx

namespace usd {

/// The stage of a prototype layer and its prototype prim (empty for the
/// instances without a prototype).
struct PrototypeRef {
  std::shared_ptr<usdio::Stage> stage;
  usdio::Path primPath;
};

/// Orders textures by their content, so that equal runs list them alike.
struct TextureOrder {
  bool operator()(const std::shared_ptr<vrdx::Texture>& a, const std::shared_ptr<vrdx::Texture>& b) const;
};

/// The layer names split at "/" into components, each legal and unique
/// within its parent; a component shared by several names keeps one form.
std::vector<std::vector<std::wstring>> prepareLayerNames(const std::vector<std::wstring>& names,
                                                         const vrdx::NamePreparator& preparator);

class USDEncoderState {
public:
  explicit USDEncoderState(vrd::Callbacks* callbacks);
  ~USDEncoderState();
  USDEncoderState(const USDEncoderState&) = delete;
  USDEncoderState& operator=(const USDEncoderState&) = delete;

  /// Reads the options, then sets up the namespaces, the output folders and
  /// the layers. Throws std::invalid_argument for a missing output path or,
  /// writing straight to it, an existing stage folder.
  void readOptions(const vrd::AttributeMap& options);

  int32_t getLayerIndex(size_t initialShapeIndex) const;
  int32_t validateLayerIndex(int32_t layerIndex) const;
  const std::vector<std::string>& getLayerNamePath(int32_t layerIndex) const;
  usdio::Path getLayerPrimPath(int32_t layerIndex) const;
  std::shared_ptr<usdio::Stage> getLayerStage(int32_t layerIndex);
  std::shared_ptr<usdio::Stage> getRootStage();
  usdio::Prim defineRootPrim();
  std::shared_ptr<usdio::Stage> getMaterialsStage();

  std::string prepareInitialShapeName(const std::wstring& name);
  std::string prepareShapeName(const std::wstring& name);
  std::string preparePrimName(const std::wstring& name);
  std::string prepareMaterialName(const vrdx::Material& material);

  /// The finalized instances moved so that their centre-bottom is at the
  /// origin; translationBack() moves them back, plus the global offset.
  std::vector<vrdx::EncodePreparator::FinalizedInstance> fetchCenteredInstances();
  const std::array<double, 3>& translationBack() const { return mTranslationBack; }

  const PrototypeRef& getPrototypeLayer(const vrdx::EncodePreparator::FinalizedInstance& instance);
  std::wstring prototypeNameForGeometry(const PrototypeKey& key) const;

  std::string prototypeReferencePath(const usdio::Stage& stage) const;
  std::string relativeLayerPath(const usdio::Stage& layer, const usdio::Stage& from) const;
  std::string relativeMaterialsLayerPath(const usdio::Stage& from) const;
  std::string relativeTexturePath(const usdio::Stage& from, const std::wstring& textureFileName) const;

  /// The name an exported texture got; std::out_of_range "invalid map<K, T>
  /// key" for one never exported.
  const std::wstring& getTextureFileName(const std::shared_ptr<vrdx::Texture>& texture) const;
  /// The name an exported texture got; null for one never exported.
  const std::wstring* findTextureFileName(const std::shared_ptr<vrdx::Texture>& texture) const;
  /// Writes \p texture into the textures folder and records its name.
  std::wstring exportTexture(const std::shared_ptr<vrdx::Texture>& texture);

  /// The path in the materials layer of each material written, by value and
  /// UV flags.
  using MaterialCache = std::map<MaterialKey, usdio::Path, MaterialKeyOrder>;
  MaterialCache& getMaterialCache() { return mMaterials; }

  /// \p relative (with an extension) legal and unique among the run's layer
  /// files, keeping its extension.
  std::wstring uniqueRelativePath(const std::wstring& relative);

  /// Saves every stage, packs the package when asked and delivers the files
  /// to the host unless they stay in the output path.
  void finishOutput(const vrd::AttributeMap& options);
  std::vector<OutputFile> collectOutputFiles() const;

  vrdx::EncodePreparator& getEncodePreparator() { return *mEncodePreparator; }
  vrdx::EncodePreparator::PreparationFlags& getPreparationFlags() { return mFlags; }
  const std::wstring& getBaseName() const { return mBaseName; }
  const std::wstring& getOutputRoot() const { return mOutputRoot->getPath(); }
  const std::wstring& getStageDirectory() const { return mStageDir->getPath(); }
  const std::wstring& getRootLayerPath() const { return mRootLayerPath; }
  const std::wstring& getMaterialsLayerPath() const { return mMaterialsLayerPath; }
  const std::wstring& getTexturesDirectory() const { return mTexturesDir; }
  size_t getLayerCount() const { return mLayerNamePaths.size(); }

  /// For tests: the size of the chunk files are delivered through.
  void setStreamChunkSize(size_t size) { mChunkSize = size; }
  /// For tests: the size look-up of the package writer.
  void setPackageSizeProbe(usdio::UsdzWriter::SizeProbe probe) { mSizeProbe = std::move(probe); }

private:
  struct FileCallbacksDeleter {
    void operator()(vrd::FileOutputCallbacks* callbacks) const;
  };

  void setupNamespaces();
  void setupOutputPaths(const vrd::AttributeMap& options);
  void setupLayers(const vrd::AttributeMap& options);
  const vrdx::NamePreparator::NamespaceInfoPtr& nameSpace(uint32_t kind) const;
  std::string prepared(const std::wstring& name, uint32_t kind);

  StageMap mStages;
  std::unique_ptr<USDScopedDir> mOutputRoot;
  std::unique_ptr<USDScopedDir> mStageDir;
  std::wstring mBaseName;
  bool mBypass = false;
  bool mUsdz = false;
  vrd::Callbacks* mCallbacks;
  std::wstring mRootLayerPath;
  std::vector<int32_t> mLayerMapping;
  std::vector<std::shared_ptr<usdio::Stage>> mLayerStages;
  std::vector<std::vector<std::string>> mLayerNamePaths;
  std::wstring mAssetsDir;
  std::map<PrototypeKey, PrototypeRef> mPrototypes;
  std::wstring mMaterialsLayerPath;
  std::wstring mTexturesDir;
  std::map<std::shared_ptr<vrdx::Texture>, std::wstring, TextureOrder> mTextureNames;
  MaterialCache mMaterials;
  std::unique_ptr<vrd::FileOutputCallbacks, FileCallbacksDeleter> mTextureCallbacks;
  std::array<double, 3> mGlobalOffset{{0.0, 0.0, 0.0}};
  std::array<double, 3> mTranslationBack{{0.0, 0.0, 0.0}};
  bool mTriangulate = false;
  int mMeshMerging = 0;
  // The name preparator comes before the encode preparator, which keeps it by reference.
  USDNamePreparator mNamePreparator;
  std::unordered_map<uint32_t, vrdx::NamePreparator::NamespaceInfoPtr> mNamespaces;
  std::shared_ptr<vrdx::EncodePreparator> mEncodePreparator;
  vrdx::EncodePreparator::PreparationFlags mFlags;
  size_t mChunkSize = StreamChunk::kDefaultSize;
  usdio::UsdzWriter::SizeProbe mSizeProbe;
};

} // namespace usd

#endif // VRD_CODECS_USD_USDENCODERSTATE_H
