//===- codecs/vob/vxp/ExportFileWriter.cpp - One object as one export file ===//
#include "codecs/vob/vxp/ExportFileWriter.h"

#include "codecs/vob/vxp/HandleRegistry.h"

#include "util/StringConversion.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace vxp {

namespace {

// Little-endian whatever the host: every value is assembled byte by byte.
class ByteSink {
public:
  // Appends behind whatever the string already holds; the sink keeps only a reference, so the
  // string must outlive it.
  explicit ByteSink(std::string& bytes) : mBytes(bytes) {}

  void u8(uint8_t value) { mBytes.push_back(static_cast<char>(value)); }
  // Lowest byte goes first: 0x01020304 is appended as 04 03 02 01.
  void u32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
      mBytes.push_back(static_cast<char>((value >> shift) & 0xFFu));
  }
  void i32(int32_t value) { u32(static_cast<uint32_t>(value)); }
  // Copies the bit pattern with memcpy, since reading a float through an integer pointer would
  // break the aliasing rules. 1.0f has the bits 0x3F800000 and is appended as 00 00 80 3F.
  void f32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    u32(bits);
  }
  void f32s(const float* values, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i)
      f32(values[i]);
  }
  void i32s(const int32_t* values, uint64_t count) {
    for (uint64_t i = 0; i < count; ++i)
      i32(values[i]);
  }
  // The length prefix counts UTF-8 bytes, not characters, and no terminator follows: a lone "é"
  // gives the length 2 and two bytes. The size is tested before anything is appended, so a refused
  // text leaves no stray prefix.
  bool text(const std::wstring& value) {
    const std::string utf8 = util::toUTF8FromUTF16(value);
    if (utf8.size() > std::numeric_limits<uint32_t>::max())
      return false;
    u32(static_cast<uint32_t>(utf8.size()));
    mBytes += utf8;
    return true;
  }
  // Element count ahead of a list. A size beyond 32 bits is refused, because a truncated count
  // would no longer match the elements that follow.
  template <typename Container> bool count(const Container& items) {
    if (items.size() > std::numeric_limits<uint32_t>::max())
      return false;
    u32(static_cast<uint32_t>(items.size()));
    return true;
  }

private:
  std::string& mBytes;
};

// The order of these calls is the layout itself; moving one changes the file format.
bool composeLayer(ByteSink& out, const MaterialLayer& layer) {
  out.i32(layer.type);
  if (!out.text(layer.reference))
    return false;
  out.f32(layer.strength);
  out.f32(layer.uOffset);
  out.f32(layer.vOffset);
  out.f32(layer.uTiling);
  out.f32(layer.vTiling);
  return true;
}

bool composeMaterial(ByteSink& out, const HandleRegistry& registry, const Material& material) {
  if (!out.text(material.name))
    return false;
  out.f32s(material.diffuse, 3);
  out.f32s(material.specular, 3);
  out.f32(material.shine);
  out.f32(material.strength);
  out.f32(material.opacity);
  out.f32(material.ior);
  if (!out.count(material.layers))
    return false;
  // Layers are written inline, so one attached to two materials appears in the file twice. A
  // handle that no longer resolves fails the whole file.
  for (Handle handle : material.layers) {
    const MaterialLayer* layer = registry.layer(handle);
    if (layer == nullptr || !composeLayer(out, *layer))
      return false;
  }
  return true;
}

bool composeMesh(ByteSink& out, const Mesh& mesh) {
  out.u32(mesh.vertexCount);
  out.u32(mesh.faceCount);
  // Tells a reader whether a texture coordinate block stands between the normals and the indices.
  out.u8(mesh.hasUVs ? 1 : 0);
  out.f32s(mesh.positions.get(), uint64_t(mesh.vertexCount) * 3);
  out.f32s(mesh.normals.get(), uint64_t(mesh.vertexCount) * 3);
  if (mesh.hasUVs)
    out.f32s(mesh.uvs.get(), uint64_t(mesh.vertexCount) * 2);
  out.i32s(mesh.indices.get(), uint64_t(mesh.faceCount) * 3);
  if (!out.count(mesh.subMeshes))
    return false;
  for (const SubMesh& subMesh : mesh.subMeshes) {
    out.u32(subMesh.firstIndex);
    out.u32(subMesh.indexCount);
    out.u32(subMesh.firstVertex);
    out.u32(subMesh.vertexCount);
    out.i32(subMesh.materialIndex);
  }
  return true;
}

bool composeNode(ByteSink& out, const HandleRegistry& registry, const Node& node) {
  if (!out.text(node.name))
    return false;
  // A node without a mesh is valid and ends with a 0 byte. Null has to be caught before the
  // lookup, which would treat it as an unknown handle and assert in debug builds.
  if (node.mesh == nullptr) {
    out.u8(0);
    return true;
  }
  const Mesh* mesh = registry.mesh(node.mesh);
  if (mesh == nullptr)
    return false;
  out.u8(1);
  return composeMesh(out, *mesh);
}

} // namespace

// Walks the object depth first and appends each child in place. On false, the bytes appended so
// far stay in the string, so the caller has to discard them.
bool composeExportFile(Handle object, float unitToMeters, bool keepYZ, std::string& bytes) {
  const HandleRegistry& registry = HandleRegistry::instance();
  const Object* held = registry.object(object);
  if (held == nullptr)
    return false;
  ByteSink out(bytes);
  // The magic has no terminating zero, so its length must be passed explicitly.
  bytes.append(FILE_MAGIC, sizeof FILE_MAGIC);
  out.u32(FILE_VERSION);
  if (!out.text(held->name))
    return false;
  out.f32(unitToMeters);
  out.u8(keepYZ ? 1 : 0);
  if (!out.count(held->materials))
    return false;
  // Materials keep their list order, so a material's position in the file equals the index
  // VXPObjectAddMaterial returned for it.
  for (Handle handle : held->materials) {
    const Material* material = registry.material(handle);
    if (material == nullptr || !composeMaterial(out, registry, *material))
      return false;
  }
  if (!out.count(held->nodes))
    return false;
  for (Handle handle : held->nodes) {
    const Node* node = registry.node(handle);
    if (node == nullptr || !composeNode(out, registry, *node))
      return false;
  }
  return true;
}

bool writeExportFile(const char* path, Handle object, float unitToMeters, bool keepYZ) {
  // The whole file is composed in memory before the path is opened, so a dead handle or a lack of
  // memory fails without touching the disk.
  std::string bytes;
  try {
    if (!composeExportFile(object, unitToMeters, keepYZ, bytes))
      return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Binary mode matters on Windows, where text mode would expand each 0x0A byte to 0D 0A.
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fwrite may only fill the stream's buffer, so a full disk can show up as late as the flush or
  // the close. Separate statements make sure the file is closed even after a short write.
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (written && flushed && closed)
    return true;
  std::remove(path);
  return false;
}

} // namespace vxp
