//===- vrd/AttributeMapBuilder.h - Builder of attribute maps --------------===//
#ifndef VRD_ATTRIBUTEMAPBUILDER_H
#define VRD_ATTRIBUTEMAPBUILDER_H

#include "vrd/AttributableSetter.h"
#include "vrd/Export.h"
#include "vrd/Object.h"
#include "vrd/Status.h"

namespace vrd {

class AttributeMap;

/// Collects typed values and makes AttributeMaps from them. Used by one
/// thread at a time. Released with destroy().
class VRD_API AttributeMapBuilder : public AttributableSetter, public Object {
public:
  /// A new, empty builder owned by the caller.
  static AttributeMapBuilder* create(Status* stat = nullptr);
  /// A new builder holding a copy of \p map's values.
  static AttributeMapBuilder* createFromAttributeMap(const AttributeMap* map, Status* stat = nullptr);

  /// A new map that takes over the builder's values; the builder is empty
  /// afterwards. The caller owns the map.
  virtual const AttributeMap* createAttributeMapAndReset(Status* stat = nullptr) = 0;
  /// A new map holding a copy of the builder's values. The caller owns it.
  virtual const AttributeMap* createAttributeMap(Status* stat = nullptr) const = 0;
  /// Replaces the builder's values by a copy of \p map's.
  virtual void resetFromAttributeMap(const AttributeMap* map, Status* stat = nullptr) = 0;
  /// Adds \p map's values; a key of another type is replaced only when
  /// \p replaceTypes is true, else the merge stops there with status 24.
  virtual void mergeFromAttributeMap(const AttributeMap* map, bool replaceTypes, Status* stat = nullptr) = 0;

protected:
  AttributeMapBuilder() = default;
  AttributeMapBuilder(const AttributeMapBuilder&) : AttributableSetter(), Object() {}
  AttributeMapBuilder& operator=(const AttributeMapBuilder&) { return *this; }
  ~AttributeMapBuilder() override;
};

} // namespace vrd

#endif // VRD_ATTRIBUTEMAPBUILDER_H
