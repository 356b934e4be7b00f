//===- codecs/collada/ColladaEncoderOptions.h - COLLADA encoder options ---===//
#ifndef VRD_CODECS_COLLADA_COLLADAENCODEROPTIONS_H
#define VRD_CODECS_COLLADA_COLLADAENCODEROPTIONS_H

#include "codecs/collada/ColladaEncoder.h"
#include "codecs/collada/ColladaNames.h"

#include "vrdx/EncodeOptionsValidator.h"

namespace vrd {
class AttributeMap;
class AttributeMapBuilder;
} // namespace vrd
namespace vrdx {
class EncodeOptionsAnnotator;
}

namespace collada {

constexpr double MIN_PRECISION = 0.00001;
constexpr double MAX_PRECISION = 1.0;
constexpr int32_t MIN_ATLAS_DIM = 4;
constexpr int32_t MAX_ATLAS_DIM = 16;
constexpr double MIN_SCALING_FACTOR = 0.00001;
constexpr double MAX_SCALING_FACTOR = 10000.0;

/// The options of \p options (null: all fallbacks), clamped as a run uses
/// them.
ColladaSettings readColladaSettings(const vrd::AttributeMap* options);

} // namespace collada

/// Writes the COLLADA encoder's defaults after the creator's application keys.
void setColladaEncoderDefaultOptions(vrd::AttributeMapBuilder& options);

/// Annotates the COLLADA encoder's options after the creator's three.
void annotateColladaEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);

/// Writes canonical enumerants, clamped numbers and a legal base name back,
/// and tells which options the others make meaningless.
class ColladaEncoderOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  ColladaEncoderOptionsValidator() = default;
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;

private:
  /// Only legalizes the base name; never uniquifies.
  collada::ColladaNamePreparator mNamePreparator;
};

#endif // VRD_CODECS_COLLADA_COLLADAENCODEROPTIONS_H
