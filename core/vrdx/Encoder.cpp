//===- core/vrdx/Encoder.cpp - vrdx::Encoder ------------------------------===//
#include "vrdx/Encoder.h"

#include "core/vrdx/NotImplemented.h"

namespace vrdx {

Encoder::Encoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : mID(id), mOptions(options), mCallbacks(callbacks) {}

Encoder::~Encoder() = default;

void Encoder::init(GenerateContext& /*context*/) {
  throwNotImplemented("vrdx::Encoder::init");
}

bool Encoder::validate(GenerateContext& /*context*/, size_t /*initialShapeIndex*/) const {
  return true;
}

void Encoder::encode(const std::vector<std::shared_ptr<Content>>& /*contents*/) {
  throwNotImplemented("vrdx::Encoder::encode of contents");
}

void Encoder::encode(GenerateContext& /*context*/, size_t /*initialShapeIndex*/) {
  throwNotImplemented("vrdx::Encoder::encode");
}

void Encoder::finish(GenerateContext& /*context*/) {
  throwNotImplemented("vrdx::Encoder::finish");
}

} // namespace vrdx
