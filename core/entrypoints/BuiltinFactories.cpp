//===- core/entrypoints/BuiltinFactories.cpp - The core's own factories ---===//
#include "core/entrypoints/BuiltinFactories.h"

#include "core/adaptors/MemoryAdaptor.h"
#include "core/decoders/CSVDecoder.h"
#include "core/decoders/RawTextureDecoder.h"
#include "core/decoders/TextDecoder.h"
#include "core/encoders/CoreEncoderFactory.h"
#include "core/rules/SRBDecoderFactory.h"
#include "vrdx/ExtensionManager.h"

namespace vrdx {

void registerBuiltinFactories(ExtensionManager& manager) {
  // The order only matters for factories sharing an id: the later one wins.
  manager.addFactory(new RawTextureDecoderFactory());
  manager.addFactory(createSRLPrintEncoderFactory());
  manager.addFactory(createSRLErrorEncoderFactory());
  manager.addFactory(createSRLReportEncoderFactory());
  manager.addFactory(createAttributeEvalEncoderFactory());
  manager.addFactory(createOcclusionEncoderFactory());
  manager.addFactory(new MemoryAdaptorFactory());
  manager.addFactory(new TextDecoderFactory());
  manager.addFactory(new CSVDecoderFactory());
  manager.addFactory(new SRBDecoderFactory());
}

} // namespace vrdx
