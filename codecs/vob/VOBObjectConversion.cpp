//===- codecs/vob/VOBObjectConversion.cpp - Materials and meshes as VOB ---===//
#include "codecs/common/MaterialTextures.h"
#include "codecs/common/OptionReaders.h"
#include "codecs/common/TextureExport.h"
#include "codecs/vob/VOBEncoder.h"
#include "codecs/vob/VOBEncoderState.h"
#include "codecs/vob/VOBMaterialConversion.h"
#include "codecs/vob/VOBMeshConversion.h"
#include "codecs/vob/vxp/FunctionTable.h"

#include "vrdx/Material.h"
#include "vrdx/Mesh.h"
#include "vrdx/Texture.h"
#include "vrdx/URI.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace vob {

namespace {

using Kind = common::MaterialTextureEnumerator::TextureKind;

/// Layer type, U and V offset, U and V tiling of one texture.
struct LayerValues {
  // Stays 0 for the texture kinds that layerType gives no number of their own.
  int32_t type = 0;
  // Kept in the order the layer setters in convertMaterial read it: U offset, V offset, U tiling,
  // V tiling. The default moves nothing and tiles once, and it stands for a texture whose
  // transform layerValues does not look up.
  std::array<float, 4> transform{0, 0, 1, 1};
};

// Normal, roughness, metallic and the other kinds not listed all give 0, so the layer type alone
// does not tell them apart.
int32_t layerType(int kind) {
  switch (kind) {
  case Kind::BUMP: return 5;
  case Kind::DIFFUSE: return 2;
  case Kind::OPACITY: return 4;
  default: return 0;
  }
}

// Pastes the map's name into four accessor names, so bumpmap reads material.bumpmap_tu(), _tv(),
// _su() and _sv(). It needs a variable called material in scope, and the order must stay that of
// LayerValues::transform.
#define VRD_VOB_MAP_TRANSFORM(map)                                                                                     \
  std::array<float, 4> {                                                                                               \
    float(material.map##_tu()), float(material.map##_tv()), float(material.map##_su()), float(material.map##_sv())     \
  }

// The type depends on the kind alone, while the transform depends on kind and index together. A
// second diffuse texture (index 1) is still type 2 but takes the dirtmap transform instead of the
// colormap one.
LayerValues layerValues(const vrdx::Material& material, int kind, int index) {
  LayerValues values;
  values.type = layerType(kind);
  if (kind == Kind::DIFFUSE && index == 1) {
    values.transform = VRD_VOB_MAP_TRANSFORM(dirtmap);
    return values;
  }
  // Past this point only the first texture of a kind has a transform to read. A diffuse texture of
  // index 2, for example, keeps type 2 with offsets 0, 0 and tilings 1, 1.
  if (index != 0)
    return values;
  switch (kind) {
  case Kind::BUMP: values.transform = VRD_VOB_MAP_TRANSFORM(bumpmap); break;
  case Kind::DIFFUSE: values.transform = VRD_VOB_MAP_TRANSFORM(colormap); break;
  case Kind::NORMAL: values.transform = VRD_VOB_MAP_TRANSFORM(normalmap); break;
  case Kind::OPACITY: values.transform = VRD_VOB_MAP_TRANSFORM(opacitymap); break;
  case Kind::SPECULAR: values.transform = VRD_VOB_MAP_TRANSFORM(specularmap); break;
  case Kind::EMISSIVE: values.transform = VRD_VOB_MAP_TRANSFORM(emissivemap); break;
  case Kind::OCCLUSION: values.transform = VRD_VOB_MAP_TRANSFORM(occlusionmap); break;
  case Kind::ROUGHNESS: values.transform = VRD_VOB_MAP_TRANSFORM(roughnessmap); break;
  case Kind::METALLIC: values.transform = VRD_VOB_MAP_TRANSFORM(metallicmap); break;
  default: break;
  }
  return values;
}

#undef VRD_VOB_MAP_TRANSFORM

// A colour with too few components is filled up with 0, so an empty one reads as black.
float colourAt(const std::vector<double>& colour, size_t i) {
  return i < colour.size() ? static_cast<float>(colour[i]) : 0.0f;
}

} // namespace

// Sets the plain values first and then adds one layer per texture in the enumerator's order. The
// reference callback supplies the name each layer carries, and it may write the texture file while
// doing so. The returned handle is not freed here; VXPFreeAll does that at the end of the export,
// which is why the export lock must be held.
vxp::Handle convertMaterial(const std::shared_ptr<vrdx::Material>& material, bool withLayers,
                            const TextureReference& reference) {
  const vxp::FunctionTable& vxp = vxp::builtinFunctionTable();
  const vrdx::Material& m = *material;
  const vxp::Handle handle = vxp.VXPMaterialCreateUTF16(m.name().c_str());
  const std::vector<double>& diffuse = m.diffuseColor();
  const std::vector<double>& specular = m.specularColor();
  vxp.VXPMaterialSetDiffuse(handle, colourAt(diffuse, 0), colourAt(diffuse, 1), colourAt(diffuse, 2));
  vxp.VXPMaterialSetSpecular(handle, colourAt(specular, 0), colourAt(specular, 1), colourAt(specular, 2));
  vxp.VXPMaterialSetSpecularShine(handle, static_cast<float>(m.shininess()));
  // The strength is all or nothing: a specular colour of {0, 0, 0}, or an empty one, gives 0,
  // while {0, 0, 0.5} gives 100. One component of at least 1e-6 is enough.
  bool dark = true;
  for (size_t i = 0; i < 3; ++i)
    dark = dark && (i >= specular.size() || specular[i] < 1e-6);
  vxp.VXPMaterialSetSpecularStrength(handle, dark ? 0.0f : 100.0f);
  vxp.VXPMaterialSetOpacity(handle, static_cast<float>(m.opacity()));
  vxp.VXPMaterialSetIOR(handle, 1.0f);
  // Leaving here means the reference callback is never called, so no texture is written or logged
  // for this material.
  if (!withLayers)
    return handle;

  common::MaterialTextureEnumerator textures(material, -1);
  // The position counts through all kinds together, unlike getIndex(), which layerValues uses
  // within one kind. A bump and a diffuse texture that come in this order get positions 0 and 1,
  // though both may have index 0.
  for (size_t position = 0; textures.next(); ++position) {
    const std::wstring name = reference(textures.getTexture(), position);
    const LayerValues values = layerValues(m, textures.getKind(), textures.getIndex());
    const vxp::Handle layer = vxp.VXPMaterialLayerCreateUTF16(values.type, name.c_str(), 1.0f);
    vxp.VXPMaterialLayerSetUOffset(layer, values.transform[0]);
    vxp.VXPMaterialLayerSetVOffset(layer, values.transform[1]);
    vxp.VXPMaterialLayerSetUTiling(layer, values.transform[2]);
    vxp.VXPMaterialLayerSetVTiling(layer, values.transform[3]);
    vxp.VXPMaterialAddMaterialLayer(handle, layer);
  }
  return handle;
}

// Runs convertMaterial with a callback that finds or creates each texture's file reference and,
// when logging, notes the texture's name for writeStatistics. The callback captures locals by
// reference, so it must not be kept beyond this call.
vxp::Handle VOBEncoder::writeMaterial(VOBEncoderState& s, const std::shared_ptr<vrdx::Material>& material) const {
  // Taken before the name is added, so it is this material's own index in materialNames. Without
  // logging the list does not grow and the value is not used.
  const size_t materialPosition = s.materialNames.size();
  if (s.writeLog)
    s.materialNames.push_back(material->name());
  return convertMaterial(
      material, s.textureCoordinates != choice::UVS_NONE,
      [&](const std::shared_ptr<vrdx::Texture>& texture, size_t position) {
        // A texture shared by several materials is written once and then found here. exportObject
        // does not empty this map, so later files of the same export reuse the reference too.
        auto found = s.textureReferences.find(texture);
        if (found == s.textureReferences.end()) {
          const std::shared_ptr<vrdx::URI> uri = texture->getURI();
          std::wstring reference;
          // The original path is used only when textures are not collected and the URI names a
          // real file. Textures without such a file, and all collected ones, are written out
          // instead.
          if (!s.collectTextures && uri != nullptr && uri->isFilePath()) {
            reference = uri->getPath();
          } else {
            common::TextureFormat format = 0;
            reference = common::writeTexture(texture, &common::toSimpleOutputCallbacks(getCallbacks()),
                                             s.namePreparator, s.textureNamespace, s.baseName, s.existingFiles, format);
          }
          found = s.textureReferences.emplace(texture, std::move(reference)).first;
        }
        if (s.writeLog) {
          // The table is indexed by texture position first and material second. If only material 2
          // has a second texture, row 1 becomes {"", "", name}. Rows may end short here;
          // writeStatistics pads them to the number of materials.
          if (s.textureNamesByPosition.size() <= position)
            s.textureNamesByPosition.resize(position + 1);
          // Taken after the resize above, which can move the rows.
          std::vector<std::wstring>& row = s.textureNamesByPosition[position];
          row.resize(materialPosition + 1);
          const std::shared_ptr<vrdx::URI> uri = texture->getURI();
          // The log shows the name from the texture's URI, even when the layer refers to a newly
          // written file. A texture without a URI is logged as an empty name.
          row[materialPosition] = uri != nullptr ? uri->getBaseName() + uri->getExtension() : std::wstring();
        }
        return found->second;
      });
}

// Counts vertices and triangles first, because the layer's arrays are sized by them, and then
// fills those arrays in place. The triangle count here and the loop that writes the indices must
// use the same test for three corners, or the indices would not fit their array.
vxp::Handle convertMesh(const vrdx::Mesh& mesh, bool textureCoordinates, int32_t materialIndex, uint32_t& faceCount) {
  const vxp::FunctionTable& vxp = vxp::builtinFunctionTable();
  const std::vector<double>& vertices = mesh.getVertexCoords();
  const std::vector<double>& normals = mesh.getVertexNormalsCoords();
  const uint32_t n = static_cast<uint32_t>(vertices.size() / 3);
  // Faces of other than three corners (points, lines) are left out.
  uint32_t f = 0;
  for (uint32_t corners : mesh.getFaceVertexCounts())
    f += corners == 3 ? 1 : 0;
  faceCount = f;
  // The order of the tests matters: set 0 is asked for only once a set is known to exist. A set
  // without coordinates counts as no uvs.
  const bool withUVs = textureCoordinates && mesh.getUVSetsCount() > 0 && !mesh.getUVCoords(0).empty();

  const vxp::Handle handle = vxp.VXPMeshCreate(n, f, withUVs, 0);
  if (handle == nullptr)
    throw std::bad_alloc();
  // Vue axes: (x, y, z) -> (x, -z, y).
  float* positions = vxp.VXPMeshGetPositions(handle);
  // The point (1, 2, 3) becomes (1, -3, 2). This is a quarter turn about the x axis and not a
  // mirroring, so the triangles keep their corner order below.
  for (uint32_t i = 0; i < n; ++i) {
    positions[3 * i] = static_cast<float>(vertices[3 * i]);
    positions[3 * i + 1] = static_cast<float>(-vertices[3 * i + 2]);
    positions[3 * i + 2] = static_cast<float>(vertices[3 * i + 1]);
  }
  float* normalOut = vxp.VXPMeshGetNormals(handle);
  // Bounded by both sides: surplus normals are ignored, and when there are fewer than n, the
  // remaining entries are not written here.
  const uint32_t normalCount = std::min<uint32_t>(n, static_cast<uint32_t>(normals.size() / 3));
  for (uint32_t i = 0; i < normalCount; ++i) {
    normalOut[3 * i] = static_cast<float>(normals[3 * i]);
    normalOut[3 * i + 1] = static_cast<float>(-normals[3 * i + 2]);
    normalOut[3 * i + 2] = static_cast<float>(normals[3 * i + 1]);
  }
  if (withUVs) {
    const std::vector<double>& uvs = mesh.getUVCoords(0);
    float* uvOut = vxp.VXPMeshGetUVCoords(handle);
    // Two values per vertex, limited to n in the same way as the normals. They are copied without
    // flipping v.
    const uint32_t uvCount = std::min<uint32_t>(n, static_cast<uint32_t>(uvs.size() / 2));
    for (uint32_t i = 0; i < 2 * uvCount; ++i)
      uvOut[i] = static_cast<float>(uvs[i]);
  }
  int32_t* indices = vxp.VXPMeshGetIndices(handle);
  // Advances for triangles only and so ends at 3 * f. Face sizes 3, 2, 3 give f = 2 and six
  // indices without a gap.
  size_t next = 0;
  for (uint32_t face = 0; face < mesh.getFaceCount(); ++face) {
    if (mesh.getFaceVertexCount(face) != 3)
      continue;
    // One index serves position, normal and uv alike, which holds because preparationFlags asks
    // for shared indices.
    const uint32_t* corners = mesh.getFaceVertexIndices(face);
    for (uint32_t c = 0; c < 3; ++c)
      indices[next++] = static_cast<int32_t>(corners[c]);
  }
  // The single sub-mesh spans everything: two triangles on four vertices give 6 indices and 4
  // vertices.
  vxp.VXPMeshAddSubMesh(handle, 0, f * 3, 0, n, materialIndex);
  return handle;
}

// Converts the mesh and, when logging, adds one entry to each of the three mesh lists, which must
// stay equally long because writeStatistics sends them as parallel columns.
vxp::Handle VOBEncoder::writeMesh(VOBEncoderState& s, const vrdx::Mesh& mesh, int32_t materialIndex) const {
  uint32_t f = 0;
  const vxp::Handle handle = convertMesh(mesh, s.textureCoordinates != choice::UVS_NONE, materialIndex, f);
  if (s.writeLog) {
    s.meshNames.push_back(mesh.getName());
    // The cast turns a negative index into a very large one, so it also ends in the empty name
    // instead of reading outside the list.
    s.meshMaterialNames.push_back(static_cast<size_t>(materialIndex) < s.fileMaterials.size()
                                      ? s.fileMaterials[static_cast<size_t>(materialIndex)]->name()
                                      : std::wstring());
    s.meshPolygonCounts.push_back(static_cast<int32_t>(f));
  }
  return handle;
}

} // namespace vob
