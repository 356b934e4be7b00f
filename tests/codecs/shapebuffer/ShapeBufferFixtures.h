//===- tests/codecs/shapebuffer/ShapeBufferFixtures.h - Meshes, the reference writer and GDAL ===//
//
// Meshes are described once (MeshSpec) and turned both into real meshes for
// our writers and into the JSON document of the reference writer
// shape_records.py; GDAL's shape-binary reader parses what we write.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_SHAPEBUFFER_SHAPEBUFFERFIXTURES_H
#define VRD_TESTS_CODECS_SHAPEBUFFER_SHAPEBUFFERFIXTURES_H

#include "codecs/shapebuffer/TextureEncoderCache.h"
#include "support/GdalShapeBin.h"
#include "support/PythonOracle.h"

#include "vrdx/Geometry.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <cpl_conv.h>
#include <ogr_api.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sbtest {

// Plain specs are the single source for both sides of a comparison: the make functions build
// library meshes, geometries, materials and textures from them, and the json functions spell the
// same values as text. Documents go through one Python run that returns hex records, which hexOf
// makes comparable with bytes in memory. FixedTextures stands in for an encoder by answering with
// preset bytes, while gdalRead parses a finished record independently. Nothing is shared between
// calls apart from what a FixedTextures object holds, and its entries must be set before they are
// requested.
struct FaceSpec {
  std::vector<uint32_t> v;
  std::vector<uint32_t> holes = {};
  std::vector<uint32_t> n = {};
  std::vector<uint32_t> uv = {};
};

// Coordinates are flat, three numbers per vertex, and faces index vertices rather than numbers:
// nine coordinates with a face {0, 1, 2} make one triangle. Empty normals or uvs mean that the
// mesh has none.
struct MeshSpec {
  std::vector<double> coords;
  std::vector<FaceSpec> faces;
  std::vector<double> normals = {};
  std::vector<double> uvs = {};
  std::wstring name = L"mesh";
};

/// A material's values as the blocks use them; \p textureBytes are what the
/// texture source hands out for its texture (none: no texture).
struct MaterialSpec {
  double r = 1, g = 1, b = 1;
  double opacity = 1;
  double shininess = 0;
  bool doubleSided = true;
  std::vector<uint8_t> textureBytes = {};
  bool rgba = false;
  uint32_t width = 2, height = 2;
  std::wstring name = L"material";
  std::wstring textureUri = L"memory://tex/brick.jpg";
};

// The name reaches only the built mesh, since jsonMesh leaves it out.
inline std::shared_ptr<vrdx::Mesh> makeMesh(const MeshSpec& spec) {
  vrdx::MeshBuilder builder;
  builder.setName(spec.name);
  builder.addVertexCoords(spec.coords);
  if (!spec.normals.empty())
    builder.addNormalCoords(spec.normals);
  if (!spec.uvs.empty())
    builder.addUVCoords(0, spec.uvs);
  for (const FaceSpec& face : spec.faces) {
    std::vector<std::vector<uint32_t>> uvs;
    // The outer list must match the UV sets added above: one index list per face when set 0
    // exists, even if that face's own list is empty, and no list at all otherwise.
    if (!spec.uvs.empty())
      uvs.push_back(face.uv);
    builder.addFace(face.v, face.holes, 0, face.n, uvs);
  }
  return builder.createSharedAndReset();
}

inline std::shared_ptr<vrdx::Geometry> makeGeometry(const std::vector<MeshSpec>& meshes) {
  vrdx::GeometryBuilder builder;
  for (const MeshSpec& mesh : meshes)
    builder.addMesh(makeMesh(mesh));
  return builder.createSharedAndReset();
}

// The pixels are not textureBytes; those are what an encoder would return. A default 2 x 2 RGB
// texture has 3 * 2 * 2 = 12 pixel bytes, and RGBA has 16.
inline std::shared_ptr<vrdx::Texture> makeTexture(const MaterialSpec& spec) {
  const size_t bpp = spec.rgba ? 4 : 3;
  const size_t size = bpp * spec.width * spec.height;
  auto* pixels = new uint8_t[size];
  // The pattern wraps at 256 and depends on the length of textureBytes, not on their values. With
  // one texture byte, pixel byte 7 is 7 * 37 + 1 = 260, stored as 4. Specs with {1} and {1, 2}
  // therefore differ in every pixel byte, even under one URI.
  for (size_t i = 0; i < size; ++i)
    pixels[i] = static_cast<uint8_t>(i * 37 + spec.textureBytes.size());
  vrdx::TextureBuilder builder;
  return builder.createTexture(vrdx::URI::create(spec.textureUri), spec.width, spec.height,
                               spec.rgba ? vrdx::Texture::RGBA8 : vrdx::Texture::RGB8, pixels);
}

inline std::shared_ptr<vrdx::Material> makeMaterial(const MaterialSpec& spec) {
  vrdx::MaterialBuilder builder;
  builder.setString(L"name", spec.name);
  builder.setFloatArray(L"diffuseColor", {spec.r, spec.g, spec.b});
  builder.setFloat(L"opacity", spec.opacity);
  builder.setFloat(L"shininess", spec.shininess);
  builder.setBool(L"doubleSided", spec.doubleSided ? 1 : 0);
  // The same test decides in jsonMaterial whether a texture is written, so both sides agree on
  // which materials are textured.
  if (!spec.textureBytes.empty()) {
    const auto texture = makeTexture(spec);
    builder.setTextureArray(L"diffuseMap", {texture}, {spec.textureUri});
  }
  return builder.createSharedAndReset();
}

/// Hands out fixed bytes per texture URI and counts the requests.
class FixedTextures : public shapebuffer::TextureSource {
public:
  std::map<std::wstring, shapebuffer::EncodedTexture> entries;
  int requests = 0;

  void set(const std::wstring& uri, const std::vector<uint8_t>& bytes) {
    shapebuffer::EncodedTexture entry;
    // The bytes are copied into shared storage, so setting a URI again leaves earlier holders of
    // the old bytes unaffected.
    entry.bytes = std::make_shared<const std::vector<uint8_t>>(bytes);
    entry.size = bytes.size();
    entries[uri] = entry;
  }
  const shapebuffer::EncodedTexture& encode(const std::shared_ptr<vrdx::Texture>& texture) override {
    ++requests;
    // The lookup uses the URI alone and ignores pixels. An unknown URI inserts a default entry and
    // returns it, still counted as a request. The reference stays valid while other URIs are
    // added, because map nodes do not move.
    return entries[texture->getURI()->wstring()];
  }
};

// --- the reference writer's document -----------------------------------------

inline void appendNumber(std::string& out, double value) {
  char text[64];
  // Without a precision, to_chars gives the shortest text that reads back as the same double,
  // whatever the locale, so no rounding separates the two writers. A whole value such as 1.0
  // becomes "1". The values must be finite, as JSON has no infinity or NaN.
  const auto result = std::to_chars(text, text + sizeof(text), value);
  out.append(text, result.ptr);
}

inline std::string jsonNumbers(const std::vector<double>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0)
      out += ",";
    appendNumber(out, values[i]);
  }
  return out + "]";
}

inline std::string jsonIndices(const std::vector<uint32_t>& values) {
  std::string out = "[";
  for (size_t i = 0; i < values.size(); ++i)
    out += (i > 0 ? "," : "") + std::to_string(values[i]);
  return out + "]";
}

// Each byte gives two lowercase digits, high half first: 0x4a becomes "4a". The fixed width keeps
// leading zeros, so equal text means equal bytes.
inline std::string hexOf(const uint8_t* bytes, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

inline std::string hexOf(const std::vector<uint8_t>& bytes) {
  return hexOf(bytes.data(), bytes.size());
}

// All keys are written even when their lists are empty, so a mesh without normals carries
// "normals":[] rather than lacking the key.
inline std::string jsonMesh(const MeshSpec& mesh) {
  std::string out = "{\"coords\":" + jsonNumbers(mesh.coords) + ",\"normals\":" + jsonNumbers(mesh.normals) +
                    ",\"uvs\":" + jsonNumbers(mesh.uvs) + ",\"faces\":[";
  for (size_t i = 0; i < mesh.faces.size(); ++i) {
    const FaceSpec& f = mesh.faces[i];
    // One operand has to be a std::string here, because two C strings cannot be joined with +.
    out += std::string(i > 0 ? "," : "") + "{\"v\":" + jsonIndices(f.v) + ",\"holes\":" + jsonIndices(f.holes) +
           ",\"n\":" + jsonIndices(f.n) + ",\"uv\":" + jsonIndices(f.uv) + "}";
  }
  return out + "]}";
}

inline std::string jsonMaterial(const MaterialSpec& m) {
  std::string out = "{\"color\":" + jsonNumbers({m.r, m.g, m.b}) + ",\"opacity\":";
  appendNumber(out, m.opacity);
  out += ",\"shininess\":";
  appendNumber(out, m.shininess);
  out += std::string(",\"doubleSided\":") + (m.doubleSided ? "true" : "false");
  // The encoded bytes travel as hex because JSON has no binary type. They are textureBytes
  // themselves, not the pixels from makeTexture.
  if (!m.textureBytes.empty())
    out += ",\"texture\":{\"bpp\":" + std::to_string(m.rgba ? 4 : 3) + ",\"width\":" + std::to_string(m.width) +
           ",\"height\":" + std::to_string(m.height) + ",\"bytes\":\"" + hexOf(m.textureBytes) + "\"}";
  return out + "}";
}

/// One record for the reference writer: \p kind, the scale, per geometry its
/// meshes, and one material per geometry.
struct RecordCase {
  std::string kind;
  double scale;
  std::vector<std::vector<MeshSpec>> geometries;
  std::vector<MaterialSpec> materials = {};
};

// Geometries nest as lists of meshes, so two geometries of one mesh each give [[mesh],[mesh]]. The
// kind is inserted without escaping and must not contain quotes, backslashes or line breaks. The
// final newline ends the document, leaving one document per line.
inline std::string jsonDocument(const RecordCase& c) {
  std::string out = "{\"kind\":\"" + c.kind + "\",\"scale\":";
  appendNumber(out, c.scale);
  out += ",\"geometries\":[";
  for (size_t g = 0; g < c.geometries.size(); ++g) {
    out += g > 0 ? ",[" : "[";
    for (size_t m = 0; m < c.geometries[g].size(); ++m)
      out += (m > 0 ? "," : "") + jsonMesh(c.geometries[g][m]);
    out += "]";
  }
  out += "],\"materials\":[";
  for (size_t m = 0; m < c.materials.size(); ++m)
    out += (m > 0 ? "," : "") + jsonMaterial(c.materials[m]);
  return out + "]}\n";
}

/// The reference writer's hex record per document, in order.
inline std::vector<std::string> referenceRecords(const std::vector<RecordCase>& cases) {
  std::string input;
  // All documents are joined into one input, so a single interpreter run serves every case.
  for (const RecordCase& c : cases)
    input += jsonDocument(c);
  const std::string script = std::string(VRD_TEST_SOURCE_DIR) + "/codecs/shapebuffer/shape_records.py";
  // Setting run_name to __main__ makes the script's main guard hold, and argv is replaced so that
  // the script sees its own path as the first argument.
  const std::string output = vrdtest::runPython(
      "import runpy, sys; sys.argv = ['" + script + "']; runpy.run_path('" + script + "', run_name='__main__')", input);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    const size_t end = output.find('\n', start);
    // For a last line without a newline, end is npos and the huge length is cut to the rest of the
    // output. "ab\ncd\n" gives two lines, with no empty one after the final newline, while a blank
    // line in between stays as an empty string and keeps later records in position.
    lines.push_back(output.substr(start, end - start));
    start = end == std::string::npos ? output.size() : end + 1;
  }
  return lines;
}

// --- GDAL -------------------------------------------------------------------------

/// What GDAL reads from one record.
struct GdalView {
  // The initial -1 is replaced by GDAL's result code, where 0 means success.
  int error = -1;
  std::string name;
  OGREnvelope3D envelope;
  std::string wkt;
};

// The bytes are taken by value, so GDAL gets a writable buffer that is not the caller's.
inline GdalView gdalRead(std::vector<uint8_t> bytes) {
  GdalView view;
  OGRGeometry* geometry = nullptr;
  view.error = OGRCreateFromShapeBin(bytes.data(), &geometry, static_cast<int>(bytes.size()));
  // The pointer is tested rather than the code, since the calls below need a geometry. Without
  // one, only the error is filled in.
  if (geometry == nullptr)
    return view;
  const auto handle = reinterpret_cast<OGRGeometryH>(geometry);
  view.name = OGR_G_GetGeometryName(handle);
  OGR_G_GetEnvelope3D(handle, &view.envelope);
  char* wkt = nullptr;
  // The text is copied into the view before GDAL's buffer is released. That buffer must go back
  // through CPLFree, which also accepts the null left by a failed export.
  if (OGR_G_ExportToIsoWkt(handle, &wkt) == OGRERR_NONE && wkt != nullptr)
    view.wkt = wkt;
  CPLFree(wkt);
  // The geometry belongs to this function once GDAL has created it, and it is destroyed only after
  // name, envelope and text have been taken from it.
  OGR_G_DestroyGeometry(handle);
  return view;
}

} // namespace sbtest

#endif // VRD_TESTS_CODECS_SHAPEBUFFER_SHAPEBUFFERFIXTURES_H
