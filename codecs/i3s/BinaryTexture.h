//===- codecs/i3s/BinaryTexture.h - The atlas textures of one node --------===//
//
// A node packs the textures of all its materials into one atlas per channel
// (base colour, occlusion-roughness-metallic, emissive, normal) and stores
// each channel that has content twice below "textures/": as JPEG or PNG and
// as DDS.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_I3S_BINARYTEXTURE_H
#define VRD_CODECS_I3S_BINARYTEXTURE_H

#include "codecs/common/TextureAtlas.h"
#include "codecs/i3s/JsonWriter.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace i3s {

class TreeNode;

/// The image format codes of node texture files.
constexpr uint8_t TEXTURE_FORMAT_JPEG = 1;
constexpr uint8_t TEXTURE_FORMAT_PNG = 2;
constexpr uint8_t TEXTURE_FORMAT_DDS = 4;

/// The atlas packing of node textures.
constexpr int32_t NODE_ATLAS_BORDER = 22;
constexpr int32_t NODE_ATLAS_MINIMUM_CELL = 32;
constexpr int32_t NODE_ATLAS_MINIMUM_REGION = 10;
constexpr uint32_t NODE_ATLAS_SIZE = 2048;
constexpr uint32_t NODE_ATLAS_MAXIMUM_REGION = NODE_ATLAS_SIZE - NODE_ATLAS_BORDER;

class BinaryTexture : public Serializable {
public:
  using MaterialPtr = std::shared_ptr<vrdx::Material>;
  using AtlasRegions =
      std::map<MaterialPtr, common::TextureAtlas::RegionMapping, common::TextureAtlas::MaterialComparator>;
  /// A file's format code and its path.
  using TextureFile = std::pair<uint8_t, std::wstring>;

  /// Draws the id from the store's resource counter, reads the node's
  /// feature metric and packs the groups' views into one atlas.
  /// \p formatCode is channel 0's first file format (1 JPEG, 2 PNG).
  BinaryTexture(TreeNode& node, const common::TextureAtlas::AtlasGroups& groups, uint8_t formatCode);
  /// Stores the files of every channel that has an atlas image.
  void write(Writer& writer) override;
  ~BinaryTexture() override;

  /// Whether some view of \p channel has a texture behind it.
  bool hasTextureSource(uint32_t channel) const;
  /// Whether \p channel gets an atlas image.
  bool needsImage(uint32_t channel) const;
  /// 0 without base-colour source, 2 when a base-colour view has alpha, else 1.
  int32_t baseColorKind() const;
  /// Each material's place in the atlas; of two equal materials the first.
  AtlasRegions getAtlasRegions() const;
  /// null without base-colour source, else the one texture definition.
  void writeTextureDefinitions(JsonWriter& json) const;
  /// The node's folder + "textures/".
  std::wstring getTextureFolder() const;
  /// The two files of \p channel below \p folder; std::invalid_argument
  /// "Unknown texture type." for a channel above 3.
  static std::array<TextureFile, 2> textureFileNames(const std::wstring& folder, uint32_t channel, uint8_t formatCode);

  TreeNode* node;
  uint64_t id;
  common::TextureAtlas::AtlasGroups groups;
  common::TextureAtlas::AtlasState atlas;
  uint8_t formatCode;
};

} // namespace i3s

#endif // VRD_CODECS_I3S_BINARYTEXTURE_H
