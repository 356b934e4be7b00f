//===- tests/codecs/obj/ObjPeers.h - What other OBJ readers see ----------===//
//
// libassimp and tinyobjloader read the files the encoders write. Link
// assimp::assimp and tinyobjloader::tinyobjloader_double.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_OBJ_OBJPEERS_H
#define VRD_TESTS_CODECS_OBJ_OBJPEERS_H

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace objtest {

/// A model as a reader sees it.
struct PeerModel {
  bool valid = false;
  std::string error;
  size_t faces = 0;
  size_t corners = 0;
  std::vector<std::string> materials;
  std::vector<std::array<double, 3>> diffuse; ///< per material
  std::vector<std::string> diffuseMaps;       ///< per material, "" without
  std::array<double, 6> box = {std::numeric_limits<double>::infinity(),  std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::infinity(),  -std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};

  void extend(double x, double y, double z) {
    const double p[3] = {x, y, z};
    for (size_t c = 0; c < 3; ++c) {
      box[c] = std::min(box[c], p[c]);
      box[c + 3] = std::max(box[c + 3], p[c]);
    }
  }
};

/// The OBJ file at \p path (its library beside it) through libassimp with
/// the structure check only.
inline PeerModel readWithAssimp(const std::filesystem::path& path) {
  PeerModel model;
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path.string(), aiProcess_ValidateDataStructure);
  if (scene == nullptr) {
    model.error = importer.GetErrorString();
    return model;
  }
  model.valid = true;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh* mesh = scene->mMeshes[m];
    model.faces += mesh->mNumFaces;
    for (unsigned f = 0; f < mesh->mNumFaces; ++f)
      model.corners += mesh->mFaces[f].mNumIndices;
    for (unsigned v = 0; v < mesh->mNumVertices; ++v)
      model.extend(mesh->mVertices[v].x, mesh->mVertices[v].y, mesh->mVertices[v].z);
  }
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    const aiMaterial* material = scene->mMaterials[i];
    aiString name;
    material->Get(AI_MATKEY_NAME, name);
    model.materials.emplace_back(name.C_Str());
    aiColor3D kd(0, 0, 0);
    material->Get(AI_MATKEY_COLOR_DIFFUSE, kd);
    model.diffuse.push_back({kd.r, kd.g, kd.b});
    aiString map;
    model.diffuseMaps.emplace_back(material->GetTexture(aiTextureType_DIFFUSE, 0, &map) == AI_SUCCESS ? map.C_Str()
                                                                                                      : "");
  }
  return model;
}

/// OBJ and MTL texts through tinyobjloader (no triangulation).
inline PeerModel readWithTinyObj(const std::string& obj, const std::string& mtl) {
  PeerModel model;
  tinyobj::ObjReaderConfig config;
  config.triangulate = false;
  tinyobj::ObjReader reader;
  if (!reader.ParseFromString(obj, mtl, config)) {
    model.error = reader.Error();
    return model;
  }
  model.valid = true;
  for (const tinyobj::shape_t& shape : reader.GetShapes()) {
    model.faces += shape.mesh.num_face_vertices.size();
    for (unsigned n : shape.mesh.num_face_vertices)
      model.corners += n;
  }
  const std::vector<tinyobj::real_t>& v = reader.GetAttrib().vertices;
  for (size_t i = 0; i + 2 < v.size(); i += 3)
    model.extend(v[i], v[i + 1], v[i + 2]);
  for (const tinyobj::material_t& material : reader.GetMaterials()) {
    model.materials.push_back(material.name);
    model.diffuse.push_back({material.diffuse[0], material.diffuse[1], material.diffuse[2]});
    model.diffuseMaps.push_back(material.diffuse_texname);
  }
  return model;
}

} // namespace objtest

#endif // VRD_TESTS_CODECS_OBJ_OBJPEERS_H
