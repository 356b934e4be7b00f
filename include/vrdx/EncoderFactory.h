//===- vrdx/EncoderFactory.h - Base of factories of encoders --------------===//
#ifndef VRDX_ENCODERFACTORY_H
#define VRDX_ENCODERFACTORY_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/ExtensionFactory.h"

namespace vrdx {

/// Base of the factories of encoders.
class VRD_API EncoderFactory : public ExtensionFactory {
public:
  ~EncoderFactory() override;
  Extension::ExtensionType getExtensionType() const override { return Extension::ET_ENCODER; }

protected:
  EncoderFactory() = default;
};

} // namespace vrdx

#endif // VRDX_ENCODERFACTORY_H
