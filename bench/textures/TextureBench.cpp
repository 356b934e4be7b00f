//===- bench/textures/TextureBench.cpp - MD5 and raw texture decoding -----===//
//
// Baselines: OpenSSL's MD5 (EVP_Digest with EVP_md5) over the same 64 MiB
// buffer, and a bare istream::read of the same 4096 x 4096 RGBA8 bytes into a
// new[] buffer, alone and followed by the MD5 that every decoded texture
// carries. Freed memory stays in the heap (page faults on the shared
// machine would otherwise dominate both sides).
//
//===----------------------------------------------------------------------===//
#include "core/decoders/RawTextureDecoder.h"
#include "util/MD5.h"
#include "vrdx/Texture.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>

namespace {

constexpr size_t kDigestBytes = size_t{64} << 20;
constexpr uint32_t kSide = 4096;
constexpr size_t kTextureBytes = size_t{kSide} * kSide * 4;

const std::string& randomBytes() {
  static const std::string bytes = [] {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    std::mt19937_64 random(20261217);
    std::string b(kDigestBytes, '\0');
    for (size_t i = 0; i + 8 <= b.size(); i += 8) {
      const uint64_t v = random();
      std::memcpy(&b[i], &v, 8);
    }
    return b;
  }();
  return bytes;
}

void BM_ComputeMD5(benchmark::State& state) {
  const std::string& bytes = randomBytes();
  uint8_t digest[16];
  for (auto _ : state) {
    util::computeMD5(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ComputeMD5)->Unit(benchmark::kMillisecond);

void BM_OpenSSLMD5(benchmark::State& state) {
  const std::string& bytes = randomBytes();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  for (auto _ : state) {
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_OpenSSLMD5)->Unit(benchmark::kMillisecond);

void BM_RawDecode4096RGBA8(benchmark::State& state) {
  std::istringstream stream(randomBytes().substr(0, kTextureBytes));
  vrdx::RawTextureDecoder decoder;
  const std::wstring key = L"memory://1/1.raw?width=4096&height=4096&format=4";
  std::wstring warnings;
  for (auto _ : state) {
    stream.clear();
    stream.seekg(0);
    std::vector<std::shared_ptr<vrdx::Content>> results;
    decoder.decode(results, stream, nullptr, key, nullptr, warnings);
    benchmark::DoNotOptimize(results.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextureBytes));
}
BENCHMARK(BM_RawDecode4096RGBA8)->Unit(benchmark::kMillisecond);

void BM_BareIstreamRead(benchmark::State& state) {
  std::istringstream stream(randomBytes().substr(0, kTextureBytes));
  for (auto _ : state) {
    stream.clear();
    stream.seekg(0);
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kTextureBytes]);
    stream.read(reinterpret_cast<char*>(buffer.get()), kTextureBytes);
    benchmark::DoNotOptimize(buffer.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextureBytes));
}
BENCHMARK(BM_BareIstreamRead)->Unit(benchmark::kMillisecond);

// The floor of a decode that must digest what it reads: the bare read plus
// one MD5 pass over the bytes.
void BM_BareReadAndMD5(benchmark::State& state) {
  std::istringstream stream(randomBytes().substr(0, kTextureBytes));
  uint8_t digest[16];
  for (auto _ : state) {
    stream.clear();
    stream.seekg(0);
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kTextureBytes]);
    stream.read(reinterpret_cast<char*>(buffer.get()), kTextureBytes);
    util::computeMD5(buffer.get(), static_cast<uint32_t>(kTextureBytes), digest);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTextureBytes));
}
BENCHMARK(BM_BareReadAndMD5)->Unit(benchmark::kMillisecond);

} // namespace
