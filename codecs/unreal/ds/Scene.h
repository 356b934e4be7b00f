//===- codecs/unreal/ds/Scene.h - What one export writes ------------------===//
#ifndef VRD_CODECS_UNREAL_DS_SCENE_H
#define VRD_CODECS_UNREAL_DS_SCENE_H

#include "codecs/unreal/ds/Element.h"
#include "codecs/unreal/ds/MaterialInstance.h"
#include "codecs/unreal/ds/MeshElement.h"
#include "codecs/unreal/ds/SharedPointers.h"
#include "codecs/unreal/ds/TextureElement.h"

#include <cstdint>
#include <vector>

namespace unreal::ds {

/// The elements of one export, each list in adding order. Adding an empty
/// pointer is refused with std::invalid_argument; an element added twice is
/// listed twice.
class IDatasmithScene : public IDatasmithElement {
public:
  using IDatasmithElement::IDatasmithElement;

  void AddMaterial(const TSharedPtr<IDatasmithBaseMaterialElement>& material);
  void AddTexture(const TSharedPtr<IDatasmithTextureElement>& texture);
  void AddMesh(const TSharedPtr<IDatasmithMeshElement>& mesh);

  int32_t GetMaterialsCount() const { return static_cast<int32_t>(mMaterials.size()); }
  int32_t GetTexturesCount() const { return static_cast<int32_t>(mTextures.size()); }
  int32_t GetMeshesCount() const { return static_cast<int32_t>(mMeshes.size()); }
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

private:
  std::vector<TSharedPtr<IDatasmithBaseMaterialElement>> mMaterials;
  std::vector<TSharedPtr<IDatasmithTextureElement>> mTextures;
  std::vector<TSharedPtr<IDatasmithMeshElement>> mMeshes;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_SCENE_H
