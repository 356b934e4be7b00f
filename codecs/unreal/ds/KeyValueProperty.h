//===- codecs/unreal/ds/KeyValueProperty.h - A named value as text --------===//
#ifndef VRD_CODECS_UNREAL_DS_KEYVALUEPROPERTY_H
#define VRD_CODECS_UNREAL_DS_KEYVALUEPROPERTY_H

#include "codecs/unreal/ds/Element.h"

#include <cstdint>
#include <string>

namespace unreal::ds {

/// The kinds of value a property carries; the value itself is always text.
enum class EDatasmithKeyValuePropertyType : uint8_t { Color = 1, Float = 2, Texture = 4 };

/// A property of a material instance (and, later, of metadata): its name is
/// the key. A new property has the type Float and an empty value.
class IDatasmithKeyValueProperty : public IDatasmithElement {
public:
  using IDatasmithElement::IDatasmithElement;

  EDatasmithKeyValuePropertyType GetPropertyType() const { return mType; }
  void SetPropertyType(EDatasmithKeyValuePropertyType type) { mType = type; }
  const wchar_t* GetValue() const { return mValue.c_str(); }
  void SetValue(const wchar_t* value) { mValue = value != nullptr ? value : L""; }

private:
  EDatasmithKeyValuePropertyType mType = EDatasmithKeyValuePropertyType::Float;
  std::wstring mValue;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_KEYVALUEPROPERTY_H
