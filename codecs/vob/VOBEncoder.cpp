//===- codecs/vob/VOBEncoder.cpp - The VOB geometry encoder ---------------===//
#include "codecs/vob/VOBEncoder.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"

namespace vob {

namespace {

[[noreturn]] void notImplemented() {
  throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: VOBEncoder");
}

} // namespace

VOBEncoder::VOBEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<VOBEncoder>(id, options, callbacks) {}

VOBEncoder::~VOBEncoder() = default;

void VOBEncoder::init(vrdx::GenerateContext& /*context*/) {
  notImplemented();
}

void VOBEncoder::encode(vrdx::GenerateContext& /*context*/, size_t /*initialShapeIndex*/) {
  notImplemented();
}

void VOBEncoder::finish(vrdx::GenerateContext& /*context*/) {
  notImplemented();
}

} // namespace vob
