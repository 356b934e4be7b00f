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
  /// A new, empty builder owned by the caller. Null, with status 2, when
  /// memory runs out.
  static AttributeMapBuilder* create(Status* stat = nullptr);
  /// A new builder, owned by the caller, holding a copy of \p map's values.
  /// Only maps made by this library's builders can be copied: any other
  /// implementation of AttributeMap, or null, is logged at fatal level and
  /// answers an empty builder with status 30.
  static AttributeMapBuilder* createFromAttributeMap(const AttributeMap* map, Status* stat = nullptr);

  /// A new map that takes over the builder's values; the builder is empty
  /// afterwards. The caller owns the map.
  virtual const AttributeMap* createAttributeMapAndReset(Status* stat = nullptr) = 0;
  /// A new map holding a copy of the builder's values. The caller owns it.
  virtual const AttributeMap* createAttributeMap(Status* stat = nullptr) const = 0;
  /// Replaces the builder's values by a copy of \p map's. A map not made by
  /// this library, or null, leaves the builder empty, is logged at fatal
  /// level and answers status 30.
  virtual void resetFromAttributeMap(const AttributeMap* map, Status* stat = nullptr) = 0;
  /// Adds \p map's values in the map's key order; a key of another type is
  /// replaced only when \p replaceTypes is true, else the merge stops there
  /// with status 24 and an error line (keys merged before stay). A map not
  /// made by this library, or null, changes nothing, is logged at fatal level
  /// and answers status 30.
  virtual void mergeFromAttributeMap(const AttributeMap* map, bool replaceTypes, Status* stat = nullptr) = 0;

protected:
  AttributeMapBuilder() = default;
  AttributeMapBuilder(const AttributeMapBuilder&) : AttributableSetter(), Object() {}
  AttributeMapBuilder& operator=(const AttributeMapBuilder&) { return *this; }
  ~AttributeMapBuilder() override;
};

} // namespace vrd

#endif // VRD_ATTRIBUTEMAPBUILDER_H
