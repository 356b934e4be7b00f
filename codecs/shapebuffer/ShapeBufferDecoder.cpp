//===- codecs/shapebuffer/ShapeBufferDecoder.cpp - MultiPatch buffers as geometry ===//
#include "codecs/shapebuffer/ShapeBufferDecoder.h"

#include "codecs/common/MultiPatchRecord.h"

#include "vrd/LogLevel.h"
#include "vrdx/DataBackend.h"
#include "vrdx/Geometry.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/ResolveMap.h"
#include "vrdx/Texture.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace shapebuffer {

namespace {

using common::mpr::MaterialProperty;
using common::mpr::MultiPatchRecord;

// Rebuilds one MultiPatch record as a geometry with a single mesh. Decoding looks at the type
// byte, reads the record, turns away one without heights, builds the materials with their textures
// and then lets the face writer turn the parts into faces. Points, normals and texture coordinates
// are added in record order, so an index into the record's arrays is also the index in the mesh.
// Faces likewise name their material by block index, so the material list must keep the order of
// the blocks.
constexpr wchar_t MESH_NAME[] = L"mesh_from_multipatch";
constexpr wchar_t MATERIAL_NAME[] = L"material_from_multipatch";
constexpr wchar_t DIFFUSE_MAP[] = L"diffuseMap";

// Compared with the low four bits of a part descriptor, so the numbers must stay those of the
// record format.
enum PartType : uint32_t {
  TRIANGLE_STRIP = 0,
  TRIANGLE_FAN = 1,
  OUTER_RING = 2,
  INNER_RING = 3,
  FIRST_RING = 4,
  RING = 5,
  TRIANGLES = 6
};

/// The texture a material block resolved last, for blocks that share it.
struct BlockTexture {
  std::shared_ptr<vrdx::Texture> texture;
  std::wstring key;
  // Block whose texture this block borrows; empty when the block has no shared-texture property.
  std::optional<int32_t> sharedIndex;
};

bool isUsable(const std::shared_ptr<vrdx::Texture>& texture) {
  return texture != nullptr && texture->isValid();
}

std::vector<std::shared_ptr<vrdx::Material>> buildMaterials(const MultiPatchRecord& record, vrd::Cache* cache,
                                                            const std::wstring& key,
                                                            const vrdx::ResolveMap* resolveMap,
                                                            std::wstring& warnings) {
  // Faces of a record without materials use index 0, so one default material has to exist.
  if (record.numMaterials <= 0)
    return {vrdx::MaterialBuilder().createSharedAndReset()};

  std::vector<std::shared_ptr<vrdx::MaterialBuilder>> builders;
  std::vector<BlockTexture> textures(record.blocks.size());
  // Counts every texture property, also those that fail, so that the names
  // stay those the resolve-map provider gives the same record.
  uint32_t textureNumber = 0;
  for (size_t b = 0; b < record.blocks.size(); ++b) {
    auto builder = std::make_shared<vrdx::MaterialBuilder>();
    builders.push_back(builder);
    // The builder is already in the list, so an empty block still yields a material and later
    // blocks keep their index.
    if (!record.blocks[b])
      continue;
    for (const auto& property : record.blocks[b]->properties) {
      property->apply(builder);
      if (property->getType() == MaterialProperty::TEXTURE) {
        // The number advances before the texture is resolved: if the second of three textures
        // fails, the third still asks for "img2".
        const std::wstring anchored =
            vrdx::ResolveMap::anchorEmbeddedKey(key, L"img" + std::to_wstring(textureNumber++));
        std::shared_ptr<vrdx::Texture> texture;
        try {
          texture = vrdx::DataBackend::resolveTexture(cache, anchored, resolveMap, &warnings);
        } catch (const std::exception& e) {
          vrdx::LogFormatter(vrd::LOG_WARNING, "Skipping unresolveable texture for key %1%: %2%") % anchored %
              e.what();
        }
        if (isUsable(texture))
          builder->setTextureArrayItem(DIFFUSE_MAP, 0, texture, anchored);
        // Stored even when unusable, so the sharing pass tests it again. A second texture property
        // in the same block replaces the first.
        textures[b].texture = texture;
        textures[b].key = anchored;
      } else if (property->getType() == MaterialProperty::SHARED_TEXTURE) {
        textures[b].sharedIndex =
            static_cast<const common::mpr::MaterialPropertySharedTexture&>(*property).getIndex();
      }
    }
  }

  // Sharing runs after all blocks: a block may share a later block's texture.
  std::vector<std::shared_ptr<vrdx::Material>> materials;
  for (size_t b = 0; b < builders.size(); ++b) {
    // With three blocks an index of 2 is followed, while -1 or 3 is skipped and the block keeps
    // what its own properties set.
    const std::optional<int32_t> shared = textures[b].sharedIndex;
    // The index is a signed field of the file.
    if (shared && *shared >= 0 && static_cast<size_t>(*shared) < textures.size() &&
        isUsable(textures[*shared].texture))
      builders[b]->setTextureArrayItem(DIFFUSE_MAP, 0, textures[*shared].texture, textures[*shared].key);
    builders[b]->name(MATERIAL_NAME);
    materials.push_back(builders[b]->createSharedAndReset());
  }
  return materials;
}

/// The point and texture-coordinate ranges of one part, checked against the
/// record's arrays (the starts come from the file unchecked).
struct PartRange {
  uint32_t first, end;        ///< points [first, end)
  uint32_t texFirst, texEnd;  ///< texture coordinates [texFirst, texEnd)
};

// Works in signed 64 bits so that negative or descending starts are caught before they are
// narrowed to unsigned. The last part ends at the array's end: starts 0 and 4 with 10 points give
// [0, 4) and [4, 10).
PartRange partRange(const MultiPatchRecord& record, size_t p) {
  const bool last = p + 1 == record.parts.size();
  const int64_t first = record.parts[p];
  const int64_t end = last ? record.numPoints : record.parts[p + 1];
  int64_t texFirst = 0, texEnd = 0;
  // Without texture coordinates both ends stay 0, and addFace takes equal ends as a face without
  // texture coordinates.
  if (record.numTex > 0) {
    texFirst = record.texParts[p];
    texEnd = last ? record.numTex : record.texParts[p + 1];
  }
  if (first < 0 || first > end || end > record.numPoints || texFirst < 0 || texFirst > texEnd ||
      texEnd > record.numTex)
    throw std::runtime_error("MultiPatchDecoder: invalid part " + std::to_string(p));
  return {static_cast<uint32_t>(first), static_cast<uint32_t>(end), static_cast<uint32_t>(texFirst),
          static_cast<uint32_t>(texEnd)};
}

/// Adds the faces of the parts, each reversing the record's winding.
class FaceWriter {
public:
  FaceWriter(vrdx::MeshBuilder& builder, bool normals) : mBuilder(builder), mNormals(normals) {}

  void addPart(const MultiPatchRecord& record, size_t p) {
    const PartRange range = partRange(record, p);
    // The subtraction cannot wrap, as partRange ensures first <= end. A part that is too short
    // leaves mOuterFace alone, so inner rings after it still join the earlier outer face.
    if (range.end - range.first < 3)
      return;
    // The upper 16 bits are the material index and the low four the part type: 0x00020006 is a
    // triangles part with material 2. Unsigned, so that the shift brings in zeros.
    const uint32_t descriptor = static_cast<uint32_t>(record.partDesc[p]);
    mMaterial = record.numMaterials >= 1 ? descriptor >> 16 : 0;
    // addFace reads this range and the material, so both must be set before a case below adds a
    // face.
    mRange = range;
    const uint32_t f = range.first, g = range.end;
    switch (descriptor & 0xFu) {
    case TRIANGLE_STRIP:
      // Points 0 to 3 give {1, 0, 2} and then {3, 1, 2}. Every second triangle of a strip turns
      // the other way, and the swapped order on odd steps evens that out.
      for (uint32_t t = f; t + 2 < g; ++t)
        addFace((t - f) % 2 == 0 ? std::vector<uint32_t>{t + 1, t, t + 2} : std::vector<uint32_t>{t + 2, t, t + 1});
      break;
    case TRIANGLE_FAN:
      // Points 0 to 3 give {1, 0, 2} and {2, 0, 3}, both around the first point.
      for (uint32_t k = f + 2; k < g; ++k)
        addFace({k - 1, f, k});
      break;
    case TRIANGLES:
      // One or two points left over at the end make no face.
      for (uint32_t t = f; t + 2 < g; t += 3)
        addFace({t + 1, t, t + 2});
      break;
    case OUTER_RING:
    case FIRST_RING:
      // Kept across parts: the inner rings that follow become holes of this face until the next
      // outer or first ring replaces it.
      mOuterFace = addFace(ringOrder(f, g));
      break;
    case INNER_RING: {
      const uint32_t face = addFace(ringOrder(f, g));
      // Before any outer ring there is nothing to be a hole of: the ring
      // stays a face of its own instead of becoming a hole of itself.
      if (mOuterFace)
        mBuilder.addFaceHoleIndex(*mOuterFace, face);
      break;
    }
    case RING:
      vrdx::LogFormatter(vrd::LOG_WARNING, "MultiPatchDecoder ignored a unsupported multipatch part type (%d).") %
          static_cast<int>(RING);
      break;
    // Other type values add no face and log nothing.
    default: break;
    }
  }

private:
  // Starts at the second point and walks backwards round the ring: f = 4 and g = 8 give {5, 4, 7,
  // 6}. The caller's minimum of three points keeps f + 1 inside the part, and v stops at f + 1, so
  // the unsigned counter does not wrap.
  static std::vector<uint32_t> ringOrder(uint32_t f, uint32_t g) {
    std::vector<uint32_t> order = {f + 1, f};
    for (uint32_t v = g - 1; v >= f + 2; --v)
      order.push_back(v);
    return order;
  }

  uint32_t addFace(const std::vector<uint32_t>& vertices) {
    std::vector<std::vector<uint32_t>> uvs;
    // The texture index is the point's offset in its part, counted from the part's texture start:
    // point 12 of a part that begins at 10, with texture coordinates from 6, gets 8.
    if (mRange.texFirst != mRange.texEnd) {
      std::vector<uint32_t> uv;
      for (uint32_t v : vertices)
        uv.push_back(mRange.texFirst + (v - mRange.first));
      uvs.push_back(std::move(uv));
    }
    // Normals lie in point order, so the vertex indices serve as normal indices too.
    return mBuilder.addFace(vertices, {}, mMaterial, mNormals ? vertices : std::vector<uint32_t>(), uvs);
  }

  vrdx::MeshBuilder& mBuilder;
  const bool mNormals;
  PartRange mRange{};
  uint32_t mMaterial = 0;
  std::optional<uint32_t> mOuterFace;
};

std::shared_ptr<vrdx::Mesh> buildMesh(const MultiPatchRecord& record,
                                      const std::vector<std::shared_ptr<vrdx::Material>>& materials,
                                      std::wstring& warnings) {
  vrdx::MeshBuilder builder;
  builder.setName(MESH_NAME);
  builder.addMaterials(materials);

  const size_t pointCount = static_cast<size_t>(record.numPoints);
  std::vector<double> vertices;
  vertices.reserve(3 * pointCount);
  // Point (2, 5) with height 7 becomes the vertex (2, 7, -5).
  for (size_t i = 0; i < pointCount; ++i)
    vertices.insert(vertices.end(), {record.points[2 * i], record.pointsZ[i], -record.points[2 * i + 1]});

  // Normals are used only when there is exactly one per point; with another count the mesh gets
  // none, as the faces could not index them by vertex.
  const bool normals = record.numNormals == record.numPoints;
  FaceWriter faces(builder, normals);
  for (size_t p = 0; p < record.parts.size(); ++p)
    faces.addPart(record, p);

  builder.addVertexCoords(vertices);
  if (normals) {
    std::vector<double> values;
    values.reserve(3 * pointCount);
    for (size_t i = 0; i < pointCount; ++i) {
      // Turned like the points: the record's normal (0, -1, 0) becomes (0, 0, 1).
      const float* n = &record.normals[3 * i];
      values.insert(values.end(), {double(n[0]), double(n[2]), -double(n[1])});
    }
    builder.addNormalCoords(values);
  }
  if (!record.texCoords.empty())
    builder.addUVCoords(0, std::vector<double>(record.texCoords.begin(), record.texCoords.end()));
  return builder.createSharedAndReset(&warnings);
}

} // namespace

ShapeBufferDecoder::~ShapeBufferDecoder() = default;

void ShapeBufferDecoder::decode(std::vector<std::shared_ptr<vrdx::Content>>& results, std::istream& stream,
                                vrd::Cache* cache, const std::wstring& key, const vrdx::ResolveMap* resolveMap,
                                std::wstring& warnings) {
  // The low byte of the plain MultiPatch type (32) or of the general type 54
  // with its flag bits in the high byte.
  const auto first = stream.peek();
  // peek leaves the byte in place for the record reader. An empty stream gives the end-of-file
  // value, which matches neither type and so ends in the warning.
  if (first != 32 && first != 54) {
    warnings += L"ignoring unsupported shape buffer geometry type\n";
    return;
  }
  const MultiPatchRecord record(stream);
  if (record.pointsZ.size() < static_cast<size_t>(record.numPoints)) {
    // Heights of 0 would silently flatten the model.
    warnings += L"MultiPatchDecoder: ignoring shape buffer without heights\n";
    return;
  }
  vrdx::GeometryBuilder geometry;
  geometry.setURI(vrdx::ResolveMap::resolveKeyWithURIFallback(resolveMap, key));
  const auto materials = buildMaterials(record, cache, key, resolveMap, warnings);
  geometry.addMesh(buildMesh(record, materials, warnings));
  // The results are touched last, so an exception from any step above leaves them unchanged.
  results.push_back(geometry.createSharedAndReset(&warnings));
}

} // namespace shapebuffer
