//===- codecs/usd/USDExtensions.cpp - The encoder and the three reading extensions ===//
#include "codecs/usd/USDExtensions.h"

#include "util/RuntimeErrorST.h"

#include <istream>

namespace usd {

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
