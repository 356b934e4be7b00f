//===- bench/codecs/unreal/MeshFileBench.cpp - Datasmith mesh files -------===//
//
// BM_MeshFile fills an FDatasmithMesh of 10^6 triangles (a vertex grid, a
// normal per corner, two texture channels) through its setters and writes
// it with ExportToUObject; BM_CopyAndWrite copies the same arrays and writes
// the same number of bytes with one fwrite: the floor of any writer.
//
//===----------------------------------------------------------------------===//
#include "codecs/unreal/ds/Mesh.h"
#include "codecs/unreal/ds/MeshExporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace unreal::ds;

// Measures writing one large grid mesh to disk through the Datasmith classes against a plain copy
// and fwrite of equivalent arrays. source() builds the arrays once and both benchmarks read them
// without changing them. folder() makes one temporary directory per process, where each benchmark
// overwrites its own file on every iteration. Filling the mesh and copying the arrays are inside
// the timed loops, while the file sizes are read after them.
constexpr int SIDE = 708; // 707^2 * 2 = 999,698 triangles

struct Source {
  std::vector<float> positions;
  // Four ints per triangle: three vertex indices, then the extra value that SetFace takes last,
  // here 0.
  std::vector<int32_t> faces;
  // Three floats per triangle corner, in face order, so a vertex shared by six triangles has six
  // normals here.
  std::vector<float> normals;
  std::vector<double> uvs;
};

const Source& source() {
  static const Source s = []() {
    Source r;
    for (int y = 0; y < SIDE; ++y)
      for (int x = 0; x < SIDE; ++x) {
        r.positions.insert(r.positions.end(), {100.0f * x, 0.0f, 100.0f * y});
        r.uvs.insert(r.uvs.end(), {x / double(SIDE), -y / double(SIDE)});
      }
    for (int y = 0; y + 1 < SIDE; ++y)
      for (int x = 0; x + 1 < SIDE; ++x) {
        const int a = y * SIDE + x;
        // With SIDE vertices per row, the first quad gives (0, 1, 708) and (1, 709, 708). The
        // loops stop one short of SIDE because the last row and column start no quad.
        r.faces.insert(r.faces.end(), {a, a + 1, a + SIDE, 0, a + 1, a + SIDE + 1, a + SIDE, 0});
      }
    // Size / 4 is the triangle count, and 9 is three corners of three floats: 999,698 triangles
    // need 8,997,282 floats. The loop below then sets each y component, starting at index 1.
    r.normals.assign(r.faces.size() / 4 * 9, 0.0f);
    for (std::size_t i = 1; i < r.normals.size(); i += 3)
      r.normals[i] = 1.0f;
    return r;
  }();
  return s;
}

std::filesystem::path folder() {
  static const std::filesystem::path f = []() {
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string
    // that ends with them.
    std::string pattern = (std::filesystem::temp_directory_path() / "vrd-bench-unreal-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("mkdtemp failed");
    return std::filesystem::path(pattern);
  }();
  return f;
}

void BM_MeshFile(benchmark::State& state) {
  const Source& s = source();
  const std::wstring out = folder().wstring();
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    FDatasmithMesh mesh;
    const int32_t vertices = static_cast<int32_t>(s.positions.size() / 3);
    const int32_t faces = static_cast<int32_t>(s.faces.size() / 4);
    mesh.SetVerticesCount(vertices);
    for (int32_t i = 0; i < vertices; ++i)
      mesh.SetVertex(i, s.positions[3 * i], s.positions[3 * i + 1], s.positions[3 * i + 2]);
    mesh.SetFacesCount(faces);
    for (int32_t f = 0; f < faces; ++f)
      mesh.SetFace(f, s.faces[4 * f], s.faces[4 * f + 1], s.faces[4 * f + 2], s.faces[4 * f + 3]);
    for (int32_t k = 0; k < 3 * faces; ++k)
      mesh.SetNormal(k, s.normals[3 * k], s.normals[3 * k + 1], s.normals[3 * k + 2]);
    mesh.SetUVChannelsCount(2);
    for (int32_t c = 0; c < 2; ++c) {
      mesh.SetUVCount(c, vertices);
      for (int32_t j = 0; j < vertices; ++j)
        mesh.SetUV(c, j, s.uvs[2 * j], s.uvs[2 * j + 1]);
      // There is one uv per vertex, so the vertex indices serve as uv indices too; the fourth int
      // of each face is left out. Both channels get the same data.
      for (int32_t f = 0; f < faces; ++f)
        mesh.SetFaceUV(f, c, s.faces[4 * f], s.faces[4 * f + 1], s.faces[4 * f + 2]);
    }
    FDatasmithMeshExporter exporter;
    const auto element = exporter.ExportToUObject(out.c_str(), L"grid", mesh, &mesh, EDSExportLightmapUV(2));
    if (!element)
      state.SkipWithError("the mesh file was not written");
    benchmark::DoNotOptimize(element);
  }
  bytes = std::filesystem::file_size(folder() / "grid.udsmesh");
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MeshFile)->Unit(benchmark::kMillisecond);

void BM_CopyAndWrite(benchmark::State& state) {
  const Source& s = source();
  const std::filesystem::path path = folder() / "floor.bin";
  for (auto _ : state) {
    // The arrays the mesh file holds: positions, faces, normals, two uv
    // channels with their face indices.
    std::vector<float> positions = s.positions;
    std::vector<int32_t> faces = s.faces;
    std::vector<float> normals = s.normals;
    std::vector<double> uvs0 = s.uvs;
    std::vector<double> uvs1 = s.uvs;
    std::vector<int32_t> faceUVs0(s.faces.size() / 4 * 3);
    std::vector<int32_t> faceUVs1(s.faces.size() / 4 * 3);
    for (std::size_t f = 0; f < s.faces.size() / 4; ++f)
      for (int k = 0; k < 3; ++k)
        faceUVs0[3 * f + k] = faceUVs1[3 * f + k] = s.faces[4 * f + k];
    std::vector<char> block;
    // The exact final size, so no append reallocates: 4 bytes for each float and int, and 16 per
    // uv value because two channels of 8-byte doubles are written. For this grid that is
    // 98,032,664 bytes.
    block.reserve(4 * (positions.size() + faces.size() + normals.size() + 2 * faceUVs0.size()) + 16 * uvs0.size());
    auto append = [&block](const auto& v) {
      const char* p = reinterpret_cast<const char*>(v.data());
      block.insert(block.end(), p, p + v.size() * sizeof(v[0]));
    };
    append(positions);
    append(faces);
    append(normals);
    append(uvs0);
    append(faceUVs0);
    append(uvs1);
    append(faceUVs1);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // With an element size of 1, fwrite returns a byte count, so a short write is caught as well
    // as a failed open.
    if (file == nullptr || std::fwrite(block.data(), 1, block.size(), file) != block.size())
      state.SkipWithError("the floor file was not written");
    if (file != nullptr)
      std::fclose(file);
    benchmark::DoNotOptimize(block.data());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_CopyAndWrite)->Unit(benchmark::kMillisecond);

} // namespace
