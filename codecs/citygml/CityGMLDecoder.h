//===- codecs/citygml/CityGMLDecoder.h - Geometry of CityGML documents ----===//
#ifndef VRD_CODECS_CITYGML_CITYGMLDECODER_H
#define VRD_CODECS_CITYGML_CITYGMLDECODER_H

#include "vrdx/GeometryDecoder.h"

namespace citygml {

/// Decodes a CityGML 2.0 or 3.0 document into geometry. Not implemented yet:
/// decode throws.
class CityGMLDecoder : public vrdx::GeometryDecoder {
public:
  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;
};

} // namespace citygml

#endif // VRD_CODECS_CITYGML_CITYGMLDECODER_H
