//===- codecs/unreal/ds/MaterialInstance.h - Materials of the scene -------===//
#ifndef VRD_CODECS_UNREAL_DS_MATERIALINSTANCE_H
#define VRD_CODECS_UNREAL_DS_MATERIALINSTANCE_H

#include "codecs/unreal/ds/Element.h"
#include "codecs/unreal/ds/KeyValueProperty.h"
#include "codecs/unreal/ds/SharedPointers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace unreal::ds {

/// What the scene holds as a material: an instance of a parent material or
/// an expression-graph material.
class IDatasmithBaseMaterialElement : public IDatasmithElement {
public:
  enum class Kind { MaterialInstance, UEPbrMaterial };

  IDatasmithBaseMaterialElement(const wchar_t* name, Kind kind) : IDatasmithElement(name), mKind(kind) {}
  Kind GetMaterialKind() const { return mKind; }

private:
  Kind mKind;
};

/// An instance of a parent material, named by its custom material path, with
/// the properties that parameterise it in adding order. Type and quality are
/// stored as given and start at 0.
class IDatasmithMaterialInstanceElement : public IDatasmithBaseMaterialElement {
public:
  explicit IDatasmithMaterialInstanceElement(const wchar_t* name)
      : IDatasmithBaseMaterialElement(name, Kind::MaterialInstance) {}

  /// 4: custom (the parent is the custom material path).
  uint8_t GetMaterialType() const { return mMaterialType; }
  void SetMaterialType(uint8_t type) { mMaterialType = type; }
  /// 0: high.
  uint8_t GetQuality() const { return mQuality; }
  void SetQuality(uint8_t quality) { mQuality = quality; }
  const wchar_t* GetCustomMaterialPathName() const { return mCustomMaterialPathName.c_str(); }
  void SetCustomMaterialPathName(const wchar_t* path) { mCustomMaterialPathName = path != nullptr ? path : L""; }

  /// Appends \p property; an empty pointer is refused with
  /// std::invalid_argument.
  void AddProperty(const TSharedPtr<IDatasmithKeyValueProperty>& property);
  int32_t GetPropertiesCount() const { return static_cast<int32_t>(mProperties.size()); }
  /// Throws std::out_of_range outside [0, count).
  const TSharedPtr<IDatasmithKeyValueProperty>& GetProperty(int32_t index) const {
    return mProperties.at(static_cast<std::size_t>(index));
  }

private:
  uint8_t mMaterialType = 0;
  uint8_t mQuality = 0;
  std::wstring mCustomMaterialPathName;
  std::vector<TSharedPtr<IDatasmithKeyValueProperty>> mProperties;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_MATERIALINSTANCE_H
