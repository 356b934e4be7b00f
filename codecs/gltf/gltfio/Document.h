//===- codecs/gltf/gltfio/Document.h - The glTF 2.0 document model --------===//
//
// The objects of a glTF 2.0 document with the properties the codecs read or
// write, each starting at the value the glTF 2.0 standard gives an absent
// property: a reader leaves a field alone when its property is missing, a
// writer omits a property that still holds its default. Indices are int32
// with -1 for "absent"; byte offsets, lengths and counts are uint64 so that
// range checks never wrap. Text is UTF-8.
//
// Cameras, skins and animations are not modelled: the codecs neither write
// nor read them, and a reader passes over them.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_GLTF_GLTFIO_DOCUMENT_H
#define VRD_CODECS_GLTF_GLTFIO_DOCUMENT_H

#include "codecs/gltf/gltfio/RawJson.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gltfio {

constexpr int32_t NO_INDEX = -1;

/// What every glTF object may carry beside its own properties.
struct Extensible {
  RawJson extensions;
  RawJson extras;
};

struct Asset : Extensible {
  std::string version = "2.0";
  std::string minVersion;
  std::string generator;
  std::string copyright;
};

struct Scene : Extensible {
  std::string name;
  std::vector<int32_t> nodes;
};

struct Node : Extensible {
  static constexpr std::array<float, 16> IDENTITY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  std::string name;
  std::vector<int32_t> children;
  /// Column-major, translation in elements 12-14.
  std::array<float, 16> matrix = IDENTITY;
  int32_t mesh = NO_INDEX;
  /// Quaternion x, y, z, w.
  std::array<float, 4> rotation = {0, 0, 0, 1};
  std::array<float, 3> scale = {1, 1, 1};
  std::array<float, 3> translation = {0, 0, 0};
  std::vector<float> weights;
};

/// Attribute semantic ("POSITION", "TEXCOORD_0", ...) to accessor index.
using AttributeMap = std::map<std::string, int32_t>;

struct Primitive : Extensible {
  enum Mode : int32_t { POINTS = 0, LINES, LINE_LOOP, LINE_STRIP, TRIANGLES, TRIANGLE_STRIP, TRIANGLE_FAN };

  AttributeMap attributes;
  int32_t indices = NO_INDEX;
  int32_t material = NO_INDEX;
  int32_t mode = TRIANGLES;
  std::vector<AttributeMap> targets;
};

struct Mesh : Extensible {
  std::string name;
  std::vector<Primitive> primitives;
  std::vector<float> weights;
};

struct Accessor : Extensible {
  enum ComponentType : int32_t {
    BYTE = 5120,
    UNSIGNED_BYTE = 5121,
    SHORT = 5122,
    UNSIGNED_SHORT = 5123,
    UNSIGNED_INT = 5125,
    FLOAT = 5126,
  };
  enum class Type { NONE, SCALAR, VEC2, VEC3, VEC4, MAT2, MAT3, MAT4 };

  struct SparseIndices : Extensible {
    int32_t bufferView = NO_INDEX;
    uint64_t byteOffset = 0;
    int32_t componentType = 0;
  };
  struct SparseValues : Extensible {
    int32_t bufferView = NO_INDEX;
    uint64_t byteOffset = 0;
  };
  /// Present when count > 0.
  struct Sparse : Extensible {
    uint64_t count = 0;
    SparseIndices indices;
    SparseValues values;
  };

  std::string name;
  int32_t bufferView = NO_INDEX;
  uint64_t byteOffset = 0;
  int32_t componentType = 0;
  bool normalized = false;
  uint64_t count = 0;
  Type type = Type::NONE;
  std::vector<double> max;
  std::vector<double> min;
  Sparse sparse;
};

struct BufferView : Extensible {
  enum Target : int32_t { NONE = 0, ARRAY_BUFFER = 34962, ELEMENT_ARRAY_BUFFER = 34963 };

  std::string name;
  int32_t buffer = NO_INDEX;
  uint64_t byteOffset = 0;
  uint64_t byteLength = 0;
  /// 0: tightly packed.
  uint32_t byteStride = 0;
  int32_t target = NONE;
};

struct Buffer : Extensible {
  std::string name;
  uint64_t byteLength = 0;
  /// Empty for the GLB's own binary chunk.
  std::string uri;
  /// The bytes: read from the GLB's binary chunk, or loaded by the caller
  /// for a "uri"; written to the binary chunk or a buffer file.
  std::vector<uint8_t> data;
};

struct TextureInfo : Extensible {
  int32_t index = NO_INDEX;
  int32_t texCoord = 0;
};

struct NormalTextureInfo : TextureInfo {
  float scale = 1;
};

struct OcclusionTextureInfo : TextureInfo {
  float strength = 1;
};

struct PBRMetallicRoughness : Extensible {
  std::array<float, 4> baseColorFactor = {1, 1, 1, 1};
  TextureInfo baseColorTexture;
  float metallicFactor = 1;
  float roughnessFactor = 1;
  TextureInfo metallicRoughnessTexture;
};

struct Material : Extensible {
  enum class AlphaMode { OPAQUE, MASK, BLEND };

  std::string name;
  PBRMetallicRoughness pbrMetallicRoughness;
  NormalTextureInfo normalTexture;
  OcclusionTextureInfo occlusionTexture;
  TextureInfo emissiveTexture;
  std::array<float, 3> emissiveFactor = {0, 0, 0};
  AlphaMode alphaMode = AlphaMode::OPAQUE;
  float alphaCutoff = 0.5f;
  bool doubleSided = false;
};

struct Texture : Extensible {
  std::string name;
  int32_t sampler = NO_INDEX;
  int32_t source = NO_INDEX;
};

struct Image : Extensible {
  std::string name;
  std::string uri;
  std::string mimeType;
  int32_t bufferView = NO_INDEX;
};

struct Sampler : Extensible {
  enum Wrap : int32_t { CLAMP_TO_EDGE = 33071, MIRRORED_REPEAT = 33648, REPEAT = 10497 };

  std::string name;
  /// 0: absent.
  int32_t magFilter = 0;
  int32_t minFilter = 0;
  int32_t wrapS = REPEAT;
  int32_t wrapT = REPEAT;
};

struct Document : Extensible {
  Asset asset;
  int32_t scene = NO_INDEX;
  std::vector<Scene> scenes;
  std::vector<Node> nodes;
  std::vector<Mesh> meshes;
  std::vector<Accessor> accessors;
  std::vector<BufferView> bufferViews;
  std::vector<Buffer> buffers;
  std::vector<Material> materials;
  std::vector<Texture> textures;
  std::vector<Image> images;
  std::vector<Sampler> samplers;
  std::vector<std::string> extensionsUsed;
  std::vector<std::string> extensionsRequired;
};

/// Number of components of one element of the type (0 for NONE).
uint32_t componentCount(Accessor::Type type);
/// "SCALAR", "VEC2", ... ("" for NONE), and back (NONE for an unknown text).
const char* typeName(Accessor::Type type);
Accessor::Type typeFromName(const std::string& name);
/// "OPAQUE", "MASK", "BLEND", and back (false for an unknown text).
const char* alphaModeName(Material::AlphaMode mode);
bool alphaModeFromName(const std::string& name, Material::AlphaMode& mode);
/// Size in bytes of one component (0 for an unknown type).
uint32_t componentSize(int32_t componentType);

} // namespace gltfio

#endif // VRD_CODECS_GLTF_GLTFIO_DOCUMENT_H
