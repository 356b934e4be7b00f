//===- bench/atlases/AtlasBench.cpp - Texture packing and atlas building --===//
//
// Packing: 10,000 random regions into 2048² atlases with the grid packer and
// with stb_rect_pack (looped over atlases) on the same power-of-two sizes.
// Building: 300 distinct 256² RGBA8 textures into 2048² atlases, against a
// bare memcpy of the same pixels; then a second pass that only reuses.
//
//===----------------------------------------------------------------------===//
#include "core/atlases/TextureAtlasBuilder.h"
#include "core/materials/PlenwickShader.h"
#include "util/SimpleTexture.h"
#include "util/TexturePacker.h"

#include <benchmark/benchmark.h>
#include <stb_rect_pack.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

using Dim = util::ITexturePacker::Dimension;

// The fixed seed gives both packers the same regions. Sides are drawn evenly on a logarithmic
// scale from 8 to 512, so each doubling is equally likely: 8 to 16 comes up as often as 256 to
// 512, about one time in six. Braced initialization evaluates left to right, so the width is
// always drawn before the height.
std::vector<Dim> randomRegions() {
  std::mt19937 rng(42);
  std::uniform_real_distribution<double> side(std::log(8.0), std::log(512.0));
  std::vector<Dim> dims;
  for (int i = 0; i < 10000; ++i)
    dims.push_back(Dim{static_cast<uint32_t>(std::exp(side(rng))), static_cast<uint32_t>(std::exp(side(rng))), 4});
  // Done here, outside the timed loops, so that neither row pays for the adjustment and both pack
  // the same sizes.
  util::TexturePackerI3s().adjustDimensions(dims);
  return dims;
}

void BM_PackGridPacker10k(benchmark::State& state) {
  const std::vector<Dim> dims = randomRegions();
  std::vector<Dim> atlases;
  std::vector<util::ITexturePacker::Rectangle> rects;
  for (auto _ : state) {
    util::TexturePackerI3s().pack(2048, 2048, dims, atlases, rects);
    benchmark::DoNotOptimize(rects.data());
  }
  // The number of atlases from the last iteration. Read it beside the time: a faster packer that
  // needs more atlases has not simply won.
  state.counters["atlases"] = static_cast<double>(atlases.size());
}
BENCHMARK(BM_PackGridPacker10k)->Unit(benchmark::kMillisecond);

// The peer: stb_rect_pack fills one atlas, what is left goes to the next.
void BM_PackStbRectPack10k(benchmark::State& state) {
  const std::vector<Dim> dims = randomRegions();
  size_t atlases = 0;
  // One node per pixel of atlas width. With fewer nodes than the width, stb_rect_pack may round
  // widths up and so pack less tightly.
  std::vector<stbrp_node> nodes(2048);
  for (auto _ : state) {
    // Built again in each iteration because stbrp_pack_rects writes positions and was_packed into
    // the array. This copy is part of the measured time.
    std::vector<stbrp_rect> left(dims.size());
    for (size_t i = 0; i < dims.size(); ++i)
      left[i] = stbrp_rect{static_cast<int>(i),
                           static_cast<stbrp_coord>(dims[i].width),
                           static_cast<stbrp_coord>(dims[i].height),
                           0,
                           0,
                           0};
    atlases = 0;
    // Each round starts an empty atlas and carries over what did not fit. The loop ends only if
    // every region fits into an empty 2048 by 2048 atlas; a larger one would be left over in every
    // round.
    while (!left.empty()) {
      stbrp_context context;
      stbrp_init_target(&context, 2048, 2048, nodes.data(), static_cast<int>(nodes.size()));
      stbrp_pack_rects(&context, left.data(), static_cast<int>(left.size()));
      std::vector<stbrp_rect> next;
      for (const stbrp_rect& r : left)
        if (!r.was_packed)
          next.push_back(r);
      ++atlases;
      left.swap(next);
    }
    benchmark::DoNotOptimize(atlases);
  }
  state.counters["atlases"] = static_cast<double>(atlases);
}
BENCHMARK(BM_PackStbRectPack10k)->Unit(benchmark::kMillisecond);

// The three vectors run in parallel: mesh i and material i belong to texture i, and the benchmarks
// rely on equal indices.
struct Scene {
  std::vector<std::shared_ptr<const util::Texture>> textures;
  std::vector<std::shared_ptr<const util::Mesh>> meshes;
  std::vector<util::Material> materials;
};

// Built on the first call and shared afterwards. The benchmarks call it before their timed loops,
// so the setup is not measured.
const Scene& scene() {
  static const Scene s = [] {
    vrd::definePlenwickShader();
    Scene scene;
    const uint64_t diffuse = util::Shader::getDefaultShader().getKeyIndex(L"diffuseMap");
    for (uint32_t t = 0; t < 300; ++t) {
      auto* pixels = new uint8_t[256 * 256 * 4];
      for (uint32_t k = 0; k < 256 * 256 * 4; ++k)
        pixels[k] = static_cast<uint8_t>(k * 31 + t * 17);
      auto texture = std::make_shared<util::SimpleTexture>(L"t" + std::to_wstring(t), 256, 256, 4, pixels);
      // One quad whose corners 0 to 3 use the UV entries 0 to 3 of layer 0. With the unit square
      // set as UV set 0 below, the face covers its whole texture and stays within 0 to 1.
      util::MeshFace face(util::IndexList{0, 1, 2, 3});
      const uint32_t uv[] = {0, 1, 2, 3};
      face.mIndexLayers.setLayer(0, uv, 4);
      auto mesh = std::make_shared<util::Mesh>(
          "q", std::vector<util::Vector3<double>>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
          std::vector<util::MeshFace>{face});
      mesh->mUVSets[0] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      util::Material material(util::Shader::getDefaultShader());
      material.setTextureArrayItem(diffuse, 0, texture, texture->getName());
      scene.textures.push_back(texture);
      scene.meshes.push_back(mesh);
      scene.materials.push_back(material);
    }
    return scene;
  }();
  return s;
}

void BM_ProcessBuild300Textures(benchmark::State& state) {
  const Scene& s = scene();
  for (auto _ : state) {
    // A new builder per iteration, so that each one builds its atlases from nothing; a builder
    // kept across iterations would measure reuse, as BM_ProcessSecondPass does on purpose.
    vrd::TextureAtlasBuilder builder(2048, 2048, true, false);
    vrd::TextureAtlasBuilder::MeshCopies meshes;
    vrd::TextureAtlasBuilder::MaterialCopies materials;
    vrd::TextureAtlasBuilder::TextureRegions regions;
    benchmark::DoNotOptimize(
        builder.process(s.meshes, s.materials, meshes, materials, regions, nullptr, true, false, 0));
  }
  // 300 * 256 * 256 * 4 is 78,643,200 bytes per iteration, the same figure as in the memcpy row,
  // so the two throughputs compare directly.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 300 * 256 * 256 * 4);
}
BENCHMARK(BM_ProcessBuild300Textures)->Unit(benchmark::kMillisecond);

// The baseline: copying the same pixels once.
void BM_MemcpyOf300Textures(benchmark::State& state) {
  const Scene& s = scene();
  // The vector zeroes its memory here, so the first touch of these pages falls outside the timed
  // loop. Texture t is copied to offset t * 262,144.
  std::vector<uint8_t> out(300u * 256 * 256 * 4);
  for (auto _ : state) {
    for (size_t t = 0; t < s.textures.size(); ++t)
      std::memcpy(out.data() + t * 256 * 256 * 4, s.textures[t]->getData()->mData, 256 * 256 * 4);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 300 * 256 * 256 * 4);
}
BENCHMARK(BM_MemcpyOf300Textures)->Unit(benchmark::kMillisecond);

// A second pass over the same textures serves every use from the first
// pass's placements.
void BM_ProcessSecondPass(benchmark::State& state) {
  const Scene& s = scene();
  // Must not exceed the 300 entries of the scene, or the iterator ranges below run past the end.
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<std::shared_ptr<const util::Mesh>> meshes(s.meshes.begin(), s.meshes.begin() + n);
  const std::vector<util::Material> materials(s.materials.begin(), s.materials.begin() + n);
  // Lives outside the loop because its placements are what the timed passes reuse.
  vrd::TextureAtlasBuilder builder(2048, 2048, true, false);
  {
    // The untimed first pass. Its output containers go away with this block, while the builder
    // keeps its state.
    vrd::TextureAtlasBuilder::MeshCopies m;
    vrd::TextureAtlasBuilder::MaterialCopies mat;
    vrd::TextureAtlasBuilder::TextureRegions reg;
    builder.process(meshes, materials, m, mat, reg, nullptr, true, false, 0);
  }
  for (auto _ : state) {
    vrd::TextureAtlasBuilder::MeshCopies m;
    vrd::TextureAtlasBuilder::MaterialCopies mat;
    vrd::TextureAtlasBuilder::TextureRegions reg;
    benchmark::DoNotOptimize(builder.process(meshes, materials, m, mat, reg, nullptr, true, false, 0));
  }
  // Gives Complexity() the input size, so that the times for 75, 150 and 300 textures can be
  // fitted to a growth curve.
  state.SetComplexityN(static_cast<int64_t>(n));
}
BENCHMARK(BM_ProcessSecondPass)->Arg(75)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond)->Complexity();

} // namespace

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
