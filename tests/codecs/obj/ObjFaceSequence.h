//===- tests/codecs/obj/ObjFaceSequence.h - Faces as OBJ readers see them --===//
//
// A decoded geometry and tinyobjloader's reading of the same file as one
// sequence of faces: positions, uvs and normals per corner and the material
// name per face. Link tinyobjloader::tinyobjloader_double.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_OBJ_OBJFACESEQUENCE_H
#define VRD_TESTS_CODECS_OBJ_OBJFACESEQUENCE_H

#include "util/StringConversion.h"
#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/Mesh.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace objtest {

/// One corner as the readers see it; absent parts are empty.
struct Corner {
  std::vector<double> position, uv, normal;
};

struct FaceRecord {
  std::vector<Corner> corners;
  std::string material; ///< "" for the default material
};

/// Equal within a relative 1e-9 (the readers round decimal text differently).
inline bool near(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::abs(a[i] - b[i]) > 1e-9 * std::max(1.0, std::abs(a[i])))
      return false;
  return true;
}

/// A reader's material name as the decoder names it: one wide character per
/// byte, whatever encoding the file was written in.
inline std::wstring bytesAsWide(const std::string& bytes) {
  std::wstring wide;
  for (unsigned char byte : bytes)
    wide.push_back(static_cast<wchar_t>(byte));
  return wide;
}

/// The faces of \p geometry, mesh by mesh; materials named \p defaultName are "".
inline std::vector<FaceRecord> facesOf(const vrdx::Geometry& geometry, const std::wstring& defaultName) {
  std::vector<FaceRecord> faces;
  for (const auto& mesh : geometry.getMeshes()) {
    const auto& v = mesh->getVertexCoords();
    const auto& n = mesh->getVertexNormalsCoords();
    const std::vector<double> none;
    const auto& t = mesh->getUVSetsCount() > 0 ? mesh->getUVCoords(0) : none;
    for (uint32_t f = 0; f < mesh->getFaceCount(); ++f) {
      FaceRecord face;
      const std::wstring name = mesh->getMaterials().at(mesh->getFaceMaterialIndex(f))->getString(L"name");
      face.material = name == defaultName ? "" : util::toUTF8FromUTF16(name);
      const uint32_t* vi = mesh->getFaceVertexIndices(f);
      const bool hasNormals = mesh->getFaceVertexNormalCount(f) > 0;
      const bool hasUVs = mesh->getUVSetsCount() > 0 && mesh->getFaceUVCount(f, 0) > 0;
      for (uint32_t c = 0; c < mesh->getFaceVertexCount(f); ++c) {
        Corner corner;
        corner.position.assign(v.begin() + vi[c] * 3, v.begin() + vi[c] * 3 + 3);
        if (hasNormals) {
          const uint32_t ni = mesh->getFaceVertexNormalIndices(f)[c];
          corner.normal.assign(n.begin() + ni * 3, n.begin() + ni * 3 + 3);
        }
        if (hasUVs) {
          const uint32_t ti = mesh->getFaceUVIndices(f, 0)[c];
          corner.uv.assign(t.begin() + ti * 2, t.begin() + ti * 2 + 2);
        }
        face.corners.push_back(corner);
      }
      faces.push_back(face);
    }
  }
  return faces;
}

/// The faces tinyobjloader reads from \p file (libraries beside it), shape by
/// shape, triangulation off; \p error receives its error text.
inline std::vector<FaceRecord> tinyObjFaces(const std::filesystem::path& file, std::string& error) {
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn;
  std::vector<FaceRecord> faces;
  if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &error, file.c_str(),
                        (file.parent_path().string() + "/").c_str(), false))
    return faces;
  auto take = [](const std::vector<double>& values, int index, size_t width) {
    return index < 0
               ? std::vector<double>()
               : std::vector<double>(values.begin() + index * long(width), values.begin() + (index + 1) * long(width));
  };
  for (const tinyobj::shape_t& shape : shapes) {
    size_t at = 0;
    for (size_t f = 0; f < shape.mesh.num_face_vertices.size(); ++f) {
      FaceRecord face;
      const int material = shape.mesh.material_ids.at(f);
      face.material = material >= 0 ? util::toUTF8FromUTF16(bytesAsWide(materials.at(size_t(material)).name)) : "";
      for (unsigned c = 0; c < shape.mesh.num_face_vertices[f]; ++c, ++at) {
        const tinyobj::index_t& index = shape.mesh.indices.at(at);
        face.corners.push_back({take(attrib.vertices, index.vertex_index, 3),
                                take(attrib.texcoords, index.texcoord_index, 2),
                                take(attrib.normals, index.normal_index, 3)});
      }
      faces.push_back(face);
    }
  }
  return faces;
}

} // namespace objtest

#endif // VRD_TESTS_CODECS_OBJ_OBJFACESEQUENCE_H
