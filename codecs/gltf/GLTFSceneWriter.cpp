//===- codecs/gltf/GLTFSceneWriter.cpp - One file's glTF scene and geometry ===//
#include "codecs/gltf/GLTFSceneWriter.h"

#include "codecs/gltf/GLTFMaterials.h"

#include "util/StringConversion.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/StatusException.h"
#include "vrdx/Texture.h"

#include <cmath>
#include <cstring>

namespace gltf {

// Builds the nodes, meshes, materials and geometry bytes of one glTF document. assembleScene keeps
// the instances that have a polygonal mesh and writes their materials first, because addMesh looks
// up a material to decide whether uvs are required. Each instance then gets a root node with one
// child per polygonal mesh, whose vertex data is appended to the document's last buffer. In
// instanced mode a repeated geometry reuses the accessors of its first occurrence. Nodes and
// meshes are addressed by index throughout, as the document's vectors grow during the work.
bool MaterialOrder::operator()(const std::shared_ptr<vrdx::Material>& a,
                               const std::shared_ptr<vrdx::Material>& b) const {
  if (a == nullptr || b == nullptr)
    return a == nullptr && b != nullptr;
  return static_cast<const vrdx::ComparableContent&>(*a) < static_cast<const vrdx::ComparableContent&>(*b);
}

// Decides what is exported at all. It has to agree with writtenFaces: a mesh without a face of
// three corners would produce accessors of count 0, which glTF does not allow.
bool isPolygonal(const vrdx::Mesh& mesh) {
  for (uint32_t count : mesh.getFaceVertexCounts())
    if (count >= 3)
      return true;
  return false;
}

namespace {

using gltfio::Accessor;
using gltfio::BufferView;
using gltfio::Document;
using gltfio::Primitive;

constexpr float FLOAT_MAX = 3.4028235e38f;

/// The texture-coordinate set of each texture kind, in the order the uvs
/// are chosen: colour, opacity, normal, emissive, occlusion, roughness,
/// metallic (bump, dirt and specular maps are never exported).
constexpr uint32_t UV_SET_ORDER[] = {0, 4, 5, 6, 7, 8, 9};

/// Appends floats to a buffer's data through a block sized once: growing
/// the vector value by value cost more than the rest of the writer.
class FloatBlock {
public:
  // The block points straight into the vector, so data must not be resized while it is in use, and
  // the caller must put exactly count values. One block has to be filled before the next is made
  // on the same buffer.
  FloatBlock(std::vector<uint8_t>& data, uint64_t count) : mOffset(data.size()) {
    data.resize(mOffset + count * 4);
    mNext = data.data() + mOffset;
  }
  void put(float value) {
    std::memcpy(mNext, &value, 4);
    mNext += 4;
  }
  uint64_t offset() const { return mOffset; }

private:
  uint64_t mOffset;
  uint8_t* mNext;
};

// Describes a block just written to the last buffer, with a buffer view of its own, so the
// position is given by the view's offset. Values are packed tightly: 6 corners of VEC3 take 6 * 4
// * 3 = 72 bytes.
int32_t addAccessor(Document& document, uint64_t offset, uint64_t count, Accessor::Type type) {
  BufferView view;
  view.buffer = static_cast<int32_t>(document.buffers.size() - 1);
  view.byteOffset = offset;
  view.byteLength = count * 4 * gltfio::componentCount(type);
  view.target = BufferView::ARRAY_BUFFER;
  document.bufferViews.push_back(view);
  Accessor accessor;
  accessor.bufferView = static_cast<int32_t>(document.bufferViews.size() - 1);
  accessor.componentType = Accessor::FLOAT;
  accessor.count = count;
  accessor.type = type;
  document.accessors.push_back(accessor);
  return static_cast<int32_t>(document.accessors.size() - 1);
}

// Sizes the blocks of all three attribute writers, so each of them must skip the same faces, those
// with fewer than three corners. A different rule in one would overrun its block or shift its
// values against the positions.
uint64_t writtenFaces(const vrdx::Mesh& mesh) {
  uint64_t faces = 0;
  for (uint32_t count : mesh.getFaceVertexCounts())
    faces += count >= 3 ? 1 : 0;
  return faces;
}

void writePositions(const vrdx::Mesh& mesh, Document& document, Primitive& primitive) {
  const uint64_t corners = writtenFaces(mesh) * 3;
  FloatBlock block(document.buffers.back().data, corners * 3);
  const std::vector<double>& coords = mesh.getVertexCoords();
  // The bounds start inverted so that the first corner replaces both. At least one face is
  // written, since callers pass only polygonal meshes.
  float minimum[3] = {FLOAT_MAX, FLOAT_MAX, FLOAT_MAX};
  float maximum[3] = {-FLOAT_MAX, -FLOAT_MAX, -FLOAT_MAX};
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
    if (mesh.getFaceVertexCount(f) < 3)
      continue;
    const uint32_t* indices = mesh.getFaceVertexIndices(f);
    for (int corner = 0; corner < 3; ++corner)
      for (int axis = 0; axis < 3; ++axis) {
        // Narrowed before it is compared, so min and max are exactly the stored floats; bounds
        // taken from the doubles could differ from the data by a rounding step.
        const float value = static_cast<float>(coords[size_t(indices[corner]) * 3 + size_t(axis)]);
        block.put(value);
        minimum[axis] = std::min(minimum[axis], value);
        maximum[axis] = std::max(maximum[axis], value);
      }
  }
  const int32_t accessor = addAccessor(document, block.offset(), corners, Accessor::Type::VEC3);
  document.accessors[size_t(accessor)].min = {minimum[0], minimum[1], minimum[2]};
  document.accessors[size_t(accessor)].max = {maximum[0], maximum[1], maximum[2]};
  primitive.attributes["POSITION"] = accessor;
}

/// NORMAL must be of unit length: supplied normals are normalised, and a
/// face without normals gets its triangle's geometric normal ((0, 1, 0) for
/// a degenerate triangle), where zeros would make the file invalid.
void writeNormals(const vrdx::Mesh& mesh, Document& document, Primitive& primitive) {
  const std::vector<double>& normals = mesh.getVertexNormalsCoords();
  // A mesh without any normals gets no NORMAL attribute; the geometric fallback below serves only
  // single faces within a mesh that has some.
  if (normals.empty())
    return;
  const std::vector<double>& coords = mesh.getVertexCoords();
  const uint64_t corners = writtenFaces(mesh) * 3;
  FloatBlock block(document.buffers.back().data, corners * 3);
  const auto appendUnit = [&block](double x, double y, double z) {
    const double length = std::sqrt(x * x + y * y + z * z);
    // Written as a negation so that a NaN length also takes this branch, next to zero and
    // infinity. A usable vector is divided by its length: (0, 3, 4) has length 5 and becomes (0,
    // 0.6, 0.8).
    if (!(length > 0.0) || !std::isfinite(length)) {
      x = 0.0, y = 1.0, z = 0.0;
    } else {
      x /= length, y /= length, z /= length;
    }
    block.put(static_cast<float>(x));
    block.put(static_cast<float>(y));
    block.put(static_cast<float>(z));
  };
  for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
    if (mesh.getFaceVertexCount(f) < 3)
      continue;
    if (mesh.getFaceVertexNormalCount(f) >= 3) {
      const uint32_t* indices = mesh.getFaceVertexNormalIndices(f);
      for (int corner = 0; corner < 3; ++corner) {
        const double* n = &normals[size_t(indices[corner]) * 3];
        appendUnit(n[0], n[1], n[2]);
      }
      continue;
    }
    const uint32_t* v = mesh.getFaceVertexIndices(f);
    const double* a = &coords[size_t(v[0]) * 3];
    const double* b = &coords[size_t(v[1]) * 3];
    const double* c = &coords[size_t(v[2]) * 3];
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    // The cross product of two edges from corner a, so its direction follows the winding. For a =
    // (0,0,0), b = (1,0,0), c = (0,1,0) the edges are (1,0,0) and (0,1,0), and n is (0,0,1).
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    for (int corner = 0; corner < 3; ++corner)
      appendUnit(n[0], n[1], n[2]);
  }
  primitive.attributes["NORMAL"] = addAccessor(document, block.offset(), corners, Accessor::Type::VEC3);
}

/// A face without coordinates of the chosen set gets (0, 1) at its corners.
/// \p required: a mesh with no set at all gets that block as well, since
/// every texture of its material samples TEXCOORD_0.
void writeTexCoords(const vrdx::Mesh& mesh, Document& document, Primitive& primitive, bool required) {
  const uint64_t corners = writtenFaces(mesh) * 3;
  for (uint32_t set : UV_SET_ORDER) {
    // The first set in the order that exists and holds coordinates is written, and the function
    // returns after it. If sets 0 and 4 are empty and 5 is filled, set 5 becomes TEXCOORD_0. The
    // count is tested first, so a set the mesh lacks is never asked for.
    if (set >= mesh.getUVSetsCount() || mesh.getUVCoords(set).empty())
      continue;
    const std::vector<double>& uvs = mesh.getUVCoords(set);
    FloatBlock block(document.buffers.back().data, corners * 2);
    for (uint32_t f = 0; f < mesh.getFaceCount(); ++f) {
      if (mesh.getFaceVertexCount(f) < 3)
        continue;
      if (mesh.getFaceUVCount(f, set) >= 3) {
        const uint32_t* indices = mesh.getFaceUVIndices(f, set);
        for (int corner = 0; corner < 3; ++corner) {
          const float u = static_cast<float>(uvs[size_t(indices[corner]) * 2]);
          const float v = static_cast<float>(uvs[size_t(indices[corner]) * 2 + 1]);
          block.put(u);
          // glTF measures v from the top of the image, hence the flip. The filler (0, 1) used for
          // faces without uvs is the point (0, 0) after the same flip.
          block.put(1.0f - v);
        }
      } else {
        for (int corner = 0; corner < 3; ++corner) {
          block.put(0.0f);
          block.put(1.0f);
        }
      }
    }
    primitive.attributes["TEXCOORD_0"] = addAccessor(document, block.offset(), corners, Accessor::Type::VEC2);
    return;
  }
  if (!required)
    return;
  FloatBlock block(document.buffers.back().data, corners * 2);
  for (uint64_t corner = 0; corner < corners; ++corner) {
    block.put(0.0f);
    block.put(1.0f);
  }
  primitive.attributes["TEXCOORD_0"] = addAccessor(document, block.offset(), corners, Accessor::Type::VEC2);
}

int32_t addMesh(const vrdx::Mesh& mesh, int32_t material, Document& document) {
  // The node is created before its mesh and linked at the end by index.
  document.nodes.emplace_back();
  const int32_t node = static_cast<int32_t>(document.nodes.size() - 1);
  gltfio::Mesh out;
  out.name = util::toUTF8FromUTF16(mesh.getName());
  Primitive primitive;
  primitive.mode = Primitive::TRIANGLES;
  primitive.material = material;
  // A buffer that already exists is extended, so all meshes share the last one.
  if (document.buffers.empty())
    document.buffers.emplace_back();
  writePositions(mesh, document, primitive);
  writeNormals(mesh, document, primitive);
  // A textured material makes TEXCOORD_0 mandatory. The lookup needs the material to be in the
  // document already, and at() throws if the index is out of range.
  const bool textured = material != gltfio::NO_INDEX && hasTexture(document.materials.at(size_t(material)));
  writeTexCoords(mesh, document, primitive, textured);
  // Brought up to date after each mesh, because the attribute writers grow data without touching
  // the declared length.
  document.buffers.back().byteLength = document.buffers.back().data.size();
  out.primitives.push_back(std::move(primitive));
  document.meshes.push_back(std::move(out));
  document.nodes[size_t(node)].mesh = static_cast<int32_t>(document.meshes.size() - 1);
  return node;
}

// An instance may list fewer materials than its geometry has meshes; the missing ones count as
// null.
std::shared_ptr<vrdx::Material> materialOf(const GLTFInstanceRecord& instance, size_t m) {
  return m < instance.materials.size() ? instance.materials[m] : nullptr;
}

std::wstring nameOf(const std::shared_ptr<vrdx::Material>& material) {
  return material != nullptr ? material->name() : std::wstring();
}

} // namespace

bool assembleScene(const std::vector<GLTFInstanceRecord>& all, const SceneSettings& settings,
                   const TextureExport& textures, Document& document, SceneMaps& maps, GLTFExportStats& stats) {
  // The pointers refer into the caller's list, which is left unchanged. An instance stays if at
  // least one of its meshes is polygonal; its other meshes are skipped one by one later.
  std::vector<const GLTFInstanceRecord*> instances;
  for (const GLTFInstanceRecord& instance : all) {
    bool polygonal = false;
    for (const std::shared_ptr<vrdx::Mesh>& mesh : instance.geometry->getMeshes())
      polygonal = polygonal || (mesh != nullptr && isPolygonal(*mesh));
    if (polygonal)
      instances.push_back(&instance);
  }
  document.asset.generator = settings.generator;
  document.scenes.emplace_back();
  document.scene = 0;

  MaterialWriter materials(textures, maps.textureIndices, document, stats);
  if (settings.includeMaterials) {
    for (const GLTFInstanceRecord* instance : instances)
      for (size_t m = 0; m < instance->geometry->getMeshes().size(); ++m) {
        std::shared_ptr<vrdx::Material> material = materialOf(*instance, m);
        // A material found in the map is written once and shared by later meshes. Null is left
        // out, so materialIndex later finds nothing for it and answers NO_INDEX.
        if (material == nullptr || maps.materialIndices.count(material) > 0)
          continue;
        maps.materialIndices[material] = materials.addMaterial(*material);
      }
  } else {
    // With materials switched off, one default material serves every mesh. materialIndex then
    // answers 0, which relies on the document having no materials beforehand.
    const std::shared_ptr<vrdx::Material> defaults = vrdx::MaterialBuilder().createShared();
    materials.addMaterial(*defaults);
  }
  const auto materialIndex = [&](const std::shared_ptr<vrdx::Material>& material) -> int32_t {
    if (!settings.includeMaterials)
      return 0;
    const auto found = maps.materialIndices.find(material);
    return found != maps.materialIndices.end() ? found->second : gltfio::NO_INDEX;
  };

  for (const GLTFInstanceRecord* instance : instances) {
    document.nodes.emplace_back();
    const int32_t node = static_cast<int32_t>(document.nodes.size() - 1);
    document.scenes[0].nodes.push_back(node);
    // Only instanced output carries the transformation on the node; otherwise the coordinates are
    // written as the geometry holds them. A transformation with fewer than 16 values leaves the
    // remaining matrix entries as they were.
    if (settings.instanced)
      for (size_t i = 0; i < 16 && i < instance->transformation.size(); ++i)
        document.nodes[size_t(node)].matrix[i] = static_cast<float>(instance->transformation[i]);
    const std::vector<std::shared_ptr<vrdx::Mesh>>& meshes = instance->geometry->getMeshes();
    const auto first = maps.prototypeNodes.find(instance->geometry.get());
    // A geometry seen before, recognised by its pointer, takes the short way: no vertex data is
    // written again. A prototypeIndex of -1 opts an instance out, so it is written in full each
    // time.
    if (settings.instanced && instance->prototypeIndex != -1 && first != maps.prototypeNodes.end()) {
      // Copied and not referenced, because the nodes pushed in the loop can move document.nodes in
      // memory.
      const std::vector<int32_t> firstChildren = document.nodes[size_t(first->second)].children;
      size_t k = 0;
      for (size_t m = 0; m < meshes.size(); ++m) {
        if (meshes[m] == nullptr || !isPolygonal(*meshes[m]))
          continue;
        // k counts polygonal meshes and m counts all of them. For meshes null, A, B the first
        // occurrence has two children: A is child k = 0 but takes its material from m = 1.
        if (k >= firstChildren.size())
          break;
        const int32_t sharedMesh = document.nodes[size_t(firstChildren[k])].mesh;
        gltfio::Node child;
        if (settings.includeMaterials) {
          // A copy of the mesh: same accessors, this occurrence's material.
          gltfio::Mesh copy = document.meshes[size_t(sharedMesh)];
          // Index 0 is enough, since addMesh gives each mesh a single primitive.
          copy.primitives[0].material = materialIndex(materialOf(*instance, m));
          document.meshes.push_back(std::move(copy));
          child.mesh = static_cast<int32_t>(document.meshes.size() - 1);
        } else {
          // glTF nodes form trees: a node of its own that shows the same mesh.
          child.mesh = sharedMesh;
        }
        document.nodes.push_back(std::move(child));
        document.nodes[size_t(node)].children.push_back(static_cast<int32_t>(document.nodes.size() - 1));
        stats.addOccurrence(first->second, k, nameOf(materialOf(*instance, m)));
        ++k;
      }
      continue;
    }
    // Registers the first occurrence before its children are added, so that prototypeStart holds
    // the number of occurrences recorded ahead of it. Later instances of the same geometry find
    // this node through prototypeNodes.
    if (settings.instanced && instance->prototypeIndex != -1) {
      maps.prototypeNodes[instance->geometry.get()] = node;
      stats.prototypeStart[node] = static_cast<int32_t>(stats.occurrences.size());
    }
    for (size_t m = 0; m < meshes.size(); ++m) {
      if (meshes[m] == nullptr || !isPolygonal(*meshes[m]))
        continue;
      const vrdx::Mesh& mesh = *meshes[m];
      int32_t polygons = 0;
      for (uint32_t count : mesh.getFaceVertexCounts())
        polygons += count > 2 ? 1 : 0;
      stats.addMesh(mesh.getName(), polygons, nameOf(materialOf(*instance, m)));
      const int32_t child = addMesh(mesh, materialIndex(materialOf(*instance, m)), document);
      // The node is looked up again by index after addMesh, which has appended to document.nodes
      // and may have moved them.
      document.nodes[size_t(node)].children.push_back(child);
    }
  }
  // False means that no instance had a polygonal mesh. The document still has its empty scene by
  // then, and the default material if materials are switched off.
  return !document.scenes[0].nodes.empty();
}

} // namespace gltf
