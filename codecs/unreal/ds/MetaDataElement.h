//===- codecs/unreal/ds/MetaDataElement.h - Properties of one element -----===//
#ifndef VRD_CODECS_UNREAL_DS_METADATAELEMENT_H
#define VRD_CODECS_UNREAL_DS_METADATAELEMENT_H

#include "codecs/unreal/ds/Element.h"
#include "codecs/unreal/ds/KeyValueProperty.h"
#include "codecs/unreal/ds/SharedPointers.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace unreal::ds {

/// Key-value properties (values as text) describing one other element of
/// the scene, in adding order. It holds the described element, so the
/// written reference always names an element that exists.
class IDatasmithMetaDataElement : public IDatasmithElement {
public:
  using IDatasmithElement::IDatasmithElement;

  const TSharedPtr<IDatasmithElement>& GetAssociatedElement() const { return mElement; }
  void SetAssociatedElement(const TSharedPtr<IDatasmithElement>& element) { mElement = element; }

  /// Throws std::invalid_argument for an empty property.
  void AddProperty(const TSharedPtr<IDatasmithKeyValueProperty>& property) {
    if (!property)
      throw std::invalid_argument("AddProperty: empty property");
    mProperties.push_back(property);
  }
  int32_t GetPropertiesCount() const { return static_cast<int32_t>(mProperties.size()); }
  /// Throws std::out_of_range outside [0, count).
  const TSharedPtr<IDatasmithKeyValueProperty>& GetProperty(int32_t index) const {
    return mProperties.at(static_cast<std::size_t>(index));
  }

private:
  TSharedPtr<IDatasmithElement> mElement;
  std::vector<TSharedPtr<IDatasmithKeyValueProperty>> mProperties;
};

} // namespace unreal::ds

#endif // VRD_CODECS_UNREAL_DS_METADATAELEMENT_H
