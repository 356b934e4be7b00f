//===- codecs/gltf/GLTFMaterials.h - Materials as glTF materials -----------===//
//
// Every distinct material of a file becomes one glTF material of the
// metallic-roughness model: base colour with the 2.2 power, alpha mode, the
// colour-and-opacity, normal, emissive, metallic-roughness and occlusion
// textures (maps combined into one image where glTF packs them) with their
// KHR_texture_transform, and for the built-in PBR shader the metallic,
// roughness and emissive factors. Images are encoded into memory once per
// file and texture list and placed by addImage.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFMATERIALS_H
#define VRD_CODECS_GLTF_GLTFMATERIALS_H

#include "codecs/gltf/GLTFExportStats.h"
#include "codecs/gltf/GLTFOutput.h"
#include "codecs/gltf/gltfio/Document.h"

#include "vrdx/NamePreparator.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vrd {
class SimpleOutputCallbacks;
}
namespace vrdx {
class Material;
class Texture;
} // namespace vrdx

namespace gltf {

/// One to three textures that become one glTF texture; entries may be null.
using TextureList = std::vector<std::shared_ptr<vrdx::Texture>>;
/// Lists by length, then entry by entry: null first, then texture content.
struct TextureListOrder {
  bool operator()(const TextureList& a, const TextureList& b) const;
};
/// A file's texture lists to their glTF texture index (emptied after every file).
using TextureIndices = std::map<TextureList, int32_t, TextureListOrder>;

/// What the texture export of a run gives every file: where images go, and
/// the names they get (the texture names stay unique for the whole run).
struct TextureExport {
  const OutputTarget& target;
  /// Images into the GLB's buffer, else image files beside the document.
  bool glb;
  const vrdx::NamePreparator& namePreparator;
  const vrdx::NamePreparator::NamespaceInfoPtr& textureNamespace;
  /// Name of the combined images (the "baseName" option).
  const std::wstring& baseName;
};

/// Writes the materials of one file into its document.
class MaterialWriter {
public:
  /// All references must outlive the writer.
  MaterialWriter(const TextureExport& exporter, TextureIndices& textureIndices, gltfio::Document& document,
                 GLTFExportStats& stats);

  /// Appends one glTF material, records it in the statistics and answers its
  /// index. Throws what the texture encoders and the image placement throw.
  int32_t addMaterial(const vrdx::Material& material);

  /// The glTF texture of \p list: the one made earlier in this file for an
  /// equal list, else a new one over a new image (one texture as it is; two,
  /// colour and opacity, combined into RGB or RGBA; three, occlusion,
  /// roughness and metallic, combined into RGB).
  int32_t getTexture(const TextureList& list);
  int32_t getSingleTexture(const std::shared_ptr<vrdx::Texture>& texture);

private:
  std::wstring imageNameOf(int32_t texture) const;

  const TextureExport& mExport;
  TextureIndices& mTextureIndices;
  gltfio::Document& mDocument;
  GLTFExportStats& mStats;
};

/// \p texture encoded into memory as PNG (its URI ends in ".png", or it is
/// neither RGB8 nor GREY8) or JPEG, under a name legal and unique in
/// \p textureNamespace. Throws vrdx::StatusException 30 for an invalid
/// texture and what the texture encoder throws.
GLTFImageData encodeImage(const std::shared_ptr<vrdx::Texture>& texture, const vrdx::NamePreparator& namePreparator,
                          const vrdx::NamePreparator::NamespaceInfoPtr& textureNamespace);

/// Puts the KHR_texture_transform of the values (su, sv, tu, tv, rw in
/// degrees) into \p info and lists the extension as used, unless there are
/// not exactly five values or they are the identity (1, 1, 0, 0, 0).
void addTextureTransform(const std::vector<double>& values, gltfio::TextureInfo& info, gltfio::Document& document);

/// Hands the host a "Transformation mismatch warning" statistics record
/// (handle 0, no initial shapes, content type geometry), whatever "writeLog"
/// says, unless \p first is a prefix of \p second (equal values, a NaN
/// never equal). A \p second shorter than \p first warns.
void warnTransformationMismatch(const std::vector<double>& first, const std::vector<double>& second,
                                const std::string& firstLabel, const std::string& secondLabel,
                                vrd::SimpleOutputCallbacks& callbacks);

/// Whether the glTF material samples any texture.
bool hasTexture(const gltfio::Material& material);

} // namespace gltf

#endif // VRD_CODECS_GLTF_GLTFMATERIALS_H
