//===- vrd/ResolveMapBuilder.h - Builder of resolve maps ------------------===//
#ifndef VRD_RESOLVEMAPBUILDER_H
#define VRD_RESOLVEMAPBUILDER_H

#include "vrd/Export.h"
#include "vrd/Object.h"
#include "vrd/Status.h"

namespace vrd {

class ResolveMap;

/// Collects key/value entries and an optional downstream map and makes
/// ResolveMaps from them. Released with destroy().
class VRD_API ResolveMapBuilder : public Object {
public:
  /// A new, empty builder owned by the caller.
  static ResolveMapBuilder* create(Status* stat = nullptr);
  /// A new builder holding a copy of \p map's own entries and its downstream
  /// map; null with status 1 for a map of another implementation.
  static ResolveMapBuilder* createFromResolveMap(const ResolveMap* map, Status* stat = nullptr);

  /// A new map made from a copy of the entries; the builder is unchanged.
  /// The caller owns the map.
  virtual const ResolveMap* createResolveMap(Status* stat = nullptr) const = 0;
  /// A new map that takes over the entries; the builder is empty and has no
  /// downstream map afterwards, also on failure.
  virtual const ResolveMap* createResolveMapAndReset(Status* stat = nullptr) = 0;
  /// Adds or replaces the entry \p key -> \p value.
  [[nodiscard]] virtual Status addEntry(const wchar_t* key, const wchar_t* value, bool plainEntry) = 0;
  /// Sets the map consulted for keys the built maps do not hold (not owned;
  /// null allowed). The caller keeps it alive while any built map lives.
  [[nodiscard]] virtual Status setDownstreamResolveMap(const ResolveMap* map) = 0;

protected:
  ResolveMapBuilder() = default;
  ResolveMapBuilder(const ResolveMapBuilder&) : Object() {}
  ResolveMapBuilder& operator=(const ResolveMapBuilder&) { return *this; }
  ~ResolveMapBuilder() override;
};

} // namespace vrd

#endif // VRD_RESOLVEMAPBUILDER_H
