//===- codecs/usd/usdio/Opinions.cpp - The opinions of a layer ------------===//
#include "codecs/usd/usdio/Opinions.h"

namespace usdio {

// Compares the specs of a layer field by field and looks up a prim's children and properties by
// name. Equality of prims recurses: children are prim specs themselves, and each variant in
// variantSets holds one too. The lists compare in order, so the same opinions in another order are
// not equal. Lookups scan the lists and hand out pointers into them, which last until that element
// is removed.
bool AttributeSpec::operator==(const AttributeSpec& o) const {
  return name == o.name && typeName == o.typeName && variability == o.variability && custom == o.custom &&
         defaultValue == o.defaultValue && defaultBlocked == o.defaultBlocked && timeSamples == o.timeSamples &&
         connections == o.connections && interpolation == o.interpolation && elementSize == o.elementSize &&
         customData == o.customData && documentation == o.documentation && hidden == o.hidden;
}

bool RelationshipSpec::operator==(const RelationshipSpec& o) const {
  return name == o.name && variability == o.variability && custom == o.custom && targets == o.targets &&
         bindMaterialAs == o.bindMaterialAs && customData == o.customData && documentation == o.documentation;
}

const std::string& propertyName(const PropertySpec& property) {
  return std::visit([](const auto& p) -> const std::string& { return p.name; }, property);
}

// Takes the first match in authored order and looks at direct children only; null when no name
// matches.
PrimSpec* PrimSpec::findChild(const std::string& childName) {
  for (PrimSpec& child : children)
    if (child.name == childName)
      return &child;
  return nullptr;
}

// The cast is sound only while the non-const overload modifies nothing; it exists so that both
// share one search.
const PrimSpec* PrimSpec::findChild(const std::string& childName) const {
  return const_cast<PrimSpec*>(this)->findChild(childName);
}

PropertySpec* PrimSpec::findProperty(const std::string& name) {
  for (PropertySpec& property : properties)
    if (propertyName(property) == name)
      return &property;
  return nullptr;
}

const PropertySpec* PrimSpec::findProperty(const std::string& name) const {
  return const_cast<PrimSpec*>(this)->findProperty(name);
}

// The optional fields count as soon as they hold a value, so "active = false" is metadata too. The
// specifier, name, type name and the two reorder lists are not counted; a prim with only those
// answers false.
bool PrimSpec::hasMetadata() const {
  return !kind.empty() || instanceable || active || hidden || !apiSchemas.isEmpty() || !references.isEmpty() ||
         !payloads.isEmpty() || !inherits.isEmpty() || !specializes.isEmpty() || !variantSetNames.isEmpty() ||
         !variantSelections.empty() || !customData.empty() || !documentation.empty();
}

bool PrimSpec::operator==(const PrimSpec& o) const {
  return specifier == o.specifier && name == o.name && typeName == o.typeName && kind == o.kind &&
         instanceable == o.instanceable && active == o.active && hidden == o.hidden && apiSchemas == o.apiSchemas &&
         references == o.references && payloads == o.payloads && inherits == o.inherits &&
         specializes == o.specializes && variantSetNames == o.variantSetNames &&
         variantSelections == o.variantSelections && customData == o.customData && documentation == o.documentation &&
         nameChildrenOrder == o.nameChildrenOrder && propertyOrder == o.propertyOrder && properties == o.properties &&
         children == o.children && variantSets == o.variantSets;
}

} // namespace usdio
