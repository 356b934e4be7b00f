//===- bench/codecs/i3s/SceneLayerGenerateBench.cpp - A whole scene layer ---===//
//
// 1,000 textured initial shapes of 1,000 triangles each (a 25 x 20 quad
// grid with uv per vertex and the example texture), generated through
// Example.srb, which hands every footprint to one leaf:
// - BM_I3SPackage: vrd::generate with the scene-layer encoder into one
//   package, written to callbacks that count the bytes;
// - BM_GltfGlb: the same scene with the glTF encoder as GLB (peer).
// Each reports its output bytes and the process's peak resident size: run
// one benchmark per process (--benchmark_filter) for a peak of its own.
//
//===----------------------------------------------------------------------===//
#include "support/NullCallbacks.h"
#include "support/PeakResident.h"
#include "support/TestFiles.h"
#include "util/StringConversion.h"
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/CacheObject.h"
#include "vrd/EncoderInfo.h"
#include "vrd/Generate.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrd/ResolveMap.h"
#include "vrd/ResolveMapBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/URIUtils.h"
#include "vrdx/VRDUtils.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Times a full generate call over one large scene, once per encoder. The Scene constructor does
// the setup in a fixed order: it starts the library, builds the resolve map, then builds the
// shapes, which need that map. scene() keeps the result in a static that both benchmarks share,
// and generateWith fetches it before its timed loop, so building shapes is not part of the
// measured time. Each pass then hands the same shapes to vrd::generate and counts what comes back
// through the callbacks.
constexpr uint32_t SHAPES = 1000;
// 25 * 20 quads of two triangles give the 1,000 faces, over 26 * 21 = 546 vertices.
constexpr uint32_t COLUMNS = 25, ROWS = 20; // 1,000 triangles per shape

class CountingCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  uint64_t bytes = 0;
  vrd::Status write(uint64_t, const uint8_t*, size_t size) override {
    bytes += size;
    return vrd::STATUS_OK;
  }
};

struct Scene {
  const vrd::Object* handle;
  // Read by the member initializer, so the bytes are in place when the constructor body wraps them
  // in a memory URI. As a member they live as long as the scene.
  std::string rule = vrdtest::readFile(VRD_EXAMPLE_RULE);
  vrdx::VRDUtils::ObjectPtr<vrd::CacheObject> cache{vrd::CacheObject::create(vrd::CacheObject::CACHE_TYPE_DEFAULT)};
  vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap> map;
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> attributes;
  // Declared last and so destroyed first: the shapes are released before the attributes, the map
  // and the cache they were built with.
  std::vector<vrdx::VRDUtils::ObjectPtr<const vrd::InitialShape>> shapes;

  Scene() {
    const std::wstring dir = util::toUTF16FromOSNarrow(VRD_PLUGIN_DIR);
    const wchar_t* paths[] = {dir.c_str()};
    handle = vrd::init(paths, 1, vrd::LOG_ERROR);
    vrdx::VRDUtils::ObjectPtr<vrd::ResolveMapBuilder> mapBuilder(vrd::ResolveMapBuilder::create());
    // The rule file goes in from memory and the texture from disk. Their keys must match,
    // character for character, the strings given to setAttributes and resolveTextures below.
    const auto uri =
        vrdx::URIUtils::createMemoryURI(reinterpret_cast<const uint8_t*>(rule.data()), rule.size(), L".srb");
    (void)mapBuilder->addEntry(L"bin/Example.srb", uri->wstring().c_str(), false);
    (void)mapBuilder->addEntry(
        L"assets/example.png",
        vrdx::URIUtils::createFileURI(util::toUTF16FromOSNarrow(VRD_EXAMPLE_TEXTURE))->wstring().c_str(), false);
    map = vrdx::VRDUtils::ObjectPtr<const vrd::ResolveMap>(mapBuilder->createResolveMap());
    vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> empty(vrd::AttributeMapBuilder::create());
    attributes = vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap>(empty->createAttributeMap());
    for (uint32_t s = 0; s < SHAPES; ++s) {
      // Shapes stand 32 to a row at a pitch of 30, so a 25 x 20 footprint never touches its
      // neighbours. Shape 33 starts at x0 = 30, z0 = 30, and the last row holds the remaining 8
      // shapes.
      const double x0 = 30.0 * (s % 32), z0 = 30.0 * (s / 32);
      std::vector<double> vertices, uvs;
      std::vector<uint32_t> indices, counts;
      for (uint32_t j = 0; j <= ROWS; ++j)
        for (uint32_t i = 0; i <= COLUMNS; ++i) {
          // Row by row, COLUMNS + 1 vertices each, all at y = 0. The index formula below relies on
          // this order.
          vertices.insert(vertices.end(), {x0 + i, 0.0, z0 - double(j)});
          // One uv per vertex in the same order as the positions, running from 0 to 1 across the
          // shape, so setUVs can reuse the position indices and face counts.
          uvs.insert(uvs.end(), {double(i) / COLUMNS, double(j) / ROWS});
        }
      for (uint32_t j = 0; j < ROWS; ++j)
        for (uint32_t i = 0; i < COLUMNS; ++i) {
          // The quad's corners, with 26 vertices per row: for j = 1, i = 2 they are a = 28, b =
          // 29, c = 55 and d = 54.
          const uint32_t a = j * (COLUMNS + 1) + i, b = a + 1, c = a + COLUMNS + 2, d = a + COLUMNS + 1;
          // Since z falls as j grows, the order a, b, c gives a normal along +y; reversing it
          // would turn the footprint face down.
          indices.insert(indices.end(), {a, b, c, a, c, d});
          counts.insert(counts.end(), {3, 3});
        }
      vrdx::VRDUtils::ObjectPtr<vrd::InitialShapeBuilder> builder(vrd::InitialShapeBuilder::create());
      (void)builder->setGeometry(vertices.data(), vertices.size(), indices.data(), indices.size(), counts.data(),
                                 counts.size());
      (void)builder->setUVs(uvs.data(), uvs.size(), indices.data(), indices.size(), counts.data(), counts.size(), 0);
      const wchar_t* textures[] = {L"assets/example.png"};
      // One texture index per face, all 0, which selects the only entry of textures.
      const std::vector<uint32_t> faceTextures(counts.size(), 0);
      (void)builder->resolveTextures(textures, 1, faceTextures.data(), faceTextures.size(), map.get(), cache.get());
      const std::wstring name = L"lot" + std::to_wstring(s);
      (void)builder->setAttributes(L"bin/Example.srb", L"Default$Lot", 0, name.c_str(), attributes.get(), map.get());
      shapes.emplace_back(builder->createInitialShape());
    }
  }
};

Scene& scene() {
  static Scene s;
  return s;
}

void generateWith(benchmark::State& state, const wchar_t* encoder) {
  Scene& s = scene();
  vrdx::VRDUtils::ObjectPtr<const vrd::EncoderInfo> info(vrd::createEncoderInfo(encoder));
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> host(vrd::AttributeMapBuilder::create());
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> hostMap(host->createAttributeMap());
  // Filled in by the call below from an empty host map, so the encoder runs with its default
  // options. The raw pointer then passes to options, which releases it.
  const vrd::AttributeMap* validated = nullptr;
  (void)info->createValidatedOptionsAndStates(hostMap.get(), &validated);
  vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(validated);
  // Borrowed pointers only: the scene keeps ownership, and its static outlives every run.
  std::vector<const vrd::InitialShape*> shapes;
  for (const auto& shape : s.shapes)
    shapes.push_back(shape.get());
  // ids and maps run in parallel, entry n of one belonging to entry n of the other; the count of 1
  // in the call covers both.
  const wchar_t* ids[] = {encoder};
  const vrd::AttributeMap* maps[] = {options.get()};
  uint64_t bytes = 0;
  for (auto _ : state) {
    // New in each pass, so the count restarts at 0 and output_bytes is the size of one package,
    // not the sum over the passes.
    CountingCallbacks callbacks;
    const vrd::Status status = vrd::generate(shapes.data(), shapes.size(), nullptr, ids, 1, maps, &callbacks, nullptr,
                                             static_cast<const vrd::OcclusionSet*>(nullptr));
    if (status != vrd::STATUS_OK)
      state.SkipWithError("generate failed");
    bytes = callbacks.bytes;
  }
  state.counters["output_bytes"] = static_cast<double>(bytes);
  // KiB to bytes. The peak covers the whole process so far, scene setup included, not just the
  // timed loop.
  state.counters["peak_rss_bytes"] = static_cast<double>(vrdtest::peakResidentKiB()) * 1024.0;
}

void BM_I3SPackage(benchmark::State& state) {
  generateWith(state, L"com.ostrell.vrd.codecs.I3SEncoder");
}
// Three fixed passes instead of letting the library search for a count, since one pass already
// generates a million triangles.
BENCHMARK(BM_I3SPackage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GltfGlb(benchmark::State& state) {
  generateWith(state, L"com.ostrell.vrd.codecs.GLTFEncoder");
}
BENCHMARK(BM_GltfGlb)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
