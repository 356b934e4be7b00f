//===- tests/codecs/gltf/GltfDecoderMemoryTest.cpp - Declared sizes, decoder and adaptor ===//
//
// Sizes an asset or a URI declares must not drive allocation: a GLB that
// declares a 4 GiB binary chunk and buffer, and an embedded-resource URI of
// 2^31 - 1 bytes on a 10-byte file. This program counts the bytes operator
// new hands out; it runs without sanitizers (they replace operator new).
//
//===----------------------------------------------------------------------===//
#include "codecs/gltf/GLTFAdaptor.h"
#include "codecs/gltf/GLTFDecoder.h"
#include "codecs/gltf/gltfio/GlbLayout.h"

#include "support/BuildTree.h"
#include "support/TestFiles.h"

#include "util/StringConversion.h"
#include "vrd/Init.h"
#include "vrdx/StatusException.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"

#include "CountingOperatorNew.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

class GltfDecoderMemory : public ::testing::Test {
protected:
  void SetUp() override {
    const std::wstring dir = util::toUTF16FromOSNarrow(vrdtest::pluginFolder());
    const wchar_t* paths[] = {dir.c_str()};
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    mHandle = vrd::init(paths, 1, vrd::LOG_NONE, &status);
    ASSERT_EQ(vrd::STATUS_OK, status);
  }
  void TearDown() override {
    if (mHandle != nullptr)
      mHandle->destroy();
  }
  const vrd::Object* mHandle = nullptr;
};

// Test a 100-byte GLB declaring a binary chunk of 0xFFFFFFF0 bytes and a
// buffer of 2^32 - 4: refused with less than 16 MiB allocated.
TEST_F(GltfDecoderMemory, DeclaredGlbSizesDriveNoAllocation) {
  const std::string json = R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4294967292}]})";
  std::string bytes(20, '\0');
  bytes += json;
  bytes.resize(gltfio::glb::padded(bytes.size()), ' ');
  const size_t binaryHeader = bytes.size();
  bytes.resize(100, '\0');
  auto put = [&](size_t offset, uint32_t value) {
    gltfio::glb::writeU32(reinterpret_cast<unsigned char*>(&bytes[offset]), value);
  };
  put(0, gltfio::glb::MAGIC);
  put(4, 2);
  put(8, 100);
  put(12, static_cast<uint32_t>(binaryHeader - 20));
  put(16, gltfio::glb::CHUNK_JSON);
  put(binaryHeader, 0xFFFFFFF0);
  put(binaryHeader + 4, gltfio::glb::CHUNK_BIN);
  std::istringstream stream(bytes);
  std::vector<std::shared_ptr<vrdx::Content>> results;
  std::wstring warnings;
  const size_t before = gltftest::allocatedBytes;
  EXPECT_THROW(gltf::GLTFDecoder().decode(results, stream, nullptr, L"builtin:hostile.glb", nullptr, warnings),
               std::runtime_error);
  EXPECT_LT(gltftest::allocatedBytes - before, size_t(16) << 20);
  EXPECT_TRUE(results.empty());
}

// Test the adaptor on a range of 2^31 - 1 bytes of a 10-byte file: status
// 1 with less than 64 KiB allocated.
TEST_F(GltfDecoderMemory, DeclaredRangeDrivesNoAllocation) {
  vrdtest::TempFolder folder("vrd-gltf-memory-");
  vrdtest::writeFile(folder.path() / "ten.bin", std::vector<unsigned char>(10, 7));
  const auto nested = vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow((folder.path() / "ten.bin").string()));
  const auto uri = vrdx::URIUtils::createCompositeURI(nested, L"gltf", L"/0/2147483647/ten_0.png", L"", L"");
  const size_t before = gltftest::allocatedBytes;
  vrd::Status status = vrd::STATUS_OK;
  try {
    gltf::GLTFAdaptor().createStream(uri);
  } catch (const vrdx::StatusException& error) {
    status = error.getStatus();
  }
  EXPECT_EQ(vrd::STATUS_UNSPECIFIED_ERROR, status);
  EXPECT_LT(gltftest::allocatedBytes - before, size_t(64) << 10);
}

} // namespace
