//===- codecs/unreal/ds/SceneFactory.h - New, empty elements --------------===//
#ifndef VRD_CODECS_UNREAL_DS_SCENEFACTORY_H
#define VRD_CODECS_UNREAL_DS_SCENEFACTORY_H

#include "codecs/unreal/ds/ActorElement.h"
#include "codecs/unreal/ds/KeyValueProperty.h"
#include "codecs/unreal/ds/MaterialInstance.h"
#include "codecs/unreal/ds/MetaDataElement.h"
#include "codecs/unreal/ds/PbrMaterial.h"
#include "codecs/unreal/ds/Scene.h"
#include "codecs/unreal/ds/SharedPointers.h"
#include "codecs/unreal/ds/TextureElement.h"
#include "codecs/unreal/ds/VariantElements.h"

namespace unreal::ds {

/// Each function answers a fresh element with the given name (null: empty)
/// and every other field at its default. The creations of actors, metadata
/// and variants are recorded with their thread (they belong on the caller's).
class FDatasmithSceneFactory {
public:
  static TSharedRef<IDatasmithScene> CreateScene(const wchar_t* name);
  static TSharedRef<IDatasmithTextureElement> CreateTexture(const wchar_t* name);
  static TSharedRef<IDatasmithKeyValueProperty> CreateKeyValueProperty(const wchar_t* name);
  static TSharedRef<IDatasmithMaterialInstanceElement> CreateMaterialInstance(const wchar_t* name);
  static TSharedRef<IDatasmithUEPbrMaterialElement> CreateUEPbrMaterial(const wchar_t* name);
  static TSharedRef<IDatasmithActorElement> CreateActor(const wchar_t* name);
  static TSharedRef<IDatasmithMeshActorElement> CreateMeshActor(const wchar_t* name);
  static TSharedRef<IDatasmithHierarchicalInstancedStaticMeshActorElement>
  CreateHierarchicalInstanceStaticMeshActor(const wchar_t* name);
  static TSharedRef<IDatasmithLandscapeElement> CreateLandscape(const wchar_t* name);
  static TSharedRef<IDatasmithMetaDataElement> CreateMetaData(const wchar_t* name);
  static TSharedRef<IDatasmithVariantElement> CreateVariant(const wchar_t* name);
  static TSharedRef<IDatasmithVariantSetElement> CreateVariantSet(const wchar_t* name);
  static TSharedRef<IDatasmithLevelVariantSetsElement> CreateLevelVariantSets(const wchar_t* name);
  static TSharedRef<IDatasmithPropertyCaptureElement> CreatePropertyCapture();
  static TSharedRef<IDatasmithActorBindingElement> CreateActorBinding();
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_SCENEFACTORY_H
