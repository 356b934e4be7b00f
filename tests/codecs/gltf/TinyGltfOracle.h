//===- tests/codecs/gltf/TinyGltfOracle.h - tinygltf as the second reader --===//
#ifndef VRD_TESTS_CODECS_GLTF_TINYGLTFORACLE_H
#define VRD_TESTS_CODECS_GLTF_TINYGLTFORACLE_H

#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <string>

namespace gltftest {

/// tinygltf's model of a GLB (\p binary) or a .gltf text, image loading off
/// (the images of the tests are no real pictures); a refusal fails the test.
inline tinygltf::Model loadWithTinyGltf(const std::string& bytes, bool binary) {
  tinygltf::TinyGLTF loader;
  loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                           void*) { return true; },
                        nullptr);
  tinygltf::Model model;
  std::string error, warning;
  const bool loaded = binary ? loader.LoadBinaryFromMemory(&model, &error, &warning,
                                                           reinterpret_cast<const unsigned char*>(bytes.data()),
                                                           static_cast<unsigned int>(bytes.size()))
                             : loader.LoadASCIIFromString(&model, &error, &warning, bytes.c_str(),
                                                          static_cast<unsigned int>(bytes.size()), "");
  EXPECT_TRUE(loaded) << error;
  return model;
}

/// tinygltf's model of a GLB file or a .gltf file with its resources beside it, decoding the images itself
/// (stb_image); a refusal fails the test.
inline tinygltf::Model loadFileWithTinyGltfImages(const std::string& path, bool binary) {
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string error, warning;
  const bool loaded = binary ? loader.LoadBinaryFromFile(&model, &error, &warning, path)
                             : loader.LoadASCIIFromFile(&model, &error, &warning, path);
  EXPECT_TRUE(loaded) << error;
  return model;
}

} // namespace gltftest

#endif // VRD_TESTS_CODECS_GLTF_TINYGLTFORACLE_H
