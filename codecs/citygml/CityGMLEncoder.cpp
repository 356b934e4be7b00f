//===- codecs/citygml/CityGMLEncoder.cpp - The CityGML document encoder ---===//
#include "codecs/citygml/CityGMLEncoder.h"

#include "vrd/Status.h"
#include "vrdx/StatusException.h"

namespace citygml {

namespace {

[[noreturn]] void notImplemented() {
  throw vrdx::StatusException(vrd::STATUS_UNSPECIFIED_ERROR, "not implemented: CityGMLEncoder");
}

} // namespace

CityGMLEncoder::CityGMLEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<CityGMLEncoder>(id, options, callbacks) {}

CityGMLEncoder::~CityGMLEncoder() = default;

void CityGMLEncoder::init(vrdx::GenerateContext& /*context*/) {
  notImplemented();
}

void CityGMLEncoder::encode(vrdx::GenerateContext& /*context*/, size_t /*initialShapeIndex*/) {
  notImplemented();
}

void CityGMLEncoder::finish(vrdx::GenerateContext& /*context*/) {
  notImplemented();
}

} // namespace citygml
