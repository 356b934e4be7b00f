//===- bench/derivation/AssetAccessBench.cpp - Texture look-up hits -------===//
//
// Rules ask for the same texture over and over; after the first load every
// request is a cache hit: the project and name look-up under the texture
// cache's mutex and a new reference to the value. The peer is the same
// two-level key in absl::flat_hash_map under a std::mutex.
//
//===----------------------------------------------------------------------===//
#include "core/derivation/AssetAccess.h"
#include "core/derivation/AssetBackend.h"
#include "core/derivation/AssetRequester.h"
#include "core/textures/TextureImpl.h"

#include "vrdx/URI.h"

#include <absl/container/flat_hash_map.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <string>

namespace {

// Only textures are asked for here, so the other loaders return null or leave their output
// untouched.
class OneTextureBackend final : public AssetBackend {
public:
  std::shared_ptr<vrdx::URI> lookupKey(const std::wstring& key) const override {
    return vrdx::URI::create(L"file:///" + key);
  }
  std::shared_ptr<vrdx::Texture> loadTexture(const std::wstring&, std::wstring*) override {
    return std::make_shared<vrdx::TextureImpl>(util::Material::getEmptyTexture());
  }
  std::shared_ptr<vrdx::Geometry> loadGeometry(const std::wstring&, std::wstring*) override { return nullptr; }
  std::shared_ptr<vrdx::CTString> loadText(const std::wstring&, std::wstring*) override { return nullptr; }
  std::shared_ptr<vrdx::Table> loadTable(const std::wstring&, std::wstring*) override { return nullptr; }
  void loadMaterials(const std::wstring&, std::vector<std::shared_ptr<vrdx::Material>>&, std::wstring*) override {}
};

class ProjectRequester final : public AssetRequester {
public:
  std::shared_ptr<const std::wstring> getImportPrefix() const override { return mProject; }
  void reportError(const std::wstring&) override {}

  // Returned by shared pointer, so a call to getImportPrefix costs a reference count and no string
  // copy. Each benchmark thread has its own requester and so its own count.
  std::shared_ptr<const std::wstring> mProject = std::make_shared<const std::wstring>(L"Project");
};

const std::wstring kName = L"facades/brick_wall_01.png";

void BM_ResolveTextureHit(benchmark::State& state) {
  // The function runs once per benchmark thread; being static, the caches are shared by all eight,
  // which then compete for them.
  static AssetCaches caches;
  static OneTextureBackend backend;
  ProjectRequester requester;
  // Untimed first request, so that the load falls outside the loop below.
  AssetAccess::resolveTexture(caches, backend, requester, kName);
  for (auto _ : state)
    benchmark::DoNotOptimize(AssetAccess::resolveTexture(caches, backend, requester, kName));
}
// Wall time counts the waits for a lock, which CPU time would leave out.
BENCHMARK(BM_ResolveTextureHit)->Threads(1)->Threads(8)->UseRealTime();

void BM_PeerFlatHashMapUnderMutex(benchmark::State& state) {
  using Inner = absl::flat_hash_map<std::wstring, std::shared_ptr<vrdx::Texture>>;
  static std::mutex mutex;
  // The initializer runs once even when threads arrive together, and the map is not changed
  // afterwards.
  static absl::flat_hash_map<std::wstring, Inner> map = [] {
    absl::flat_hash_map<std::wstring, Inner> filled;
    // The outer key must equal ProjectRequester's prefix: the timed loop dereferences both find
    // results without comparing them to end().
    filled[L"Project"][kName] = std::make_shared<vrdx::TextureImpl>(util::Material::getEmptyTexture());
    return filled;
  }();
  ProjectRequester requester;
  for (auto _ : state) {
    const std::shared_ptr<const std::wstring> project = requester.getImportPrefix();
    // Declared outside the locked block, so the reference is taken under the mutex but released
    // after it is unlocked.
    std::shared_ptr<vrdx::Texture> texture;
    {
      std::lock_guard<std::mutex> lock(mutex);
      texture = map.find(*project)->second.find(kName)->second;
    }
    benchmark::DoNotOptimize(texture);
  }
}
BENCHMARK(BM_PeerFlatHashMapUnderMutex)->Threads(1)->Threads(8)->UseRealTime();

} // namespace
