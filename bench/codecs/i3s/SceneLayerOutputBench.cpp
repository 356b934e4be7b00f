//===- bench/codecs/i3s/SceneLayerOutputBench.cpp - Packages and string fields
//
// The package writer with 2,000 stored entries of 1 KiB to 1 MiB (256 MiB
// in all) streamed into callbacks that drop the data, against the floor:
// minizip writing the same stored entries into a file and the file read
// back in 50 MiB chunks (aim ≤ 1.2×). The string serializer over 10^6
// features against the bare UTF-8 conversion of the same strings (aim ≤ 2×).
//
//===----------------------------------------------------------------------===//
#include "codecs/i3s/AttributeSerializers.h"
#include "codecs/i3s/SceneLayerWriters.h"

#include "support/NullCallbacks.h"

#include "util/StringConversion.h"
#include "vrdx/Reports.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Runs two pairs of benchmarks, each a serializer beside the least work that could do the same
// job. The package pair writes the same entry sizes, names and bytes from entrySizes() and
// payload(), one side into callbacks and the other through a temporary file. The string pair walks
// the same list from features(). These inputs are function-local statics, built on first use and
// never changed afterwards, so both sides of a pair see identical data.
constexpr size_t TOTAL = size_t{256} << 20;
constexpr size_t ENTRIES = 2000;

// Entry sizes log-uniform in [1 KiB, 1 MiB], scaled to TOTAL.
const std::vector<size_t>& entrySizes() {
  // A fixed seed, so a given build draws the same sizes in every run and results stay comparable.
  static const std::vector<size_t> sizes = [] {
    std::mt19937 random(9);
    // Exponents of two: 2^10 is 1 KiB and 2^20 is 1 MiB, so small entries are as frequent as large
    // ones on the log scale.
    std::uniform_real_distribution<double> exponent(10.0, 20.0);
    std::vector<double> raw(ENTRIES);
    double sum = 0;
    for (double& r : raw)
      sum += r = std::pow(2.0, exponent(random));
    std::vector<size_t> out;
    size_t total = 0;
    for (const double r : raw) {
      // Scaling can push a size below 1 KiB, and the clamp lifts it back. The upper bound also
      // equals the length of payload(), so no entry reads past its end.
      const size_t s = std::clamp<size_t>(static_cast<size_t>(r * TOTAL / sum), 1024, 1 << 20);
      out.push_back(s);
      total += s;
    }
    // The last entry takes up what rounding and clamping left short: a total 900 bytes under TOTAL
    // turns a last size of 5,000 into 5,900. With an overshoot, min makes the difference 0, which
    // avoids unsigned wrap-around and leaves the size alone.
    out.back() = std::clamp<size_t>(out.back() + TOTAL - std::min(total, TOTAL), 1024, 1 << 20);
    return out;
  }();
  return sizes;
}

const std::vector<uint8_t>& payload() {
  // Each entry is a prefix of this one buffer. The content has no influence on stored entries,
  // which are not compressed.
  static const std::vector<uint8_t> bytes(1 << 20, 0x5A);
  return bytes;
}

class DroppingCallbacks : public vrdtest::NullSimpleOutputCallbacks {
public:
  uint64_t open(const wchar_t*, vrd::ContentType, const wchar_t*, StringEncoding, OpenMode, vrd::Status* s) override {
    // The caller may pass no status pointer. The handle 1 returned below is the same for every
    // open, as write and close ignore it.
    if (s != nullptr)
      *s = vrd::STATUS_OK;
    return 1;
  }
  vrd::Status write(uint64_t, const uint8_t*, size_t size) override {
    received += size;
    return vrd::STATUS_OK;
  }
  vrd::Status close(uint64_t, const size_t*, size_t) override { return vrd::STATUS_OK; }
  size_t received = 0;
};

void PackageWriterEntries(benchmark::State& state) {
  for (auto _ : state) {
    // Declared before the writer, which is given a reference to it, so it is destroyed after the
    // writer.
    DroppingCallbacks callbacks;
    i3s::PackageWriter writer(L"bench.slpk", callbacks, false);
    // begin comes before the first entry and finish after the last one.
    writer.begin();
    size_t i = 0;
    for (const size_t size : entrySizes())
      (void)writer.writeBinary(L"nodes/" + std::to_wstring(i++) + L"/geometries/0.bin", payload().data(), size, false);
    writer.finish();
    benchmark::DoNotOptimize(callbacks.received);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TOTAL));
}

void MinizipFileFloor(benchmark::State& state) {
  const std::string path = (std::filesystem::temp_directory_path() / "vrd-bench-floor.zip").string();
  // 50 * 1,048,576 bytes, allocated once outside the loop so that the floor does not pay for it in
  // each pass.
  std::vector<uint8_t> chunk(52428800);
  for (auto _ : state) {
    // APPEND_STATUS_CREATE starts the file afresh, so passes do not pile up in one growing
    // archive.
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
      throw std::runtime_error("cannot open " + path);
    size_t i = 0;
    zip_fileinfo info{};
    for (const size_t size : entrySizes()) {
      // The same names as in PackageWriterEntries, so both archives carry headers with names of
      // equal length.
      const std::string name = "nodes/" + std::to_string(i++) + "/geometries/0.bin";
      (void)zipOpenNewFileInZip4_64(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, -MAX_WBITS,
                                    DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 1u << 11, 0);
      (void)zipWriteInFileInZip(zip, payload().data(), static_cast<unsigned>(size));
      (void)zipCloseFileInZip(zip);
    }
    (void)zipClose(zip, nullptr);
    // Opened only after zipClose has written the central directory, so the read covers the
    // finished archive.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    size_t received = 0;
    // A short last chunk still counts; the loop ends when fread returns 0. An archive of a little
    // over 256 MiB takes five full chunks and one partial one.
    for (size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0;)
      received += n;
    std::fclose(file);
    benchmark::DoNotOptimize(received);
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * TOTAL));
}

constexpr size_t FEATURES = 1000000;

// Feature names and a few non-ASCII texts, one string report per feature.
const i3s::FeatureReports& features() {
  static const i3s::FeatureReports list = [] {
    i3s::FeatureReports out;
    out.reserve(FEATURES);
    // One key string shared by all the reports, which keeps a million copies of it out of memory.
    const auto key = std::make_shared<const std::wstring>(L"name");
    for (size_t i = 0; i < FEATURES; ++i) {
      auto reports = std::make_shared<vrdx::Reports>();
      // Every fifth name has a character that takes two bytes in UTF-8: i = 0 gives the Zürich
      // form, i = 1 gives "Lot 1". The conversion thus meets both pure ASCII and mixed text.
      reports->mStrings.emplace_back(
          key, std::make_shared<const std::wstring>((i % 5 == 0 ? L"Z\u00FCrich Lot " : L"Lot ") + std::to_wstring(i)));
      out.push_back(reports);
    }
    return out;
  }();
  return list;
}

void StringSerializerFeatures(benchmark::State& state) {
  const i3s::StringSerializer serializer;
  (void)features(); // built before the clock runs
  for (auto _ : state) {
    // The field name equals the key stored in every report, so each feature has a value to
    // serialize.
    const std::vector<uint8_t> buffer = serializer.serialize(L"name", features());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * FEATURES));
}

void Utf8ConversionFloor(benchmark::State& state) {
  (void)features();
  for (auto _ : state) {
    size_t bytes = 0;
    for (const std::shared_ptr<vrdx::Reports>& reports : features()) {
      // Index 0 is valid because features() puts exactly one string into each report. The
      // conversion makes a new string per feature and joins nothing, which is what makes it the
      // floor.
      const std::string text = util::toUTF8FromUTF16(*reports->mStrings[0].second);
      bytes += text.size();
      benchmark::DoNotOptimize(text.data());
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * FEATURES));
}

BENCHMARK(PackageWriterEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(MinizipFileFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(StringSerializerFeatures)->Unit(benchmark::kMillisecond);
BENCHMARK(Utf8ConversionFloor)->Unit(benchmark::kMillisecond);

} // namespace
