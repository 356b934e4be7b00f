//===- vrdx/DecoderFactory.h - Base of factories of decoders --------------===//
#ifndef VRDX_DECODERFACTORY_H
#define VRDX_DECODERFACTORY_H

#include "vrd/ContentType.h"
#include "vrd/Export.h"
#include "vrdx/ExtensionFactory.h"

namespace vrd {
class DecoderInfo;
}

namespace vrdx {

/// Base of the factories of decoders.
class VRD_API DecoderFactory : public ExtensionFactory {
public:
  ~DecoderFactory() override;
  Extension::ExtensionType getExtensionType() const override { return Extension::ET_DECODER; }

  /// A new copy of the description, released by the caller with destroy().
  vrd::DecoderInfo* createDecoderInfo() const;

protected:
  DecoderFactory() = default;
};

} // namespace vrdx

#endif // VRDX_DECODERFACTORY_H
