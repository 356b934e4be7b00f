//===- codecs/vob/vxp/ExportObjects.h - What the export layer's handles hold ===//
//
// Plain records behind the handles. Objects refer to their materials and
// nodes, nodes to their meshes and materials to their layers by handle, so a
// freed or foreign handle is noticed when the file is written.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_CODECS_VOB_VXP_EXPORTOBJECTS_H
#define VRD_CODECS_VOB_VXP_EXPORTOBJECTS_H

#include "codecs/vob/vxp/Handle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vxp {

struct MaterialLayer {
  int32_t type = 0;
  std::wstring reference;
  float strength = 1.0f;
  float uOffset = 0.0f;
  float vOffset = 0.0f;
  float uTiling = 1.0f;
  float vTiling = 1.0f;
};

struct Material {
  std::wstring name;
  float diffuse[3] = {0.0f, 0.0f, 0.0f};
  float specular[3] = {0.0f, 0.0f, 0.0f};
  float shine = 0.0f;
  float strength = 0.0f;
  float opacity = 1.0f;
  float ior = 1.0f;
  std::vector<Handle> layers;
};

struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  uint32_t firstVertex = 0;
  uint32_t vertexCount = 0;
  int32_t materialIndex = 0;
};

struct Mesh {
  uint32_t vertexCount = 0;
  uint32_t faceCount = 0;
  bool hasUVs = false;
  std::unique_ptr<float[]> positions;
  std::unique_ptr<float[]> normals;
  std::unique_ptr<float[]> uvs;
  std::unique_ptr<int32_t[]> indices;
  std::vector<SubMesh> subMeshes;
};

struct Node {
  std::wstring name;
  Handle mesh = nullptr;
};

struct Object {
  std::wstring name;
  std::vector<Handle> materials;
  std::vector<Handle> nodes;
};

} // namespace vxp

#endif // VRD_CODECS_VOB_VXP_EXPORTOBJECTS_H
