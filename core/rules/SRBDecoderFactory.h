//===- core/rules/SRBDecoderFactory.h - Factory of the rule decoder -------===//
#ifndef VRD_CORE_RULES_SRBDECODERFACTORY_H
#define VRD_CORE_RULES_SRBDECODERFACTORY_H

#include "core/decoders/BuiltinDecoderFactory.h"

/// The factory of the core's compiled rule decoder (SRBDecoderImpl): id
/// "com.ostrell.vrd.core.SRBDecoder", extensions ".srb" and ".class".
class SRBDecoderFactory final : public vrdx::BuiltinDecoderFactory {
public:
  SRBDecoderFactory();
  ~SRBDecoderFactory() override;

  /// A new SRBDecoderImpl owned by the caller.
  vrdx::Extension* create() const override;
};

#endif // VRD_CORE_RULES_SRBDECODERFACTORY_H
