//===- codecs/citygml/CityGMLDecoder.h - Geometry of CityGML documents ----===//
#ifndef VRD_CODECS_CITYGML_CITYGMLDECODER_H
#define VRD_CODECS_CITYGML_CITYGMLDECODER_H

#include "codecs/citygml/reader/Reader.h"

#include "vrdx/GeometryDecoder.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vrdx {
class GeometryBuilder;
class Material;
class Mesh;
class MeshBuilder;
class Texture;
} // namespace vrdx

namespace citygml {

/// Decodes a CityGML 2.0 or 3.0 document into one geometry: a mesh per
/// CityGML geometry that holds polygons, named by its element path, a face
/// per ring with interior rings as holes, positions turned from z-up to
/// y-up; the first root object's generic attributes under "/fields/" and
/// its spatial reference under "/georef/spatialReference". A document the
/// reader refuses gives one warning and no result.
class CityGMLDecoder : public vrdx::GeometryDecoder {
public:
  CityGMLDecoder();
  ~CityGMLDecoder() override;

  void decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream, vrd::Cache* cache,
              const std::wstring& key, const vrdx::ResolveMap* resolveMap, std::wstring& warnings) override;

  /// Per mesh: the material index under each texture id, X3D material id
  /// or DEFAULT_MATERIAL_KEY already added.
  using MeshMaterials = std::map<std::wstring, uint32_t>;
  using TextureCoordinates = std::vector<std::pair<float, float>>;

protected:
  /// Seams for the appearance of polygons (and for tests).
  virtual uint32_t materialIndexFor(vrdx::MeshBuilder& meshBuilder, MeshMaterials& meshMaterials,
                                    const gml::reader::Polygon& polygon, std::wstring& warnings);
  virtual TextureCoordinates ringTextureCoordinates(const gml::reader::Polygon& polygon, const gml::reader::Ring& ring,
                                                    const std::wstring& theme);
  virtual std::wstring polygonTheme(const gml::reader::Polygon& polygon);
  /// Creates the mesh of one geometry; a test seam for refused meshes.
  virtual std::shared_ptr<vrdx::Mesh> createMesh(vrdx::MeshBuilder& meshBuilder, std::wstring& warnings);

  /// The texture of a resolve-map key, resolved once while it resolves;
  /// null when it does not (a warning when resolution throws).
  std::shared_ptr<vrdx::Texture> getTexture(const std::wstring& key, std::wstring& warnings);
  /// A material whose diffuse map is the texture of the surface data's
  /// image, or the default material when it cannot be had. References
  /// that leave the document's key space are refused with a warning.
  std::shared_ptr<vrdx::Material> createTextureMaterial(const gml::reader::SurfaceData* texture,
                                                        std::wstring& warnings);
  /// The X3D material of \p polygon for \p theme, or the default material.
  std::shared_ptr<vrdx::Material> createX3DMaterial(const std::wstring& theme, const gml::reader::Polygon& polygon);

private:
  void decodeModel(const gml::reader::Model& model, std::vector<std::shared_ptr<vrdx::Content>>& results,
                   std::wstring& warnings);
  void setGenericAttributes(vrdx::GeometryBuilder& builder, const gml::reader::CityObject& object,
                            std::wstring& warnings);
  bool decodeCityObject(vrdx::GeometryBuilder& builder, const gml::reader::Model& model, size_t object,
                        const std::wstring& parentName, std::wstring& warnings);
  bool decodeGeometry(vrdx::GeometryBuilder& builder, const gml::reader::Model& model, size_t geometry,
                      const std::wstring& parentName, std::wstring& warnings);
  void decodePolygon(vrdx::MeshBuilder& meshBuilder, MeshMaterials& meshMaterials, const gml::reader::Polygon& polygon,
                     std::wstring& warnings);
  uint32_t addRing(vrdx::MeshBuilder& meshBuilder, const gml::reader::Polygon& polygon, const gml::reader::Ring& ring,
                   const std::wstring& theme, std::wstring& warnings);

  const gml::reader::SurfaceData* surfaceDataOf(const gml::reader::PolygonAppearance& appearance) const;
  uint32_t indexOf(vrdx::MeshBuilder& meshBuilder, MeshMaterials& meshMaterials, const std::wstring& key,
                   const std::shared_ptr<vrdx::Material>& material);

  const gml::reader::Model* mModel = nullptr; // during decode
  std::map<std::wstring, std::shared_ptr<vrdx::Texture>> mTextureCache;
  std::map<std::wstring, std::shared_ptr<vrdx::Material>> mMaterialCache;
  std::shared_ptr<vrdx::Material> mDefaultMaterial;
  vrd::Cache* mCache = nullptr;
  std::wstring mKey;
  const vrdx::ResolveMap* mResolveMap = nullptr;
};

/// The mesh-materials key of polygons without appearance.
inline constexpr wchar_t DEFAULT_MATERIAL_KEY[] = L"__$$__DEFAULT_MATERIAL__$$__";

/// Whether the texture reference \p url (percent-decoded) stays inside the
/// key space of the document key \p key: no URI scheme, no absolute path
/// or drive letter, no ".." above the space's root. The space of a key the
/// resolve map holds is the map's (inside an archive: the archive's); that
/// of a document known only by its URI is the document's own folder.
bool isContainedReference(const std::wstring& key, const std::wstring& url, bool keyInResolveMap);

/// UTF-8 text of the reader as a wide string, up to its first NUL.
std::wstring toUTF16(const std::string& text);

/// What the reader needs of the plug-in's vocabulary, built once.
const gml::reader::Vocabulary& readerVocabulary();

} // namespace citygml

#endif // VRD_CODECS_CITYGML_CITYGMLDECODER_H
