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
  /// The keys matching \p query (searched in the context of \p project),
  /// each followed by ";", copied into \p result: at most \p *resultSize
  /// wchar_t, the last of them NUL; \p *resultSize receives the length + 1.
  /// A cut text still gives status 0. On failure (status 1 for a query that
  /// makes an invalid regular expression) the result is the empty text, the
  /// size 1 and the answer null. Neither text may be null.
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

/// The resolve map of the rule package or other container named by the URI
/// text \p uri, made by the resolve-map provider that handles it. With an
/// \p unpackFolder (may be null) the entries are first extracted into that
/// folder and the map points at the extracted files. The caller owns the map
/// and releases it with destroy(). Null on every failure, with the status in
/// \p stat (may be null): 16 for text that is no valid URI, 34 before init.
VRD_API const ResolveMap* createResolveMap(const wchar_t* uri, const wchar_t* unpackFolder = nullptr,
                                           Status* stat = nullptr);

} // namespace vrd

#endif // VRD_RESOLVEMAP_H
