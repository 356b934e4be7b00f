//===- bench/adaptors/SevenZipReadBench.cpp - Reading the items of a package ===//
//
// A solid package of 200 items (OBJ-like text and some incompressible
// binaries, about 4 MB unpacked) made with 7zz. Peers: one `bsdtar -xf` of the
// whole package into a folder (a process start included), the same to
// standard output, and libarchive's raw read of every item in one pass (the
// floor under our reader, which uses libarchive).
//
// Rows use wall time: bsdtar runs in a child process.
//
//===----------------------------------------------------------------------===//
#include "adaptors/SevenZipArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

constexpr int kItemCount = 200;

std::string itemBytes(int i) {
  std::string bytes;
  uint32_t state = 7919u * static_cast<uint32_t>(i + 1);
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  if (i % 10 == 9) {
    // A texture-like binary: compresses poorly.
    bytes.resize(8 * 1024 + next() % (48 * 1024));
    for (char& byte : bytes)
      byte = static_cast<char>(next());
    return bytes;
  }
  const size_t lines = 200 + next() % 1200;
  for (size_t line = 0; line < lines; ++line)
    bytes += "v " + std::to_string(next() % 10000) + "." + std::to_string(next() % 1000) + " " +
             std::to_string(next() % 10000) + " " + std::to_string(next() % 100) + "\n";
  return bytes;
}

std::string shellQuoted(const std::string& text) {
  return "'" + text + "'";
}

// The package, made once, and its items in listing order.
struct Package {
  Package() {
    std::string pattern = (fs::temp_directory_path() / "vrd-7z-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot create a temporary folder");
    folder = pattern;
    const fs::path contents = folder / "contents";
    for (int i = 0; i < kItemCount; ++i) {
      const fs::path item = contents / ("assets/group" + std::to_string(i % 8)) / ("item" + std::to_string(i) + ".obj");
      fs::create_directories(item.parent_path());
      std::ofstream(item, std::ios::binary) << itemBytes(i);
    }
    archive = (folder / "pkg.qbx").string();
    const std::string command =
        "cd " + shellQuoted(contents.string()) + " && 7zz a -bd -y -ms=on " + shellQuoted(archive) + " . > /dev/null";
    if (std::system(command.c_str()) != 0)
      throw std::runtime_error("7zz failed");
    fs::create_directories(folder / "out");
    const std::wstring widePath(archive.begin(), archive.end());
    for (const std::string& item : listSevenZipFileItems(widePath)) {
      items.emplace_back(item.begin(), item.end());
      unpackedBytes += static_cast<int64_t>(readSevenZipFileEntry(widePath, items.back()).size());
    }
    closeSevenZipArchives();
  }
  ~Package() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  fs::path folder;
  std::string archive;
  std::vector<std::wstring> items;
  int64_t unpackedBytes = 0;
};

const Package& package() {
  static const Package instance;
  return instance;
}

void readAll(benchmark::State& state, const std::vector<std::wstring>& order, bool closeEachTime) {
  const Package& pkg = package();
  const std::wstring archive(pkg.archive.begin(), pkg.archive.end());
  for (auto _ : state) {
    closeSevenZipArchives();
    for (const std::wstring& item : order) {
      if (closeEachTime)
        closeSevenZipArchives();
      benchmark::DoNotOptimize(readSevenZipFileEntry(archive, item));
    }
  }
  state.SetBytesProcessed(state.iterations() * pkg.unpackedBytes);
}

void BM_ReadItemsInListingOrder(benchmark::State& state) {
  readAll(state, package().items, false);
}

// Requests in a random order: items behind the open position reopen the
// archive.
void BM_ReadItemsShuffled(benchmark::State& state) {
  std::vector<std::wstring> order = package().items;
  std::mt19937 random(20261217);
  std::shuffle(order.begin(), order.end(), random);
  readAll(state, order, false);
}

// Every read from a fresh handle, as before the archive was kept open.
void BM_ReadItemsReopeningEach(benchmark::State& state) {
  readAll(state, package().items, true);
}

void runCommand(benchmark::State& state, const std::string& command) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("bsdtar failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * package().unpackedBytes);
}

void BM_BsdtarExtract(benchmark::State& state) {
  const Package& pkg = package();
  runCommand(state, "bsdtar -xf " + shellQuoted(pkg.archive) + " -C " + shellQuoted((pkg.folder / "out").string()));
}

void BM_BsdtarExtractToStdout(benchmark::State& state) {
  runCommand(state, "bsdtar -xOf " + shellQuoted(package().archive) + " > /dev/null");
}

// One pass of libarchive over every item's data, in memory.
void BM_LibarchiveRawRead(benchmark::State& state) {
  const Package& pkg = package();
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    archive* reader = archive_read_new();
    archive_read_support_format_7zip(reader);
    if (archive_read_open_filename(reader, pkg.archive.c_str(), 64 * 1024) != ARCHIVE_OK) {
      state.SkipWithError("cannot open the package");
      archive_read_free(reader);
      break;
    }
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
      std::string bytes;
      for (la_ssize_t n; (n = archive_read_data(reader, buffer.data(), buffer.size())) > 0;)
        bytes.append(buffer.data(), static_cast<size_t>(n));
      benchmark::DoNotOptimize(bytes.data());
    }
    archive_read_free(reader);
  }
  state.SetBytesProcessed(state.iterations() * pkg.unpackedBytes);
}

} // namespace

BENCHMARK(BM_ReadItemsInListingOrder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadItemsShuffled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadItemsReopeningEach)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BsdtarExtract)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BsdtarExtractToStdout)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibarchiveRawRead)->Unit(benchmark::kMillisecond)->UseRealTime();
