//===- codecs/usd/USDPluginHelpers.h - Tables and stage helpers of the plug-in ===//
//
// The pairing of the system's texture-coordinate sets with USD primvars and
// preview-surface inputs, shared by the encoder and the decoder, the lines of
// a decode's warnings text, texture keys from package-relative asset paths,
// and the encoder's handling of the stages it opens in a run.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_USD_USDPLUGINHELPERS_H
#define VRD_CODECS_USD_USDPLUGINHELPERS_H

#include "codecs/usd/usdio/Stage.h"
#include "codecs/usd/usdio/StagePrim.h"

#include <boost/format.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace usd {

/// One line of a warnings text: "%1%", "%2%" ... take the arguments in the
/// order they are fed. On destruction the message is appended to the target,
/// after a "\n" when the target holds text already; without a target it goes
/// to the log at warning level instead. Numbers are written in the classic
/// locale; narrow texts are UTF-8.
class WarningFormatter {
public:
  WarningFormatter(std::wstring* target, const std::string& format);
  ~WarningFormatter();
  WarningFormatter(const WarningFormatter&) = delete;
  WarningFormatter& operator=(const WarningFormatter&) = delete;

  WarningFormatter& operator%(const std::string& value);
  /// A null pointer is fed as "(null)".
  WarningFormatter& operator%(const char* value);
  WarningFormatter& operator%(const std::wstring& value);
  template <typename T, typename = std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                                                    !std::is_same_v<T, char> && !std::is_same_v<T, wchar_t>>>
  WarningFormatter& operator%(T value) {
    if constexpr (std::is_signed_v<T>)
      mFormat % static_cast<long long>(value);
    else
      mFormat % static_cast<unsigned long long>(value);
    return *this;
  }

private:
  std::wstring* mTarget;
  boost::wformat mFormat;
};

/// The key of an asset inside packages: "a.usdz[b.png]" → "a.usdz/b.png",
/// nested packages joined the same way; other paths unchanged.
std::wstring flattenPackageRelativePath(const std::wstring& path);

/// The "file" input of a UsdUVTexture shader; invalid for an invalid shader
/// or one of another id.
usdio::Attribute getTextureFileInput(const usdio::StagePrim& shader);

/// The shader that feeds \p input through its connection; invalid when the
/// input is invalid, no input, unconnected, or connected to a prim that is no
/// shader (a material's interface input, a node graph).
usdio::StagePrim getConnectedShader(const usdio::Attribute& input);

/// The UV set of each texture key of a material ("diffuseMap" 0, "bumpMap"
/// 1, "specularMap" 3, "opacityMap" 4 ... "metallicMap" 9); at() of any other
/// key throws std::out_of_range.
const std::map<std::wstring, uint32_t>& textureUVSets();

/// The primvar of each UV set the plug-in carries, by compact position:
/// sets 0, 4, 5, 6, 7, 8, 9 as "uv0", "uv4" ... "uv9".
const std::array<std::string, 7>& defaultUVPrimvarNames();

/// The UV set of the texture feeding \p input of a preview surface:
/// diffuseColor 0, opacity 4, normal 5, emissiveColor 6, occlusion 7,
/// roughness 8, metallic 9, anything else 0.
uint32_t uvSetForShaderInput(const std::string& input);

/// The position of \p uvSet in defaultUVPrimvarNames; 0 for sets it lacks.
size_t compactUVSetIndex(uint32_t uvSet);

/// Orders absolute paths element by element, as file-system paths compare
/// ("/a/b" before "/a-b"), not character by character.
struct PathOrder {
  bool operator()(const std::wstring& a, const std::wstring& b) const;
};

/// Every stage a run opened, by the absolute path of its root layer.
using StageMap = std::map<std::wstring, std::shared_ptr<usdio::Stage>, PathOrder>;

/// The stage of the layer file at the absolute \p layerPath, created and
/// entered into \p stages when missing (null instead when \p create is
/// false); each call sets its metres per unit to 1 and its up axis to Y.
/// A stage that cannot be created logs "Failed to create USD stage with path
/// '<path>'" and throws vrdx::StatusException 43.
std::shared_ptr<usdio::Stage> getStageForLayer(StageMap& stages, const std::wstring& layerPath, bool create = true);

/// Saves every stage in the map's order, then empties it. A failed save
/// throws std::runtime_error and leaves the map as it is.
void saveAllStages(StageMap& stages);

/// UTF-8 of \p text (paths and narrow names), invalid code points dropped.
std::string toNarrow(const std::wstring& text);
/// The wide form of UTF-8 \p text, invalid sequences dropped.
std::wstring toWide(const std::string& text);

/// Appends "unknown" to an empty list of names.
void ensureName(std::vector<std::wstring>& names);

} // namespace usd

#endif // VRD_CODECS_USD_USDPLUGINHELPERS_H
