//===- codecs/gltf/GLTFEncoderOptions.h - Options of the glTF encoder ------===//
#ifndef VRD_CODECS_GLTF_GLTFENCODEROPTIONS_H
#define VRD_CODECS_GLTF_GLTFENCODEROPTIONS_H

#include "vrdx/DefaultNamePreparator.h"
#include "vrdx/EncodeOptionsValidator.h"

#include <array>
#include <cstdint>
#include <string>

namespace vrd {
class AttributeMap;
class AttributeMapBuilder;
} // namespace vrd
namespace vrdx {
class EncodeOptionsAnnotator;
class StringEnum;
} // namespace vrdx

namespace gltf {

constexpr int GLTF_JSON_WITH_EXTERNAL_DATA = 0;
constexpr int GLTF_GLB_WITH_SINGLE_BUFFER = 1;
constexpr int MEMORY_BUDGET = 0;
constexpr int START_SHAPE = 1;
constexpr int AS_GENERATED = 0;
constexpr int PER_MATERIAL = 1;
constexpr int INSTANCED = 2;
constexpr int OVERWRITE = 0;
constexpr int SKIP = 1;

/// "outputFormat": GLTF_JSON_WITH_EXTERNAL_DATA (0), GLTF_GLB_WITH_SINGLE_BUFFER (1).
const std::wstring& outputFormatKey();
const vrdx::StringEnum& outputFormatEnumerants();

/// The options as one run reads them: a missing key, a value of another
/// type or an unknown enumerant takes the fallback.
struct GLTFOptions {
  std::wstring applicationString;
  std::wstring baseName = L"base_name";
  int fileGranularity = MEMORY_BUDGET;
  int32_t memoryBudget = 500;
  int meshGranularity = INSTANCED;
  std::array<double, 3> globalOffset = {0.0, 0.0, 0.0};
  bool writeLog = false;
  std::wstring shapeNameDelimiter = L"_";
  int existingFiles = OVERWRITE;
  int outputFormat = GLTF_GLB_WITH_SINGLE_BUFFER;
  bool includeMaterials = true;
  bool errorFallback = true;
};

/// The options of \p options (null: all fallbacks).
GLTFOptions readGLTFOptions(const vrd::AttributeMap* options);

} // namespace gltf

/// Writes the glTF encoder's defaults after "errorFallback".
void setGLTFEncoderDefaultOptions(vrd::AttributeMapBuilder& options);

/// Annotates the glTF encoder's options after "errorFallback".
void annotateGLTFEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);

/// Writes the canonical base name and enumerants back and switches
/// "memoryBudget" off under START_SHAPE.
class GLTFEncoderOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  GLTFEncoderOptionsValidator() : mNamePreparator(L"_", L"_") {}
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;

private:
  vrdx::DefaultNamePreparator mNamePreparator;
};

#endif // VRD_CODECS_GLTF_GLTFENCODEROPTIONS_H
