//===- tests/core/materials/MaterialObjectConcurrencyTest.cpp - Shared material objects ===//
#include "core/materials/MaterialImpl.h"
#include "core/materials/PlenwickShader.h"
#include "core/textures/TextureImpl.h"
#include "util/SimpleTexture.h"
#include "vrdx/MaterialBuilder.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Races the first reads of a material's cached objects. In each of 20 rounds a fresh material is
// shared by 16 threads, and each thread records the addresses its reads return in a slot of its
// own. After the join, the slots are compared by address, so two equal but separate cache objects
// would still fail.
struct Seen {
  const void* color = nullptr;
  const void* textures = nullptr;
  const void* keys = nullptr;
  const void* floats = nullptr;
  const void* texture = nullptr;
  const void* item = nullptr;
  bool operator==(const Seen& other) const {
    return color == other.color && textures == other.textures && keys == other.keys && floats == other.floats &&
           texture == other.texture && item == other.item;
  }
};

// Test that threads filling the caches of one shared material all receive the same cached objects (run under TSan).
TEST(MaterialObjectConcurrency, CachesAreFilledOnce) {
  vrd::definePlenwickShader();
  vrdx::MaterialBuilder builder;
  builder.color_r(0.5);
  builder.diffuseMap({std::make_shared<vrdx::TextureImpl>(std::make_shared<const util::SimpleTexture>())}, {L"a"});
  for (int round = 0; round < 20; ++round) {
    // A new material per round, since one that has been read has its caches filled and leaves
    // nothing to race for.
    const std::shared_ptr<vrdx::Material> material = builder.createShared();
    std::vector<Seen> seen(16);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
      threads.emplace_back([&material, &seen, t] {
        // The vector is sized before the threads start and each writes only its own element, so no
        // lock is needed.
        Seen& mine = seen[t];
        for (int i = 0; i < 4; ++i) {
          // Rotates the starting read: thread 3 begins with case 3 and goes on with 4, 0, 1, 2, so
          // different caches are first filled at the same time.
          const size_t first = (t + i) % 5;
          for (size_t k = 0; k < 5; ++k) {
            switch ((first + k) % 5) {
            case 0: mine.color = &material->diffuseColor(); break;
            case 1:
              mine.textures = &material->getTextureArray(L"diffuseMap");
              mine.item = material->getTexture(L"diffuseMap", 1).get();
              break;
            case 2: mine.keys = &material->getKeys(); break;
            case 3: mine.floats = &material->getFloatArray(L"bumpmapTrafo"); break;
            case 4: mine.texture = material->getTexture(L"diffuseMap").get(); break;
            }
          }
        }
      });
    for (auto& thread : threads)
      thread.join();
    for (const Seen& s : seen)
      EXPECT_TRUE(s == seen[0]);
    EXPECT_EQ(0.5, material->diffuseColor()[0]);
    // 83 built-in names plus 25 found only in the shader; a key list filled twice would be longer.
    EXPECT_EQ(108u, material->getKeys().size());
  }
}

} // namespace
