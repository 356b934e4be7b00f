//===- vrd/AttributeMap.h - Immutable typed key/value map -----------------===//
#ifndef VRD_ATTRIBUTEMAP_H
#define VRD_ATTRIBUTEMAP_H

#include "vrd/Attributable.h"
#include "vrd/Export.h"
#include "vrd/Object.h"

namespace vrd {

/// A typed key/value map that never changes once made (made by an
/// AttributeMapBuilder). Safe to read from many threads at once. Released
/// with destroy().
class VRD_API AttributeMap : public Attributable, public Object {
protected:
  AttributeMap() = default;
  AttributeMap(const AttributeMap&) : Attributable(), Object() {}
  AttributeMap& operator=(const AttributeMap&) { return *this; }
  ~AttributeMap() override;
};

} // namespace vrd

#endif // VRD_ATTRIBUTEMAP_H
