//===- bench/codecs/shapebuffer/MultiPatchWriterBench.cpp - Writing MultiPatch records ===//
//
// The MultiPatch record of a 1000 x 500 grid of quads as 1,000,000 triangles
// with normals, texture coordinates and one textured material whose encoded
// bytes come from the cache, against GDAL's MultiPatch shape-binary writer
// on the same triangles (GDAL writes no normals, texture coordinates or
// materials). Both report points per second; the floor is a memcpy of the
// record's byte count.
//
//===----------------------------------------------------------------------===//
#include "codecs/shapebuffer/MultiPatchWriter.h"
#include "codecs/shapebuffer/TextureEncoderCache.h"

#include "vrd/Init.h"
#include "vrdx/Geometry.h"
#include "vrdx/GeometryBuilder.h"
#include "vrdx/Material.h"
#include "vrdx/MaterialBuilder.h"
#include "vrdx/Mesh.h"
#include "vrdx/MeshBuilder.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <cpl_conv.h>
#include <ogr_api.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

// Times three ways of producing the bytes of one MultiPatch record from shared input. scene()
// builds the grid once and keeps it both as geometry for writeMultiPatch and as plain coordinate
// and index arrays, from which the GDAL benchmark builds its TIN. recordBytes() writes the record
// once to learn its length, which sizes the memcpy buffers and fills a counter. Input is prepared
// before each timed loop, and each benchmark counts POINTS items per iteration, so the rates
// compare directly.
class OGRGeometry;
// Exported by libgdal, declared in a header GDAL does not install.
int OGRWriteMultiPatchToShapeBin(const OGRGeometry* geometry, unsigned char** shape, int* bytes);

namespace {

constexpr uint32_t COLUMNS = 1000;
constexpr uint32_t ROWS = 500;
constexpr int64_t TRIANGLES = 2 * int64_t(COLUMNS) * ROWS;
// Counts triangle corners, not grid vertices: 3,000,000 corners against 1001 * 501 = 501,501
// shared vertices.
constexpr int64_t POINTS = 3 * TRIANGLES;

// What the cache answers for a texture it holds.
class CachedTexture : public shapebuffer::TextureSource {
public:
  CachedTexture() {
    mEntry.bytes = std::make_shared<const std::vector<uint8_t>>(4096, 0x5a);
    mEntry.size = 4096;
  }
  // Ignores its argument and hands out a reference to the member, so no encoding is timed and the
  // result is valid only while this object lives.
  const shapebuffer::EncodedTexture& encode(const std::shared_ptr<vrdx::Texture>&) override { return mEntry; }

private:
  shapebuffer::EncodedTexture mEntry;
};

struct Scene {
  std::vector<std::shared_ptr<vrdx::Geometry>> geometries;
  shapebuffer::MaterialLists materials;
  std::vector<double> coords; // x, y, z per grid vertex
  std::vector<uint32_t> triangles;
};

// A row holds COLUMNS + 1 vertices because the last quad needs a right edge: vertex(1, 1) is 1002,
// and the last one, vertex(1000, 500), is 501,500.
uint32_t vertex(uint32_t column, uint32_t row) {
  return row * (COLUMNS + 1) + column;
}

const Scene& scene() {
  static const Scene built = [] {
    Scene s;
    static const vrd::Object* runtime = vrd::init(nullptr, 0, vrd::LOG_FATAL);
    (void)runtime;
    vrdx::MeshBuilder mesh;
    std::vector<double> uvs;
    for (uint32_t row = 0; row <= ROWS; ++row)
      for (uint32_t column = 0; column <= COLUMNS; ++column) {
        // Heights cycle through 0 to 0.06, so the surface is not flat. The row is cast before it
        // is negated, since negating the unsigned value would wrap.
        s.coords.insert(s.coords.end(), {double(column), 0.01 * (column % 7), -double(row)});
        uvs.insert(uvs.end(), {double(column) / COLUMNS, double(row) / ROWS});
      }
    mesh.addVertexCoords(s.coords);
    mesh.addNormalCoords(std::vector<double>{0, 1, 0});
    mesh.addUVCoords(0, uvs);
    for (uint32_t row = 0; row < ROWS; ++row)
      for (uint32_t column = 0; column < COLUMNS; ++column) {
        const uint32_t a = vertex(column, row), b = vertex(column + 1, row), c = vertex(column + 1, row + 1),
                       d = vertex(column, row + 1);
        // The quad at (0, 0) gives (0, 1, 1002) and (0, 1002, 1001). Rows run towards negative z,
        // so this order faces +y, like the single normal that all corners share through index 0.
        for (const std::vector<uint32_t>& t : {std::vector<uint32_t>{a, b, c}, std::vector<uint32_t>{a, c, d}}) {
          mesh.addFace(t, {}, 0, {0, 0, 0}, {t});
          s.triangles.insert(s.triangles.end(), t.begin(), t.end());
        }
      }
    vrdx::TextureBuilder textures;
    auto* pixels = new uint8_t[64 * 64 * 3]();
    const auto texture =
        textures.createTexture(vrdx::URI::create(L"memory://bench/grid.png"), 64, 64, vrdx::Texture::RGB8, pixels);
    vrdx::MaterialBuilder material;
    material.setTextureArray(L"diffuseMap", {texture}, {L"memory://bench/grid.png"});
    vrdx::GeometryBuilder geometry;
    geometry.addMesh(mesh.createSharedAndReset());
    s.geometries.push_back(geometry.createSharedAndReset());
    // The outer lists run in parallel: one geometry, and one material list for it with the
    // material of its one mesh.
    s.materials.push_back({material.createSharedAndReset()});
    return s;
  }();
  return built;
}

size_t recordBytes() {
  static const size_t size = [] {
    CachedTexture texture;
    shapebuffer::Bytes bytes;
    shapebuffer::writeMultiPatch(scene().geometries, scene().materials, 1.0, texture, bytes, nullptr);
    return bytes.size();
  }();
  return size;
}

void BM_WriteMultiPatch(benchmark::State& state) {
  const Scene& s = scene();
  CachedTexture texture;
  for (auto _ : state) {
    shapebuffer::Bytes bytes;
    shapebuffer::writeMultiPatch(s.geometries, s.materials, 1.0, texture, bytes, nullptr);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetItemsProcessed(state.iterations() * POINTS);
  state.counters["bytes"] = static_cast<double>(recordBytes());
}
BENCHMARK(BM_WriteMultiPatch)->Unit(benchmark::kMillisecond);

// Baseline: GDAL's writer on a TIN of the same triangles, in record
// coordinates (x, -z, y).
void BM_GdalWriteMultiPatchToShapeBin(benchmark::State& state) {
  const Scene& s = scene();
  OGRGeometryH tin = OGR_G_CreateGeometry(wkbTINZ);
  for (size_t t = 0; t < s.triangles.size(); t += 3) {
    OGRGeometryH triangle = OGR_G_CreateGeometry(wkbTriangleZ);
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    for (int k : {0, 1, 2, 0}) {
      // t steps by three corners and k closes the ring by repeating corner 0. A vertex at row 2
      // has z = -2 and is stored with y = 2.
      const double* v = &s.coords[3 * s.triangles[t + k]];
      OGR_G_AddPoint(ring, v[0], -v[2], v[1]);
    }
    // The Directly calls pass ownership on, ring to triangle and triangle to TIN, so destroying
    // the TIN at the end frees them all.
    OGR_G_AddGeometryDirectly(triangle, ring);
    OGR_G_AddGeometryDirectly(tin, triangle);
  }
  for (auto _ : state) {
    unsigned char* bytes = nullptr;
    int size = 0;
    if (OGRWriteMultiPatchToShapeBin(reinterpret_cast<const OGRGeometry*>(tin), &bytes, &size) != OGRERR_NONE) {
      state.SkipWithError("GDAL refused the geometry");
      break;
    }
    benchmark::DoNotOptimize(bytes);
    // GDAL allocates a new buffer on each call, so freeing it is part of the timed work.
    CPLFree(bytes);
  }
  OGR_G_DestroyGeometry(tin);
  state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_GdalWriteMultiPatchToShapeBin)->Unit(benchmark::kMillisecond);

// Floor: copying the record's byte count.
void BM_MemcpyRecordBytes(benchmark::State& state) {
  // recordBytes() runs here, ahead of the loop, and both buffers are filled up front, so the loop
  // times the copy alone.
  const std::vector<uint8_t> source(recordBytes(), 1);
  std::vector<uint8_t> copy(source.size(), 0);
  for (auto _ : state) {
    std::memcpy(copy.data(), source.data(), source.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_MemcpyRecordBytes)->Unit(benchmark::kMillisecond);

} // namespace
