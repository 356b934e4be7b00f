//===- codecs/usd/USDExtensions.cpp - The encoder and the three reading extensions ===//
#include "codecs/usd/USDExtensions.h"

#include "util/RuntimeErrorST.h"

#include <istream>

namespace usd {

USDEncoder::USDEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks)
    : common::EncoderBase<USDEncoder>(id, options, callbacks) {}

USDEncoder::~USDEncoder() = default;

void USDEncoder::init(vrdx::GenerateContext& /*context*/) {
  throw util::RuntimeErrorST("not implemented: USDEncoder::init");
}

void USDEncoder::encode(vrdx::GenerateContext& /*context*/, size_t /*initialShapeIndex*/) {
  throw util::RuntimeErrorST("not implemented: USDEncoder::encode");
}

void USDEncoder::finish(vrdx::GenerateContext& /*context*/) {
  throw util::RuntimeErrorST("not implemented: USDEncoder::finish");
}

void USDDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& /*results*/, std::istream& /*stream*/,
                        vrd::Cache* /*cache*/, const std::wstring& /*key*/, const vrdx::ResolveMap* /*resolveMap*/,
                        std::wstring& /*warnings*/) {
  throw util::RuntimeErrorST("not implemented: USDDecoder::decode");
}

const vrd::ResolveMap* USDResolveMapProvider::createResolveMap(const std::shared_ptr<vrdx::URI>& /*uri*/) const {
  throw util::RuntimeErrorST("not implemented: USDResolveMapProvider::createResolveMap");
}

std::istream* USDAdaptor::createStream(const std::shared_ptr<vrdx::URI>& /*uri*/) const {
  throw util::RuntimeErrorST("not implemented: USDAdaptor::createStream");
}

void USDAdaptor::destroyStream(std::istream* stream) const {
  delete stream;
}

} // namespace usd
