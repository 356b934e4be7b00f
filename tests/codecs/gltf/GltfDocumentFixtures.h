//===- tests/codecs/gltf/GltfDocumentFixtures.h - Small glTF documents -----===//
#ifndef VRD_TESTS_CODECS_GLTF_GLTFDOCUMENTFIXTURES_H
#define VRD_TESTS_CODECS_GLTF_GLTFDOCUMENTFIXTURES_H

#include "codecs/gltf/gltfio/Document.h"
#include "codecs/gltf/gltfio/DocumentWriter.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <string>
#include <vector>

namespace gltftest {

/// One triangle, its normals and texture coordinates, with every object
/// kind of the model and a non-default value in most properties: a root
/// node with a matrix over a child with TRS, one mesh, three accessors on
/// three buffer views of buffer 0 (plus a sparse morph target), a textured
/// material, one image in a buffer view, one sampler, and extension and
/// extras objects.
inline gltfio::Document fullDocument() {
  using namespace gltfio;
  Document d;
  d.asset.generator = "fixture";
  d.asset.copyright = "none";
  // The nested braces make a JSON object with one key: nlohmann turns a list of pairs that start
  // with a string into an object.
  d.asset.extras = RawJson(nlohmann::json{{"note", "asset extras"}});
  const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  const float uvs[6] = {0, 1, 1, 1, 0, 0};
  const uint8_t image[8] = {0x89, 'P', 'N', 'G', 1, 2, 3, 4};
  const uint8_t sparseIndex[4] = {1, 0, 0, 0};
  const float sparseValue[3] = {2, 0, 0};
  Buffer buffer;
  // Returns the offset at which the bytes start, which is the size before growing. The copy takes
  // data() after the resize, because growing may move the storage.
  auto append = [&](const void* bytes, size_t size) {
    const size_t offset = buffer.data.size();
    buffer.data.resize(offset + size);
    std::memcpy(buffer.data.data() + offset, bytes, size);
    return offset;
  };
  // Returns the index of the new view, so later code refers to views by these results and not by
  // fixed numbers.
  auto view = [&](size_t offset, size_t size, int32_t target) {
    BufferView v;
    v.buffer = 0;
    v.byteOffset = offset;
    v.byteLength = size;
    v.target = target;
    d.bufferViews.push_back(v);
    return static_cast<int32_t>(d.bufferViews.size() - 1);
  };
  // The order of these calls fixes the layout: image 0 to 8, positions to 44, normals to 80,
  // texture coordinates to 104, sparse index to 108, sparse value to 120. Each size is a multiple
  // of four, so the float views are aligned without padding. GltfDocumentTest.cpp expects the
  // positions at offset 8.
  const int32_t imageView = view(append(image, sizeof image), sizeof image, BufferView::NONE);
  const int32_t positionView = view(append(positions, sizeof positions), sizeof positions, BufferView::ARRAY_BUFFER);
  const int32_t normalView = view(append(normals, sizeof normals), sizeof normals, BufferView::ARRAY_BUFFER);
  const int32_t uvView = view(append(uvs, sizeof uvs), sizeof uvs, BufferView::ARRAY_BUFFER);
  const int32_t sparseIndexView = view(append(sparseIndex, sizeof sparseIndex), sizeof sparseIndex, BufferView::NONE);
  const int32_t sparseValueView = view(append(sparseValue, sizeof sparseValue), sizeof sparseValue, BufferView::NONE);
  d.bufferViews[static_cast<size_t>(positionView)].name = "positions";
  // The length is taken after the last append. The push below stores a copy, so bytes appended
  // later would not reach the document.
  buffer.byteLength = buffer.data.size();
  buffer.name = "geometry";
  d.buffers.push_back(buffer);

  // Accessors are numbered by the order of the calls below, and the primitive uses those numbers:
  // 0 positions, 1 normals, 2 texture coordinates, 3 morph target.
  auto accessor = [&](int32_t viewIndex, Accessor::Type type) {
    Accessor a;
    a.bufferView = viewIndex;
    a.componentType = Accessor::FLOAT;
    a.count = 3;
    a.type = type;
    d.accessors.push_back(a);
  };
  accessor(positionView, Accessor::Type::VEC3);
  // The bounds must match the positions above: x and y run from 0 to 1, z stays 0.
  d.accessors[0].min = {0, 0, 0};
  d.accessors[0].max = {1, 1, 0};
  d.accessors[0].name = "POSITION of tri";
  accessor(normalView, Accessor::Type::VEC3);
  accessor(uvView, Accessor::Type::VEC2);
  // A morph target of zeros but for one sparse value.
  accessor(NO_INDEX, Accessor::Type::VEC3);
  // This reference points into the vector, so no accessor may be added while it is in use.
  Accessor& sparse = d.accessors.back();
  sparse.min = {0, 0, 0};
  // Without a buffer view the base values are zero; the sparse entry sets element 1 to (2, 0, 0),
  // hence a maximum x of 2.
  sparse.max = {2, 0, 0};
  sparse.sparse.count = 1;
  sparse.sparse.indices.bufferView = sparseIndexView;
  // The index bytes 1, 0, 0, 0 are one little-endian 32-bit integer, 1.
  sparse.sparse.indices.componentType = Accessor::UNSIGNED_INT;
  sparse.sparse.values.bufferView = sparseValueView;

  Image img;
  img.name = "wall.png";
  img.bufferView = imageView;
  img.mimeType = "image/png";
  d.images.push_back(img);
  Sampler sampler;
  sampler.magFilter = 9729;
  sampler.minFilter = 9987;
  sampler.wrapS = Sampler::CLAMP_TO_EDGE;
  sampler.wrapT = Sampler::MIRRORED_REPEAT;
  d.samplers.push_back(sampler);
  Texture texture;
  texture.sampler = 0;
  texture.source = 0;
  texture.name = "wall";
  d.textures.push_back(texture);

  Material m;
  m.name = "brick";
  // These fractions are sums of powers of two, so they are exact as floats and print as short
  // decimals that tests can look for.
  m.pbrMetallicRoughness.baseColorFactor = {0.5f, 0.25f, 0.125f, 0.75f};
  m.pbrMetallicRoughness.baseColorTexture.index = 0;
  m.pbrMetallicRoughness.baseColorTexture.extensions =
      RawJson(nlohmann::json{{"KHR_texture_transform", {{"scale", {2.0, 3.0}}, {"texCoord", 0}}}});
  m.pbrMetallicRoughness.metallicFactor = 0;
  m.pbrMetallicRoughness.roughnessFactor = 0.25f;
  m.normalTexture.index = 0;
  m.normalTexture.scale = 0.5f;
  m.occlusionTexture.index = 0;
  m.occlusionTexture.strength = 0.75f;
  m.emissiveTexture.index = 0;
  m.emissiveFactor = {1, 0.5f, 0};
  m.alphaMode = Material::AlphaMode::MASK;
  m.alphaCutoff = 0.25f;
  m.doubleSided = true;
  d.materials.push_back(m);

  Mesh mesh;
  mesh.name = "tri";
  Primitive p;
  // No indices are set, so the three vertices form the triangle in stored order.
  p.attributes = {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}};
  p.material = 0;
  // glTF wants as many weights as morph targets: one target here, so one weight on the mesh and
  // one on the child node.
  p.targets = {{{"POSITION", 3}}};
  mesh.primitives.push_back(p);
  mesh.weights = {0.5f};
  d.meshes.push_back(mesh);

  Node root;
  root.name = "root";
  // glTF matrices are stored by column, so the translation (10, 20, 30) sits in elements 12 to 14.
  root.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  root.children = {1};
  Node child;
  child.mesh = 0;
  child.translation = {1, 2, 3};
  // Stored as x, y, z, w: a quarter turn about z, with unit length as the standard demands.
  child.rotation = {0, 0, 0.70710677f, 0.70710677f};
  child.scale = {2, 2, 2};
  child.weights = {0.25f};
  // The root must come first, because its child list and the scene refer to nodes by position.
  d.nodes = {root, child};
  Scene scene;
  scene.name = "scene";
  scene.nodes = {0};
  d.scenes.push_back(scene);
  d.scene = 0;
  d.extensionsUsed = {"KHR_texture_transform"};
  d.extras = RawJson(nlohmann::json{{"id", 7}});
  return d;
}

/// The GLB bytes of a document.
inline std::string glbBytes(const gltfio::Document& document) {
  std::string bytes;
  // The sink collects each piece and returns true, which tells the writer to go on.
  gltfio::writeGlb(document, [&](const uint8_t* data, size_t size) {
    bytes.append(reinterpret_cast<const char*>(data), size);
    return true;
  });
  return bytes;
}

} // namespace gltftest

#endif // VRD_TESTS_CODECS_GLTF_GLTFDOCUMENTFIXTURES_H
