//===- codecs/unreal/ds/Scene.h - What one export writes ------------------===//
#ifndef VRD_CODECS_UNREAL_DS_SCENE_H
#define VRD_CODECS_UNREAL_DS_SCENE_H

#include "codecs/unreal/ds/ActorElement.h"
#include "codecs/unreal/ds/Element.h"
#include "codecs/unreal/ds/MaterialInstance.h"
#include "codecs/unreal/ds/MeshElement.h"
#include "codecs/unreal/ds/MetaDataElement.h"
#include "codecs/unreal/ds/SharedPointers.h"
#include "codecs/unreal/ds/TextureElement.h"
#include "codecs/unreal/ds/VariantElements.h"

#include <cstdint>
#include <string>
#include <vector>

namespace unreal::ds {

/// The elements of one export, each list in adding order, and the texts
/// that name the application that made it (empty at first). Adding an
/// empty pointer is refused with std::invalid_argument; an element added
/// twice is listed twice. Adding actors, metadata and variant sets and
/// setting the texts are recorded with their thread.
class IDatasmithScene : public IDatasmithElement {
public:
  using IDatasmithElement::IDatasmithElement;

  void AddMaterial(const TSharedPtr<IDatasmithBaseMaterialElement>& material);
  void AddTexture(const TSharedPtr<IDatasmithTextureElement>& texture);
  void AddMesh(const TSharedPtr<IDatasmithMeshElement>& mesh);
  /// A root actor; its children come with it.
  void AddActor(const TSharedPtr<IDatasmithActorElement>& actor);
  void AddMetaData(const TSharedPtr<IDatasmithMetaDataElement>& metaData);
  void AddLevelVariantSets(const TSharedPtr<IDatasmithLevelVariantSetsElement>& sets);

  void SetHost(const wchar_t* host);
  void SetProductName(const wchar_t* name);
  void SetProductVersion(const wchar_t* version);
  void SetVendor(const wchar_t* vendor);
  const wchar_t* GetHost() const { return mHost.c_str(); }
  const wchar_t* GetProductName() const { return mProductName.c_str(); }
  const wchar_t* GetProductVersion() const { return mProductVersion.c_str(); }
  const wchar_t* GetVendor() const { return mVendor.c_str(); }

  int32_t GetMaterialsCount() const { return static_cast<int32_t>(mMaterials.size()); }
  int32_t GetTexturesCount() const { return static_cast<int32_t>(mTextures.size()); }
  int32_t GetMeshesCount() const { return static_cast<int32_t>(mMeshes.size()); }
  int32_t GetActorsCount() const { return static_cast<int32_t>(mActors.size()); }
  int32_t GetMetaDataCount() const { return static_cast<int32_t>(mMetaData.size()); }
  int32_t GetLevelVariantSetsCount() const { return static_cast<int32_t>(mLevelVariantSets.size()); }
  /// Each throws std::out_of_range outside [0, count).
  const TSharedPtr<IDatasmithBaseMaterialElement>& GetMaterial(int32_t index) const {
    return mMaterials.at(static_cast<std::size_t>(index));
  }
  const TSharedPtr<IDatasmithTextureElement>& GetTexture(int32_t index) const {
    return mTextures.at(static_cast<std::size_t>(index));
  }
  const TSharedPtr<IDatasmithMeshElement>& GetMesh(int32_t index) const {
    return mMeshes.at(static_cast<std::size_t>(index));
  }
  const TSharedPtr<IDatasmithActorElement>& GetActor(int32_t index) const {
    return mActors.at(static_cast<std::size_t>(index));
  }
  const TSharedPtr<IDatasmithMetaDataElement>& GetMetaData(int32_t index) const {
    return mMetaData.at(static_cast<std::size_t>(index));
  }
  const TSharedPtr<IDatasmithLevelVariantSetsElement>& GetLevelVariantSets(int32_t index) const {
    return mLevelVariantSets.at(static_cast<std::size_t>(index));
  }

private:
  std::vector<TSharedPtr<IDatasmithBaseMaterialElement>> mMaterials;
  std::vector<TSharedPtr<IDatasmithTextureElement>> mTextures;
  std::vector<TSharedPtr<IDatasmithMeshElement>> mMeshes;
  std::vector<TSharedPtr<IDatasmithActorElement>> mActors;
  std::vector<TSharedPtr<IDatasmithMetaDataElement>> mMetaData;
  std::vector<TSharedPtr<IDatasmithLevelVariantSetsElement>> mLevelVariantSets;
  std::wstring mHost;
  std::wstring mProductName;
  std::wstring mProductVersion;
  std::wstring mVendor;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_SCENE_H
