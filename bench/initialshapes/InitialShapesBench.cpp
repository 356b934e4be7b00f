//===- bench/initialshapes/InitialShapesBench.cpp - Footprints to shapes --===//
//
// 100,000 footprints of 4 to 20 vertices, a tenth with a hole, made into
// initial shapes through the host builder (setGeometry, setAttributes,
// createInitialShapeAndReset). Peer: GEOS making the same polygons
// (GEOSGeom_createPolygon_r). Floor: the extension mesh builder alone.
//
//===----------------------------------------------------------------------===//
#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrd/Init.h"
#include "vrd/InitialShape.h"
#include "vrd/InitialShapeBuilder.h"
#include "vrdx/MeshBuilder.h"

#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdint>
#include <malloc.h>
#include <random>
#include <vector>

namespace {

// Generates one fixed set of random footprints and times turning them into initial shapes, GEOS
// polygons or plain extension meshes. The benchmarks read the same cached set, so their rates
// compare like with like. Two of them keep a whole batch alive and report heap growth per item
// instead of a rate. Those that go through the library hold a function-local static that
// initialises it before any builder is used.
constexpr size_t kFootprints = 100000;
constexpr uint32_t kEnd = 0xFFFFFFFFu;

// The arrays go to setGeometry as pointer and count. Rings lie back to back in indices, and
// faceCounts is what splits them, so a reader must advance by each count in turn.
struct Footprint {
  std::vector<double> coords; // x 0 z per vertex, outer ring then hole
  std::vector<uint32_t> indices;
  std::vector<uint32_t> faceCounts; // outer ring, hole ring when there is one
  std::vector<uint32_t> holes;      // 0, 1, end mark when there is a hole
};

// Star-shaped rings around a random centre; the hole is the outer ring
// shrunk to a third and reversed.
const std::vector<Footprint>& footprints() {
  // Built on the first call, which the benchmarks make before their timed loops, so generation is
  // never timed.
  static const std::vector<Footprint> all = [] {
    std::mt19937 random(20261217);
    std::uniform_int_distribution<uint32_t> vertexCount(4, 20);
    std::uniform_real_distribution<double> radius(0.6, 1.0), centre(-1000.0, 1000.0);
    std::vector<Footprint> result(kFootprints);
    for (size_t i = 0; i < kFootprints; ++i) {
      Footprint& f = result[i];
      const uint32_t n = vertexCount(random);
      const double cx = centre(random), cz = centre(random);
      // One radius per corner, from 6 to 10 units, used by both rings. The hole is thus an exact
      // scaled copy about the same centre and stays strictly inside the outer ring.
      std::vector<double> radii(n);
      for (double& r : radii)
        r = 10.0 * radius(random);
      const bool withHole = i % 10 == 0;
      for (int ring = 0; ring < (withHole ? 2 : 1); ++ring) {
        const double scale = ring == 0 ? 1.0 : 1.0 / 3.0;
        // Vertices stored so far, so each ring gets its own index range. With n = 5 the outer ring
        // takes 0 to 4; then 15 coordinates / 3 = 5, and the hole takes 5 to 9.
        const uint32_t first = static_cast<uint32_t>(f.coords.size() / 3);
        for (uint32_t k = 0; k < n; ++k) {
          // The hole visits the corners backwards: for n = 4, j runs 3, 2, 1, 0.
          const uint32_t j = ring == 0 ? k : n - 1 - k;
          const double angle = 2.0 * M_PI * j / n;
          // Subtracting the sine in z makes the outer ring turn counterclockwise seen from +y, so
          // its normal points up; the hole's points down.
          f.coords.insert(f.coords.end(),
                          {cx + scale * radii[j] * std::cos(angle), 0.0, cz - scale * radii[j] * std::sin(angle)});
          f.indices.push_back(first + k);
        }
        f.faceCounts.push_back(n);
      }
      // Face 0 has face 1 as its hole. Without a hole the list stays empty and a count of 0 is
      // passed.
      if (withHole)
        f.holes = {0, 1, kEnd};
    }
    return result;
  }();
  return all;
}

// Keeps the library initialised and owns the one attribute map that the shapes share. The map is
// created after init and destroyed before the handle; keep that order.
class Runtime {
public:
  Runtime() : mHandle(vrd::init(nullptr, 0, vrd::LOG_FATAL, nullptr)) {
    vrd::AttributeMapBuilder* builder = vrd::AttributeMapBuilder::create();
    (void)builder->setFloat(L"height", 12.0);
    mAttributes = builder->createAttributeMapAndReset();
    builder->destroy();
  }
  ~Runtime() {
    mAttributes->destroy();
    if (mHandle != nullptr)
      mHandle->destroy();
  }
  const vrd::AttributeMap* attributes() const { return mAttributes; }

private:
  const vrd::Object* mHandle;
  const vrd::AttributeMap* mAttributes = nullptr;
};

void BM_InitialShapeBuilder(benchmark::State& state) {
  static Runtime runtime;
  const std::vector<Footprint>& all = footprints();
  vrd::InitialShapeBuilder* builder = vrd::InitialShapeBuilder::create();
  for (auto _ : state) {
    for (const Footprint& f : all) {
      vrd::Status status =
          builder->setGeometry(f.coords.data(), f.coords.size(), f.indices.data(), f.indices.size(),
                               f.faceCounts.data(), f.faceCounts.size(), f.holes.data(), f.holes.size());
      status = builder->setAttributes(L"rules/lot.srb", L"Default$Lot", 0, L"lot", runtime.attributes());
      const vrd::InitialShape* shape = builder->createInitialShapeAndReset(&status);
      if (status != vrd::STATUS_OK)
        state.SkipWithError("create failed");
      // Release is part of the timed work, as it is in the GEOS loop.
      shape->destroy();
    }
  }
  builder->destroy();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFootprints));
}
BENCHMARK(BM_InitialShapeBuilder)->Unit(benchmark::kMillisecond);

// Adds the blocks malloc serves through mmap, which uordblks leaves out, so large allocations
// count too.
size_t heapInUse() {
  return mallinfo2().uordblks + mallinfo2().hblkhd;
}

// What a host pays to hold its initial shapes before one generate call: heap
// bytes per shape while all 100,000 are alive, against GEOS's polygons.
void BM_InitialShapesHeld(benchmark::State& state) {
  static Runtime runtime;
  const std::vector<Footprint>& all = footprints();
  vrd::InitialShapeBuilder* builder = vrd::InitialShapeBuilder::create();
  std::vector<const vrd::InitialShape*> shapes;
  // Reserved before the first heap reading, so the pointer array does not count towards the bytes
  // per shape.
  shapes.reserve(all.size());
  double bytesPerShape = 0;
  for (auto _ : state) {
    const size_t before = heapInUse();
    for (const Footprint& f : all) {
      vrd::Status status =
          builder->setGeometry(f.coords.data(), f.coords.size(), f.indices.data(), f.indices.size(),
                               f.faceCounts.data(), f.faceCounts.size(), f.holes.data(), f.holes.size());
      status = builder->setAttributes(L"rules/lot.srb", L"Default$Lot", 0, L"lot", runtime.attributes());
      shapes.push_back(builder->createInitialShapeAndReset(&status));
      if (status != vrd::STATUS_OK)
        state.SkipWithError("create failed");
    }
    // Growth over the batch divided by its size: 50,000,000 bytes more would give 500 per shape.
    // Each iteration overwrites the value, so the last one is reported.
    bytesPerShape = double(heapInUse() - before) / double(all.size());
    state.PauseTiming();
    // The batch must be gone before the next iteration takes its baseline. It is released with the
    // clock stopped, and clear() keeps the reserved capacity.
    for (const vrd::InitialShape* shape : shapes)
      shape->destroy();
    shapes.clear();
    state.ResumeTiming();
  }
  builder->destroy();
  state.counters["bytes/shape"] = bytesPerShape;
}
BENCHMARK(BM_InitialShapesHeld)->Unit(benchmark::kMillisecond)->Iterations(3);

// Ownership moves upwards: the ring takes the sequence and the polygon takes the rings, so the
// caller destroys only the polygon.
GEOSGeometry* geosPolygonOf(GEOSContextHandle_t context, const Footprint& f) {
  GEOSGeometry* rings[2] = {nullptr, nullptr};
  uint32_t start = 0;
  for (size_t r = 0; r < f.faceCounts.size(); ++r) {
    const uint32_t n = f.faceCounts[r];
    // GEOS needs closed rings, hence one extra point. For n = 4, k % n gives 0, 1, 2, 3, 0.
    GEOSCoordSequence* sequence = GEOSCoordSeq_create_r(context, n + 1, 2);
    for (uint32_t k = 0; k <= n; ++k) {
      const uint32_t v = f.indices[start + k % n];
      // Negating z undoes the sign used in generation, so the outer ring is counterclockwise in
      // GEOS's xy plane as well.
      GEOSCoordSeq_setXY_r(context, sequence, k, f.coords[3 * v], -f.coords[3 * v + 2]);
    }
    rings[r] = GEOSGeom_createLinearRing_r(context, sequence);
    start += n;
  }
  // The hole count is 0 or 1; at 0 the null second entry is not read.
  return GEOSGeom_createPolygon_r(context, rings[0], rings + 1, static_cast<unsigned>(f.faceCounts.size() - 1));
}

void BM_GeosPolygons(benchmark::State& state) {
  const std::vector<Footprint>& all = footprints();
  GEOSContextHandle_t context = GEOS_init_r();
  for (auto _ : state) {
    for (const Footprint& f : all) {
      GEOSGeometry* polygon = geosPolygonOf(context, f);
      benchmark::DoNotOptimize(polygon);
      GEOSGeom_destroy_r(context, polygon);
    }
  }
  GEOS_finish_r(context);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFootprints));
}
BENCHMARK(BM_GeosPolygons)->Unit(benchmark::kMillisecond);

void BM_GeosPolygonsHeld(benchmark::State& state) {
  const std::vector<Footprint>& all = footprints();
  GEOSContextHandle_t context = GEOS_init_r();
  std::vector<GEOSGeometry*> polygons;
  polygons.reserve(all.size());
  double bytesPerPolygon = 0;
  for (auto _ : state) {
    const size_t before = heapInUse();
    for (const Footprint& f : all)
      polygons.push_back(geosPolygonOf(context, f));
    bytesPerPolygon = double(heapInUse() - before) / double(all.size());
    state.PauseTiming();
    for (GEOSGeometry* polygon : polygons)
      GEOSGeom_destroy_r(context, polygon);
    polygons.clear();
    state.ResumeTiming();
  }
  GEOS_finish_r(context);
  // Same counter name as for the shapes, so both results share a column.
  state.counters["bytes/shape"] = bytesPerPolygon;
}
BENCHMARK(BM_GeosPolygonsHeld)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: the same meshes straight through the extension mesh builder.
void BM_MeshBuilderAlone(benchmark::State& state) {
  // Present for its constructor, which runs vrd::init before the mesh builder is used.
  static Runtime runtime;
  const std::vector<Footprint>& all = footprints();
  vrdx::MeshBuilder builder;
  std::vector<uint32_t> faceIndices;
  for (auto _ : state) {
    for (const Footprint& f : all) {
      builder.addVertexCoords(f.coords.data(), f.coords.size());
      const uint32_t* next = f.indices.data();
      for (const uint32_t n : f.faceCounts) {
        faceIndices.assign(next, next + n);
        // Faces are added in ring order to a freshly reset builder, which the fixed face numbers 0
        // and 1 below rely on.
        builder.setFaceVertexIndices(builder.addFace(), faceIndices);
        next += n;
      }
      if (!f.holes.empty())
        builder.addFaceHoleIndex(0, 1);
      // The returned pointer is a temporary, dropped inside the timed loop.
      benchmark::DoNotOptimize(builder.createSharedAndReset());
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFootprints));
}
BENCHMARK(BM_MeshBuilderAlone)->Unit(benchmark::kMillisecond);

} // namespace
