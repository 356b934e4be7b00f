//===- vrdx/ResolveMapProviderFactory.h - Base of factories of resolve-map providers ---===//
#ifndef VRDX_RESOLVEMAPPROVIDERFACTORY_H
#define VRDX_RESOLVEMAPPROVIDERFACTORY_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/ExtensionFactory.h"

namespace vrdx {

/// Base of the factories of resolve-map providers.
class VRD_API ResolveMapProviderFactory : public ExtensionFactory {
public:
  ~ResolveMapProviderFactory() override;
  vrd::ContentType getContentType() const override { return vrd::CT_UNDEFINED; }
  Extension::ExtensionType getExtensionType() const override { return Extension::ET_RESOLVEMAP_PROVIDER; }

protected:
  ResolveMapProviderFactory() = default;
};

} // namespace vrdx

#endif // VRDX_RESOLVEMAPPROVIDERFACTORY_H
