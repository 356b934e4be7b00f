//===- codecs/unreal/ds/Scene.cpp - What one export writes ----------------===//
#include "codecs/unreal/ds/Scene.h"
#include "codecs/unreal/ds/SceneFactory.h"

#include <stdexcept>

namespace unreal::ds {

namespace {

template <typename T> void append(std::vector<TSharedPtr<T>>& list, const TSharedPtr<T>& element, const char* what) {
  if (!element)
    throw std::invalid_argument(std::string(what) + ": empty element");
  list.push_back(element);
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

} // namespace unreal::ds
