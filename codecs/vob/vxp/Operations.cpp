//===- codecs/vob/vxp/Operations.cpp - The export layer's operations ------===//
#include "codecs/vob/vxp/Operations.h"

#include "codecs/vob/vxp/ExportFileWriter.h"
#include "codecs/vob/vxp/HandleRegistry.h"

#include <new>

namespace vxp {

namespace {

// These initialisers are also the defaults VXPFreeAll restores, as it assigns a fresh instance.
struct FileSettings {
  float unitToMeters = 1.0f;
  bool keepYZ = false;
};

// One set of settings serves all objects. It is read when VXPWrite runs, so a value set after an
// object was created still applies to its file.
FileSettings& fileSettings() {
  static FileSettings settings;
  return settings;
}

HandleRegistry& registry() {
  return HandleRegistry::instance();
}

// Building a wstring from a null pointer is undefined, so a null name becomes an empty one.
std::wstring text(const wchar_t* name) {
  return name != nullptr ? std::wstring(name) : std::wstring();
}

// The member pointer selects which colour array to fill, so diffuse and specular share one handle
// check. Components are stored as given, without clamping.
bool setColour(Handle material, float (Material::*colour)[3], float red, float green, float blue) {
  Material* held = registry().material(material);
  if (held == nullptr)
    return false;
  float* target = held->*colour;
  target[0] = red;
  target[1] = green;
  target[2] = blue;
  return true;
}

// Same scheme for the single float members: the caller names the member, and the lookup refuses
// handles that are not materials.
bool setMaterialValue(Handle material, float Material::*value, float newValue) {
  Material* held = registry().material(material);
  if (held == nullptr)
    return false;
  held->*value = newValue;
  return true;
}

bool setLayerValue(Handle layer, float MaterialLayer::*value, float newValue) {
  MaterialLayer* held = registry().layer(layer);
  if (held == nullptr)
    return false;
  held->*value = newValue;
  return true;
}

// Zeroed, so that a file never carries what the allocator left behind.
template <typename T> std::unique_ptr<T[]> zeroedArray(uint64_t count) {
  // The trailing () value-initialises the elements; without it they would be indeterminate, and
  // composeMesh would copy them into the file.
  return std::unique_ptr<T[]>(new T[static_cast<size_t>(count)]());
}

} // namespace

Handle VXPObjectCreateUTF16(const wchar_t* name) {
  auto object = std::make_unique<Object>();
  object->name = text(name);
  return registry().add(std::move(object));
}

bool VXPSetInternalUnitToMetersFactor(float factor) {
  fileSettings().unitToMeters = factor;
  return true;
}

bool VXPKeepYZAtImport(bool keep) {
  fileSettings().keepYZ = keep;
  return true;
}

// Stores the handle, not a copy, so changes made to the material later still reach the file.
// Adding the same material twice gives two entries with two indices. The size test keeps the
// returned index within int32: the first call yields 0, the third 2.
int32_t VXPObjectAddMaterial(Handle object, Handle material) {
  Object* heldObject = registry().object(object);
  if (heldObject == nullptr || registry().material(material) == nullptr || heldObject->materials.size() >= INT32_MAX)
    return -1;
  heldObject->materials.push_back(material);
  return static_cast<int32_t>(heldObject->materials.size() - 1);
}

Handle VXPMaterialCreateUTF16(const wchar_t* name) {
  auto material = std::make_unique<Material>();
  material->name = text(name);
  return registry().add(std::move(material));
}

bool VXPMaterialSetDiffuse(Handle material, float red, float green, float blue) {
  return setColour(material, &Material::diffuse, red, green, blue);
}

bool VXPMaterialSetSpecular(Handle material, float red, float green, float blue) {
  return setColour(material, &Material::specular, red, green, blue);
}

bool VXPMaterialSetSpecularShine(Handle material, float shine) {
  return setMaterialValue(material, &Material::shine, shine);
}

bool VXPMaterialSetSpecularStrength(Handle material, float strength) {
  return setMaterialValue(material, &Material::strength, strength);
}

bool VXPMaterialSetOpacity(Handle material, float opacity) {
  return setMaterialValue(material, &Material::opacity, opacity);
}

bool VXPMaterialSetIOR(Handle material, float ior) {
  return setMaterialValue(material, &Material::ior, ior);
}

// The type is stored and written without being interpreted. Offsets start at 0 and tilings at 1
// until the setters change them.
Handle VXPMaterialLayerCreateUTF16(int32_t type, const wchar_t* reference, float strength) {
  auto layer = std::make_unique<MaterialLayer>();
  layer->type = type;
  layer->reference = text(reference);
  layer->strength = strength;
  return registry().add(std::move(layer));
}

bool VXPMaterialLayerSetUOffset(Handle layer, float offset) {
  return setLayerValue(layer, &MaterialLayer::uOffset, offset);
}

bool VXPMaterialLayerSetVOffset(Handle layer, float offset) {
  return setLayerValue(layer, &MaterialLayer::vOffset, offset);
}

bool VXPMaterialLayerSetUTiling(Handle layer, float tiling) {
  return setLayerValue(layer, &MaterialLayer::uTiling, tiling);
}

bool VXPMaterialLayerSetVTiling(Handle layer, float tiling) {
  return setLayerValue(layer, &MaterialLayer::vTiling, tiling);
}

// Both handles are checked before the append, so a failed call leaves the list as it was. Layers
// are written in the order of these calls.
bool VXPMaterialAddMaterialLayer(Handle material, Handle layer) {
  Material* held = registry().material(material);
  if (held == nullptr || registry().layer(layer) == nullptr)
    return false;
  held->layers.push_back(layer);
  return true;
}

// Sizes are computed in 64 bits so that the limit test sees the true value. With 1,500,000,000
// faces the index count is 4,500,000,000; in 32 bits it would wrap to 205,032,704 and pass.
Handle VXPMeshCreate(uint32_t vertexCount, uint32_t faceCount, bool hasUVs, int32_t reserved) {
  const uint64_t vectorFloats = uint64_t(vertexCount) * 3;
  const uint64_t uvFloats = hasUVs ? uint64_t(vertexCount) * 2 : 0;
  const uint64_t indexCount = uint64_t(faceCount) * 3;
  // At 12 bytes per vertex the limit admits up to 357,913,941 vertices. Texture coordinates need
  // no test of their own, as 2 floats per vertex always take no more than the 3 tested here.
  if (reserved != 0 || vectorFloats * sizeof(float) > MAX_ARRAY_BYTES || indexCount * sizeof(int32_t) > MAX_ARRAY_BYTES)
    return nullptr;
  // If an allocation throws, the unique_ptrs release the arrays already made, and nothing has been
  // registered yet.
  try {
    auto mesh = std::make_unique<Mesh>();
    mesh->vertexCount = vertexCount;
    mesh->faceCount = faceCount;
    mesh->hasUVs = hasUVs;
    mesh->positions = zeroedArray<float>(vectorFloats);
    mesh->normals = zeroedArray<float>(vectorFloats);
    if (hasUVs)
      mesh->uvs = zeroedArray<float>(uvFloats);
    mesh->indices = zeroedArray<int32_t>(indexCount);
    return registry().add(std::move(mesh));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Hands out the mesh's own array for the caller to fill in place, 3 floats per vertex. The
// registry keeps ownership, and the pointer is valid until VXPFreeAll.
float* VXPMeshGetPositions(Handle mesh) {
  Mesh* held = registry().mesh(mesh);
  return held != nullptr ? held->positions.get() : nullptr;
}

float* VXPMeshGetNormals(Handle mesh) {
  Mesh* held = registry().mesh(mesh);
  return held != nullptr ? held->normals.get() : nullptr;
}

// Null has two meanings here: the handle was refused, or the mesh was created without texture
// coordinates.
float* VXPMeshGetUVCoords(Handle mesh) {
  Mesh* held = registry().mesh(mesh);
  return held != nullptr ? held->uvs.get() : nullptr;
}

int32_t* VXPMeshGetIndices(Handle mesh) {
  Mesh* held = registry().mesh(mesh);
  return held != nullptr ? held->indices.get() : nullptr;
}

bool VXPMeshAddSubMesh(Handle mesh, uint32_t firstIndex, uint32_t indexCount, uint32_t firstVertex,
                       uint32_t vertexCount, int32_t materialIndex) {
  Mesh* held = registry().mesh(mesh);
  // Widening before the addition keeps a large start from wrapping past the test: 4,294,967,295 +
  // 2 would be 1 in 32 bits. A mesh of 2 faces has 6 indices, so start 3 with count 3 fits and
  // count 4 is refused.
  if (held == nullptr || uint64_t(firstIndex) + indexCount > uint64_t(held->faceCount) * 3 ||
      uint64_t(firstVertex) + vertexCount > held->vertexCount)
    return false;
  held->subMeshes.push_back(SubMesh{firstIndex, indexCount, firstVertex, vertexCount, materialIndex});
  return true;
}

Handle VXPNodeCreateUTF16(const wchar_t* name) {
  auto node = std::make_unique<Node>();
  node->name = text(name);
  return registry().add(std::move(node));
}

// A node holds one mesh, so a second call replaces the first. Several nodes may share a mesh,
// which is then written once for each of them.
bool VXPNodeSetMesh(Handle node, Handle mesh) {
  Node* held = registry().node(node);
  if (held == nullptr || registry().mesh(mesh) == nullptr)
    return false;
  held->mesh = mesh;
  return true;
}

// Nodes form a flat list on the object and are written in the order of these calls.
bool VXPNodeAddChild(Handle object, Handle node) {
  Object* held = registry().object(object);
  if (held == nullptr || registry().node(node) == nullptr)
    return false;
  held->nodes.push_back(node);
  return true;
}

// Only the path and the object itself are checked here; attached materials, layers, nodes and
// meshes are looked up while the file is composed, and one that fails to resolve makes the write
// fail.
bool VXPWrite(const char* path, Handle object) {
  if (path == nullptr || registry().object(object) == nullptr)
    return false;
  return writeExportFile(path, object, fileSettings().unitToMeters, fileSettings().keepYZ);
}

// Also invalidates the array pointers the mesh getters returned. The settings return to their
// defaults, so they must be set again before the next export that needs other values.
void VXPFreeAll() {
  registry().freeAll();
  fileSettings() = FileSettings();
}

// Counts records of all kinds, whether or not they were ever attached to an object.
size_t liveObjectCount() {
  return registry().liveCount();
}

} // namespace vxp
