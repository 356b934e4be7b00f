//===- codecs/common/TextureAtlas.h - Many materials' textures in one atlas ===//
#ifndef VRD_CODECS_COMMON_TEXTUREATLAS_H
#define VRD_CODECS_COMMON_TEXTUREATLAS_H

#include "codecs/common/SingleAtlasPacker.h"
#include "codecs/common/TextureAtlasViews.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/VRDUtils.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrdx {
class Material;
class Mesh;
class Texture;
} // namespace vrdx

namespace common {
namespace TextureAtlas {

/// One group of meshes whose materials share an atlas region.
struct AtlasRegion {
  std::shared_ptr<vrdx::Material> material;
  /// Union of the meshes' texture-coordinate boxes (u, v, 0).
  vrdx::BoundingBox uvBox;
  /// Sum and count of the meshes' world lengths per texture unit.
  double uvScaleSum = 0.0;
  uint64_t uvScaleCount = 0;
};

/// Where a region's texture lies in the atlas (fractions of its size, row 0
/// first, border excluded) and which part of the material's texture it shows.
struct RegionMapping {
  std::shared_ptr<vrdx::Material> material;
  double uMax = 0.0;
  double uMin = 0.0;
  double vMax = 0.0;
  double vMin = 0.0;
  double scaleU = 1.0;
  double offsetU = 0.0;
  double scaleV = 1.0;
  double offsetV = 0.0;
};

/// The four atlas textures (empty where a channel needs none) and the
/// regions' mappings.
struct AtlasSet {
  std::array<std::shared_ptr<vrdx::Texture>, CHANNEL_COUNT> textures;
  std::vector<RegionMapping> mappings;
};

/// What an encoder keeps of one atlas between the calls.
struct AtlasState {
  AtlasLayout layout;
  ChannelViews views;
  std::vector<AtlasRegion> regions;
  /// Every channel gets an atlas, constant or not.
  bool force = false;
};

/// One region as seen by one channel, for the atlas descriptions.
struct TextureInfo {
  std::wstring name;
  uint32_t width = 0;
  uint32_t height = 0;
  double uMax = 0.0, uMin = 0.0, vMax = 0.0, vMin = 0.0;
  double scaleU = 1.0, offsetU = 0.0, scaleV = 1.0, offsetV = 0.0;
};

/// Orders materials so that atlas-compatible ones (same textures by size and
/// content, same roughness, metallic and emissive bytes) are equivalent. It
/// keeps every material it has seen alive, together with its textures, so
/// that an address is never reused while the comparator lives.
struct MaterialComparator {
  MaterialComparator();
  MaterialComparator(const MaterialComparator& other);
  MaterialComparator& operator=(const MaterialComparator& other);
  virtual ~MaterialComparator();

  bool operator()(const std::shared_ptr<vrdx::Material>& a, const std::shared_ptr<vrdx::Material>& b) const {
    return compare(a, b);
  }
  /// True when \p a is ordered before \p b.
  virtual bool compare(const std::shared_ptr<vrdx::Material>& a, const std::shared_ptr<vrdx::Material>& b) const;

private:
  struct Cache;
  std::unique_ptr<Cache> mCache;
};

/// What the atlas needs of the meshes that share one material: the union
/// of their UV boxes, their UV scales and how many there are.
struct AtlasGroup {
  vrdx::BoundingBox uvBox;
  double uvScaleSum = 0.0;
  uint64_t count = 0;
};

/// Atlas groups by material, equal materials under the comparator sharing one.
using AtlasGroups = std::map<std::shared_ptr<vrdx::Material>, AtlasGroup, MaterialComparator>;

/// Adds every (mesh, material) pair to \p groups: a new material gets the
/// mesh's UV box, the mean of its positive UV scales and count 1; a known
/// one gets the box added, half the sum of the two scales and one more to
/// its count. Null meshes are skipped; the lists must be of equal length.
void accumulateAtlasGroups(const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                           const std::vector<std::shared_ptr<vrdx::Material>>& materials, AtlasGroups& groups);

using AttributeMapBuilderPtr = std::unique_ptr<vrd::AttributeMapBuilder, vrdx::VRDUtils::ObjectDestroyer>;

/// The box of set 0's texture coordinates moved so that its minimum lies in
/// [0, 1) on both axes; the unit box without coordinates.
vrdx::BoundingBox computeUVBoundingBox(const vrdx::Mesh& mesh);

/// World length per unit of u and of v, measured on the third of the
/// triangles that is largest in texture space; (0, 0) without coordinates.
std::array<double, 2> computeUVScale(const vrdx::Mesh& mesh);

/// One view per channel and region, cut to the part of the texture that the
/// region's box uses when it does not repeat.
ChannelViews createCutViews(const std::vector<AtlasRegion>& regions);

/// The four atlas textures of \p layout and the regions' mappings. Regions
/// that did not fit on page 0 are left out of the images (with a warning).
AtlasSet writeAtlases(const AtlasLayout& layout, const ChannelViews& views, const std::vector<AtlasRegion>& regions,
                      bool force, const std::wstring& namePrefix);

/// One of the four atlas textures of \p layout (regions on page 0), named
/// \p namePrefix followed by "DiffuseAtlas", "RoughnessMetallicAtlas",
/// "EmissiveAtlas" or "NormalAtlas"; null when the channel needs none and
/// \p force is false.
std::shared_ptr<vrdx::Texture> renderAtlasTexture(const AtlasLayout& layout, const ChannelViews& views,
                                                  AtlasChannel channel, bool force, const std::wstring& namePrefix);

/// Each region's rectangle in the (unscaled) atlas and its view's cut.
std::vector<RegionMapping> mapRegions(const std::vector<AtlasRegion>& regions,
                                      const std::vector<TextureViewPtr>& channel0Views, const AtlasLayout& layout);

/// Attribute maps describing each existing atlas texture (empty otherwise).
std::array<AttributeMapBuilderPtr, CHANNEL_COUNT> describeAtlases(const AtlasSet& atlases);

/// Whether \p channel gets an atlas texture.
bool needsAtlas(const AtlasState& state, AtlasChannel channel);

/// The size of that texture; (0, 0) when it gets none.
Dimension scaledSize(const AtlasState& state, AtlasChannel channel);

/// Whether every view's first pixel has the same roughness and metallic
/// bytes (channels 1 and 2); true for fewer than two views.
bool sameRoughnessMetallic(const std::vector<TextureViewPtr>& views);

/// Whether every view's first pixel has the same colour (channels 0-2).
bool sameFirstColor(const std::vector<TextureViewPtr>& views);

/// The power of two by which a channel's atlas is smaller than the layout:
/// from the view that is smallest relative to its region.
double computeScale(const std::vector<TextureViewPtr>& views, const std::vector<Dimension>& regionSizes);

} // namespace TextureAtlas
} // namespace common

#endif // VRD_CODECS_COMMON_TEXTUREATLAS_H
