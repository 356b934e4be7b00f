//===- codecs/usd/USDPrototypeWriter.cpp - Prototype meshes and their bindings ===//
#include "codecs/usd/USDPrototypeWriter.h"

#include "codecs/usd/USDEncoderState.h"
#include "codecs/usd/USDMaterialWriter.h"
#include "codecs/usd/USDPluginHelpers.h"
#include "codecs/usd/USDPrimDefinition.h"
#include "codecs/usd/USDValueWriters.h"
#include "codecs/usd/usdio/GeomAuthoring.h"
#include "codecs/usd/usdio/ShadeAuthoring.h"

#include "vrd/LogLevel.h"
#include "vrdx/BoundingBox.h"
#include "vrdx/Geometry.h"
#include "vrdx/LogFormatter.h"
#include "vrdx/LogFwd.h"
#include "vrdx/Mesh.h"

#include <array>
#include <stdexcept>

namespace usd {

namespace {

using ErrorLog = vrdx::LogFwd<1, vrd::LOG_ERROR, vrdx::LogFormatter>;

// Sizes the per-slot arrays of this file. A slot number also indexes PrototypeMesh::flags and
// defaultUVPrimvarNames(), so both need an entry for each slot and must follow the order of
// kSlotSets.
constexpr size_t kSlots = 7;
// The UV set each slot reads (the bump, dirt and specular sets are not written).
constexpr std::array<uint32_t, kSlots> kSlotSets = {0, 4, 5, 6, 7, 8, 9};

// Sets are numbered without gaps from 0, so a count of 5 means sets 0 to 4: slots 0 and 1 (sets 0
// and 4) are present, slot 2 (set 5) is not.
bool hasSet(const vrdx::Mesh& mesh, uint32_t set) { return mesh.getUVSetsCount() > set; }

// The "int[]" value is built from 64-bit elements, so the 32-bit indices are widened first.
usdio::Value intArray(const std::vector<int32_t>& values) {
  return usdio::Value::make("int[]", std::vector<int64_t>(values.begin(), values.end()));
}

// Defines a Material child below the prototype that holds just a reference to the shared material.
// The layer path in it is computed for the given stage, so that stage must be the one the
// prototype lives in.
usdio::Prim defineReferencedMaterial(USDEncoderState& state, const usdio::Stage& stage, const usdio::Prim& prototype,
                                     const std::string& name, const usdio::Path& material) {
  usdio::Prim prim = defineChild(prototype, name, "Material");
  prim.addReference(usdio::Reference{state.relativeMaterialsLayerPath(stage), material, usdio::LayerOffset{}});
  return prim;
}

// A pure lookup that never creates an entry. findOrCreateMaterials must have run before with the
// same flags, because the key combines material and flags; a miss throws std::out_of_range.
const usdio::Path& cachedMaterial(USDEncoderState& state, const std::shared_ptr<vrdx::Material>& material,
                                  const UVFlags& flags) {
  const auto found = state.getMaterialCache().find(MaterialKey{material, flags});
  if (found == state.getMaterialCache().end())
    throw std::out_of_range("invalid map<K, T> key");
  return found->second;
}

} // namespace

void writeMeshTopology(const usdio::Prim& meshPrim, std::vector<float> points, std::vector<int32_t> counts,
                       std::vector<int32_t> indices) {
  // Must be read before points is moved from two statements below; the topology check still needs
  // the count.
  const size_t pointCount = points.size() / 3;
  authored("subdivision scheme", [&] { usdio::setSubdivisionScheme(meshPrim, "none"); });
  authored("points", [&] { usdio::setMeshPoints(meshPrim, std::move(points)); });
  // Has to run before the next two calls, which move indices and counts away. The result is kept
  // and reported only after both arrays are written.
  const usdio::TopologyCheck topology = usdio::validateTopology(counts, indices, pointCount);
  authored("indices", [&] { usdio::setFaceVertexIndices(meshPrim, std::move(indices)); });
  authored("counts", [&] { usdio::setFaceVertexCounts(meshPrim, std::move(counts)); });
  if (!topology.valid)
    ErrorLog("ValidateTopology failed: %1%") % topology.reason;
}

PrototypeMesh writePrototypeMesh(usdio::Stage& stage, const usdio::Path& path,
                                 const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                                 const std::vector<std::shared_ptr<vrdx::Material>>& materials) {
  return writePrototypeMesh(usdio::defineXform(stage, path), meshes, materials);
}

// Works in two passes over the meshes. The first counts values to size the buffers and find the
// slots with data; the second concatenates the arrays and shifts each mesh's indices by what came
// before it. The attributes are authored after that, from the merged buffers.
PrototypeMesh writePrototypeMesh(const usdio::Prim& prototype, const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes,
                                 const std::vector<std::shared_ptr<vrdx::Material>>& materials) {
  size_t pointValues = 0;
  size_t normalValues = 0;
  size_t faceVertices = 0;
  size_t faces = 0;
  // UV pairs per slot, summed over the meshes. Beyond sizing the buffers, a total of 0 drops the
  // slot from the merge below.
  std::array<size_t, kSlots> slotPairs{};
  for (const std::shared_ptr<vrdx::Mesh>& mesh : meshes) {
    pointValues += mesh->getVertexCoords().size();
    normalValues += mesh->getVertexNormalsCoords().size();
    faces += mesh->getFaceCount();
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f)
      faceVertices += mesh->getFaceVertexCount(f);
    for (size_t s = 0; s < kSlots; ++s)
      if (hasSet(*mesh, kSlotSets[s]))
        slotPairs[s] += mesh->getUVCoords(kSlotSets[s]).size() / 2;
  }

  PrototypeMesh result;
  result.prototype = prototype;
  usdio::setKind(result.prototype, "component");
  result.mesh = defineChild(prototype, "mesh", "Mesh");
  const usdio::Prim& meshPrim = result.mesh;

  std::vector<float> points;
  std::vector<float> normals;
  std::vector<int32_t> counts;
  std::vector<int32_t> indices;
  std::vector<int32_t> normalIndices;
  points.reserve(pointValues);
  normals.reserve(normalValues);
  counts.reserve(faces);
  indices.reserve(faceVertices);
  normalIndices.reserve(faceVertices);
  std::array<std::vector<float>, kSlots> uvs;
  std::array<std::vector<int32_t>, kSlots> uvIndices;
  std::array<int64_t, kSlots> uvOffsets{};
  for (size_t s = 0; s < kSlots; ++s) {
    if (slotPairs[s] == 0)
      continue; // no mesh has the set: nothing of the slot is written
    uvs[s].reserve(2 * (slotPairs[s] + 1));
    // Index 0 of each written slot is a placeholder coordinate (0, 0) for faces that have no UVs
    // in that set. This is why the reserve above counts one extra pair and the offset below starts
    // at 1.
    uvs[s].assign({0.0f, 0.0f});
    uvIndices[s].reserve(faceVertices);
    uvOffsets[s] = 1;
  }

  vrdx::BoundingBox box;
  // Running totals of the meshes already merged, added to each mesh's own indices. After a first
  // mesh with 8 points and 6 faces, vertex 0 of the second becomes point 8 and its face 2 becomes
  // face 8. They may advance only at the end of the loop body, once all faces of the mesh are
  // done.
  int64_t pointOffset = 0;
  int64_t normalOffset = 0;
  int64_t faceOffset = 0;
  size_t materialOffset = 0;
  for (const std::shared_ptr<vrdx::Mesh>& mesh : meshes) {
    box.add(mesh->getBoundingBox());
    appendPoints(points, mesh->getVertexCoords());
    appendPoints(normals, mesh->getVertexNormalsCoords());
    const uint32_t faceCount = mesh->getFaceCount();
    for (size_t s = 0; s < kSlots; ++s) {
      if (slotPairs[s] == 0)
        continue;
      const uint32_t set = kSlotSets[s];
      const bool has = hasSet(*mesh, set);
      if (has)
        appendUVs(uvs[s], mesh->getUVCoords(set));
      for (uint32_t f = 0; f < faceCount; ++f) {
        // A mesh without the set still passes through this loop if another mesh has it, since the
        // slot's index array must cover the faces of the whole merged mesh.
        const uint32_t uvCount = has ? mesh->getFaceUVCount(f, set) : 0;
        if (uvCount != 0) {
          const uint32_t* face = mesh->getFaceUVIndices(f, set);
          // With 4 pairs in the first mesh, its UV index 2 becomes 3 because of the placeholder,
          // and index 0 of the next mesh becomes 5.
          for (uint32_t k = 0; k < uvCount; ++k)
            uvIndices[s].push_back(static_cast<int32_t>(uvOffsets[s] + face[k]));
        } else {
          // One 0 for each corner of the face points at the placeholder pair and keeps the
          // face-varying indices aligned with the corners of later faces.
          uvIndices[s].insert(uvIndices[s].end(), mesh->getFaceVertexCount(f), 0);
        }
      }
      if (has)
        uvOffsets[s] += static_cast<int64_t>(mesh->getUVCoords(set).size() / 2);
    }
    for (uint32_t f = 0; f < faceCount; ++f) {
      const uint32_t vertexCount = mesh->getFaceVertexCount(f);
      counts.push_back(static_cast<int32_t>(vertexCount));
      const uint32_t* vertices = mesh->getFaceVertexIndices(f);
      const uint32_t normalCount = mesh->getFaceVertexNormalCount(f);
      // Stays null for a face without normal indices; the test k < normalCount below then keeps it
      // from being read.
      const uint32_t* faceNormals = normalCount != 0 ? mesh->getFaceVertexNormalIndices(f) : nullptr;
      for (uint32_t k = 0; k < vertexCount; ++k) {
        indices.push_back(static_cast<int32_t>(pointOffset + vertices[k]));
        // A corner beyond normalCount gets normalOffset itself, so normalIndices keeps one entry
        // per corner, as faceVarying interpolation requires.
        normalIndices.push_back(static_cast<int32_t>(normalOffset + (k < normalCount ? faceNormals[k] : 0)));
      }
      // The material list is the meshes' own lists laid end to end. If the first mesh has 2
      // materials, material 1 of the second mesh is entry 3. The offset grows by the mesh's full
      // list, whether or not its faces use every entry.
      const size_t materialIndex = materialOffset + mesh->getFaceMaterialIndex(f);
      if (materialIndex >= materials.size())
        throw std::out_of_range("invalid vector subscript");
      // The map compares materials by value, so faces from different meshes with equal materials
      // gather in one entry. Face numbers are those of the merged mesh and stay ascending within
      // an entry.
      result.facesByMaterial[materials[materialIndex]].push_back(static_cast<int32_t>(faceOffset + f));
    }
    pointOffset += static_cast<int64_t>(mesh->getVertexCoords().size() / 3);
    normalOffset += static_cast<int64_t>(mesh->getVertexNormalsCoords().size() / 3);
    faceOffset += faceCount;
    materialOffset += mesh->getMaterials().size();
  }

  // Taken before the points are moved into writeMeshTopology; it decides below whether an extent
  // is written.
  const size_t pointCount = points.size() / 3;
  writeMeshTopology(meshPrim, std::move(points), std::move(counts), std::move(indices));

  try {
    usdio::createPrimvar(meshPrim, "normals", "normal3f[]", "faceVarying",
                         usdio::Value::make("normal3f[]", std::move(normals)), &normalIndices);
  } catch (const std::exception&) {
    // Normals are optional to every reader: a refusal leaves the mesh without them.
  }
  for (size_t s = 0; s < kSlots; ++s) {
    // An offset of 1 or less means that nothing followed the placeholder, so the primvar is left
    // out and the slot's flag stays 0.
    if (uvOffsets[s] <= 1)
      continue;
    const std::string& name = defaultUVPrimvarNames()[s];
    usdio::AttributeSpec* primvar = nullptr;
    authored("uvs", [&] {
      primvar = &meshPrim.createAttribute("primvars:" + name, "texCoord2f[]");
      usdio::setDefault(*primvar, usdio::Value::make("texCoord2f[]", std::move(uvs[s])));
      primvar->interpolation = "faceVarying";
    });
    authored("uv indices", [&] {
      usdio::setDefault(meshPrim.createAttribute("primvars:" + name + ":indices", "int[]"), intArray(uvIndices[s]));
    });
    // Set only after both the values and their indices are authored. The flags later become part
    // of the material cache key, so they must describe what the mesh really carries.
    result.flags[s] = 1;
  }
  // Without points there is no box to describe, so no extent is authored. Otherwise it holds two
  // corners, minimum first, narrowed to float.
  if (pointCount != 0) {
    const std::vector<double>& low = box.getMin();
    const std::vector<double>& high = box.getMax();
    authored("extent", [&] {
      usdio::setDefault(meshPrim.createAttribute("extent", "float3[]"),
                        usdio::Value::make("float3[]", std::vector<float>{
                                                           static_cast<float>(low.at(0)), static_cast<float>(low.at(1)),
                                                           static_cast<float>(low.at(2)), static_cast<float>(high.at(0)),
                                                           static_cast<float>(high.at(1)), static_cast<float>(high.at(2))}));
    });
  }
  return result;
}

// Needs the cache already filled for mesh.flags. One distinct material is bound to the whole mesh
// through a child named "material"; several each get a child and a face subset; with none, only
// the API schema is applied.
void bindMaterials(USDEncoderState& state, const usdio::Stage& stage, const PrototypeMesh& mesh) {
  const usdio::Prim& meshPrim = mesh.mesh;
  usdio::applyAPISchema(meshPrim, "MaterialBindingAPI");
  if (mesh.facesByMaterial.size() == 1) {
    const std::shared_ptr<vrdx::Material>& material = mesh.facesByMaterial.begin()->first;
    const usdio::Prim local =
        defineReferencedMaterial(state, stage, mesh.prototype, "material", cachedMaterial(state, material, mesh.flags));
    usdio::bindMaterial(meshPrim, local.getPath());
    return;
  }
  const std::string prototypeName = mesh.prototype.getPath().getName();
  for (const auto& [material, faces] : mesh.facesByMaterial) {
    const usdio::Path& cached = cachedMaterial(state, material, mesh.flags);
    const std::string materialName = cached.getName();
    const usdio::Prim local = defineReferencedMaterial(state, stage, mesh.prototype, materialName, cached);
    // The subset name joins prototype and material names: prototype "P" and cached material "M"
    // give "P_M". The binding targets the local child, not the cached path, which belongs to the
    // materials layer.
    const usdio::Prim subset =
        defineMaterialBindSubset(meshPrim, prototypeName + "_" + materialName, faces, local.getPath());
    usdio::applyAPISchema(subset, "MaterialBindingAPI");
  }
}

void writePrototype(USDEncoderState& state, usdio::Stage& stage, const usdio::Prim& prototype,
                    const vrdx::EncodePreparator::FinalizedInstance& instance) {
  static const std::vector<std::shared_ptr<vrdx::Mesh>> none;
  const std::shared_ptr<vrdx::Geometry>& geometry = instance.getGeometry();
  // An instance without geometry still gets a prototype, with an empty mesh, so that references to
  // it resolve.
  const PrototypeMesh mesh = writePrototypeMesh(prototype, geometry ? geometry->getMeshes() : none,
                                                instance.getMaterials());
  // The order of these steps is fixed: writing the mesh yields the flags, the flags select the
  // cached materials, and binding looks those up.
  findOrCreateMaterials(state, instance.getMaterials(), mesh.flags);
  bindMaterials(state, stage, mesh);
}

void writePrototypeIfMissing(USDEncoderState& state, usdio::Stage& stage, const usdio::Path& path,
                             const vrdx::EncodePreparator::FinalizedInstance& instance) {
  // This test is what makes repeated calls for one path write the prototype once; writePrototype
  // itself does not check.
  if (stage.getPrimAtPath(path).isValid())
    return;
  writePrototype(state, stage, usdio::defineXform(stage, path), instance);
}

} // namespace usd
