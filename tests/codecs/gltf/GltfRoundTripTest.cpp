//===- tests/codecs/gltf/GltfRoundTripTest.cpp - Written documents read back ===//
//
// 200 seeded random documents written by the document layer's GLB and
// JSON writers (the encoder's own output path), each with instanced meshes
// under random matrices or TRS, partial normals and two uv sets, decode
// back to their world positions (numpy applies the matrices), normals
// (numpy's inverse transpose, normalised) and the flipped TEXCOORD_0 set,
// float32 values exact.
//
//===----------------------------------------------------------------------===//
#include "GltfImportSupport.h"

#include "codecs/gltf/gltfio/DocumentWriter.h"

#include "support/PythonOracle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

namespace {

// The values as written, in flat arrays: three floats per position and normal, two per uv, three
// indices per triangle. normals is empty when the primitive has none. uv1 is drawn separately from
// uv0, so decoding the wrong set would show in the uv comparison.
struct RandomPrimitive {
  std::vector<float> positions, normals, uv0, uv1;
  std::vector<uint32_t> indices;
};

// Appends the values to buffer 0 as one tightly packed view with its own accessor and returns the
// accessor's index. The document must already have a buffer, and T must match componentType, which
// is not checked. Both types used here take 4 bytes, so the offsets stay multiples of 4 without
// padding.
template <typename T>
int32_t appendAccessor(gltfio::Document& document, const std::vector<T>& values, int32_t componentType,
                       gltfio::Accessor::Type type) {
  gltfio::Buffer& buffer = document.buffers[0];
  gltfio::BufferView view;
  view.buffer = 0;
  // Taken before the resize, while the size is still the end of the previous block. With 3
  // vertices and no normals, the first mesh has positions at 0, uv0 at 36, uv1 at 60 and indices
  // at 84.
  view.byteOffset = buffer.data.size();
  view.byteLength = values.size() * sizeof(T);
  const size_t at = buffer.data.size();
  buffer.data.resize(at + view.byteLength);
  std::memcpy(buffer.data.data() + at, values.data(), view.byteLength);
  // The writers refuse a buffer whose byteLength differs from its data size, so it is updated with
  // every block.
  buffer.byteLength = buffer.data.size();
  document.bufferViews.push_back(view);
  gltfio::Accessor accessor;
  accessor.bufferView = static_cast<int32_t>(document.bufferViews.size() - 1);
  accessor.componentType = componentType;
  accessor.type = type;
  // Counts elements, not components: 9 floats as VEC3 give 3.
  accessor.count = values.size() / gltfio::componentCount(type);
  if (type == gltfio::Accessor::Type::VEC3 && componentType == gltfio::Accessor::FLOAT) {
    // The starting bounds lie far outside the coordinates drawn, so the first vertex replaces
    // them. Normals get bounds too, being VEC3 floats like the positions.
    accessor.min = {1e30, 1e30, 1e30};
    accessor.max = {-1e30, -1e30, -1e30};
    for (size_t i = 0; i < values.size(); ++i) {
      accessor.min[i % 3] = std::min<double>(accessor.min[i % 3], values[i]);
      accessor.max[i % 3] = std::max<double>(accessor.max[i % 3], values[i]);
    }
  }
  document.accessors.push_back(accessor);
  return static_cast<int32_t>(document.accessors.size() - 1);
}

struct RandomDocument {
  gltfio::Document document;
  /// Per drawn instance in decode order: its primitive and node.
  std::vector<std::pair<size_t, size_t>> instances;
  // Each mesh has exactly one primitive, so a node's mesh index is also an index into this vector.
  std::vector<RandomPrimitive> primitives;
};

// Builds one document and advances the caller's engine, so its content depends on the documents
// made before it. Adding, removing or reordering a draw changes everything that follows.
RandomDocument makeRandomDocument(std::mt19937& random) {
  std::uniform_real_distribution<float> coordinate(-10, 10);
  std::uniform_real_distribution<float> unit(0, 1);
  RandomDocument out;
  gltfio::Document& document = out.document;
  document.buffers.emplace_back();
  const int meshes = 1 + int(random() % 3);
  for (int m = 0; m < meshes; ++m) {
    RandomPrimitive p;
    const uint32_t vertices = 3 + random() % 28;
    for (uint32_t v = 0; v < 3 * vertices; ++v)
      p.positions.push_back(coordinate(random));
    const bool normals = random() % 2 == 0;
    if (normals)
      for (uint32_t v = 0; v < vertices; ++v) {
        // z lies between 1 and 2, so the vector cannot have zero length. It is left unnormalised;
        // the expected values are normalised by the script.
        const float n[3] = {coordinate(random), coordinate(random), 1.0f + unit(random)};
        p.normals.insert(p.normals.end(), n, n + 3);
      }
    for (uint32_t v = 0; v < 2 * vertices; ++v) {
      p.uv0.push_back(unit(random));
      p.uv1.push_back(unit(random));
    }
    // Corners are drawn independently, so a triangle may name a vertex twice. The face comparison
    // expects such triangles to come back as well.
    const uint32_t triangles = 1 + random() % (2 * vertices);
    for (uint32_t t = 0; t < 3 * triangles; ++t)
      p.indices.push_back(random() % vertices);
    gltfio::Primitive primitive;
    primitive.attributes["POSITION"] =
        appendAccessor(document, p.positions, gltfio::Accessor::FLOAT, gltfio::Accessor::Type::VEC3);
    if (normals)
      primitive.attributes["NORMAL"] =
          appendAccessor(document, p.normals, gltfio::Accessor::FLOAT, gltfio::Accessor::Type::VEC3);
    primitive.attributes["TEXCOORD_0"] =
        appendAccessor(document, p.uv0, gltfio::Accessor::FLOAT, gltfio::Accessor::Type::VEC2);
    primitive.attributes["TEXCOORD_1"] =
        appendAccessor(document, p.uv1, gltfio::Accessor::FLOAT, gltfio::Accessor::Type::VEC2);
    primitive.indices =
        appendAccessor(document, p.indices, gltfio::Accessor::UNSIGNED_INT, gltfio::Accessor::Type::SCALAR);
    gltfio::Mesh mesh;
    mesh.primitives.push_back(primitive);
    document.meshes.push_back(mesh);
    out.primitives.push_back(p);
    // With two uses, two nodes share one mesh and must decode to two meshes with their own world
    // values.
    const int uses = 1 + int(random() % 2);
    for (int u = 0; u < uses; ++u) {
      gltfio::Node node;
      node.mesh = m;
      if (random() % 2 == 0) {
        // The matrix is column-major, so k = 3, 7, 11 and 15 form the bottom row 0, 0, 0, 1 and k
        // = 12 to 14 hold the translation.
        for (size_t k = 0; k < 16; ++k)
          node.matrix[k] = (k % 4 == 3) ? (k == 15 ? 1.0f : 0.0f) : coordinate(random) / 4;
      } else {
        // The matrix is not set in this branch. The script takes an identity matrix as the sign
        // that it must build one from rotation, scale and translation.
        node.translation = {coordinate(random), coordinate(random), coordinate(random)};
        node.rotation = {unit(random), unit(random), unit(random), unit(random)};
        node.scale = {0.5f + unit(random), 0.5f + unit(random), 0.5f + unit(random)};
      }
      document.nodes.push_back(node);
    }
  }
  // Every node is a root, so no parent transform enters the expected values.
  gltfio::Scene scene;
  for (size_t n = 0; n < document.nodes.size(); ++n)
    scene.nodes.push_back(static_cast<int32_t>(n));
  document.scenes.push_back(scene);
  // Roots are pushed in order and the last pushed is drawn first.
  for (size_t n = document.nodes.size(); n-- > 0;)
    out.instances.emplace_back(static_cast<size_t>(document.nodes[n].mesh), n);
  return out;
}

class GltfRoundTripTest : public gltftest::GltfImportTest {};

TEST_F(GltfRoundTripTest, RandomDocumentsDecodeToTheirWorldValues) {
  VRD_REQUIRE_PYTHON_MODULE("numpy", "python3-numpy");
  // The fixed seed makes a failure repeatable with the same standard library; the distributions
  // may yield other values in another one.
  std::mt19937 random(112);
  std::vector<RandomDocument> documents;
  std::string input;
  // All documents are made before anything is decoded, so that a single Python run computes every
  // expected value.
  for (int d = 0; d < 200; ++d) {
    documents.push_back(makeRandomDocument(random));
    const RandomDocument& doc = documents.back();
    for (const auto& [primitive, node] : doc.instances) {
      const gltfio::Node& n = doc.document.nodes[node];
      // One input line per instance, at the positions the script reads: matrix at 0, rotation at
      // 16, scale at 20, translation at 23, and from 26 the positions and normals, each preceded
      // by its number of floats. Three vertices give the count 9; absent normals give 0 and no
      // output.
      std::vector<double> values(n.matrix.begin(), n.matrix.end());
      values.insert(values.end(), n.rotation.begin(), n.rotation.end());
      values.insert(values.end(), n.scale.begin(), n.scale.end());
      values.insert(values.end(), n.translation.begin(), n.translation.end());
      const RandomPrimitive& p = doc.primitives[primitive];
      values.push_back(double(p.positions.size()));
      values.insert(values.end(), p.positions.begin(), p.positions.end());
      values.push_back(double(p.normals.size()));
      values.insert(values.end(), p.normals.begin(), p.normals.end());
      vrdtest::appendOracleNumbers(input, values);
      input += "\n";
    }
  }
  // The answer is one flat list without separators: per instance its world positions, then its
  // normals if it has any.
  const std::vector<double> expected = vrdtest::parseOracleNumbers(vrdtest::runPython(R"(
import sys
import numpy as np
out = []
for line in sys.stdin:
    v = [float(t) for t in line.split()]
    m = np.array(v[0:16]).reshape(4, 4).T
    x, y, z, w = v[16:20]
    sx, sy, sz = v[20:23]
    if np.array_equal(m, np.eye(4)):
        r = np.array([[1 - 2*(y*y + z*z), 2*(x*y - z*w), 2*(x*z + y*w)],
                      [2*(x*y + z*w), 1 - 2*(x*x + z*z), 2*(y*z - x*w)],
                      [2*(x*z - y*w), 2*(y*z + x*w), 1 - 2*(x*x + y*y)]])
        m = np.eye(4)
        m[:3, :3] = r @ np.diag([sx, sy, sz])
        m[:3, 3] = v[23:26]
    k = 26
    n = int(v[k]); p = np.array(v[k + 1:k + 1 + n]).reshape(-1, 3); k += 1 + n
    n = int(v[k]); q = np.array(v[k + 1:k + 1 + n]).reshape(-1, 3)
    world = (m[:3, :3] @ p.T).T + m[:3, 3]
    out += list(world.ravel())
    if len(q):
        t = (np.linalg.inv(m[:3, :3]).T @ q.T).T
        t /= np.linalg.norm(t, axis=1)[:, None]
        out += list(t.ravel())
print(" ".join(repr(float(a)) for a in out))
)",
                                                                                      input));
  // One cursor runs through the list over all documents, so the loops below must visit instances
  // in the order in which the input was written.
  size_t at = 0;
  for (size_t d = 0; d < documents.size(); ++d) {
    SCOPED_TRACE("document " + std::to_string(d));
    const RandomDocument& doc = documents[d];
    // Even documents go through the GLB writer, odd ones through the JSON writer.
    const bool glb = d % 2 == 0;
    std::string bytes;
    if (glb) {
      gltfio::writeGlb(doc.document, [&](const uint8_t* data, size_t size) {
        bytes.append(reinterpret_cast<const char*>(data), size);
        return true;
      });
    } else {
      // The uri is set on a copy and names the file added below with the buffer's bytes.
      gltfio::Document json = doc.document;
      json.buffers[0].uri = "random.bin";
      bytes = gltfio::writeGltfText(json);
      const std::vector<uint8_t>& data = doc.document.buffers[0].data;
      addOwnFile("random.bin", std::string(data.begin(), data.end()));
    }
    const std::string name = glb ? "random.glb" : "random.gltf";
    addOwnFile(name, bytes);
    const gltftest::Decoded decoded = decodeKey(L"own/" + util::toUTF16FromOSNarrow(name));
    ASSERT_FALSE(decoded.failed()) << decoded.errors[0];
    const auto& meshes = decoded.geometry->getMeshes();
    ASSERT_EQ(doc.instances.size(), meshes.size());
    for (size_t i = 0; i < meshes.size(); ++i) {
      const RandomPrimitive& p = doc.primitives[doc.instances[i].first];
      const vrdx::Mesh& mesh = *meshes[i];
      const std::vector<double>& positions = mesh.getVertexCoords();
      // The sizes must agree before the loop, because the cursor advances by the decoded count and
      // a difference would shift every later comparison.
      ASSERT_EQ(p.positions.size(), positions.size());
      for (size_t k = 0; k < positions.size(); ++k, ++at)
        ASSERT_NEAR(expected.at(at), positions[k], 1e-12 * (1 + std::fabs(expected.at(at)))) << k;
      const std::vector<double>& normals = mesh.getVertexNormalsCoords();
      ASSERT_EQ(p.normals.size(), normals.size());
      // Normals pass through an inverse and a normalisation, and their components are at most 1 in
      // size, so a fixed tolerance is used here instead of the relative one above.
      for (size_t k = 0; k < normals.size(); ++k, ++at)
        ASSERT_NEAR(expected.at(at), normals[k], 1e-9) << k;
      // u comes back unchanged and v as 1 - v, computed in double: 0.25 becomes 0.75. No tolerance
      // is allowed.
      const std::vector<double>& uv = mesh.getUVCoords(0);
      ASSERT_EQ(p.uv0.size(), uv.size());
      for (size_t k = 0; k < uv.size(); ++k)
        ASSERT_EQ(k % 2 == 0 ? double(p.uv0[k]) : 1.0 - double(p.uv0[k]), uv[k]) << k;
      // Regroups the flat indices into triples; both the order of the faces and the order of their
      // corners must survive.
      std::vector<std::vector<uint32_t>> faces;
      for (size_t t = 0; t < p.indices.size(); t += 3)
        faces.push_back({p.indices[t], p.indices[t + 1], p.indices[t + 2]});
      ASSERT_EQ(faces, gltftest::faces(mesh));
    }
  }
  // Numbers left over would mean that the script computed values which no decoded mesh was
  // compared with.
  EXPECT_EQ(expected.size(), at);
}

} // namespace
