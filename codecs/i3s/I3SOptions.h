//===- codecs/i3s/I3SOptions.h - Options of the scene-layer encoder -------===//
#ifndef VRD_CODECS_I3S_I3SOPTIONS_H
#define VRD_CODECS_I3S_I3SOPTIONS_H

#include "vrdx/EncodeOptionsValidator.h"

#include <string>
#include <vector>

namespace vrd {
class AttributeMap;
class AttributeMapBuilder;
} // namespace vrd
namespace vrdx {
class EncodeOptionsAnnotator;
class StringEnum;
} // namespace vrdx

namespace i3s {

constexpr int FEATURE_PER_SHAPE = 0;
constexpr int FEATURE_PER_LEAF_SHAPE = 1;
constexpr int SCENE_LOCAL = 0;
constexpr int SCENE_GLOBAL = 1;

/// The keys of the scene-layer encoder's own options.
namespace keys {
const std::wstring& ignoreLayers();
const std::wstring& backfaceCulling();
const std::wstring& writePackage();
const std::wstring& sceneType();
const std::wstring& sceneWkid();
const std::wstring& sceneAuth();
const std::wstring& maxDepth();
const std::wstring& layerUID();
const std::wstring& layerName();
const std::wstring& layerFeatureGranularity();
const std::wstring& layerBackfaceCulling();
} // namespace keys

/// FEATURE_PER_SHAPE, FEATURE_PER_LEAF_SHAPE; also the per-layer ones.
const vrdx::StringEnum& featureGranularityEnumerants();
/// "Local", "Global".
const vrdx::StringEnum& sceneTypeEnumerants();

/// The WKID of a scene when "sceneWkid" is missing or not valid.
const std::wstring& defaultWkid();
/// The authority of a scene when "sceneAuth" is missing or not valid.
const std::wstring& defaultAuthority();
/// The name of a layer that the options name no further.
const std::wstring& defaultLayerName();

/// Option reads with a fallback: a read that answers a non-zero status
/// (a missing key, another type) takes \p fallback.
bool readBoolOption(const vrd::AttributeMap& options, const std::wstring& key, bool fallback);
int32_t readIntOption(const vrd::AttributeMap& options, const std::wstring& key, int32_t fallback);
std::wstring readStringOption(const vrd::AttributeMap& options, const std::wstring& key, const std::wstring& fallback);
/// The string array of \p key into \p out; false, with \p out untouched,
/// when it cannot be read.
bool readStringArrayOption(const vrd::AttributeMap& options, const std::wstring& key, std::vector<std::wstring>& out);

} // namespace i3s

/// Writes the encoder's defaults from "author" to "layerBackfaceCulling",
/// after the shared ones.
void setI3SEncoderDefaultOptions(vrd::AttributeMapBuilder& options);

/// Annotates the options after "errorFallback", "applicationName" and
/// "applicationVersion".
void annotateI3SEncoderOptions(vrdx::EncodeOptionsAnnotator& annotator);

/// Writes scene type, existing files, WKID and authority back in canonical
/// form, aligns the per-layer arrays and tells which global options the
/// per-layer ones replace.
class I3SOptionsValidator : public vrdx::EncodeOptionsValidator {
public:
  void validate(const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>& options,
                vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder>& optionsBuilder,
                std::shared_ptr<vrdx::OptionStates>& states) override;

  /// The per-layer step alone.
  static void normalizePerLayerOptions(const vrd::AttributeMap& options, vrd::AttributeMapBuilder& builder,
                                       vrdx::OptionStates* states);
};

#endif // VRD_CODECS_I3S_I3SOPTIONS_H
