//===- codecs/citygml/CityGMLEncoder.h - The CityGML document encoder -----===//
#ifndef VRD_CODECS_CITYGML_CITYGMLENCODER_H
#define VRD_CODECS_CITYGML_CITYGMLENCODER_H

#include "codecs/common/EncoderBase.h"

#include <cstddef>
#include <string>

namespace citygml {

/// Writes the generated models of all initial shapes into one CityGML
/// document. Not implemented yet: init, encode and finish throw.
class CityGMLEncoder : public common::EncoderBase<CityGMLEncoder> {
public:
  CityGMLEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~CityGMLEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  void finish(vrdx::GenerateContext& context) override;
};

} // namespace citygml

#endif // VRD_CODECS_CITYGML_CITYGMLENCODER_H
