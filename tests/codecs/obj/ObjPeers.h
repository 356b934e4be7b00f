//===- tests/codecs/obj/ObjPeers.h - What other OBJ readers see ----------===//
//
// libassimp and tinyobjloader read the files the encoders write. Link
// assimp::assimp and tinyobjloader::tinyobjloader_double.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_CODECS_OBJ_OBJPEERS_H
#define VRD_TESTS_CODECS_OBJ_OBJPEERS_H

#include "codecs/obj/ObjTestSupport.h"
#include "support/ProgramRunner.h"
#include "support/TestFiles.h"
#include "support/TestLocales.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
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

inline std::string narrow(const std::wstring& text) {
  return util::toUTF8FromUTF16(text);
}

/// The lines of \p text that start with \p prefix.
inline std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, prefix.size(), prefix) == 0)
      lines.push_back(line);
  return lines;
}

/// Every OBJ block read by libassimp and tinyobjloader: the faces, the
/// corners, the box of the "v" lines and the materials of the library as
/// written.
inline void expectPeersRead(const std::vector<Block>& blocks) {
  vrdtest::TempFolder folder("vrd-obj-peers-");
  std::string mtl;
  std::vector<std::string> newmtl;
  std::vector<std::array<double, 3>> diffuse;
  for (const Block& b : blocks) {
    std::ofstream(folder.path() / narrow(b.name), std::ios::binary) << b.text;
    if (narrow(b.name).size() > 4 && narrow(b.name).substr(narrow(b.name).size() - 4) == ".mtl") {
      mtl = b.text;
      for (const std::string& line : linesStarting(b.text, "newmtl "))
        newmtl.push_back(line.substr(7));
      for (const std::string& line : linesStarting(b.text, "Kd ")) {
        std::array<double, 3> kd = {0, 0, 0};
        std::istringstream in(line.substr(3));
        in.imbue(std::locale::classic());
        in >> kd[0] >> kd[1] >> kd[2];
        diffuse.push_back(kd);
      }
    }
  }
  for (const Block& b : blocks) {
    const std::string name = narrow(b.name);
    if (name.size() < 4 || name.substr(name.size() - 4) != ".obj")
      continue;
    PeerModel written;
    for (const std::string& line : linesStarting(b.text, "f ")) {
      ++written.faces;
      written.corners += static_cast<size_t>(std::count(line.begin(), line.end(), ' '));
    }
    for (const std::string& line : linesStarting(b.text, "v ")) {
      double p[3] = {0, 0, 0};
      const char* at = line.c_str() + 2;
      for (double& c : p) {
        at = std::from_chars(at, line.c_str() + line.size(), c).ptr;
        at += *at == ' ' ? 1 : 0;
      }
      written.extend(p[0], p[1], p[2]);
    }
    const bool hasLibrary = !linesStarting(b.text, "mtllib ").empty();
    const PeerModel assimp = readWithAssimp(folder.path() / name);
    ASSERT_TRUE(assimp.valid) << name << ": " << assimp.error;
    EXPECT_EQ(written.faces, assimp.faces) << name;
    EXPECT_EQ(written.corners, assimp.corners) << name;
    const PeerModel tiny = readWithTinyObj(b.text, hasLibrary ? mtl : std::string());
    ASSERT_TRUE(tiny.valid) << name << ": " << tiny.error;
    EXPECT_EQ(written.faces, tiny.faces) << name;
    EXPECT_EQ(written.corners, tiny.corners) << name;
    for (size_t c = 0; c < 6 && written.faces > 0; ++c) {
      EXPECT_NEAR(written.box[c], assimp.box[c], 1e-6) << name;
      EXPECT_NEAR(written.box[c], tiny.box[c], 1e-9) << name;
    }
    if (hasLibrary) {
      std::vector<std::string> expected = newmtl;
      EXPECT_EQ(expected, tiny.materials) << name;
      EXPECT_EQ(diffuse, tiny.diffuse) << name;
      for (size_t m = 0; m < assimp.materials.size(); ++m) {
        const auto at = std::find(newmtl.begin(), newmtl.end(), assimp.materials[m]);
        if (at != newmtl.end()) {
          for (size_t c = 0; c < 3; ++c)
            EXPECT_NEAR(diffuse[static_cast<size_t>(at - newmtl.begin())][c], assimp.diffuse[m][c], 1e-6) << name;
        }
      }
      expected.push_back("DefaultMaterial");
      std::vector<std::string> seen = assimp.materials;
      std::sort(seen.begin(), seen.end());
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(expected, seen) << name;
    }
  }
}

} // namespace objtest

#endif // VRD_TESTS_CODECS_OBJ_OBJPEERS_H
