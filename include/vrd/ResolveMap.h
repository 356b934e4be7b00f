//===- vrd/ResolveMap.h - Immutable map from asset keys to URIs -----------===//
#ifndef VRD_RESOLVEMAP_H
#define VRD_RESOLVEMAP_H

#include "vrd/Attributable.h"
#include "vrd/Export.h"
#include "vrd/Object.h"
#include "vrd/Status.h"

#include <cstddef>

namespace vrd {

/// Tells the runtime where the data behind a key lives: its string values are
/// the URIs of the keys. Never changes once made; keys it does not hold are
/// looked up in its downstream map, if any. Released with destroy().
class VRD_API ResolveMap : public Attributable, public Object {
public:
  /// The keys matching \p query (searched in the context of \p project) as
  /// one ";"-joined text, delivered into \p result under the string-buffer
  /// rule (\p resultSize counts wchar_t). Neither text may be null.
  virtual wchar_t* searchKey(const wchar_t* project, const wchar_t* query, wchar_t* result, size_t* resultSize,
                             Status* stat = nullptr) const = 0;
  /// The key of the compiled rule file; owned by the map.
  virtual const wchar_t* findSRBKey(Status* stat = nullptr) const = 0;
  /// The keys of all compiled rule files, written into \p result, which has
  /// room for \p *resultSize pointers; \p *resultSize receives the number of
  /// keys. Answers \p result.
  virtual const wchar_t** findSRBKeys(const wchar_t** result, size_t* resultSize, Status* stat = nullptr) const = 0;

protected:
  ResolveMap() = default;
  ResolveMap(const ResolveMap&) : Attributable(), Object() {}
  ResolveMap& operator=(const ResolveMap&) { return *this; }
  ~ResolveMap() override;
};

} // namespace vrd

#endif // VRD_RESOLVEMAP_H
