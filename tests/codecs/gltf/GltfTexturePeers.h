//===- tests/codecs/gltf/GltfTexturePeers.h - Peers reading textured files --===//
#ifndef VRD_TESTS_CODECS_GLTF_GLTFTEXTUREPEERS_H
#define VRD_TESTS_CODECS_GLTF_GLTFTEXTUREPEERS_H

#include "TinyGltfOracle.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace gltftest {

/// tinygltf decodes the images of the GLB or .gltf file \p path at \p sizes (width, height, in image order),
/// and libassimp (data structure validated) finds \p texturedMaterials materials with a base colour texture.
inline void expectPeersReadTheImages(const std::string& path, bool binary,
                                     const std::vector<std::pair<int, int>>& sizes, unsigned texturedMaterials) {
  const tinygltf::Model model = loadFileWithTinyGltfImages(path, binary);
  ASSERT_EQ(sizes.size(), model.images.size());
  for (size_t i = 0; i < sizes.size(); ++i) {
    EXPECT_EQ(sizes[i].first, model.images[i].width) << i;
    EXPECT_EQ(sizes[i].second, model.images[i].height) << i;
  }
  Assimp::Importer importer;
  const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
  ASSERT_NE(nullptr, scene) << importer.GetErrorString();
  unsigned textured = 0;
  for (unsigned m = 0; m < scene->mNumMaterials; ++m)
    textured += scene->mMaterials[m]->GetTextureCount(aiTextureType_DIFFUSE) > 0 ? 1 : 0;
  EXPECT_EQ(texturedMaterials, textured);
}

} // namespace gltftest

#endif // VRD_TESTS_CODECS_GLTF_GLTFTEXTUREPEERS_H
