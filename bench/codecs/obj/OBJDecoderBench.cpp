//===- bench/codecs/obj/OBJDecoderBench.cpp - Reading OBJ text ------------===//
//
// One generated OBJ text of about 100 MB held in memory: v, vt and vn lines
// of a 1000-column grid, then its triangles in 20 groups of
// "f a/b/c a/b/c a/b/c" faces over the shared lists.
// - BM_OBJDecoder: our decoder from a stream over the bytes to one geometry
//   (20 compact meshes);
// - BM_TinyObjLoadObj: tinyobjloader's LoadObj on a stream over the same
//   bytes, triangulation off (peer; goal: our time at most 1.5 x its time);
// - BM_FromCharsFloor: only the numbers of the text, each field converted
//   with std::from_chars (the conversion every reader has to pay).
//
//===----------------------------------------------------------------------===//
#include "codecs/obj/OBJDecoder.h"

#include "support/InPlaceStreamBuffer.h"

#include "vrd/Init.h"
#include "vrd/Object.h"
#include "vrdx/Geometry.h"
#include "vrdx/Mesh.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <charconv>
#include <istream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t VERTICES = 600000;
constexpr uint32_t FACES = 800000;
constexpr uint32_t GROUPS = 20;
constexpr uint32_t COLUMNS = 1000;

void appendNumber(std::string& text, double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6).ptr;
  text.append(buffer, end);
}

const std::string& objText() {
  static const std::string text = [] {
    std::string t;
    t.reserve(110u << 20);
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> coordinate(-500.0, 500.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const char* keyword : {"v ", "vt ", "vn "}) {
      const int count = keyword[1] == 't' ? 2 : 3;
      for (uint32_t i = 0; i < VERTICES; ++i) {
        t += keyword;
        for (int c = 0; c < count; ++c) {
          if (c > 0)
            t += ' ';
          appendNumber(t, keyword[1] == ' ' ? coordinate(random) : unit(random));
        }
        t += '\n';
      }
    }
    // Triangles over a grid of COLUMNS vertices per row, row by row, as
    // modelling tools write meshes: corners near each other in the lists.
    for (uint32_t f = 0; f < FACES; ++f) {
      if (f % (FACES / GROUPS) == 0)
        t += "g group" + std::to_string(f / (FACES / GROUPS)) + "\n";
      const uint32_t cell = f / 2, row = cell / (COLUMNS - 1), column = cell % (COLUMNS - 1);
      const uint32_t a = row * COLUMNS + column + 1, b = a + 1, c = a + COLUMNS, d = c + 1;
      const uint32_t corners[2][3] = {{a, c, b}, {b, c, d}};
      t += 'f';
      for (uint32_t corner : corners[f % 2]) {
        const std::string i = std::to_string(corner);
        t += ' ' + i + '/' + i + '/' + i;
      }
      t += '\n';
    }
    return t;
  }();
  return text;
}

class Runtime {
public:
  Runtime() { mHandle = vrd::init(nullptr, 0, vrd::LOG_ERROR, nullptr); }
  ~Runtime() {
    if (mHandle != nullptr)
      mHandle->destroy();
  }

private:
  const vrd::Object* mHandle = nullptr;
};

void BM_OBJDecoder(benchmark::State& state) {
  static Runtime runtime;
  const std::string& text = objText();
  for (auto _ : state) {
    vrdtest::InPlaceStreamBuffer buffer(text);
    std::istream stream(&buffer);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    std::wstring warnings;
    obj::OBJDecoder().decode(results, stream, nullptr, L"bench/house.obj", nullptr, warnings);
    const auto* geometry = dynamic_cast<const vrdx::Geometry*>(results.at(0).get());
    if (geometry == nullptr || geometry->getMeshes().size() != GROUPS)
      state.SkipWithError("unexpected geometry");
    benchmark::DoNotOptimize(results);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_OBJDecoder)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TinyObjLoadObj(benchmark::State& state) {
  const std::string& text = objText();
  for (auto _ : state) {
    vrdtest::InPlaceStreamBuffer buffer(text);
    std::istream stream(&buffer);
    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn, err;
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &stream, nullptr, false))
      state.SkipWithError(err.c_str());
    benchmark::DoNotOptimize(shapes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_TinyObjLoadObj)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FromCharsFloor(benchmark::State& state) {
  const std::string& text = objText();
  for (auto _ : state) {
    double sum = 0;
    const char* at = text.data();
    const char* end = text.data() + text.size();
    // The numbers of the v, vt and vn lines: every field after the keyword.
    while (at < end && *at == 'v') {
      while (*at != ' ')
        ++at;
      while (*at == ' ') {
        double value = 0;
        at = std::from_chars(at + 1, end, value).ptr;
        sum += value;
      }
      ++at; // the line feed
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_FromCharsFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
