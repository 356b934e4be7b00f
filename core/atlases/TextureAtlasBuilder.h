//===- core/atlases/TextureAtlasBuilder.h - Texture atlases and cut-outs --===//
#ifndef VRD_CORE_ATLASES_TEXTUREATLASBUILDER_H
#define VRD_CORE_ATLASES_TEXTUREATLASBUILDER_H

#include "util/AtlasPlacement.h"
#include "util/Material.h"
#include "util/Mesh.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace vrd {

class SimpleOutputCallbacks;

/// Puts the textures that material slots use into atlases (several per
/// atlas) or cut-outs (one per atlas): checks each texture, crops it to the
/// part its meshes use, scales it under a size limit, copies it with a wrap
/// border and rewrites the meshes' uv coordinates and the slots. The given
/// meshes and materials are never changed: changed copies go into result
/// maps keyed by the mesh's position. Atlases and their numbering persist
/// over the calls of one builder. Not synchronised.
class TextureAtlasBuilder {
public:
  using TexturePtr = std::shared_ptr<const util::Texture>;

  /// Which mesh uses a texture through which slot (also its uv set).
  struct TextureUse {
    size_t meshIndex;
    size_t slot;
  };

  /// Texture regions of one uv set: rectangles (minU, minV, maxU, maxV) in
  /// atlas uv space and per face the index of its rectangle.
  struct UVSetRegions {
    std::vector<std::array<double, 4>> regions;
    std::vector<int32_t> faceRegions;
  };

  using MeshCopies = std::map<size_t, std::shared_ptr<util::Mesh>>;
  using MaterialCopies = std::map<size_t, util::Material>;
  using TextureRegions = std::map<size_t, std::vector<UVSetRegions>>;

  /// Refusal reasons, OR-ed per texture.
  enum Refusal : uint32_t { REFUSED_UV_RANGE = 1, REFUSED_LAYER_TRAFO = 2, REFUSED_TEXTURE_FORMAT = 4 };

  /// Each side becomes the largest power of two not above it.
  TextureAtlasBuilder(uint32_t width, uint32_t height, bool addWrapBorder, bool atlasRepeatingTextures);

  /// One pass; answers the number of atlases it created. \p callbacks (may be
  /// null) receive the reports. Throws vrdx::StatusException 20 "com.ostrell.
  /// vrd.codecs.dll needed for texture atlasing." when a texture must be
  /// scaled and the raw encoder is missing.
  int32_t process(const std::vector<std::shared_ptr<const util::Mesh>>& meshes,
                  const std::vector<util::Material>& materials, MeshCopies& meshCopies, MaterialCopies& materialCopies,
                  TextureRegions& textureRegions, SimpleOutputCallbacks* callbacks, bool createTextureAtlases,
                  bool forceAtlasing, uint32_t maxTexSize);

  uint32_t getMaxAtlasWidth() const { return mMaxAtlasWidth; }
  uint32_t getMaxAtlasHeight() const { return mMaxAtlasHeight; }
  int32_t getAtlasCount() const { return mAtlasCount; }

  /// The shift that moves [min, max] into [0, 1]; false when the range is
  /// not finite or the shift does not fit in 32 bits.
  static bool uvTileShift(double min, double max, double& shift);
  /// ⌈n × b⌉ − ⌊n × a⌋: the pixels the range [a, b] touches.
  static int64_t coveredPixelExtent(uint32_t n, double a, double b);
  /// log2(side) + 1 when the wrap border is on, else 0.
  uint32_t border(uint32_t side) const;
  /// A copy of \p texture whose larger side is \p size, made by the codecs'
  /// raw encoder; each side is side × size / larger side in integers, as the
  /// encoder computes it. Throws std::runtime_error "scaled texture size
  /// mismatch" when the encoder's block has another size.
  static TexturePtr scaleTexture(const TexturePtr& texture, uint32_t size);

private:
  struct Candidate {
    TexturePtr texture;
    size_t firstSeen;
    std::vector<TextureUse> uses;
  };
  using Candidates = std::vector<Candidate>;
  struct Box {
    double min[3];
    double max[3];
  };
  struct Item {
    TexturePtr texture;
    Box box;
  };
  struct Pass;

  Candidates collectCandidates(Pass& pass) const;
  bool uvRangeFits(const util::Mesh& mesh, size_t uvSet) const;
  static Box normalizedUseRange(const util::Mesh& mesh, size_t uvSet);
  void applyPlacements(Pass& pass, const Candidates& candidates, Candidates* unserved) const;
  void applyPlacement(Pass& pass, const TextureUse& use, const TexturePtr& source,
                      const util::AtlasPlacement& placement) const;
  int32_t buildAtlases(Pass& pass, const std::vector<Item>& items);

  uint32_t mMaxAtlasWidth;
  uint32_t mMaxAtlasHeight;
  bool mAddWrapBorder;
  bool mAtlasRepeatingTextures;
  /// Regions placed per texture (kept alive by the first member), in
  /// placement order.
  std::map<const util::Texture*, std::pair<TexturePtr, std::vector<util::AtlasPlacement>>> mPlacements;
  int32_t mAtlasCount = 0;
  /// The texture whose pixels were copied for a texture: itself or a scaled
  /// copy (the first member keeps the key alive).
  std::unordered_map<const util::Texture*, std::pair<TexturePtr, TexturePtr>> mTextureSources;
};

} // namespace vrd

#endif // VRD_CORE_ATLASES_TEXTUREATLASBUILDER_H
