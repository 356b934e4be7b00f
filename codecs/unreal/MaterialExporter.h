//===- codecs/unreal/MaterialExporter.h - One element per material --------===//
//
// Names every material of an encoder run, picks its converter, runs it and
// adds the element to the scene, once per (material, UV channel set): the
// meshes ask for their slots' material names, the encoder for the
// landscape material. It owns the texture element names the converters
// share and the namespaces of material, texture element and file names.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_UNREAL_MATERIALEXPORTER_H
#define VRD_CODECS_UNREAL_MATERIALEXPORTER_H

#include "codecs/unreal/MaterialConverter.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace unreal {

/// A material element's cache key: (material, channel set).
using MaterialKey = std::pair<std::shared_ptr<vrdx::Material>, ChannelSet>;
/// The channel sets first (element by element, a proper prefix first), then
/// the materials' content order (an empty material first): the order of the
/// meshes' material slot tables.
struct MaterialKeyLess {
  bool operator()(const MaterialKey& a, const MaterialKey& b) const;
};
/// (blend mode of the request that made the element, element name) by key.
using MaterialNameMap = std::map<MaterialKey, std::pair<int, std::wstring>, MaterialKeyLess>;

class UnrealMaterialExporter {
public:
  /// Makes the namespaces of material names, texture element names and
  /// texture file names, in this order, with \p namePreparator.
  UnrealMaterialExporter(ds::TSharedRef<ds::IDatasmithScene> scene,
                         std::shared_ptr<vrdx::NamePreparator> namePreparator, std::wstring baseName,
                         std::wstring assetsPath, bool useUnrealBaseMaterials);
  UnrealMaterialExporter(const UnrealMaterialExporter&) = delete;
  UnrealMaterialExporter& operator=(const UnrealMaterialExporter&) = delete;

  /// The element name of \p material on \p channels, converted and added to
  /// the scene on the first request of the key. With \p hasAtlas the cache
  /// is neither read nor filled: every request makes an element. A cached
  /// key answers its name whatever \p blendMode. A request that throws
  /// stores nothing.
  std::wstring getMaterialName(const std::shared_ptr<vrdx::Material>& material, const ChannelSet& channels,
                               bool hasAtlas, int blendMode);

  /// A new landscape material "M_<name>" of \p material for a landscape of
  /// \p sizeX by \p sizeY, added to the scene; its name shares the
  /// materials' namespace. Never cached.
  std::wstring exportLandscapeMaterial(const std::shared_ptr<vrdx::Material>& material, double sizeX,
                                       double sizeY);

  const MaterialNameMap& getMaterialNames() const { return mMaterialNames; }
  const TextureNameMap& getTextureNames() const { return mTextureNames; }
  const std::wstring& getBaseName() const { return mBaseName; }

private:
  /// The name (legal, unique without the prefix, then \p prefix in front).
  std::wstring elementName(const vrdx::Material& material, const wchar_t* prefix) const;
  std::wstring exportMaterial(const std::shared_ptr<vrdx::Material>& material, const ChannelSet& channels,
                              bool hasAtlas, int blendMode);

  MaterialNameMap mMaterialNames;
  TextureNameMap mTextureNames;
  ds::TSharedRef<ds::IDatasmithScene> mScene;
  std::shared_ptr<vrdx::NamePreparator> mNamePreparator;
  std::wstring mBaseName;
  bool mUseUnrealBaseMaterials;
  std::wstring mAssetsPath;
  vrdx::NamePreparator::NamespaceInfoPtr mMaterialNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr mTextureElementNamespace;
  vrdx::NamePreparator::NamespaceInfoPtr mTextureFileNamespace;
};

} // namespace unreal

#endif // VRD_CODECS_UNREAL_MATERIALEXPORTER_H
