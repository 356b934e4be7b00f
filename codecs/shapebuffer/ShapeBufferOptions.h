//===- codecs/shapebuffer/ShapeBufferOptions.h - Options of the shape-buffer encoder ===//
//
// The option map of the shape-buffer encoder: defaults, annotations, the
// layer attribute every initial shape declares, the validator and the
// readers the encoder's init uses. Several options are per-layer arrays:
// entry k applies to the initial shapes of layer "layerUID"[k].
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_SHAPEBUFFER_SHAPEBUFFEROPTIONS_H
#define VRD_CODECS_SHAPEBUFFER_SHAPEBUFFEROPTIONS_H

#include "vrdx/EncodeOptionsValidator.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class AttributeMapBuilder;
} // namespace vrd

namespace vrdx {
class EncodeOptionsAnnotator;
class EncoderInfoBuilder;
class StringEnum;
} // namespace vrdx

namespace shapebuffer {

namespace keys {
const std::wstring& generateModels();
const std::wstring& encodeInitialShapes();
const std::wstring& layerUID();
const std::wstring& featureGranularity();
const std::wstring& textureQuality();
} // namespace keys

/// Items of "encodeInitialShapes": the shape types they select.
enum InitialShapeEncoding : int32_t { SHAPE_NULL = 0, SHAPE_GENERAL_POLYGON = 51, SHAPE_GENERAL_MULTIPATCH = 54 };
/// Items of "featureGranularity".
enum FeatureGranularity : int32_t { FEATURE_PER_SHAPE = 0, FEATURE_PER_LEAF_SHAPE = 1 };
/// Items of "emitReports".
enum EmitReports : int32_t { EMIT_NONE = 0, EMIT_SUM_ONLY = 1, EMIT_FULL = 2 };

const vrdx::StringEnum& encodeInitialShapesEnumerants();
const vrdx::StringEnum& featureGranularityEnumerants();
const vrdx::StringEnum& emitReportsEnumerants();

/// Writes the format's defaults after the creator's application name and
/// version. Throws vrdx::StatusException when a write fails.
void setShapeBufferEncoderDefaultOptions(vrd::AttributeMapBuilder& options);
/// Labels, descriptions, orders, groups, ranges, enumerants and flags of
/// the format's options, in registration order.
void annotateShapeBufferEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);
/// Declares the mandatory string attribute "/enc/layerUID" on \p builder.
void addShapeBufferInitialShapeAttributes(vrdx::EncoderInfoBuilder& builder);

/// The bool array "generateModels"; one entry true when it is missing.
std::vector<bool> readGenerateModels(const vrd::AttributeMap& options);
/// "encodeInitialShapes" as item ids (0 for texts that are no item); empty
/// when missing.
std::vector<int32_t> readEncodeInitialShapes(const vrd::AttributeMap& options);
/// "featureGranularity" as item ids (0 for texts that are no item); empty
/// when missing.
std::vector<int32_t> readFeatureGranularity(const vrd::AttributeMap& options);
/// The item id of "emitReports"; EMIT_FULL when missing or no item.
int32_t readEmitReports(const vrd::AttributeMap& options);
/// The string array "layerUID"; empty when missing.
std::vector<std::wstring> readLayerUIDs(const vrd::AttributeMap& options);
/// "globalScalingFactor" clamped to [0.00001, 10000]; 1 when missing.
double readGlobalScalingFactor(const vrd::AttributeMap& options);

/// Completes and clamps a host's options and decides whether
/// "facesWithHoles" applies (only when meshes are not triangulated).
class ShapeBufferOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;
};

} // namespace shapebuffer

#endif // VRD_CODECS_SHAPEBUFFER_SHAPEBUFFEROPTIONS_H
