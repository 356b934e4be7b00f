//===- tests/codecs/gltf/GltfDecoderConcurrencyTest.cpp - Decodes on many threads ===//
//
// Eight threads decode eight different assets through one cache and one
// resolve map, again and again (also under TSan); every geometry equals
// the one a single thread decoded without cache.
//
//===----------------------------------------------------------------------===//
#include "GltfImportSupport.h"

#include "vrd/CacheObject.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

/// What two decodes of one asset must share.
struct GeometryPrint {
  std::vector<std::vector<double>> positions;
  std::vector<std::vector<double>> normals;
  std::vector<std::vector<double>> uvs;
  std::vector<std::vector<std::vector<uint32_t>>> faces;
  bool operator==(const GeometryPrint& other) const {
    return positions == other.positions && normals == other.normals && uvs == other.uvs && faces == other.faces;
  }
};

// Meshes are taken in the geometry's own order, so two decodes that give the same meshes in
// another order do not compare equal.
GeometryPrint printOf(const vrdx::Geometry& geometry) {
  GeometryPrint print;
  for (const auto& mesh : geometry.getMeshes()) {
    print.positions.push_back(mesh->getVertexCoords());
    print.normals.push_back(mesh->getVertexNormalsCoords());
    // A mesh without texture coordinates still adds an empty list, which keeps entry i of every
    // member on mesh i.
    print.uvs.push_back(mesh->getUVSetsCount() > 0 ? mesh->getUVCoords(0) : std::vector<double>());
    print.faces.push_back(gltftest::faces(*mesh));
  }
  return print;
}

class GltfDecoderConcurrencyTest : public gltftest::GltfImportTest {};

TEST_F(GltfDecoderConcurrencyTest, EightAssetsOnEightThreads) {
  const std::vector<std::wstring> keys = {
      L"assets/modes/tri7.glb",           L"assets/modes/strip5.glb",      L"assets/accessors/interleaved.glb",
      L"assets/accessors/normalized.glb", L"assets/scenes/child.gltf",     L"assets/scenes/two_scenes.gltf",
      L"assets/buffers/spaced.gltf",      L"assets/scenes/quaternion.gltf"};
  // The map is fetched once, before a thread exists, and the threads share this one pointer.
  const vrdx::ResolveMap* resolveMap = map();
  std::vector<GeometryPrint> expected;
  for (const std::wstring& key : keys) {
    std::wstring warnings;
    expected.push_back(printOf(*vrdx::DataBackend::resolveGeometry(nullptr, key, resolveMap, &warnings)));
  }
  for (int round = 0; round < 5; ++round) {
    // Every round starts with a new cache, so the threads meet an empty one five times.
    const vrdx::VRDUtils::ObjectPtr<vrd::CacheObject> cache(
        vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT));
    // The element type is int because std::vector<bool> packs neighbours into one word, where
    // writes from two threads would race.
    std::vector<int> equal(keys.size(), 0);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < keys.size(); ++t)
      threads.emplace_back([&, t] {
        // The index t is captured by value, since the loop goes on changing it while the thread
        // runs.
        bool same = true;
        for (int repeat = 0; repeat < 4; ++repeat) {
          std::wstring warnings;
          // An exception that left the thread function would end the whole program through
          // std::terminate.
          try {
            const auto geometry = vrdx::DataBackend::resolveGeometry(cache.get(), keys[t], resolveMap, &warnings);
            // The null check stands before the dereference, and one mismatch keeps same false for
            // good.
            same = same && geometry && printOf(*geometry) == expected[t];
          } catch (...) {
            same = false;
          }
        }
        equal[t] = same ? 1 : 0;
      });
    // Joining makes the writes to equal visible here and ends every use of the cache before it
    // goes.
    for (std::thread& thread : threads)
      thread.join();
    EXPECT_EQ(std::vector<int>(keys.size(), 1), equal) << "round " << round;
  }
}

} // namespace
