//===- bench/codecs/usd/UsdSaveBench.cpp - Crate and USDA saves of a 10^6-face mesh ===//
//
// One layer: a mesh of 1000 x 1000 quads with points, counts, indices,
// vertex normals and one face-varying UV primvar with indices.
//
//   BM_CrateSave      CrateWriter::write of the layer, in memory;
//   BM_CrateFloor     LZ4 framing of the same token section plus one copy of
//                     the same array bytes into one buffer;
//   BM_UsdaSave       UsdaWriter::write of the layer;
//   BM_UsdaFloor      std::to_chars of the same numbers into one buffer.
//
//===----------------------------------------------------------------------===//
#include "BenchAttribute.h"

#include "codecs/usd/usdio/CrateCoding.h"
#include "codecs/usd/usdio/CrateWriter.h"
#include "codecs/usd/usdio/Layer.h"
#include "codecs/usd/usdio/UsdaWriter.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds one grid mesh, wraps it in a layer, and compares two writers with hand-written loops that
// handle the same data. The mesh and the layer are function-local statics built on first use and
// then only read, so they are shared by the benchmarks and stay out of the timing. The floors take
// their arrays straight from the mesh, while the writers see them through the layer. An array
// added to one side therefore has to be added to the other, or the comparison no longer holds.
constexpr int N = 1000;

struct Mesh {
  std::vector<float> points, normals, uvs;
  std::vector<int64_t> counts, indices, uvIndices;
};

const Mesh& mesh() {
  static const Mesh m = [] {
    Mesh out;
    for (int y = 0; y <= N; ++y)
      for (int x = 0; x <= N; ++x) {
        // The third coordinate cycles through 0 to 0.10 in steps of 0.01, so the points are not
        // flat: x = 2, y = 0 gives 14 % 11 = 3, hence 0.03.
        out.points.insert(out.points.end(), {x * 0.1f, y * 0.1f, static_cast<float>((x * 7 + y * 3) % 11) * 0.01f});
        out.normals.insert(out.normals.end(), {0.0f, 0.0f, 1.0f});
        out.uvs.insert(out.uvs.end(), {static_cast<float>(x) / N, static_cast<float>(y) / N});
      }
    for (int y = 0; y < N; ++y)
      for (int x = 0; x < N; ++x) {
        // A row has N + 1 vertices but N quads, so the row stride is 1001, not 1000.
        const int64_t a = y * (N + 1) + x;
        out.counts.push_back(4);
        // The corners go around the quad; the first one is 0, 1, 1002, 1001. Swapping the last two
        // would make it cross itself.
        out.indices.insert(out.indices.end(), {a, a + 1, a + N + 2, a + N + 1});
      }
    // UVs were pushed in the same order as the points, one pair per vertex, so the position
    // indices address them too.
    out.uvIndices = out.indices;
    return out;
  }();
  return m;
}

using usdbench::attribute;

const usdio::Layer& layer() {
  static const usdio::Layer l = [] {
    const Mesh& m = mesh();
    usdio::Layer out;
    out.defaultPrim = "World";
    out.metersPerUnit = 1.0;
    out.upAxis = "Y";
    // This reference and the one to the child stay valid because nothing is added to either list
    // afterwards.
    usdio::PrimSpec& world = out.rootPrims.emplace_back();
    world.name = "World";
    world.typeName = "Xform";
    usdio::PrimSpec& prim = world.children.emplace_back();
    prim.name = "Grid";
    prim.typeName = "Mesh";
    prim.properties.emplace_back(attribute("points", "point3f[]", usdio::Value::make("point3f[]", m.points)));
    prim.properties.emplace_back(attribute("faceVertexCounts", "int[]", usdio::Value::make("int[]", m.counts)));
    prim.properties.emplace_back(attribute("faceVertexIndices", "int[]", usdio::Value::make("int[]", m.indices)));
    usdio::AttributeSpec normals = attribute("normals", "normal3f[]", usdio::Value::make("normal3f[]", m.normals));
    normals.interpolation = "vertex";
    // The interpolation has to be set before this line, since emplace_back copies the named
    // attribute into the list.
    prim.properties.emplace_back(normals);
    usdio::AttributeSpec st = attribute("primvars:st", "texCoord2f[]", usdio::Value::make("texCoord2f[]", m.uvs));
    st.interpolation = "faceVarying";
    prim.properties.emplace_back(st);
    prim.properties.emplace_back(attribute("primvars:st:indices", "int[]", usdio::Value::make("int[]", m.uvIndices)));
    return out;
  }();
  return l;
}

void BM_CrateSave(benchmark::State& state) {
  const usdio::Layer& l = layer();
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> out = usdio::CrateWriter::write(l);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_CrateSave)->Unit(benchmark::kMillisecond);

void BM_CrateFloor(benchmark::State& state) {
  const Mesh& m = mesh();
  // The same tokens in the same order, as the section holds them.
  std::string tokens;
  for (const char* t : {"",
                        "World",
                        "Grid",
                        "points",
                        "faceVertexCounts",
                        "faceVertexIndices",
                        "normals",
                        "primvars:st",
                        "primvars:st:indices",
                        "metersPerUnit",
                        "defaultPrim",
                        "upAxis",
                        "Y",
                        "primChildren",
                        "specifier",
                        "typeName",
                        "Xform",
                        "Mesh",
                        "properties",
                        "point3f[]",
                        "custom",
                        "variability",
                        "default",
                        "int[]",
                        "normal3f[]",
                        "interpolation",
                        "vertex",
                        "texCoord2f[]",
                        "faceVarying"}) {
    tokens += t;
    // The terminator counts towards tokens.size(), so the separators are compressed along with the
    // names. The list is written by hand and has to follow any change to the names in layer().
    tokens += '\0';
  }
  // Integers are held as 64-bit values in the mesh but counted at 4 bytes here, the width they are
  // copied at. That gives 8,016,008 floats and 9,000,000 integers, or 68,064,032 bytes.
  const size_t arrayBytes = (m.points.size() + m.normals.size() + m.uvs.size()) * 4 +
                            (m.counts.size() + m.indices.size() + m.uvIndices.size()) * 4;
  for (auto _ : state) {
    std::vector<uint8_t> compressed =
        usdio::compressChunks(reinterpret_cast<const uint8_t*>(tokens.data()), tokens.size());
    // Allocation and zero fill happen in each iteration and are part of the measured floor.
    std::vector<uint8_t> out(arrayBytes);
    uint8_t* p = out.data();
    for (const std::vector<float>* reals : {&m.points, &m.normals, &m.uvs}) {
      std::memcpy(p, reals->data(), reals->size() * 4);
      p += reals->size() * 4;
    }
    for (const std::vector<int64_t>* ints : {&m.counts, &m.indices, &m.uvIndices})
      for (int64_t v : *ints) {
        // The narrowing loses nothing, as the largest index is 1,002,000. It also rules out one
        // memcpy per array as used for the floats.
        const int32_t i = static_cast<int32_t>(v);
        std::memcpy(p, &i, 4);
        p += 4;
      }
    benchmark::DoNotOptimize(compressed.data());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_CrateFloor)->Unit(benchmark::kMillisecond);

void BM_UsdaSave(benchmark::State& state) {
  const usdio::Layer& l = layer();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = usdio::UsdaWriter::write(l);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_UsdaSave)->Unit(benchmark::kMillisecond);

void BM_UsdaFloor(benchmark::State& state) {
  const Mesh& m = mesh();
  for (auto _ : state) {
    // The string starts empty each time without a reserve, so its repeated growth is part of the
    // floor.
    std::string out;
    // 32 characters hold any float in shortest form and any 64-bit integer, which needs at most
    // 20, so the conversions cannot run out of room.
    char buffer[32];
    for (const std::vector<float>* reals : {&m.points, &m.normals, &m.uvs})
      for (float v : *reals) {
        // to_chars writes no terminator; the returned end pointer is what bounds the append. 0.1f
        // comes out as the three characters "0.1".
        out.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), v).ptr);
        out += ' ';
      }
    for (const std::vector<int64_t>* ints : {&m.counts, &m.indices, &m.uvIndices})
      for (int64_t v : *ints) {
        out.append(buffer, std::to_chars(buffer, buffer + sizeof(buffer), v).ptr);
        out += ' ';
      }
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_UsdaFloor)->Unit(benchmark::kMillisecond);

} // namespace
