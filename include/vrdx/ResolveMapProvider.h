//===- vrdx/ResolveMapProvider.h - Resolve maps of packages ---------------===//
#ifndef VRDX_RESOLVEMAPPROVIDER_H
#define VRDX_RESOLVEMAPPROVIDER_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/Extension.h"

#include <memory>

namespace vrd {
class ResolveMap;
}

namespace vrdx {

class URI;

/// An extension that makes the resolve map of a container (a rule package,
/// an archive).
class VRD_API ResolveMapProvider : public Extension {
public:
  ~ResolveMapProvider() override;
  ExtensionType getExtensionType() const override { return ET_RESOLVEMAP_PROVIDER; }
  vrd::ContentType getContentType() const override { return vrd::CT_UNDEFINED; }

  /// A new map whose values are composite URIs into the container named by
  /// \p uri, owned by the caller (released with destroy()); null when the
  /// container cannot be read.
  virtual const vrd::ResolveMap* createResolveMap(const std::shared_ptr<URI>& uri) const = 0;

protected:
  ResolveMapProvider() = default;
};

} // namespace vrdx

#endif // VRDX_RESOLVEMAPPROVIDER_H
