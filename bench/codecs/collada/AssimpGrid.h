//===- bench/codecs/collada/AssimpGrid.h - A grid scene for libassimp ------===//
#ifndef VRD_BENCH_CODECS_COLLADA_ASSIMPGRID_H
#define VRD_BENCH_CODECS_COLLADA_ASSIMPGRID_H

#include <assimp/scene.h>

#include <memory>

namespace collada_bench {

/// A grid of \p side x \p side vertices, two triangles per cell, a normal per vertex and, with \p uvs, a uv.
inline std::unique_ptr<aiScene> gridScene(unsigned side, bool uvs) {
  auto s = std::make_unique<aiScene>();
  // The aiScene destructor frees the node, materials, meshes and their arrays, so everything
  // attached here must come from new or new[] and must not be shared with another owner.
  s->mRootNode = new aiNode();
  s->mRootNode->mNumMeshes = 1;
  s->mRootNode->mMeshes = new unsigned[1]{0};
  s->mNumMaterials = 1;
  s->mMaterials = new aiMaterial* [1] { new aiMaterial() };
  s->mNumMeshes = 1;
  auto* mesh = new aiMesh();
  s->mMeshes = new aiMesh* [1] { mesh };
  const unsigned n = side * side;
  mesh->mNumVertices = n;
  mesh->mVertices = new aiVector3D[n];
  mesh->mNormals = new aiVector3D[n];
  // Without uvs the channel pointer stays null, which is how Assimp marks a missing channel.
  if (uvs) {
    mesh->mTextureCoords[0] = new aiVector3D[n];
    mesh->mNumUVComponents[0] = 2;
  }
  for (unsigned j = 0; j < side; ++j)
    for (unsigned i = 0; i < side; ++i) {
      const unsigned v = j * side + i;
      mesh->mVertices[v] = aiVector3D(i * 0.37f, 0, -(j * 0.41f));
      mesh->mNormals[v] = aiVector3D(0, 1, 0);
      if (uvs)
        mesh->mTextureCoords[0][v] = aiVector3D(i / float(side), j / float(side), 0);
    }
  mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
  // Expects side to be at least 1, as the subtraction is unsigned; 1 gives no faces, 2 gives two.
  mesh->mNumFaces = 2 * (side - 1) * (side - 1);
  mesh->mFaces = new aiFace[mesh->mNumFaces];
  unsigned f = 0;
  for (unsigned j = 0; j + 1 < side; ++j)
    for (unsigned i = 0; i + 1 < side; ++i) {
      // With side = 3 the first cell has a = 0, b = 1, c = 4, d = 3. Since rows run towards
      // negative z, both triangles face +y, like the normals.
      const unsigned a = j * side + i, b = a + 1, c = a + side + 1, d = a + side;
      mesh->mFaces[f].mNumIndices = 3;
      mesh->mFaces[f++].mIndices = new unsigned[3]{a, b, c};
      mesh->mFaces[f].mNumIndices = 3;
      mesh->mFaces[f++].mIndices = new unsigned[3]{a, c, d};
    }
  return s;
}

} // namespace collada_bench

#endif // VRD_BENCH_CODECS_COLLADA_ASSIMPGRID_H
