//===- codecs/citygml/CityGMLEncoder.h - The CityGML document encoder -----===//
#ifndef VRD_CODECS_CITYGML_CITYGMLENCODER_H
#define VRD_CODECS_CITYGML_CITYGMLENCODER_H

#include "codecs/common/EncoderBase.h"

#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/EncodePreparator.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace gml {
struct Document;
}

namespace citygml {

inline constexpr wchar_t CITYGML_ENCODER_ID[] = L"com.ostrell.vrd.codecs.CityGMLEncoder";

/// Writes the generated models of all initial shapes into one CityGML
/// document: encode builds each shape's city objects in memory (textures
/// are written then), finish writes the document "<baseName>.gml".
class CityGMLEncoder : public common::EncoderBase<CityGMLEncoder> {
public:
  CityGMLEncoder(const std::wstring& id, const vrd::AttributeMap* options, vrd::Callbacks* callbacks);
  ~CityGMLEncoder() override;

  void init(vrdx::GenerateContext& context) override;
  /// A failure while generating: with "errorFallback" the failure is
  /// reported to the host and the footprint written instead, without it the
  /// exception leaves, so that the core records the shape as failed.
  void encode(vrdx::GenerateContext& context, size_t initialShapeIndex) override;
  /// Opens, writes and closes the document. The first refused write or a
  /// refused close is raised; the output is closed once on every path.
  void finish(vrdx::GenerateContext& context) override;

  /// The collected document; null before init. Tests fill it directly.
  gml::Document* document() { return mDocument.get(); }

private:
  void writeOutput();

  vrdx::DefaultNamePreparator mNamePreparator;
  std::shared_ptr<vrdx::EncodePreparator> mEncodePreparator;
  std::unique_ptr<gml::Document> mDocument;
};

/// The generic attributes of an initial shape: "/enc/metaData/" attributes
/// under their names without the prefix, then string, bool and float
/// reports whose keys are new.
std::map<std::wstring, std::wstring> genericAttributesOf(const vrd::AttributeMap* attributes,
                                                         const vrdx::Reports* reports);

/// The decimals of a vertex precision: ceil(|log10 p| - 1e-8).
int32_t coordinateDigits(double precision);

} // namespace citygml

#endif // VRD_CODECS_CITYGML_CITYGMLENCODER_H
