//===- codecs/usd/USDOptions.h - The USD encoder's ten options ------------===//
//
// Five options come from the shared catalogue (errorFallback, outputPath,
// baseName, globalOffset, triangulateMeshes) with its annotators; five are
// the encoder's own. The readers answer what a run uses when an option is
// missing or unusable; reading them into a run's state is the encoder's.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDOPTIONS_H
#define VRD_CODECS_USD_USDOPTIONS_H

#include "codecs/usd/USDNamePreparator.h"

#include "vrdx/EncodeOptionsValidator.h"
#include "vrdx/StringEnum.h"

#include <array>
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
}

namespace usd {

namespace options {
const std::wstring& bypassOutputCallbacksKey(); ///< "bypassOutputCallbacks"
const std::wstring& fileTypeKey();              ///< "fileType"
const std::wstring& layerNamesKey();            ///< "layerNames"
const std::wstring& layerMappingKey();          ///< "layerMapping"
const std::wstring& meshMergingKey();           ///< "meshMerging"

/// 0 "USDC", 1 "USDZ".
const vrdx::StringEnum& fileTypeEnumerants();
/// 0 "perInitialShape", 1 "perInitialShapeByMaterial".
const vrdx::StringEnum& meshMergingEnumerants();

constexpr int FILE_TYPE_USDC = 0;
constexpr int FILE_TYPE_USDZ = 1;
constexpr int MESH_MERGING_PER_INITIAL_SHAPE = 0;
constexpr int MESH_MERGING_BY_MATERIAL = 1;
} // namespace options

/// The ten defaults in the description's order.
void writeUSDEncoderDefaults(vrd::AttributeMapBuilder& builder);
/// The ten annotations in the description's order.
void annotateUSDEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);

bool readBypassOutputCallbacks(const vrd::AttributeMap& options); ///< false
/// Only a float array of exactly three values counts; else 0, 0, 0.
std::array<double, 3> readGlobalOffset(const vrd::AttributeMap& options);
bool readTriangulateMeshes(const vrd::AttributeMap& options); ///< false
/// The enumerant id by exact value; 1 for a missing value or no enumerant.
int readMeshMerging(const vrd::AttributeMap& options);
/// The enumerant id by exact value ("usdz" is none); 0 otherwise.
int readFileType(const vrd::AttributeMap& options);
std::wstring readBaseName(const vrd::AttributeMap& options);   ///< "base_name"
std::wstring readOutputPath(const vrd::AttributeMap& options); ///< empty
std::vector<int32_t> readLayerMapping(const vrd::AttributeMap& options);
std::vector<std::wstring> readLayerNames(const vrd::AttributeMap& options);

/// True when "fileType" selects the single USDZ package.
bool isUSDZOutput(const vrd::AttributeMap& options);

/// Legalizes the base name as a file name with the ".usdc" suffix; an empty
/// base name becomes "file". Reports nothing and refuses nothing.
class USDOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;

  /// The base name the validator writes for \p baseName; false when it
  /// writes none.
  static bool legalizeBaseName(std::wstring& baseName);
};

} // namespace usd

#endif // VRD_CODECS_USD_USDOPTIONS_H
