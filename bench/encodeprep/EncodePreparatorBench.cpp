//===- bench/encodeprep/EncodePreparatorBench.cpp - Add and fetch -------===//
//
// Instanced: shapes over 100 cached geometries of about 200 triangles are
// added and fetched with instancing, against a bare loop that builds what a
// finalized instance holds. Merged: placed copies of the spider model merged
// by material with triangulation, welding and missing normals, against
// libassimp's post-processing of the same world triangles. Both paths also
// run at 10^3, 10^4 and 10^5 shapes; the peak live heap per shape is counted
// by the global operator new below.
//
//===----------------------------------------------------------------------===//
#include "bench/support/WarmHeap.h"
#include "core/materials/PlenwickShader.h"
#include "support/AssimpMeshes.h"
#include "support/MeshFixtures.h"
#include "support/TestFiles.h"
#include "tests/core/encodeprep/PreparatorScene.h"

#include "vrdx/Geometry.h"
#include "vrdx/Material.h"
#include "vrdx/Reports.h"

#include <assimp/postprocess.h>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <vector>

// The replacement pair below is malloc/free; GCC sees only the inlined free
// after a new-expression and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Times adding shapes to a preparator and fetching the results, and measures the extra heap this
// takes. A scene is placed before the timed loop; runPreparator then adds its views to a fresh
// preparator in each iteration and fetches once, with flags that choose instancing or merging. The
// replaced operator new and delete keep the live byte count and its peak, which runPreparator
// reads. Two peers run beside it: a loop that fills plain instance records, and assimp working on
// the merged scene written out as an OBJ file.
std::atomic<int64_t> gLiveBytes{0};
std::atomic<int64_t> gPeakBytes{0};

// Runs inside operator new, so it must not allocate through new itself. It counts the usable size
// of the block, which may exceed the size asked for; operator delete can read the same figure back
// without being told the size.
void countAllocation(void* p) {
  const int64_t live =
      gLiveBytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p))) + static_cast<int64_t>(malloc_usable_size(p));
  int64_t peak = gPeakBytes.load(std::memory_order_relaxed);
  // A failed exchange reloads peak, so the loop ends either when this thread has stored its value
  // or when another has stored one at least as high. The peak never drops here.
  while (live > peak && !gPeakBytes.compare_exchange_weak(peak, live))
    ;
}

} // namespace

void* operator new(std::size_t size) {
  // malloc(0) may answer null, which would look like a failure; asking for one byte keeps a
  // zero-sized new valid.
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr)
    throw std::bad_alloc();
  countAllocation(p);
  return p;
}
void operator delete(void* p) noexcept {
  // The size must be read before free, while the block still belongs to the caller.
  if (p != nullptr)
    gLiveBytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  // Forwards so that the bytes are subtracted once, by usable size as they were added, and not by
  // the size passed in.
  operator delete(p);
}

namespace {

using namespace enctest;

// The static's initializer runs once however many benchmarks call this, so callers can ask for the
// shader freely before they make meshes or shapes.
void installShader() {
  static const bool installed = [] {
    vrd::definePlenwickShader();
    return true;
  }();
  (void)installed;
}

/// Shapes of one scene and the views an encoder would add.
struct Placed {
  // Declared first and so destroyed last: the views go before the cache, and the cache before the
  // scene they were made from.
  Scene scene;
  CachePtr cache = makeCache();
  std::vector<std::shared_ptr<vrdx::Shape>> views;
};

/// \p count shapes over \p geometries cached proxies of one 216-triangle box
/// grid each, placed 10 apart with random turns.
std::unique_ptr<Placed> placeCached(size_t count, size_t geometries) {
  installShader();
  auto placed = std::make_unique<Placed>();
  std::vector<GeometryAssetProxyRef> proxies;
  for (size_t g = 0; g < geometries; ++g) {
    proxies.push_back(proxyOf({vrdtest::boxGridMesh(3)}));
    markCached(*placed->cache,
               *placed->scene.registerGeometry(proxies.back(), L"file:/bench/grid" + std::to_wstring(g) + L".obj"));
  }
  std::mt19937_64 random(17);
  std::uniform_real_distribution<double> angle(-180.0, 180.0);
  // Geometries are dealt out in turn and rows hold 1000 shapes: shape 1234 of a run with 100
  // geometries takes geometry 34 and stands at x = 2340, z = 10. The fixed seed gives the same
  // turns in every run.
  for (size_t i = 0; i < count; ++i) {
    const Shape* shape = placed->scene.addShape(proxies[i % geometries], {10.0 * (i % 1000), 0.0, 10.0 * (i / 1000)},
                                                {0.0, angle(random), 0.0});
    placed->views.push_back(placed->scene.view(shape));
  }
  return placed;
}

/// \p count uncached copies of \p meshes placed 300 apart.
std::unique_ptr<Placed> placeUncached(size_t count, const std::vector<util::Mesh>& meshes) {
  installShader();
  auto placed = std::make_unique<Placed>();
  // All copies share this one proxy, and unlike in placeCached it is neither registered nor marked
  // as cached.
  const GeometryAssetProxyRef proxy = proxyOf(meshes);
  std::mt19937_64 random(29);
  std::uniform_real_distribution<double> angle(-180.0, 180.0);
  for (size_t i = 0; i < count; ++i) {
    const Shape* shape =
        placed->scene.addShape(proxy, {300.0 * (i % 100), 0.0, 300.0 * (i / 100)}, {0.0, angle(random), 0.0});
    placed->views.push_back(placed->scene.view(shape));
  }
  return placed;
}

// Merging, triangulation and welding are asked for here as well; beside instancing, the difference
// from mergedFlags is that no missing normals are requested.
Flags instancedFlags() {
  return Flags().instancing(true).meshMerging(vrdx::MeshMerging::BY_MATERIAL).triangulate(true).mergeVertices(true);
}

Flags mergedFlags() {
  return Flags()
      .meshMerging(vrdx::MeshMerging::BY_MATERIAL)
      .triangulate(true)
      .mergeVertices(true)
      .processVertexNormals(vrdx::VertexNormalProcessor::SET_MISSING);
}

void runPreparator(benchmark::State& state, const Placed& placed, const Flags& flags) {
  size_t results = 0;
  int64_t peak = 0;
  for (auto _ : state) {
    // Lowering the peak to the current live count starts a new measurement, and subtracting before
    // leaves out the scene and whatever else was already allocated. If 50 MB are live at the start
    // and the peak reaches 58 MB, the iteration counts 8 MB.
    gPeakBytes.store(gLiveBytes.load());
    const int64_t before = gLiveBytes.load();
    // Made and destroyed within the iteration, so no added shape carries over to the next one; the
    // teardown of the preparator and of the results is timed too.
    Preparator p;
    for (const auto& view : placed.views)
      p.preparator->add(placed.cache.get(), view, nullptr, nullptr);
    const auto out = p.fetch(flags);
    results = out.size();
    peak = std::max(peak, gPeakBytes.load() - before);
    benchmark::DoNotOptimize(out.data());
  }
  const double shapes = static_cast<double>(placed.views.size());
  state.counters["results"] = static_cast<double>(results);
  // The inverted rate reads as time per shape: 1000 shapes in 2 ms per iteration show as 2 us.
  state.counters["per_shape"] =
      benchmark::Counter(shapes, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["peak_heap_per_shape"] = static_cast<double>(peak) / shapes;
}

void BM_InstancedAddFetch(benchmark::State& state) {
  // The number of geometries stays at 100 for every size, so each is shared by 10, 100 or 1000
  // shapes.
  const auto placed = placeCached(static_cast<size_t>(state.range(0)), 100);
  runPreparator(state, *placed, instancedFlags());
}
// Several iterations at every size: the first one pays for fresh heap pages.
BENCHMARK(BM_InstancedAddFetch)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// What a finalized instance holds, built in a bare loop.
struct BareInstance {
  std::vector<double> transformation;
  std::shared_ptr<vrdx::Geometry> geometry;
  std::shared_ptr<vrdx::Reports> reports;
  std::vector<std::shared_ptr<vrdx::Material>> materials;
};

void BM_BareInstanceLoop(benchmark::State& state) {
  const size_t count = static_cast<size_t>(state.range(0));
  // Geometry and material are null pointers, so copying them touches no reference count, while
  // each copy of reports raises a real one.
  const auto geometry = std::shared_ptr<vrdx::Geometry>();
  const auto reports = std::make_shared<vrdx::Reports>();
  const auto material = std::shared_ptr<vrdx::Material>();
  double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (auto _ : state) {
    std::vector<BareInstance> out;
    // Reserved up front so that the loop pays for the instances' own vectors and not for moving
    // records as out grows.
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      matrix[12] = static_cast<double>(i);
      out.push_back(BareInstance{std::vector<double>(matrix, matrix + 16), geometry, reports, {material}});
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["per_shape"] = benchmark::Counter(
      static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareInstanceLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

std::vector<util::Mesh> spiderMeshes() {
  installShader();
  std::vector<util::Mesh> meshes;
  for (const auto& mesh : vrdtest::loadMeshesWithAssimp(vrdtest::assimpTestModel("OBJ/spider.obj")))
    meshes.push_back(*mesh);
  return meshes;
}

void BM_MergedSpiders(benchmark::State& state) {
  const auto placed = placeUncached(static_cast<size_t>(state.range(0)), spiderMeshes());
  runPreparator(state, *placed, mergedFlags());
}
BENCHMARK(BM_MergedSpiders)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MergedBoxes(benchmark::State& state) {
  // Needed here because the box mesh is built as an argument, before placeUncached gets to its own
  // call.
  installShader();
  const auto placed = placeUncached(static_cast<size_t>(state.range(0)), {vrdtest::boxMesh({0, 0, 0}, {1, 2, 3})});
  runPreparator(state, *placed, mergedFlags());
}
BENCHMARK(BM_MergedBoxes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::string number(double value) {
  char buffer[64];
  // to_chars writes the shortest text that reads back as the same double, whatever the locale. It
  // adds no terminating zero, so the string ends at the returned pointer.
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof(buffer), value).ptr);
}

// The same world triangles and lines as OBJ, post-processed by assimp.
void BM_AssimpPostProcessSpiders(benchmark::State& state) {
  // The same meshes, count and seed as BM_MergedSpiders, so at 1000 copies both work on the same
  // placement.
  const auto placed = placeUncached(static_cast<size_t>(state.range(0)), spiderMeshes());
  vrdtest::TempFolder folder("vrd-bench-encodeprep-");
  const std::string path = (folder.path() / "spiders.obj").string();
  {
    // The enclosing block closes the stream, which flushes the file before assimp reads it.
    std::ofstream obj(path);
    // OBJ indices start at 1 and run on through the whole file, while each mesh counts its
    // vertices from 0. After a first mesh of 8 vertices base is 9, so corner 0 of the second is
    // written as 9.
    size_t base = 1;
    for (const auto& view : placed->views) {
      const Shape& record = *static_cast<const vrdx::ShapeImpl&>(*view).getRecord();
      util::Matrix<double> m;
      record.computeTransformation(m);
      for (const util::Mesh* mesh : record.mGeometry->mMeshes) {
        for (const util::Vector3<double>& v : mesh->mVertexCoords) {
          util::Vector3<double> w;
          // OBJ has no placement per object, so each copy is written out in world coordinates.
          // Only positions are written, which leaves the normals to the post-processing.
          m.transformPoint(w, v);
          obj << "v " << number(w.x) << ' ' << number(w.y) << ' ' << number(w.z) << '\n';
        }
        for (const util::MeshFace& f : mesh->mFaces) {
          obj << 'f';
          for (uint32_t c : f.mVertexIndices)
            obj << ' ' << base + c;
          obj << '\n';
        }
        for (const util::MeshFace& l : mesh->mLines)
          obj << "l " << base + l.mVertexIndices[0] << ' ' << base + l.mVertexIndices[1] << '\n';
        // Moved on only after both faces and lines are written, as both index the vertices of this
        // mesh.
        base += mesh->mVertexCoords.size();
      }
    }
  }
  for (auto _ : state) {
    state.PauseTiming();
    // Post-processing changes the imported scene in place, so each iteration needs a new import,
    // read with no steps and with the clock stopped. The importer owns the scene, which is valid
    // only until the iteration ends.
    Assimp::Importer importer;
    importer.ReadFile(path, 0);
    state.ResumeTiming();
    const aiScene* scene = importer.ApplyPostProcessing(aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                                                        aiProcess_GenNormals | aiProcess_OptimizeMeshes);
    benchmark::DoNotOptimize(scene);
  }
}
BENCHMARK(BM_AssimpPostProcessSpiders)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
