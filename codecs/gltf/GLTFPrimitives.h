//===- codecs/gltf/GLTFPrimitives.h - glTF primitives as meshes ------------===//
//
// One drawn primitive of a glTF document, reached along one node path, and
// how it becomes one mesh: views on the accessors it reads, positions,
// normals and two texture-coordinate sets, triangles from the three
// triangle modes, and the uv sets its material's textures ask for.
//
// Views point into the document's buffers; each is checked, in 64 bits,
// against the bytes its reads will touch before anything is read, so a
// document whose accessors reach past their data is refused, not read.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFPRIMITIVES_H
#define VRD_CODECS_GLTF_GLTFPRIMITIVES_H

#include "codecs/gltf/gltfio/Document.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vrdx {
class Material;
class MeshBuilder;
} // namespace vrdx

namespace gltf {

/// Per uv-set number of the built-in shader (colormap 0 ... metallicmap 9)
/// the glTF texCoord set its texture uses; -1 for a slot without texture.
using GLTFUVSetTable = std::array<int32_t, 10>;

/// The table of a material without textures.
constexpr GLTFUVSetTable NO_UV_SETS = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

/// A resolved accessor: element i starts at data + i * stride.
struct GLTFAccessorView {
  const gltfio::Accessor* accessor = nullptr;
  const uint8_t* data = nullptr;
  uint8_t componentSize = 0;
  uint32_t stride = 0;
  uint32_t count = 0;
};

/// Accessor \p index of \p document, read \p componentsRead components per
/// element (3 for positions and normals, 2 for uvs, 1 for indices). Throws
/// std::runtime_error: "gltf: accessor <i> has no buffer view", "gltf:
/// sparse accessor <i> is not supported", "gltf: Wrong accessor component
/// type", "gltf: Wrong accessor type" (an unknown type where the view has
/// no byteStride), and "gltf: accessor <i> reaches past its data" when the
/// elements read would leave the buffer view or the buffer's bytes.
GLTFAccessorView makeAccessorView(const gltfio::Document& document, int32_t index, uint32_t componentsRead);

/// Component \p c of element \p i, widened through single precision;
/// normalized integers mapped as glTF defines. The caller keeps i below
/// count and c below the components the view was made for.
double readComponent(const GLTFAccessorView& view, uint32_t i, uint32_t c);

/// Element \p position of an indices view as a vertex index: signed types
/// sign-extended, FLOAT truncated toward zero. Throws std::runtime_error
/// "gltf: index value is not a vertex index" for a FLOAT that is NaN or
/// outside uint32.
uint32_t readIndex(const GLTFAccessorView& view, uint32_t position);

/// One drawn primitive (mode 4, 5 or 6) with its world transform.
struct GLTFPrimitiveInstance {
  std::wstring name;
  uint8_t mode = gltfio::Primitive::TRIANGLES;
  std::optional<GLTFAccessorView> indices;
  std::optional<GLTFAccessorView> position;
  std::optional<GLTFAccessorView> normal;
  std::optional<GLTFAccessorView> texCoord0;
  std::optional<GLTFAccessorView> texCoord1;
  /// Column-major.
  std::array<double, 16> transform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int32_t material = gltfio::NO_INDEX;

  /// The triangles the primitive draws.
  uint64_t triangleCount() const;
};

/// The instance of \p primitive of the mesh named \p meshName (UTF-8);
/// throws as makeAccessorView.
GLTFPrimitiveInstance makePrimitiveInstance(const std::string& meshName, const gltfio::Primitive& primitive,
                                            const gltfio::Document& document);

/// Fills \p builder with the instance's name, \p material, vertices and
/// normals in world space (as the builder's copy with the instance's
/// transform would give them), uv sets (as \p uvSets asks) and triangles. A slot
/// asking for a set the primitive lacks appends "glTF decoder: material
/// trying to use undefined UV set.\n" to \p warnings; a slot asking for set
/// 2 or higher throws std::runtime_error "Invalid UV set access".
void buildPrimitiveMesh(vrdx::MeshBuilder& builder, const GLTFPrimitiveInstance& instance,
                        const std::shared_ptr<vrdx::Material>& material, const GLTFUVSetTable& uvSets,
                        std::wstring& warnings);

} // namespace gltf

#endif // VRD_CODECS_GLTF_GLTFPRIMITIVES_H
