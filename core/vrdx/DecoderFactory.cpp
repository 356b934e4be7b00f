//===- core/vrdx/DecoderFactory.cpp - vrdx::DecoderFactory ----------------===//
#include "vrdx/DecoderFactory.h"

#include "core/vrdx/NotImplemented.h"

namespace vrdx {

// Key function: the one vtable and type_info live in the core.
DecoderFactory::~DecoderFactory() = default;

vrd::DecoderInfo* DecoderFactory::createDecoderInfo() const {
  throwNotImplemented("vrdx::DecoderFactory::createDecoderInfo");
}

} // namespace vrdx
