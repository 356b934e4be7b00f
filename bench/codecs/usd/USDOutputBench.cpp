//===- bench/codecs/usd/USDOutputBench.cpp - Packing and delivering a run's files ===//
//
// BM_UsdzWriter / BM_MinizipStored: 200 files of 64 MiB in all into one
// package, through our writer and through minizip with stored entries (no
// alignment), reading the sources in 4 MiB pieces alike.
// BM_StreamToCallbacks / BM_BareChunkLoop: a 1 GiB file into callbacks that
// drop every byte, through streamFileToCallbacks and through a bare
// fread/write loop with the same 128 MiB chunk.
//
//===----------------------------------------------------------------------===//
#include "codecs/usd/USDOutput.h"
#include "codecs/usd/usdio/UsdzWriter.h"

#include "support/NullCallbacks.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times two ways of moving large files, each beside a peer that handles the same input. The input
// is random bytes written once, on first use, into a temporary folder, and both benchmarks of a
// pair share it. They ask for it before their timing loop, so generating it is not measured. The
// folder is a function-local static, so sources and packages stay on disk until the process exits
// normally and the destructor removes them.
constexpr size_t kFiles = 200;
constexpr size_t kTotal = size_t(64) << 20;
constexpr size_t kStreamed = size_t(1) << 30;

struct Folder {
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrd-usd-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and the path may be
    // taken from the string only after the call.
    if (mkdtemp(pattern.data()) == nullptr)
      std::abort();
    path = pattern;
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

Folder& folder() {
  static Folder dir;
  return dir;
}

void writeRandom(const std::filesystem::path& path, size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  // The extra word covers sizes that are not a multiple of 4: 335,545 bytes give 83,886 + 1 words,
  // or 335,548 bytes, so the write below never reads past the vector.
  std::vector<uint32_t> words(size / 4 + 1);
  for (uint32_t& word : words)
    word = random();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(words.data()), std::streamsize(size));
}

const std::vector<std::filesystem::path>& packageSources() {
  static const std::vector<std::filesystem::path> files = [] {
    std::vector<std::filesystem::path> made;
    for (size_t i = 0; i < kFiles; ++i) {
      made.push_back(folder().path / "src" / ("layer_" + std::to_string(i) + ".usdc"));
      std::filesystem::create_directories(made.back().parent_path());
      // Sizes run from 335,544 to 335,550 bytes, so lengths vary between neighbours, and using the
      // index as seed gives repeatable content that differs from file to file.
      writeRandom(made.back(), kTotal / kFiles + i % 7, uint32_t(i));
    }
    return made;
  }();
  return files;
}

void BM_UsdzWriter(benchmark::State& state) {
  const auto& files = packageSources();
  const std::string package = (folder().path / "ours.usdz").string();
  for (auto _ : state) {
    usdio::UsdzWriter writer = usdio::UsdzWriter::createNew(package);
    for (const auto& file : files)
      if (writer.addFile(file.string(), "assets/" + file.filename().string()).empty())
        state.SkipWithError("addFile failed");
    if (!writer.save())
      state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}
// Rates are based on wall time, so waiting for the disk counts; CPU time alone would leave it out.
BENCHMARK(BM_UsdzWriter)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MinizipStored(benchmark::State& state) {
  const auto& files = packageSources();
  const std::string package = (folder().path / "minizip.zip").string();
  // One buffer serves all iterations. At 4 MiB it is larger than any source, so a file arrives in
  // one fread and the next one returns 0 and ends the loop.
  std::vector<unsigned char> buffer(size_t(4) << 20);
  for (auto _ : state) {
    zipFile zip = zipOpen64(package.c_str(), APPEND_STATUS_CREATE);
    for (const auto& file : files) {
      zip_fileinfo info{};
      const std::string name = "assets/" + file.filename().string();
      // The last two arguments are method 0, which stores the bytes uncompressed, and level 0.
      zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0);
      std::FILE* in = std::fopen(file.c_str(), "rb");
      for (size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;)
        zipWriteInFileInZip(zip, buffer.data(), unsigned(got));
      std::fclose(in);
      zipCloseFileInZip(zip);
    }
    // Closing writes the central directory, so it belongs inside the timed work.
    zipClose(zip, nullptr);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}
BENCHMARK(BM_MinizipStored)->Unit(benchmark::kMillisecond)->UseRealTime();

const std::filesystem::path& streamedFile() {
  static const std::filesystem::path file = [] {
    const std::filesystem::path made = folder().path / "big.usdc";
    writeRandom(made, kStreamed, 157);
    return made;
  }();
  return file;
}

class DroppingCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  uint64_t open(const wchar_t*, vrd::ContentType, const wchar_t*, StringEncoding, OpenMode,
                vrd::Status* status) override {
    *status = vrd::STATUS_OK;
    // A fixed handle is enough because write ignores it; the bare loop passes the same 1 without
    // calling open.
    return 1;
  }
  vrd::Status write(uint64_t, const uint8_t* data, size_t size) override {
    benchmark::DoNotOptimize(data);
    bytes += size;
    return vrd::STATUS_OK;
  }
  using vrdtest::NullSimpleOutputCallbacks::write;
  size_t bytes = 0;
};

void BM_StreamToCallbacks(benchmark::State& state) {
  const std::wstring path = streamedFile().wstring();
  const std::wstring root = folder().path.wstring();
  usd::StreamChunk chunk;
  DroppingCallbacks callbacks;
  for (auto _ : state)
    usd::streamFileToCallbacks(callbacks, {path, vrd::CT_GEOMETRY}, root, chunk);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamed));
}
BENCHMARK(BM_StreamToCallbacks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareChunkLoop(benchmark::State& state) {
  const std::string path = streamedFile().string();
  // Plain new[] leaves the buffer uninitialized, where make_unique would zero it first. With a 128
  // MiB chunk the 1 GiB file takes eight writes per iteration.
  std::unique_ptr<uint8_t[]> chunk(new uint8_t[usd::StreamChunk::kDefaultSize]);
  DroppingCallbacks callbacks;
  for (auto _ : state) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    for (size_t got; (got = std::fread(chunk.get(), 1, usd::StreamChunk::kDefaultSize, in)) > 0;)
      callbacks.write(1, chunk.get(), got);
    std::fclose(in);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kStreamed));
}
BENCHMARK(BM_BareChunkLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
