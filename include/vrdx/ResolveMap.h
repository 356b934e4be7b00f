//===- vrdx/ResolveMap.h - Extension view of a resolve map ----------------===//
#ifndef VRDX_RESOLVEMAP_H
#define VRDX_RESOLVEMAP_H

#include "vrd/Export.h"
#include "vrd/ResolveMap.h"

#include <memory>
#include <string>
#include <vector>

namespace vrdx {

class URI;

/// A resolve map as extension code uses it: failures are exceptions.
class VRD_API ResolveMap : public vrd::ResolveMap {
public:
  using vrd::ResolveMap::searchKey;

  /// The URI of \p key; empty when the map does not hold the key.
  virtual std::shared_ptr<URI> resolveKey(const std::wstring& key) const = 0;
  /// The keys whose value is \p uri.
  virtual std::vector<std::wstring> getKeysForURI(const std::shared_ptr<URI>& uri) const = 0;
  /// The keys matching \p query in the context of \p project, ";"-joined.
  virtual std::wstring searchKey(const std::wstring& project, const std::wstring& query) const = 0;

protected:
  ResolveMap() = default;
  ResolveMap(const ResolveMap&) : vrd::ResolveMap() {}
  ResolveMap& operator=(const ResolveMap&) { return *this; }
  ~ResolveMap() override;
};

} // namespace vrdx

#endif // VRDX_RESOLVEMAP_H
