//===- bench/codecs/common/TextureConversionsBench.cpp - Channel packing ---===//
//
// combineDiffuseOpacity of an RGB8 diffuse and a GREY8 opacity texture of the
// same size (no resizing; 1024² and 4096²) against the bare baseline: one loop
// that interleaves the same bytes into a new RGBA buffer. Both allocate their
// output (at 4096² a fresh 64 MiB block, whose first touch can cost more than
// the loop). The packer should cost at most 4 times the baseline.
// BM_RawTextureConstruction shows what making the result a texture costs by
// itself (the core digests the pixels when a texture is built).
//
//===----------------------------------------------------------------------===//
#include "codecs/common/TextureConversions.h"

#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

struct Inputs {
  std::shared_ptr<vrdx::Texture> diffuse;
  std::shared_ptr<vrdx::Texture> opacity;
};

std::shared_ptr<vrdx::Texture> patternTexture(const wchar_t* uri, uint32_t side, vrdx::Texture::PixelFormat format) {
  const uint64_t size = static_cast<uint64_t>(side) * side * vrdx::Texture::getBytesPerPixel(format);
  auto* buffer = new uint8_t[size];
  for (uint64_t k = 0; k < size; ++k)
    buffer[k] = static_cast<uint8_t>(k * 31 + (k >> 12));
  vrdx::TextureBuilder builder;
  return builder.createTexture(vrdx::URI::create(uri), side, side, format, buffer);
}

const Inputs& inputs(uint32_t side) {
  static std::map<uint32_t, Inputs> made;
  auto it = made.find(side);
  if (it == made.end())
    it = made.emplace(side, Inputs{patternTexture(L"memory:/diffuse.raw", side, vrdx::Texture::RGB8),
                                   patternTexture(L"memory:/opacity.raw", side, vrdx::Texture::GREY8)})
             .first;
  return it->second;
}

void BM_CombineDiffuseOpacity(benchmark::State& state) {
  const auto side = static_cast<uint32_t>(state.range(0));
  const uint64_t pixels = static_cast<uint64_t>(side) * side;
  const Inputs& in = inputs(side);
  for (auto _ : state) {
    common::TextureSetInfo spec{side, side, vrdx::Texture::RGBA8, L"atlas"};
    const auto combined = common::combineDiffuseOpacity(spec, in.diffuse, in.opacity);
    benchmark::DoNotOptimize(combined->getBuffer());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels * 4));
}
BENCHMARK(BM_CombineDiffuseOpacity)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_RawTextureConstruction(benchmark::State& state) {
  const auto side = static_cast<uint32_t>(state.range(0));
  const uint64_t pixels = static_cast<uint64_t>(side) * side;
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[pixels * 4]);
    buffer[0] = 1;
    const auto texture = common::createRawTexture(buffer, side, side, vrdx::Texture::RGBA8, L"atlas");
    benchmark::DoNotOptimize(texture->getBuffer());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels * 4));
}
BENCHMARK(BM_RawTextureConstruction)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_InterleaveBaseline(benchmark::State& state) {
  const auto side = static_cast<uint32_t>(state.range(0));
  const uint64_t pixels = static_cast<uint64_t>(side) * side;
  const uint8_t* rgb = inputs(side).diffuse->getBuffer();
  const uint8_t* alpha = inputs(side).opacity->getBuffer();
  for (auto _ : state) {
    std::unique_ptr<uint8_t[]> out(new uint8_t[pixels * 4]);
    for (uint64_t p = 0; p < pixels; ++p) {
      out[4 * p] = rgb[3 * p];
      out[4 * p + 1] = rgb[3 * p + 1];
      out[4 * p + 2] = rgb[3 * p + 2];
      out[4 * p + 3] = alpha[p];
    }
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels * 4));
}
BENCHMARK(BM_InterleaveBaseline)->Arg(1024)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace
