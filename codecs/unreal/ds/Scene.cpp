//===- codecs/unreal/ds/Scene.cpp - What one export writes ----------------===//
#include "codecs/unreal/ds/Scene.h"
#include "codecs/unreal/ds/SceneFactory.h"

#include "codecs/unreal/ds/CallLog.h"
#include "codecs/unreal/ds/String.h"

#include <stdexcept>

namespace unreal::ds {

namespace {

template <typename T> void append(std::vector<TSharedPtr<T>>& list, const TSharedPtr<T>& element, const char* what) {
  if (!element)
    throw std::invalid_argument(std::string(what) + ": empty element");
  list.push_back(element);
}

std::string utf8(const wchar_t* text) {
  return FString(text).toUTF8();
}

template <typename T> TSharedRef<T> created(const char* function, const wchar_t* name) {
  recordCall(function, utf8(name));
  return MakeShared<T>(name);
}

} // namespace

void IDatasmithScene::AddMaterial(const TSharedPtr<IDatasmithBaseMaterialElement>& material) {
  append(mMaterials, material, "AddMaterial");
}

void IDatasmithScene::AddTexture(const TSharedPtr<IDatasmithTextureElement>& texture) {
  append(mTextures, texture, "AddTexture");
}

void IDatasmithScene::AddMesh(const TSharedPtr<IDatasmithMeshElement>& mesh) {
  append(mMeshes, mesh, "AddMesh");
}

void IDatasmithScene::AddActor(const TSharedPtr<IDatasmithActorElement>& actor) {
  append(mActors, actor, "AddActor");
  recordCall("IDatasmithScene::AddActor", utf8(actor->GetName()));
}

void IDatasmithScene::AddMetaData(const TSharedPtr<IDatasmithMetaDataElement>& metaData) {
  append(mMetaData, metaData, "AddMetaData");
  recordCall("IDatasmithScene::AddMetaData", utf8(metaData->GetName()));
}

void IDatasmithScene::AddLevelVariantSets(const TSharedPtr<IDatasmithLevelVariantSetsElement>& sets) {
  append(mLevelVariantSets, sets, "AddLevelVariantSets");
  recordCall("IDatasmithScene::AddLevelVariantSets", utf8(sets->GetName()));
}

void IDatasmithScene::SetHost(const wchar_t* host) {
  mHost = host != nullptr ? host : L"";
  recordCall("IDatasmithScene::SetHost", utf8(host));
}

void IDatasmithScene::SetProductName(const wchar_t* name) {
  mProductName = name != nullptr ? name : L"";
  recordCall("IDatasmithScene::SetProductName", utf8(name));
}

void IDatasmithScene::SetProductVersion(const wchar_t* version) {
  mProductVersion = version != nullptr ? version : L"";
  recordCall("IDatasmithScene::SetProductVersion", utf8(version));
}

void IDatasmithScene::SetVendor(const wchar_t* vendor) {
  mVendor = vendor != nullptr ? vendor : L"";
  recordCall("IDatasmithScene::SetVendor", utf8(vendor));
}

TSharedRef<IDatasmithScene> FDatasmithSceneFactory::CreateScene(const wchar_t* name) {
  return MakeShared<IDatasmithScene>(name);
}

TSharedRef<IDatasmithTextureElement> FDatasmithSceneFactory::CreateTexture(const wchar_t* name) {
  return MakeShared<IDatasmithTextureElement>(name);
}

TSharedRef<IDatasmithKeyValueProperty> FDatasmithSceneFactory::CreateKeyValueProperty(const wchar_t* name) {
  return MakeShared<IDatasmithKeyValueProperty>(name);
}

TSharedRef<IDatasmithMaterialInstanceElement> FDatasmithSceneFactory::CreateMaterialInstance(const wchar_t* name) {
  return MakeShared<IDatasmithMaterialInstanceElement>(name);
}

TSharedRef<IDatasmithUEPbrMaterialElement> FDatasmithSceneFactory::CreateUEPbrMaterial(const wchar_t* name) {
  return MakeShared<IDatasmithUEPbrMaterialElement>(name);
}

TSharedRef<IDatasmithActorElement> FDatasmithSceneFactory::CreateActor(const wchar_t* name) {
  return created<IDatasmithActorElement>("FDatasmithSceneFactory::CreateActor", name);
}

TSharedRef<IDatasmithMeshActorElement> FDatasmithSceneFactory::CreateMeshActor(const wchar_t* name) {
  return created<IDatasmithMeshActorElement>("FDatasmithSceneFactory::CreateMeshActor", name);
}

TSharedRef<IDatasmithHierarchicalInstancedStaticMeshActorElement>
FDatasmithSceneFactory::CreateHierarchicalInstanceStaticMeshActor(const wchar_t* name) {
  return created<IDatasmithHierarchicalInstancedStaticMeshActorElement>(
      "FDatasmithSceneFactory::CreateHierarchicalInstanceStaticMeshActor", name);
}

TSharedRef<IDatasmithLandscapeElement> FDatasmithSceneFactory::CreateLandscape(const wchar_t* name) {
  return created<IDatasmithLandscapeElement>("FDatasmithSceneFactory::CreateLandscape", name);
}

TSharedRef<IDatasmithMetaDataElement> FDatasmithSceneFactory::CreateMetaData(const wchar_t* name) {
  return created<IDatasmithMetaDataElement>("FDatasmithSceneFactory::CreateMetaData", name);
}

TSharedRef<IDatasmithVariantElement> FDatasmithSceneFactory::CreateVariant(const wchar_t* name) {
  return created<IDatasmithVariantElement>("FDatasmithSceneFactory::CreateVariant", name);
}

TSharedRef<IDatasmithVariantSetElement> FDatasmithSceneFactory::CreateVariantSet(const wchar_t* name) {
  return created<IDatasmithVariantSetElement>("FDatasmithSceneFactory::CreateVariantSet", name);
}

TSharedRef<IDatasmithLevelVariantSetsElement> FDatasmithSceneFactory::CreateLevelVariantSets(const wchar_t* name) {
  return created<IDatasmithLevelVariantSetsElement>("FDatasmithSceneFactory::CreateLevelVariantSets", name);
}

TSharedRef<IDatasmithPropertyCaptureElement> FDatasmithSceneFactory::CreatePropertyCapture() {
  recordCall("FDatasmithSceneFactory::CreatePropertyCapture");
  return MakeShared<IDatasmithPropertyCaptureElement>();
}

TSharedRef<IDatasmithActorBindingElement> FDatasmithSceneFactory::CreateActorBinding() {
  recordCall("FDatasmithSceneFactory::CreateActorBinding");
  return MakeShared<IDatasmithActorBindingElement>();
}

} // namespace unreal::ds
