//===- tests/codecs/common/TestTextures.h - Small textures and a started core
#ifndef VRD_TESTS_CODECS_COMMON_TESTTEXTURES_H
#define VRD_TESTS_CODECS_COMMON_TESTTEXTURES_H

#include "support/FakeTextureEncoders.h"

#include "vrd/Init.h"
#include "vrd/Object.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vrdtest {

/// A texture named by \p uri over a copy of \p bytes (their count must fit
/// the size and format).
inline std::shared_ptr<vrdx::Texture> makeTexture(const std::wstring& uri, uint32_t width, uint32_t height,
                                                  vrdx::Texture::PixelFormat format,
                                                  const std::vector<uint8_t>& bytes) {
  auto* buffer = new uint8_t[bytes.size()];
  if (!bytes.empty())
    std::memcpy(buffer, bytes.data(), bytes.size());
  vrdx::TextureBuilder builder;
  return builder.createTexture(vrdx::URI::create(uri), width, height, format, buffer);
}

/// The same with \p count pixels of \p pixel each.
inline std::shared_ptr<vrdx::Texture> makeUniformTexture(const std::wstring& uri, uint32_t width, uint32_t height,
                                                         vrdx::Texture::PixelFormat format,
                                                         const std::vector<uint8_t>& pixel) {
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < width * height; ++i)
    bytes.insert(bytes.end(), pixel.begin(), pixel.end());
  return makeTexture(uri, width, height, format, bytes);
}

/// The bytes of a texture.
inline std::vector<uint8_t> bytesOf(const std::shared_ptr<vrdx::Texture>& t) {
  return std::vector<uint8_t>(t->getBuffer(), t->getBuffer() + t->getBufferSize());
}

/// Starts the core for each test and registers the fake texture encoders;
/// shutting down removes them again.
class StartedCoreTest : public ::testing::Test {
protected:
  void SetUp() override {
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrd::init(nullptr, 0, vrd::LOG_WARNING, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
    registerFakeTextureEncoders(leaveOut());
  }
  void TearDown() override {
    if (mHandle != nullptr)
      mHandle->destroy();
  }
  /// Encoders a test wants missing.
  virtual std::vector<std::wstring> leaveOut() const { return {}; }

  const vrd::Object* mHandle = nullptr;
};

} // namespace vrdtest

#endif // VRD_TESTS_CODECS_COMMON_TESTTEXTURES_H
