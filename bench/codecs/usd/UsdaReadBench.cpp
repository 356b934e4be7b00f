//===- bench/codecs/usd/UsdaReadBench.cpp - USDA text of a 10^6-triangle mesh read ===//
//
// One layer written once as text: a mesh of 1000 x 500 quads cut into
// 10^6 triangles, with points, counts, indices, vertex normals and one
// vertex uv primvar.
//
//   BM_UsdaRead    UsdaReader::read of the text into the model;
//   BM_UsdaFloor   std::from_chars over every number of the same text;
//   BM_ThreeParse  three.js USDLoader parsing the same file in a Node
//                  process that times its own parse (manual time).
//
//===----------------------------------------------------------------------===//
#include "BenchAttribute.h"

#include "codecs/usd/usdio/UsdaReader.h"
#include "codecs/usd/usdio/UsdaWriter.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int W = 1000;
constexpr int H = 500;

using usdbench::attribute;

const std::string& text() {
  static const std::string t = [] {
    std::vector<float> points, normals, uvs;
    std::vector<int64_t> counts, indices;
    for (int y = 0; y <= H; ++y)
      for (int x = 0; x <= W; ++x) {
        points.insert(points.end(), {x * 0.1f, y * 0.1f, static_cast<float>((x * 7 + y * 3) % 11) * 0.01f});
        normals.insert(normals.end(), {0.0f, 0.0f, 1.0f});
        uvs.insert(uvs.end(), {static_cast<float>(x) / W, static_cast<float>(y) / H});
      }
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int64_t a = y * (W + 1) + x;
        counts.insert(counts.end(), {3, 3});
        indices.insert(indices.end(), {a, a + 1, a + W + 2, a, a + W + 2, a + W + 1});
      }
    usdio::Layer layer;
    layer.defaultPrim = "World";
    layer.metersPerUnit = 1.0;
    layer.upAxis = "Y";
    usdio::PrimSpec& world = layer.rootPrims.emplace_back();
    world.name = "World";
    world.typeName = "Xform";
    usdio::PrimSpec& prim = world.children.emplace_back();
    prim.name = "Grid";
    prim.typeName = "Mesh";
    prim.properties.emplace_back(attribute("faceVertexCounts", "int[]", usdio::Value::make("int[]", counts)));
    prim.properties.emplace_back(attribute("faceVertexIndices", "int[]", usdio::Value::make("int[]", indices)));
    usdio::AttributeSpec n = attribute("normals", "normal3f[]", usdio::Value::make("normal3f[]", normals));
    n.interpolation = "vertex";
    prim.properties.emplace_back(n);
    prim.properties.emplace_back(attribute("points", "point3f[]", usdio::Value::make("point3f[]", points)));
    usdio::AttributeSpec st = attribute("primvars:st", "texCoord2f[]", usdio::Value::make("texCoord2f[]", uvs));
    st.interpolation = "vertex";
    prim.properties.emplace_back(st);
    return usdio::UsdaWriter::write(layer);
  }();
  return t;
}

void BM_UsdaRead(benchmark::State& state) {
  const std::string& t = text();
  for (auto _ : state) {
    usdio::Layer layer = usdio::UsdaReader::read(t, "grid.usda");
    benchmark::DoNotOptimize(layer.rootPrims.size());
  }
  state.counters["MB"] = static_cast<double>(t.size()) / 1e6;
}
BENCHMARK(BM_UsdaRead)->Unit(benchmark::kMillisecond);

bool isNumberStart(char c) {
  return (c >= '0' && c <= '9') || c == '-';
}

void BM_UsdaFloor(benchmark::State& state) {
  const std::string& t = text();
  size_t numbers = 0;
  for (auto _ : state) {
    double sum = 0;
    numbers = 0;
    const char* p = t.data();
    const char* end = p + t.size();
    while (p < end) {
      // A number starts after a separator, never inside a name ("float3").
      if (isNumberStart(*p) && (p == t.data() || p[-1] == ' ' || p[-1] == '(' || p[-1] == '[')) {
        double v;
        const auto r = std::from_chars(p, end, v);
        if (r.ec == std::errc()) {
          sum += v;
          ++numbers;
          p = r.ptr;
          continue;
        }
      }
      ++p;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["numbers"] = static_cast<double>(numbers);
}
BENCHMARK(BM_UsdaFloor)->Unit(benchmark::kMillisecond);

void BM_ThreeParse(benchmark::State& state) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vrd-bench-usda-grid.usda";
  std::ofstream(file, std::ios::binary) << text();
  const std::string command =
      std::string(VRD_BENCH_NODE) + " '" + VRD_BENCH_USD_PARSE_SCRIPT + "' '" + file.string() + "' 1";
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    char line[64] = {};
    const bool read = pipe != nullptr && std::fgets(line, sizeof(line), pipe) != nullptr;
    if (pipe != nullptr)
      pclose(pipe);
    if (!read) {
      state.SkipWithError("node or three.js is missing");
      break;
    }
    state.SetIterationTime(std::strtod(line, nullptr) / 1e3);
  }
  std::filesystem::remove(file);
}
BENCHMARK(BM_ThreeParse)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace
