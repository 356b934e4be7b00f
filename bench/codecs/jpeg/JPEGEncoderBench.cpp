//===- bench/codecs/jpeg/JPEGEncoderBench.cpp - JPEG encoding and the lossless flip ===//
//
// A 2048 × 2048 RGB8 texture compressed at quality 90 by the JPEG encoder's
// libjpeg part (4:2:0, the library's defaults) and, as the baseline, by
// tjCompress2 with 4:2:0 at the same quality; goal within 1.1×. The
// pass-through's lossless vertical flip of the compressed image against
// tjTransform alone; goal within 1.05×.
//
//===----------------------------------------------------------------------===//
#include "codecs/jpeg/JPEGCompression.h"
#include "codecs/jpeg/JPEGLosslessTransform.h"

#include "vrd/AttributeMap.h"
#include "vrd/AttributeMapBuilder.h"
#include "vrdx/Texture.h"
#include "vrdx/TextureBuilder.h"
#include "vrdx/URI.h"
#include "vrdx/VRDUtils.h"

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Times JPEG compression and the lossless flip, each beside a direct TurboJPEG call on the same
// input. The compression pair starts from the image in pixels(), and the flip pair from the JPEG
// that turboCompress makes of it. Inputs, handles and options are prepared before the timed loops,
// while output buffers are allocated and released inside them, so both sides of a pair pay for
// their own output.
constexpr int kSide = 2048;

// A photo-like image: smooth gradients with some texture.
const std::vector<unsigned char>& pixels() {
  static const std::vector<unsigned char> rgb = [] {
    // 2048 * 2048 * 3 = 12,582,912 bytes. The cast to size_t makes the whole product a size_t
    // computation.
    std::vector<unsigned char> p(static_cast<size_t>(kSide) * kSide * 3);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // Rows are packed without padding, which is why the compress calls can pass a pitch of 0.
        // For y = 1, x = 2 the offset is (2048 + 2) * 3 = 6150.
        unsigned char* q = &p[(static_cast<size_t>(y) * kSide + x) * 3];
        // Stays between 28 and 228, so the cast to a byte never wraps.
        q[0] = static_cast<unsigned char>(128 + 100 * std::sin(x * 0.01) * std::cos(y * 0.013));
        // A fine pattern of 0 to 63 on top of a vertical ramp of 0 to 127, at most 190. It gives
        // the encoder detail to code besides the smooth gradients.
        q[1] = static_cast<unsigned char>((x ^ y) & 0x3F) + static_cast<unsigned char>(y / 16);
        q[2] = static_cast<unsigned char>(255 * x / kSide);
      }
    return p;
  }();
  return rgb;
}

// Throws on failure, having no benchmark state to report to. Both flip benchmarks take their input
// from here.
std::vector<unsigned char> turboCompress() {
  tjhandle handle = tjInitCompress();
  // A null pointer makes tjCompress2 allocate the output itself, and such a buffer must go back
  // through tjFree. The bytes are therefore copied into the vector first.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (tjCompress2(handle, pixels().data(), kSide, 0, kSide, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0) != 0)
    throw std::runtime_error(tjGetErrorStr2(handle));
  std::vector<unsigned char> bytes(out, out + size);
  tjFree(out);
  tjDestroy(handle);
  return bytes;
}

void BM_TurboJPEGCompress(benchmark::State& state) {
  tjhandle handle = tjInitCompress();
  for (auto _ : state) {
    // Reset to null in each pass, so the library allocates anew each time and no freed buffer is
    // handed back to it.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjCompress2(handle, pixels().data(), kSide, 0, kSide, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0) != 0)
      state.SkipWithError(tjGetErrorStr2(handle));
    benchmark::DoNotOptimize(out);
    tjFree(out);
  }
  tjDestroy(handle);
  // Throughput in uncompressed pixel bytes, the same measure as in BM_JPEGEncoderCompress.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_TurboJPEGCompress)->Unit(benchmark::kMillisecond);

void BM_JPEGEncoderCompress(benchmark::State& state) {
  vrdx::TextureBuilder builder;
  // A separate copy, because pixels() belongs to a shared static. The raw pointer goes into the
  // texture below and is not deleted here.
  auto* buffer = new uint8_t[pixels().size()];
  std::copy(pixels().begin(), pixels().end(), buffer);
  const std::shared_ptr<vrdx::Texture> texture = builder.createTextureAndReset(
      vrdx::URI::create(L"memory://bench/texture.png"), kSide, kSide, vrdx::Texture::RGB8, buffer);
  vrdx::VRDUtils::ObjectPtr<vrd::AttributeMapBuilder> optionsBuilder(vrd::AttributeMapBuilder::create());
  // On a scale up to 1, so 0.9 matches the quality of 90 given to tjCompress2.
  optionsBuilder->setFloat(L"textureQuality", 0.9);
  const vrdx::VRDUtils::ObjectPtr<const vrd::AttributeMap> options(optionsBuilder->createAttributeMap());
  for (auto _ : state) {
    // Scoped to the pass, so the result is released before the next one starts, like the tjFree in
    // the baseline.
    const util::FreeingSizedData jpeg = jpeg::encodeTextureToJPEG(*texture, *options);
    benchmark::DoNotOptimize(jpeg.data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 3);
}
BENCHMARK(BM_JPEGEncoderCompress)->Unit(benchmark::kMillisecond);

void BM_TurboJPEGTransformFlip(benchmark::State& state) {
  const std::vector<unsigned char> jpeg = turboCompress();
  tjhandle handle = tjInitTransform();
  tjtransform transform{};
  transform.op = TJXOP_VFLIP;
  // Makes the transform fail if edge blocks could not be flipped exactly. With 4:2:0 the blocks
  // are 16 rows high and 2048 / 16 = 128 leaves no remainder, so this image passes.
  transform.options = TJXOPT_PERFECT;
  for (auto _ : state) {
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (tjTransform(handle, jpeg.data(), jpeg.size(), 1, &out, &size, &transform, 0) != 0)
      state.SkipWithError(tjGetErrorStr2(handle));
    benchmark::DoNotOptimize(out);
    tjFree(out);
  }
  tjDestroy(handle);
  // Here throughput counts compressed input bytes, since a lossless flip never decodes to pixels;
  // the figure cannot be set against the compression benchmarks.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(jpeg.size()));
}
BENCHMARK(BM_TurboJPEGTransformFlip)->Unit(benchmark::kMillisecond);

void BM_JPEGLosslessFlip(benchmark::State& state) {
  const std::vector<unsigned char> jpeg = turboCompress();
  for (auto _ : state) {
    const util::FreeingSizedData flipped =
        jpeg::transformJPEGLossless(jpeg.data(), jpeg.size(), jpeg::TRANSFORM_FLIP_VERTICAL, false);
    // An empty result is how the transform reports that it did not produce an image.
    if (flipped.empty())
      state.SkipWithError("transform refused");
    benchmark::DoNotOptimize(flipped.data);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(jpeg.size()));
}
BENCHMARK(BM_JPEGLosslessFlip)->Unit(benchmark::kMillisecond);

} // namespace
