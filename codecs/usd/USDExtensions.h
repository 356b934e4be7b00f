//===- codecs/usd/USDExtensions.h - The encoder and the three reading extensions ===//
//
// The factories are complete; what the reading extensions do lands with
// the reading side. Until then each of their operations throws "not
// implemented: <class>::<operation>". The encoder is USDEncoder.h.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDEXTENSIONS_H
#define VRD_CODECS_USD_USDEXTENSIONS_H

#include "codecs/usd/USDEncoder.h"

#include "vrdx/GeometryDecoder.h"
#include "vrdx/ResolveMapProvider.h"
#include "vrdx/StreamAdaptor.h"

#include <cstddef>
#include <string>

namespace usd {

class USDDecoder : public vrdx::GeometryDecoder {
public:
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;
};

class USDResolveMapProvider : public vrdx::ResolveMapProvider {
public:
  const vrd::ResolveMap* createResolveMap(const std::shared_ptr<vrdx::URI>& uri) const override;
};

class USDAdaptor : public vrdx::StreamAdaptor {
public:
  std::istream* createStream(const std::shared_ptr<vrdx::URI>& uri) const override;
  void destroyStream(std::istream* stream) const override;
};

} // namespace usd

#endif // VRD_CODECS_USD_USDEXTENSIONS_H
