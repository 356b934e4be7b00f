//===- tests/codecs/gltf/GltfReaderMemoryTest.cpp - Declared sizes ---------===//
//
// A GLB that declares more than it holds must not make the reader allocate
// what it declares. This program counts the bytes operator new hands out;
// it runs without sanitizers (they replace operator new).
//
//===----------------------------------------------------------------------===//
#include "GltfDocumentFixtures.h"

#include "codecs/gltf/gltfio/DocumentReader.h"
#include "codecs/gltf/gltfio/GlbLayout.h"

#include "CountingOperatorNew.h"

#include <gtest/gtest.h>

namespace {

// Test that a 100-byte GLB declaring a 4 GiB binary chunk and a 4 GiB buffer is refused having
// allocated less than 64 KiB.
TEST(GltfReaderMemory, DeclaredSizesDriveNoAllocation) {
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
  put(binaryHeader, 0xFFFFFFFC);
  put(binaryHeader + 4, gltfio::glb::CHUNK_BIN);
  const size_t before = gltftest::allocatedBytes;
  EXPECT_THROW(gltfio::readGlbDocument(bytes), std::runtime_error);
  EXPECT_LT(gltftest::allocatedBytes - before, size_t(64) << 10);
}

} // namespace
