//===- support/AssimpMeshes.h - Realistic meshes read by libassimp --------===//
//
// Reads the models of Debian's assimp-testmodels with libassimp into the
// core's meshes, so tests and benchmarks work on geometry nobody here wrote.
// Link assimp::assimp.
//
//===----------------------------------------------------------------------===//
#ifndef VRD_TESTS_SUPPORT_ASSIMPMESHES_H
#define VRD_TESTS_SUPPORT_ASSIMPMESHES_H

#include "util/BuiltinShaderKeyTable.h"
#include "util/Material.h"
#include "util/Mesh.h"
#include "util/Shader.h"
#include "util/StringConversion.h"

#include "TestLocales.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/mesh.h>
#include <assimp/scene.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// The installed path of model \p relative (such as "OBJ/spider.obj") of
/// assimp-testmodels, or "" when the package is missing.
inline std::string assimpTestModel(const std::string& relative) {
  const std::filesystem::path path = std::filesystem::path("/usr/share/assimp/models") / relative;
  return std::filesystem::exists(path) ? path.string() : std::string();
}

/// Sets \p path to model \p relative of assimp-testmodels; skips (locally)
/// or fails (CI) the current test when the model is not installed.
#define VRD_REQUIRE_ASSIMP_MODEL(path, relative)                                                                       \
  do {                                                                                                                 \
    (path) = ::vrdtest::assimpTestModel(relative);                                                                     \
    if ((path).empty()) {                                                                                              \
      if (::vrdtest::isCI())                                                                                           \
        FAIL() << (relative) << " is missing (Debian package assimp-testmodels)";                                      \
      GTEST_SKIP() << (relative) << " is missing (Debian package assimp-testmodels)";                                  \
    }                                                                                                                  \
  } while (false)

/// A default-shader material with the name and diffuse colour of \p source.
inline util::Material materialFromAssimp(const aiMaterial& source) {
  util::Material material(util::Shader::getDefaultShader());
  aiString name;
  if (source.Get(AI_MATKEY_NAME, name) == aiReturn_SUCCESS)
    material.setString(util::BuiltinShaderKeyIds[util::ROW_NAME], util::toUTF16FromUTF8(name.C_Str()));
  aiColor3D diffuse;
  if (source.Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == aiReturn_SUCCESS)
    material.setFloatArray(util::BuiltinShaderKeyIds[util::ROW_DIFFUSECOLOR], {diffuse.r, diffuse.g, diffuse.b});
  return material;
}

/// Every mesh of the file at \p path, read without post-processing, as a
/// util::Mesh named like it with its material: polygons of 3 or more corners
/// become faces, 2-corner primitives lines and 1-corner ones points; normals
/// and uv set 0 come along per vertex when the mesh has them. Empty when
/// libassimp cannot read the file.
inline std::vector<std::unique_ptr<util::Mesh>> loadMeshesWithAssimp(const std::string& path) {
  std::vector<std::unique_ptr<util::Mesh>> meshes;
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, 0);
  if (scene == nullptr)
    return meshes;
  for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
    const aiMesh& source = *scene->mMeshes[m];
    util::Material material = source.mMaterialIndex < scene->mNumMaterials
                                  ? materialFromAssimp(*scene->mMaterials[source.mMaterialIndex])
                                  : util::Material(util::Shader::getDefaultShader());
    auto mesh = std::make_unique<util::Mesh>(source.mName.C_Str(), material);
    for (unsigned v = 0; v < source.mNumVertices; ++v) {
      const aiVector3D& p = source.mVertices[v];
      mesh->mVertexCoords.emplace_back(p.x, p.y, p.z);
      if (source.HasNormals())
        mesh->mVertexNormals.emplace_back(source.mNormals[v].x, source.mNormals[v].y, source.mNormals[v].z);
      if (source.HasTextureCoords(0))
        mesh->mUVSets[0].emplace_back(source.mTextureCoords[0][v].x, source.mTextureCoords[0][v].y);
    }
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
      const aiFace& face = source.mFaces[f];
      util::MeshFace record(util::IndexList(face.mIndices, face.mIndices + face.mNumIndices));
      if (source.HasNormals())
        record.mNormalIndices = record.mVertexIndices;
      if (source.HasTextureCoords(0) && face.mNumIndices >= 3)
        record.mIndexLayers.setLayer(0, face.mIndices, face.mNumIndices);
      if (face.mNumIndices >= 3)
        mesh->mFaces.push_back(std::move(record));
      else if (face.mNumIndices == 2)
        mesh->mLines.push_back(std::move(record));
      else if (face.mNumIndices == 1)
        mesh->mPoints.push_back(std::move(record));
    }
    mesh->updateFaceNormals();
    meshes.push_back(std::move(mesh));
  }
  return meshes;
}

} // namespace vrdtest

#endif // VRD_TESTS_SUPPORT_ASSIMPMESHES_H
