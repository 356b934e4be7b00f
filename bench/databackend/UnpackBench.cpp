//===- bench/databackend/UnpackBench.cpp - Unpacking a rule package -------===//
//
// vrd::createResolveMap of a 200-entry 7z package (made with 7zz at start)
// into a folder, through the adaptors plug-in's provider and adaptor. Peer:
// libarchive's one-pass extraction of the same package into a folder, the
// floor under the plug-in's reader, which uses libarchive.
//
// Rows use wall time; every iteration starts from an empty folder. Argument 0
// is 7zz's default solid package; 1 the same entries stored non-solid. The
// map's keys come in hash order, not in listing order, so the rows show what
// reads out of order cost.
//
//===----------------------------------------------------------------------===//
#include "adaptors/AdaptorsPlugin.h"
#include "core/entrypoints/Runtime.h"
#include "util/StringConversion.h"

#include "vrd/Init.h"
#include "vrd/ResolveMap.h"
#include "vrdx/ExtensionManager.h"
#include "vrdx/StreamAdaptor.h"
#include "vrdx/URI.h"

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

constexpr int kEntries = 200;

// Model-like text with a texture-like binary every eighth entry.
std::string entryBytes(int i) {
  // Seeding from the entry number gives each entry the same bytes in every run. The state must not
  // be zero, or the shifts below would yield zeros forever; an odd factor times 3 to 202 never
  // wraps to zero in 32 bits.
  uint32_t state = 2654435761u * static_cast<uint32_t>(i + 3);
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  std::string bytes;
  // Entries 7, 15, ... 199 take this branch, 25 of the 200.
  if (i % 8 == 7) {
    // Gives 16384 to 49151 bytes. Their pseudo-random content hardly compresses, unlike the
    // repetitive text of the other entries.
    bytes.resize(16 * 1024 + next() % (32 * 1024));
    for (char& byte : bytes)
      byte = static_cast<char>(next());
    return bytes;
  }
  // The face count is drawn once, in the initializer, and lies between 300 and 1199.
  for (uint32_t face = 0, faces = 300 + next() % 900; face < faces; ++face)
    bytes += "f " + std::to_string(next() % 5000) + "/" + std::to_string(next() % 700) + " " +
             std::to_string(next() % 5000) + " " + std::to_string(next() % 5000) + "\n";
  return bytes;
}

// Writes the entries, packs them twice and only then starts the runtime, so both packages exist
// before a benchmark asks for them. A step that fails throws out of the constructor, and no row
// runs on a partial set-up.
struct PackageSetup {
  PackageSetup() {
    // mkdtemp replaces the X's in place, so the pattern must be a writable string and the folder
    // is read from it only after the call.
    std::string pattern = (fs::temp_directory_path() / "vrd-unpack-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot create a temporary folder");
    folder = pattern;
    const fs::path contents = folder / "contents";
    for (int i = 0; i < kEntries; ++i) {
      // The remainder spreads the entries over ten folders of 20 files: entry 13 becomes
      // "assets/set 3/part13.obj".
      const fs::path entry =
          contents / ("assets/set " + std::to_string(i % 10)) / ("part" + std::to_string(i) + ".obj");
      fs::create_directories(entry.parent_path());
      std::ofstream(entry, std::ios::binary) << entryBytes(i);
    }
    for (int solid = 0; solid < 2; ++solid) {
      archives[solid] = folder / (solid == 0 ? "city.qbx" : "city-nonsolid.qbx");
      // Changing into the contents folder first makes the stored names relative to it. The
      // packages lie beside that folder, not in it, so the second run does not pack the first
      // package.
      const std::string command = "cd '" + contents.string() + "' && 7zz a -bd -y " + (solid == 0 ? "" : "-ms=off ") +
                                  "'" + archives[solid].string() + "' . > /dev/null";
      // The && also turns a failed cd into a non-zero status.
      if (std::system(command.c_str()) != 0)
        throw std::runtime_error("7zz failed");
    }

    // The hook has to be in place before vrd::init and is cleared right after it, which ties the
    // registration to this one start-up.
    vrd::setStartUpHookForTesting([] { registerExtensionFactories(&vrdx::ExtensionManager::instance()); });
    handle = vrd::init(nullptr, 0, vrd::LOG_NONE);
    vrd::setStartUpHookForTesting(nullptr);
    if (handle == nullptr)
      throw std::runtime_error("vrd::init failed");
  }
  // Runs at program exit, since the instance is a function-local static. The error_code overload
  // keeps a failed removal from throwing out of the destructor.
  ~PackageSetup() {
    handle->destroy();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
  fs::path archives[2];
  const vrd::Object* handle = nullptr;
};

PackageSetup& setup() {
  // Built on first use, so a run whose filter selects none of these rows never calls 7zz.
  static PackageSetup instance;
  return instance;
}

void emptyFolder(const fs::path& out) {
  // A folder that does not exist yet is no error for remove_all, so the first iteration needs no
  // special case.
  fs::remove_all(out);
  fs::create_directories(out);
}

void BM_CreateResolveMapUnpacked(benchmark::State& state) {
  PackageSetup& s = setup();
  const fs::path out = s.folder / "unpacked";
  const std::wstring uri = L"file:" + util::toUTF16FromUTF8(s.archives[state.range(0)].string());
  const std::wstring target = util::toUTF16FromUTF8(out.string());
  for (auto _ : state) {
    state.PauseTiming();
    emptyFolder(out);
    state.ResumeTiming();
    vrd::Status status = vrd::STATUS_UNSPECIFIED_ERROR;
    const vrd::ResolveMap* map = vrd::createResolveMap(uri.c_str(), target.c_str(), &status);
    if (map == nullptr) {
      // SkipWithError only marks the run as failed; leaving the loop takes the explicit break.
      state.SkipWithError("vrd::createResolveMap failed");
      break;
    }
    // Timing is still on here, so the row includes destroying the map.
    map->destroy();
  }
}

// What the unpacking cannot do faster than: the plug-in's own reads of every
// entry of the package's map, bytes discarded.
void BM_PluginReadsOnly(benchmark::State& state) {
  PackageSetup& s = setup();
  const std::wstring uri = L"file:" + util::toUTF16FromUTF8(s.archives[state.range(0)].string());
  // Passes no target folder and stays outside the timed loop, so the row measures reading the
  // entries and not making the map.
  const vrd::ResolveMap* map = vrd::createResolveMap(uri.c_str(), nullptr);
  if (map == nullptr) {
    state.SkipWithError("vrd::createResolveMap failed");
    return;
  }
  std::vector<std::shared_ptr<vrdx::URI>> entries;
  size_t count = 0;
  // The keys and their values are read while the map still exists; after its destroy the loop
  // works from the URI objects alone.
  const wchar_t* const* keys = map->getKeys(&count);
  for (size_t i = 0; i < count; ++i)
    entries.push_back(vrdx::URI::create(map->getString(keys[i])));
  map->destroy();
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    for (const auto& entry : entries) {
      // Each entry gets a new adaptor and stream in every iteration, so the cost of opening them
      // counts as part of the read.
      const auto adaptor = vrdx::ExtensionManager::instance().createStreamAdaptor(entry);
      std::istream* stream = adaptor->createStream(entry);
      // A read that comes up short sets the fail state, so the gcount test is what accepts the
      // last block. An entry of 40000 bytes fails the first 65536-byte read with gcount 40000 and
      // is still counted; the next read gives 0 and ends the loop.
      while (stream->read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || stream->gcount() > 0)
        benchmark::DoNotOptimize(buffer.data());
      // The stream goes back to the adaptor that created it and is not deleted here.
      adaptor->destroyStream(stream);
    }
  }
}

void BM_LibarchiveExtract(benchmark::State& state) {
  PackageSetup& s = setup();
  const fs::path out = s.folder / "extracted";
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    state.PauseTiming();
    emptyFolder(out);
    state.ResumeTiming();
    archive* reader = archive_read_new();
    // A new libarchive reader recognizes no format until one is enabled, so this must come before
    // the open.
    archive_read_support_format_7zip(reader);
    archive_read_support_filter_all(reader);
    if (archive_read_open_filename(reader, s.archives[state.range(0)].c_str(), 64 * 1024) != ARCHIVE_OK) {
      // The message belongs to the reader, so it is handed over before the reader is freed.
      state.SkipWithError(archive_error_string(reader));
      archive_read_free(reader);
      break;
    }
    archive_entry* entry = nullptr;
    while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
      // Folder entries carry no data; the folders needed are created from each file's own path
      // below.
      if (archive_entry_filetype(entry) != AE_IFREG)
        continue;
      const fs::path path = out / archive_entry_pathname(entry);
      fs::create_directories(path.parent_path());
      std::FILE* file = std::fopen(path.c_str(), "wb");
      for (la_ssize_t n; (n = archive_read_data(reader, buffer.data(), buffer.size())) > 0;)
        std::fwrite(buffer.data(), 1, static_cast<size_t>(n), file);
      std::fclose(file);
    }
    archive_read_free(reader);
  }
}

} // namespace

BENCHMARK(BM_CreateResolveMapUnpacked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PluginReadsOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LibarchiveExtract)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
