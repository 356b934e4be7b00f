//===- vrdx/StreamAdaptorFactory.h - Base of factories of stream adaptors ---===//
#ifndef VRDX_STREAMADAPTORFACTORY_H
#define VRDX_STREAMADAPTORFACTORY_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/ExtensionFactory.h"

namespace vrdx {

/// Base of the factories of stream adaptors.
class VRD_API StreamAdaptorFactory : public ExtensionFactory {
public:
  ~StreamAdaptorFactory() override;
  vrd::ContentType getContentType() const override { return vrd::CT_UNDEFINED; }
  Extension::ExtensionType getExtensionType() const override { return Extension::ET_STREAM_ADAPTOR; }

protected:
  StreamAdaptorFactory() = default;
};

} // namespace vrdx

#endif // VRDX_STREAMADAPTORFACTORY_H
